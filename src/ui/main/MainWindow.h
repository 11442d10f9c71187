#pragma once
// The main window (Window1): the record table of the open document with the record-type
// buttons, the tool buttons, the loading page and the main timer. What it does with the document
// is its DocumentController's; the window shows it. One instance, made by mainWindow(); GUI thread only.
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/main/DocumentController.h"
#include "ui/main/RecordTableView.h"
#include "ui/platform/BusyBar.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace vnt {
class Document;
}

namespace vnt::ui {

class MainWindow : public QMainWindow, private DocumentView {
  Q_OBJECT
 public:
  MainWindow();
  ~MainWindow() override;

  // Open, save, reload, find next and the analysis start of the document shown here.
  DocumentController& controller() { return *controller_; }

  // ---- locating ----
  // Selects a line given as decimal text (a finding's line index), opening rows on the way.
  void goToLine(const QString& line);
  // Moves to the next record of type `index` (0 FAM .. 8 _LOC) after the selected line.
  void goToNextRecord(int index);

  // ---- texts ----
  // Labels and help tags from the text table (on opening and after a language load).
  void recaption();

  // ---- controls ----
  QStackedWidget* pages() const { return pages_; }
  RecordTableView* recordTable() const { return table_; }
  QPushButton* recordButton(int index) const { return recordButtons_.at(static_cast<std::size_t>(index)); }
  QToolButton* toolButton(int number) const;  // 1 ("?") .. 6
  QLabel* label(int number) const;             // 1 .. 6
  QProgressBar* loadProgressBar() const { return progress_; }

  // ---- quitting (quitProgram) ----
  // The question about unsaved changes (text 27) before a quit closes any window; true: go on,
  // and the main window's own close then asks nothing more.
  bool mayQuit();
  // mayQuit was answered with go on, and the quit has not closed this window yet.
  bool quitConfirmed() const { return quitConfirmed_; }
  // The quit has to ask (again): mayQuit was not answered with go on, or the document was
  // unchanged then and is changed now (a job the quit stopped applied what it had done).
  bool quitMustAsk() const;
  // A window refused to close after mayQuit: the next close asks again, and a record table build
  // the quit stopped is built again.
  void quitCancelled();
  // The quit's last step closes this window; inside this window's own close (the close box, which
  // runs the quit) that close goes on, since a close of a window that is closing does nothing.
  bool closeForQuit();

  // One tick of the main timer: the load progress and the queued notices.
  void timerTick();
  // Where the running load phase stands and the divisor that scales it to the progress bar
  // (0 before the first load: the bar then stays).
  void setLoadPosition(std::int64_t position, long long divisor) {
    loadPosition_ = position;
    loadDivisor_ = divisor;
  }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // DocumentView: the questions and the screen of the document commands.
  QString chooseFileToOpen() override;
  QString chooseFileToSave(const QString& start) override;
  bool askLoseChanges(int goOnText) override;
  bool askWriteBadBytes(std::size_t count) override;
  bool askSaveAsUtf8() override;
  std::optional<TextEncoding> askEncoding() override;
  bool askStopWork() override;
  void showPatternError(const tools::PatternError& error) override;
  PendingAdvances rowAdvances() const override;
  void beep() override;
  void showLoading(const QString& fileName) override;
  void showLoadProgress(std::size_t done, std::size_t total) override;
  void showConversionStarted(std::uint64_t maximum) override;
  void showConversionPosition(std::uint64_t position) override;
  void showConversionEnded() override;
  void showTitle(Title title) override;
  void showRecordTable() override;
  void clearRecordTable() override;
  void showLoadEnded(bool loaded) override;
  void closeOtherWindows() override;
  void showPersonList() override;
  bool showHit(std::int64_t line, std::size_t offset, std::size_t length) override;
  void selectFirstRow() override;
  void showLine(std::int64_t line, bool inFront) override;
  void showLinesRewritten() override;
  void showSearchRunning(bool running) override;

  void buildControls();
  void layoutTablePage(int width, int height);
  void layoutLoadPage(int width, int height);
  void resetRecordButtons();       // "FAM (0)" ... disabled
  // Enter, Return, Ctrl+G (Meta+G): find next; true when the key was one of them.
  bool findNextKey(int key, Qt::KeyboardModifiers modifiers);
  void showContextMenu(const QPoint& position);

  Document& doc_;
  QStackedWidget* pages_ = nullptr;
  RecordTableView* table_ = nullptr;
  std::array<QPushButton*, 9> recordButtons_{};
  std::array<QToolButton*, 6> bevelButtons_{};
  std::array<QLabel*, 6> labels_{};
  BusyBar* progress_ = nullptr;
  BusyBar* wheel_ = nullptr;
  QTimer* timer_ = nullptr;
  std::int64_t loadPosition_ = 0;
  long long loadDivisor_ = 0;
  QString titleBeforeLoad_;
  std::unique_ptr<DocumentController> controller_;
  bool quitConfirmed_ = false;  // mayQuit was answered with go on
  bool quitCoveredChanges_ = false;  // the document was changed when mayQuit was answered
  bool quitFromClose_ = false;  // closeEvent runs the quit
  bool closeGoesOn_ = false;    // the quit run from closeEvent reached this window's close
};

// The main window, made and opened on the first call.
MainWindow* mainWindow();
// The main window when it is open, else null (never makes one).
MainWindow* openMainWindow();

}  // namespace vnt::ui
