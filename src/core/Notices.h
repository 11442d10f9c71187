#pragma once
// Notices to the user, the clipboard, web addresses and quitting, through the installed
// services (core/Services.h). Every function here may be called from any thread.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vnt {

// None of these throws; without an installed service the clipboard text goes to standard error
// and the others do nothing.
void PutOnClipboard(const std::string& text);
void OpenUrl(const std::string& url);
void QuitApplication(int exitCode);

// Shows `text` in a modal box with the OK button of the current language (text 22) and returns
// when the user has closed it. Off the GUI thread the text is queued to FehlerHinweis instead,
// so a worker never blocks on a box; the main window's timer shows it.
void hinweis(const std::string& text);

// The queue of notices waiting to be shown on the GUI thread, oldest first. Thread-safe.
class NoticeQueue {
 public:
  void enqueue(std::string text);
  std::optional<std::string> takeFirst();
  bool empty() const;
  std::size_t size() const;
  std::vector<std::string> snapshot() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> texts_;
};

NoticeQueue& FehlerHinweis();

// Called by the main window's timer on every firing, on the GUI thread: shows every queued
// notice with hinweis, one box after the other, oldest first, including texts queued while a
// box is open. A firing that comes while a box of an earlier firing is still open does nothing.
void DrainNoticeQueue();

}  // namespace vnt
