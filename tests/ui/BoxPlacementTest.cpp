// Where the boxes and dialogs open: over the window that asked them, also when that window deletes
// itself on close and so does not own them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "core/TextTable.h"
#include "TestServices.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ToolWindow.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/PreferencesWindow.h"

namespace vnt::ui {
namespace {

// Start of a span of `length` centred on `centre`, moved where needed to lie in [start, end).
int CentredWithin(int centre, int length, int start, int end) {
  return std::max(start, std::min(centre - length / 2, end - length));
}

// Where a window of `size` opens centred over `asker`, kept on the asker's screen.
QPoint CentredOver(const QWidget* asker, QSize size) {
  const QRect screen = asker->screen()->availableGeometry();
  const QPoint centre = asker->geometry().center();
  return {CentredWithin(centre.x(), size.width(), screen.left(), screen.right() + 1),
          CentredWithin(centre.y(), size.height(), screen.top(), screen.bottom() + 1)};
}

// Each kind of box, asked by a tool window (which deletes itself on close) moved to the lower right
// of the screen, far from the main window, opens centred over that window, kept on the screen; it
// is not the window's child, so that the window may go while the box is open. So does a notice
// right after a dialog closed, when no window is active.
TEST(BoxPlacementTest, EachKindOfBoxOpensOverTheToolWindowThatAskedIt) {
  test::ResetProgramState();
  Services before = test::ChangeServices([](Services& seam) { seam.showNotice = desktopServices().showNotice; });
  mainWindow();
  QTemporaryDir folder;
  test::WriteTestFile(folder.filePath("a.ged"), "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
  struct Case {
    const char* name;
    std::function<QWidget*()> open;        // the asking window, shown
    std::function<void(QWidget*)> ask;     // the real events that open the box
    std::function<bool(QWidget*)> isKind;  // whether the modal window is the box meant
    int boxes = 1;                         // how many the events open, one after the other
  };
  const std::vector<Case> cases = {
      {"the conversion's folder dialog", [] { return SingleWindow<ConvertDialog>::show(); },
       [](QWidget* window) { QTest::mouseClick(static_cast<ConvertDialog*>(window)->sourceField(), Qt::LeftButton); },
       [](QWidget* box) { return qobject_cast<QFileDialog*>(box) != nullptr; }},
      {"the conversion's two start questions",
       [&folder] {
         ConvertDialog* window = SingleWindow<ConvertDialog>::show();
         EXPECT_TRUE(test::DropFile(window->sourceField(), folder.path(), QPoint(5, 5)));
         QCheckBox* suffix = window->option(4);
         if (suffix->isChecked()) QTest::mouseClick(suffix, Qt::LeftButton, {}, QPoint(6, suffix->height() / 2));
         test::RunEventsUntil([window] { return !window->busy(); });  // the drop's count
         return window;
       },
       [](QWidget* window) { QTest::mouseClick(static_cast<ConvertDialog*>(window)->startButton(), Qt::LeftButton); },
       [](QWidget* box) { return qobject_cast<QMessageBox*>(box) != nullptr; }, 2},
      {"the settings' colour picker", [] { return SingleWindow<PreferencesWindow>::show(); },
       [](QWidget* window) {
         QTableWidget* list = static_cast<PreferencesWindow*>(window)->colourList();
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 1)).center());
       },
       [](QWidget* box) { return qobject_cast<QColorDialog*>(box) != nullptr; }},
      {"the language editor's Save as, cancelled, and its notice", [] { return SingleWindow<LanguageEditor>::show(); },
       [](QWidget* window) {
         for (QPushButton* button : window->findChildren<QPushButton*>())
           if (button->text() == QString::fromStdString(Text(411))) QTest::mouseClick(button, Qt::LeftButton);
       },
       [](QWidget* box) { return qobject_cast<QFileDialog*>(box) || qobject_cast<QMessageBox*>(box); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* window = c.open();
    ASSERT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    const QRect screen = window->screen()->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    window->move(screen.right() + 1 - frame.width(), screen.bottom() + 1 - frame.height());
    ASSERT_TRUE(test::ActivateWindow(window));

    int seen = 0;
    std::function<void(QWidget*)> answer = [&](QWidget* box) {
      if (++seen < c.boxes) test::WhenModalShows(answer);
      EXPECT_TRUE(c.isKind(box)) << box->metaObject()->className();
      // The toolkit's own dialog, as the program shows it, not one of the desktop's.
      EXPECT_FALSE(box->testAttribute(Qt::WA_DontShowOnScreen));
      EXPECT_FALSE(window->isAncestorOf(box));
      const QPoint expected = CentredOver(window, box->size());
      // The frame's few pixels aside.
      EXPECT_NEAR(box->x(), expected.x(), 6) << "asker " << window->geometry().center().x() << ", box " << box->width();
      EXPECT_NEAR(box->y(), expected.y(), 6)
          << "asker " << window->geometry().center().y() << ", box " << box->height();
      if (auto* question = qobject_cast<QMessageBox*>(box)) {
        QAbstractButton* cancel = question->buttons().front();
        for (QAbstractButton* button : question->buttons())
          if (button->text() == QString::fromStdString(Text(24))) cancel = button;
        cancel->click();
      } else {
        QTest::keyClick(box, Qt::Key_Escape);
      }
    };
    test::WhenModalShows(answer);
    c.ask(window);
    test::RunEventsUntil([&] { return seen == c.boxes && !QApplication::activeModalWidget(); });
    EXPECT_EQ(seen, c.boxes);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  installServices(std::move(before));
}

}  // namespace
}  // namespace vnt::ui
