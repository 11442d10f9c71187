#pragma once
// The batch conversion window: source and target folder pickers, the options, the start button
// and the log. The run works on a thread of its own and reports back through queued calls; while
// it runs, options and folders are locked and the window stays open.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "tools/Conversion.h"
#include "ui/platform/ToolWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vnt::ui {

class FolderField;

class ConvertDialog : public ToolWindow {
  Q_OBJECT

 public:
  ConvertDialog();
  ~ConvertDialog() override;

  // The window's parts, for the tests.
  QLineEdit* sourceField() const;
  QLineEdit* targetField() const;
  QPushButton* startButton() const { return start_; }
  QPlainTextEdit* log() const { return log_; }
  QCheckBox* option(int number) const;  // 1..5 as the captions 396..400 are numbered
  QRadioButton* skipUnknownButton() const { return skip_; }
  bool running() const { return running_; }

  // Choosing a folder as the dialog or a drop does.
  void chooseSource(const QString& path);
  void chooseTarget(const QString& path);
  // How the recounts collect the files of the source folder (tests replace it).
  using FileCollector =
      std::function<std::vector<tools::CollectedFile>(const std::string& folder, const tools::ConversionOptions&)>;
  void setFileCollector(FileCollector collect) { collectFiles_ = std::move(collect); }
  // The start button: the questions (one before copies would replace their own sources, or
  // before a run without "_UTF-8"; the ANSEL one), then the run.
  void startRun();
  // Escape during a run: stops the decoding of the file being converted (only an ANSEL decoding
  // looks at it); the run goes on with the next file.
  void stopCurrentFile();
  // A quit during a run: the current file stops as Escape stops it, and no other file follows.
  void stopRun();

 signals:
  // The run has ended (runEnded comes after running() is false again).
  void runEnded();

 public:

 protected:
  bool keyPressed(QKeyEvent* event) override;
  // The run walks this window's list and writes into its log: the window stays until it ends.
  bool mayClose(bool) override { return !running_; }

 private:
  tools::ConversionOptions options() const;
  void recount();
  void refreshCaption();
  void refreshEnabled();
  void setRunning(bool running);
  void appendLog(const QString& line);
  void finishRun();

  FolderField* source_;
  FolderField* target_;
  QCheckBox* options_[5];
  QRadioButton* latin1_;
  QRadioButton* skip_;
  QPushButton* start_;
  QPlainTextEdit* log_;
  QString sourceFolder_;
  QString targetFolder_;
  std::vector<tools::CollectedFile> files_;
  FileCollector collectFiles_ = tools::CollectFiles;
  bool running_ = false;
  std::thread worker_;
  std::stop_source runStop_;  // the stop of the whole run (a quit)
  // The stop of the file being converted, made afresh for each file by the worker.
  struct FileStop {
    std::mutex mutex;
    std::stop_source source;
  };
  std::shared_ptr<FileStop> fileStop_ = std::make_shared<FileStop>();
};


}  // namespace vnt::ui
