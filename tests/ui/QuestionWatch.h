#pragma once
// Answers the question about unsaved changes (text 28) whenever it shows, with the button whose
// caption is `caption`, and counts how often it came.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include "core/TextTable.h"

namespace vnt::test {

class QuestionWatch {
 public:
  explicit QuestionWatch(QString caption) : caption_(std::move(caption)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box->text() != QString::fromStdString(Text(28))) return;
      ++asked;
      for (QAbstractButton* button : box->buttons())
        if (button->text() == caption_) button->click();
    });
    timer_.start(20);
  }
  int asked = 0;

 private:
  QString caption_;
  QTimer timer_;
};

}  // namespace vnt::test
