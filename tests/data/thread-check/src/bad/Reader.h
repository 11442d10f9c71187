/*
 * Declares an empty QObject class and an empty QThread subclass.
 */
#pragma once
#include <QObject>

class Watcher : public QObject {
  Q_OBJECT
};

class Reader : public QThread {};
