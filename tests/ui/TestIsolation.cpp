// After every window test, what it left in the program goes, so that no test sees what an earlier
// one did: its pending timers, every window (the main window, the tool windows, boxes, the menu bar
// with the handlers a test gave it), the open flags, the document, the language it loaded, and keys
// or mouse buttons that a window closed before they were released.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "TestApplication.h"

#include "core/FlagPicture.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/persons/PersonListWindow.h"

namespace QTestPrivate {
// The buttons QTest's mouse events hold pressed (declared by QtTest, not in its public headers).
extern Q_TESTLIB_EXPORT Qt::MouseButtons qtestMouseButtons;
}  // namespace QTestPrivate

namespace vnt::test {
namespace {

QPointer<QObject>& scope() {
  static QPointer<QObject> object;
  return object;
}

void ForgetTheTest() {
  if (!QCoreApplication::instance()) return;  // a test without windows
  delete scope();

  // The work on the document ends before the windows that own it go.
  ui::stopResultsRun();
  ui::stopPersonIndex();
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (!window->parentWidget()) windows.emplace_back(window);
  for (const QPointer<QWidget>& window : windows) delete window.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  for (std::atomic<bool>* flag : {&Window1Open, &AnalysefensterOffen, &WillQuit, &infoOffen, &SuchfensterOffen,
                                  &PersonenlisteOffen, &InfoPersonOffen, &LanguageEditorOffen()})
    *flag = false;
  CurrentDocument().clear();

  // The built-in German texts, as before the first language load.
  SetLanguages();
  AktuelleSprache() = "Deutsch";
  LanguageFlag() = QImage();

  // A key click whose window closed on the press never sent its releases: the application would
  // go on seeing Ctrl held. A release without modifiers puts the state back.
  if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
    QWidget receiver;
    QTest::keyRelease(&receiver, Qt::Key_Control, Qt::NoModifier);
  }
  QTestPrivate::qtestMouseButtons = Qt::NoButton;
}

class WindowIsolation : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { ForgetTheTest(); }
};

const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new WindowIsolation);
  return true;
}();

}  // namespace

QObject* TestScope() {
  if (!scope()) scope() = new QObject;
  return scope();
}

}  // namespace vnt::test
