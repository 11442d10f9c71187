#pragma once
// A copy to the clipboard whose text is made on a worker from a snapshot, so that the window
// answers while a long text is made (a million rows); the text goes to the clipboard in one step on
// the GUI thread. Escape in the main window or in the owner's window, a next copy and the end of
// the job stop a running copy, and a stopped copy leaves the clipboard as it was. The worker is a
// DocumentJob beside the document's jobs (it takes no gate). GUI thread only (the making of the
// text excepted).
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

class QWidget;

namespace vnt::ui {

class DocumentJob;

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
  bool running() const { return job_ != nullptr; }

 private:
  QWidget* owner_;
  std::unique_ptr<DocumentJob> job_;
};

}  // namespace vnt::ui
