// The menus of the windows' controls while their window closes under them: right-clicks and the
// window manager's close as the window system delivers them.
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestApplication.h"

#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecordTableModel.h"
#include "ui/main/RecordTableView.h"
#include "ui/persons/PersonDetailsWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/RowListView.h"
#include "ui/tools/SearchWindows.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// Errors and notes for the results window, persons for the person windows, references for the
// main table's jump.
const char* kFixture =
    "0 HEAD\n1 SOUR TEST\n1 DATE 12 MAY 2000\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
    "1 SUBM @U1@\n0 @U1@ SUBM\n1 NAME Tester\n"
    "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 DEAT\n2 AGE abt. 3\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Carl /Dorn/\n1 DEAT\n2 AGE 3 years\n2 DATE 12. Mai 1900\n1 FAMS @F1@\n1 NOTE Ein Text\n1 _XYZ hello\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n0 TRLR\n";

template <class W>
W* Child(QWidget* window, const char* name) {
  W* child = window ? window->findChild<W*>(QLatin1String(name)) : nullptr;
  EXPECT_NE(child, nullptr) << name;
  return child;
}

QWidget* TopLevel(const char* name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(name) && window->isVisible()) return window;
  return nullptr;
}

// A control with a menu: how its window opens, where the menu opens on it, and with which button.
struct MenuCase {
  const char* name;
  std::function<QWidget*()> open;  // opens the window; the control, or nullptr after a failure
  std::function<QPoint(QWidget* control)> at = [](QWidget* control) { return control->rect().center(); };
  Qt::MouseButton button = Qt::RightButton;
};

class ContextMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    main_ = mainWindow();
    main_->show();
    const QString path = dir_.filePath("menus.ged");
    test::WriteTestFile(path, kFixture);
    main_->controller().open(path);
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
    ASSERT_EQ(CurrentDocument().fileName(), "menus.ged");
  }
  void TearDown() override {
    if (ResultsWindow* window = SingleWindow<ResultsWindow>::ifOpen()) window->closeByCode();
    QCoreApplication::processEvents();
    CurrentDocument().setChanged(false);
  }

  ResultsWindow* Results() {
    if (ResultsWindow* open = SingleWindow<ResultsWindow>::ifOpen()) return open;
    main_->toolButton(3)->click();
    ResultsWindow* window = SingleWindow<ResultsWindow>::ifOpen();
    EXPECT_NE(window, nullptr);
    if (window) {
      EXPECT_TRUE(test::RunEventsUntil([window] { return !window->running(); }));
    }
    return window;
  }
  // A row of a result list, selected by a click as the user selects it before the right-click.
  static QPoint SelectedRow(RowListView* view) {
    EXPECT_GT(view->model()->rowCount(), 0);
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return at;
  }
  // The hit list of "Berg".
  static QWidget* HitList() {
    SingleWindow<SearchWindow>::show();
    QWidget* search = TopLevel("Suchfenster");
    if (!search) return nullptr;
    Child<QLineEdit>(search, "TextField1")->setText(QStringLiteral("Berg"));
    Child<QPushButton>(search, "PushButton2")->click();
    QWidget* list = nullptr;
    EXPECT_TRUE(test::RunEventsUntil([&] {
      list = TopLevel("ZeigeAlle");
      return list && Child<RowListView>(list, "FundstellenListBox")->model()->rowCount() > 0 &&
             !mainWindow()->controller().searchRunning();
    }));
    return list;
  }
  static PersonListWindow* Persons() {
    PersonListWindow* list = SingleWindow<PersonListWindow>::show();
    EXPECT_TRUE(test::RunEventsUntil([list] { return !list->building(); }));
    return list;
  }

  std::vector<MenuCase> Cases() {
    const auto listRow = [](QWidget* control) {
      auto* view = qobject_cast<QAbstractItemView*>(control->parentWidget());
      return view->visualRect(view->model()->index(0, 0)).center();
    };
    return {
        {"results window, errors",
         [this]() -> QWidget* {
           ResultsWindow* window = Results();
           if (!window) return nullptr;
           SelectedRow(window->analyseListbox());
           return window->analyseListbox()->viewport();
         },
         listRow},
        {"results window, notes",
         [this]() -> QWidget* {
           ResultsWindow* window = Results();
           if (!window) return nullptr;
           QTabBar* tabs = window->tabPanel1()->tabBar();
           QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
           SelectedRow(window->hinweiseListbox());
           return window->hinweiseListbox()->viewport();
         },
         listRow},
        {"hit list",
         []() -> QWidget* {
           QWidget* list = HitList();
           return list ? Child<RowListView>(list, "FundstellenListBox")->viewport() : nullptr;
         },
         listRow},
        {"hit list, text pane",
         []() -> QWidget* {
           QWidget* list = HitList();
           return list ? Child<RowListView>(list, "TextArea1")->viewport() : nullptr;
         },
         listRow},
        {"person list, search field",
         []() -> QWidget* {
           PersonListWindow* list = Persons();
           // The field takes the mouse while the mouse is inside the window.
           const QPointF at(5, 5);
           QEnterEvent enter(at, at, list->mapToGlobal(at));
           QApplication::sendEvent(list, &enter);
           auto* field = Child<QLineEdit>(list, "TextField1");
           EXPECT_TRUE(field->isEnabled());
           return field;
         }},
        {"person list, search button", []() -> QWidget* { return Child<QToolButton>(Persons(), "Suchbutton"); },
         [](QWidget* control) { return control->rect().center(); }, Qt::LeftButton},
        {"person details, notes",
         []() -> QWidget* {
           SingleWindow<PersonListWindow>::close();  // a new list, whose first surname is not chosen yet
           PersonListWindow* list = Persons();
           // The first surname holds one person: a click on it shows her details.
           QTest::mouseClick(Child<QWidget>(list, "Canvas1"), Qt::LeftButton, {}, QPoint(3, 1));
           PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::ifOpen();
           EXPECT_NE(details, nullptr);
           return details ? Child<QTextEdit>(details, "TextArea1")->viewport() : nullptr;
         }},
        {"language editor, a translation being edited",
         []() -> QWidget* {
           // English running: the editor lists its translations beside the German texts.
           CopyToGermanOriginalTexts();
           EditLanguageStrings() = *BuiltInLanguageTexts("English");
           LanguageEditor* editor = SingleWindow<LanguageEditor>::show();
           QTableView* list = editor->list();
           const QModelIndex cell = list->model()->index(0, 1);
           list->edit(cell);
           // Its close takes the edit and asks whether to apply it: not applied.
           test::WhenModalShows([](QWidget* modal) {
             if (auto* box = qobject_cast<QMessageBox*>(modal))
               for (QAbstractButton* button : box->buttons())
                 if (button->text() == QString::fromStdString(Text(615))) button->click();
           });
           return list->indexWidget(cell);
         }},
        {"search window, search field",
         []() -> QWidget* {
           SingleWindow<SearchWindow>::show();
           return Child<QLineEdit>(TopLevel("Suchfenster"), "TextField1");
         }},
    };
  }

  MainWindow* main_ = nullptr;
  QTemporaryDir dir_;
};

}  // namespace

// A window closed while the menu of one of its controls is open, by the window manager or by the
// program: the window goes, its menu goes with it, nothing else happens and the program goes on.
// A menu with a loop of its own, inside the window's mouse press, returned into the deleted window.
TEST_F(ContextMenuTest, AWindowClosedUnderItsMenuTakesTheMenuAlong) {
  const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> closings = {
      {"window manager", [](QWidget* window) { test::ClickCloseBox(window); }},
      {"program", [](QWidget* window) { window->close(); }},
  };
  for (const MenuCase& c : Cases())
    for (const auto& [by, close] : closings) {
      SCOPED_TRACE(std::string(c.name) + ", closed by the " + by);
      QWidget* control = c.open();
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(test::ActivateWindow(control));
      const QPointer<QWidget> window = control->window();
      bool shown = false;
      QPointer<QMenu> menu;
      test::WhenMenuShows([&shown, &menu, window, close = close](QMenu* open) {
        shown = true;
        menu = open;
        if (window) close(window);
      });
      ASSERT_TRUE(test::ClickInActiveWindow(control, c.at(control), c.button));
      ASSERT_TRUE(test::RunEventsUntil([&] { return shown && !window && !QApplication::activePopupWidget(); }))
          << "menu shown: " << shown << ", window left: " << (window != nullptr);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(menu, nullptr);
      EXPECT_TRUE(main_->isVisible());
      EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});
    }
}

