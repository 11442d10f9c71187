#pragma once
// The batch conversion window: source and target folder pickers, the options, the start button
// and the log. The collection of the files and the run work on threads of their own and report
// back through queued calls. The start button collects the list afresh, and its question, its
// copies and its count all come from that one list; from the press to the run's end, options and
// folders are locked, and while the run works the window stays open.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Threads.h"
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
  // A collection, the questions of a start or a run is under way.
  bool busy() const { return collecting_ || starting_ || running_; }

  // Choosing a folder as the dialog or a drop does.
  void chooseSource(const QString& path);
  void chooseTarget(const QString& path);
  // How the collections find the files of the source folder, on a worker (tests replace it).
  using FileCollector = std::function<std::vector<tools::CollectedFile>(
      const std::string& folder, const tools::ConversionOptions&, std::stop_token)>;
  void setFileCollector(FileCollector collect) { collectFiles_ = std::move(collect); }
  // How a start counts the originals its copies would replace, on the collection's worker right
  // after the list (tests replace it).
  using ReplacedCounter = std::function<std::size_t(const std::string& source, const std::string& target,
                                                    const std::vector<tools::CollectedFile>&,
                                                    const tools::ConversionOptions&, std::stop_token)>;
  void setReplacedCounter(ReplacedCounter count) { countReplaced_ = std::move(count); }
  // The start button: the list collected afresh, the questions (one before copies would replace
  // originals of that list, or before a run without "_UTF-8"; the ANSEL one), then the run.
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
  // A collection under way is stopped and its list dropped: a closed window starts no run.
  void closing() override;

 private:
  tools::ConversionOptions options() const;
  // Empties the list and collects it anew from the source folder; a failure of the collection is
  // reported under `location`, the handler that asked for it.
  void recount(const std::string& location);
  // Starts a collection on the worker; a collection still under way is stopped and its list
  // dropped. With `thenRun` the worker counts the originals the copies would replace too, and the
  // start's questions and the run follow.
  void collect(const std::string& location, bool thenRun);
  void collected(std::uint64_t id, std::vector<tools::CollectedFile> files, std::size_t replaced,
                 std::exception_ptr failure, const std::string& location, bool thenRun);
  void askAndRun();
  void refreshCaption();
  void refreshEnabled();
  void refreshLocks();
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
  FileCollector collectFiles_ = [](const std::string& folder, const tools::ConversionOptions& options,
                                   std::stop_token stop) { return tools::CollectFiles(folder, options, stop); };
  ReplacedCounter countReplaced_ = [](const std::string& source, const std::string& target,
                                      const std::vector<tools::CollectedFile>& files,
                                      const tools::ConversionOptions& options, std::stop_token stop) {
    return tools::CountReplacedSources(source, target, files, options, stop);
  };
  // How many names of originals of the list a start's copies would replace.
  std::size_t replaced_ = 0;
  bool collecting_ = false;
  bool starting_ = false;  // from the press of the start button to the run or its refusal
  bool running_ = false;
  // How the window's threads start; the tests replace it to see whether a thread's end is waited for.
  friend struct ConvertDialogTestSeam;
  using ThreadStarter = platform::Thread (*)(std::string_view name, std::function<void()> body);
  inline static ThreadStarter threadStarter_ = &platform::StartThread;

  // What the collectors know of the window: the window while it lives, cleared at its end under
  // the lock a collector posts its list under. A collector may outlive the window.
  struct Link;
  std::shared_ptr<Link> link_;
  platform::Thread collector_;
  std::stop_source collectStop_;
  std::uint64_t collection_ = 0;  // the number of the latest collection; older lists are dropped
  platform::Thread worker_;
  std::stop_source runStop_;  // the stop of the whole run (a quit)
  // The stop of the file being converted, made afresh for each file by the worker.
  struct FileStop {
    std::mutex mutex;
    std::stop_source source;
  };
  std::shared_ptr<FileStop> fileStop_ = std::make_shared<FileStop>();
};


}  // namespace vnt::ui
