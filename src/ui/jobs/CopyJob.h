#pragma once
// A copy to the clipboard whose text is made on a worker from a snapshot, so that the window
// answers while a long text is made (a million rows); the text goes to the clipboard in one step on
// the GUI thread. Escape in the main window or in the owner's window, a next copy and the end of
// the job stop a running copy, and a stopped copy leaves the clipboard as it was. GUI thread only
// (the making of the text excepted).
#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

class QWidget;

namespace vnt::ui {

class EscapeStop;

class CopyJob : public QObject {
 public:
  // Makes the text, in pieces in order, from data that no one changes meanwhile; an empty result
  // once `stop` is requested.
  using MakeText = std::function<std::vector<std::string>(std::stop_token stop)>;

  explicit CopyJob(QWidget* owner);
  ~CopyJob() override;

  // Stops a running copy and starts this one; `location` names a failure of the making for the
  // error handler.
  void start(std::string location, MakeText make);
  void stop();
  bool running() const { return worker_.joinable(); }

 private:
  void finish(unsigned started, const std::shared_ptr<QByteArray>& text);

  QWidget* owner_;
  std::string location_;
  std::stop_source stop_;
  std::unique_ptr<EscapeStop> escape_;
  std::thread worker_;
  unsigned started_ = 0;  // the copies started so far: an end of an earlier one is dropped
};

}  // namespace vnt::ui
