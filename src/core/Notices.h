#pragma once
// Notices to the user and the hooks through which the core reaches the windows.
// The core never links the widgets: the window layer installs the hooks at start
// (ui/platform/UiPlatform.h). Every function here may be called from any thread.
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vnt {

// Shows `text` in a modal caution box with one button captioned `button`, after bringing the
// application to the front; returns when the box is closed. Called on the GUI thread only.
using NoticePresenter = std::function<void(const std::string& text, const std::string& button)>;
// Puts `text` on the system clipboard (the installed writer queues it to the GUI thread).
using ClipboardWriter = std::function<void(const std::string& text)>;
// Opens an already encoded URL (web address or mail link) in the system's handler.
using UrlOpener = std::function<void(const std::string& url)>;
// Ends the application with `exitCode` (queued to the GUI thread).
using ApplicationQuitter = std::function<void(int exitCode)>;
// True when the caller runs on the GUI thread (the thread that may show boxes).
using GuiThreadTest = std::function<bool()>;

struct UiHooks {
  NoticePresenter showNotice;
  ClipboardWriter setClipboard;
  UrlOpener openUrl;
  ApplicationQuitter quit;
  GuiThreadTest onGuiThread;
};

// Installs the hooks (members left empty fall back to the headless defaults: notices and
// clipboard texts go to standard error, URLs and quitting are ignored). Returns the old set.
UiHooks SetUiHooks(UiHooks hooks);
UiHooks CurrentUiHooks();

// The front-ends of the hooks; none of them throws.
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
