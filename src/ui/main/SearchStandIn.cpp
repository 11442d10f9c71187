/*
 * Builds one small search window on first need and exchanges its values with the main window. It
 * takes the last search text and the regular-expression setting from there when it is made, writes
 * the text back on each search and the setting back on closing. Other code reaches the fields and
 * the button through the three links set at the end, and each of them makes the window if there is
 * none.
 */
#include "ui/main/SearchStandIn.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WindowLinks.h"
#include "ui/platform/WindowPlacement.h"

namespace vnt::ui {
namespace {

QString T(int n) {
  try {
    return QString::fromStdString(Text(n));
  } catch (...) {
    return {};
  }
}

class SearchWindow : public QWidget {
 public:
  SearchWindow() {
    setObjectName("Suchfenster");
    setWindowTitle(T(19));
    field = new QLineEdit(this);
    field->setObjectName("TextField1");
    regex = new QCheckBox(T(207), this);
    regex->setObjectName("CheckBox1");
    ignoreCase = new QCheckBox(QStringLiteral("A=a"), this);
    ignoreCase->setObjectName("CheckBox2");
    button = new QPushButton(T(19), this);
    button->setObjectName("PushButton1");
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(regex);
    boxes->addWidget(ignoreCase);
    boxes->addStretch();
    boxes->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field);
    layout->addLayout(boxes);
    // Filled before the signals are connected: setText would otherwise fire textChanged and reset
    // LetzteFundstelle just by making the window.
    if (MainWindow* main = OpenWindow1()) {
      field->setText(QString::fromStdString(main->LetzterSuchbegriff));
      regex->setChecked(main->RegExSuche);
    }
    connect(field, &QLineEdit::textChanged, this, [] {
      if (MainWindow* main = OpenWindow1()) main->LetzteFundstelle = 0;
    });
    connect(field, &QLineEdit::returnPressed, button, &QPushButton::click);
    connect(button, &QPushButton::clicked, this, [this] {
      if (field->text().isEmpty()) {
        hinweis(Text(55));
        return;
      }
      MainWindow* main = OpenWindow1();
      if (!main) return;
      main->LetzterSuchbegriff = field->text().toStdString();
      // The caption changes before the search runs, so a caption set through
      // setSearchButtonCaption during Weitersuchen is the one that stays.
      button->setText(T(20));
      main->Weitersuchen();
    });
    resize(420, 90);
    FensterpositionSetzen(this, kSlotSearch);
  }

  QLineEdit* field;
  QCheckBox* regex;
  QCheckBox* ignoreCase;
  QPushButton* button;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (MainWindow* main = OpenWindow1()) main->RegExSuche = regex->isChecked();
    FensterpositionSpeichern(this, kSlotSearch);
    event->accept();
  }
};

SearchWindow* Suchfenster() {
  // The QPointer turns null when the window is deleted, so the next call makes a new one; a mere
  // close hides it and keeps its fields.
  static QPointer<SearchWindow> window;
  if (!window) window = new SearchWindow();
  return window;
}

}  // namespace

void InstallStandIns() {
  WindowLinks& links = Links();
  // If even one of the three is already installed, none is filled, so that this window is not
  // mixed with another one's functions.
  if (!links.showSearchWindow && !links.searchState && !links.setSearchButtonCaption) {
    links.showSearchWindow = [] {
      SearchWindow* window = Suchfenster();
      window->show();
      window->raise();
      window->activateWindow();
    };
    links.searchState = [] {
      SearchWindow* window = Suchfenster();
      SearchWindowState state;
      state.text = window->field->text().toStdString();
      state.regex = window->regex->isChecked();
      state.ignoreCase = window->ignoreCase->isChecked();
      return state;
    };
    links.setSearchButtonCaption = [](int textNumber) { Suchfenster()->button->setText(T(textNumber)); };
  }
}

}  // namespace vnt::ui