// A window that goes out of sight while the menu of one of its controls is open, minimised by the
// window manager or hidden by the program, takes the menu along: no menu stays on the screen over
// a window that is not there to act on. The window itself stays and closes as ever.
TEST_F(ContextMenuTest, AWindowMinimisedOrHiddenUnderItsMenuTakesTheMenuAlong) {
  const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> hidings = {
      {"minimised by the window manager", [](QWidget* window) { window->setWindowState(Qt::WindowMinimized); }},
      {"hidden by the program", [](QWidget* window) { window->hide(); }},
  };
  for (const MenuCase& c : Cases())
    for (const auto& [by, hide] : hidings) {
      SCOPED_TRACE(std::string(c.name) + ", " + by);
      QWidget* control = c.open();
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(test::ActivateWindow(control));
      const QPointer<QWidget> window = control->window();
      bool shown = false;
      test::WhenMenuShows([&shown, window, hide = hide](QMenu*) {
        shown = true;
        if (window) hide(window);
      });
      ASSERT_TRUE(test::ClickInActiveWindow(control, c.at(control), c.button));
      ASSERT_TRUE(test::RunEventsUntil([&] { return shown; }));
      QCoreApplication::processEvents();
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
      if (QWidget* left = QApplication::activePopupWidget()) left->close();
      ASSERT_NE(window, nullptr);
      window->close();
      ASSERT_TRUE(test::RunEventsUntil([&] { return !window; }));
      EXPECT_TRUE(main_->isVisible());
      EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});
    }
}

// The main window's menu goes when the window manager closes the window: the close goes on as a
// quit, which closes the program's windows.
TEST_F(ContextMenuTest, TheMainTablesMenuGoesWithTheQuitOfItsWindow) {
  RecordTableView* table = main_->recordTable();
  const QModelIndex row = table->revealLine(14);  // "1 FAMS @F1@": its menu offers the jump to @F1@
  ASSERT_TRUE(row.isValid());
  ASSERT_TRUE(test::ActivateWindow(main_));
  bool shown = false;
  test::WhenMenuShows([this, &shown](QMenu*) {
    shown = true;
    test::ClickCloseBox(main_);
  });
  ASSERT_TRUE(test::ClickInActiveWindow(table->viewport(), table->rowRect(row).center()));
  EXPECT_TRUE(test::RunEventsUntil([&] { return shown && !main_->isVisible() && !QApplication::activePopupWidget(); }));
}

// An item chosen just before its window closes runs no command: the window has gone when the
// command's turn comes. Here the jump of an error row leaves the main window's selection alone.
TEST_F(ContextMenuTest, AnItemChosenAsItsWindowClosesRunsNothing) {
  ResultsWindow* results = Results();
  ASSERT_NE(results, nullptr);
  RowListView* view = results->analyseListbox();
  const QPoint at = SelectedRow(view);
  const QString jump =
      QString::fromStdString(Text(73) + " " + std::to_string(results->lists().lineNumber(ResultListKind::Errors, 0)));
  RecordTableView* table = main_->recordTable();
  table->selectRow(table->recordModel()->index(0, 0));
  ASSERT_EQ(table->selectedLine(), 0);

  const QPointer<QWidget> window = results;
  bool chosen = false;
  test::WhenMenuShows([&chosen, window, jump](QMenu* menu) {
    for (QAction* action : menu->actions())
      if (action->text() == jump) {
        chosen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      }
    if (window) test::ClickCloseBox(window);
  });
  ASSERT_TRUE(test::ClickInActiveWindow(view->viewport(), at));
  ASSERT_TRUE(test::RunEventsUntil([&] { return chosen && !window && !QApplication::activePopupWidget(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(table->selectedLine(), 0);
}

