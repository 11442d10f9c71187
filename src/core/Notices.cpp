#include "core/Notices.h"

#include <QCoreApplication>
#include <atomic>
#include <iostream>

#include "core/ErrorHandler.h"
#include "core/Services.h"
#include "core/TextTable.h"
#include "platform/Platform.h"

namespace vnt {
namespace {

// Without an application object there is no box to wait for: every thread prints its notice.
bool defaultOnGuiThread() { return !QCoreApplication::instance() || platform::OnGuiThread(); }

// Set while DrainNoticeQueue shows its boxes; a timer firing inside a box's event loop
// must not start a second drain.
std::atomic<bool> draining{false};

}  // namespace

void PutOnClipboard(const std::string& text) {
  try {
    const auto installed = services();
    if (installed->setClipboard)
      installed->setClipboard(text);
    else
      std::cerr << "[clipboard]\n" << text << '\n';
  } catch (...) {
  }
}

void OpenUrl(const std::string& url) {
  try {
    const auto installed = services();
    if (installed->openUrl) installed->openUrl(url);
  } catch (...) {
  }
}

void QuitApplication(int exitCode) {
  try {
    const auto installed = services();
    if (installed->quit) installed->quit(exitCode);
  } catch (...) {
  }
}

void hinweis(const std::string& text) {
  try {
    const auto installed = services();
    const bool onGui = installed->onGuiThread ? installed->onGuiThread() : defaultOnGuiThread();
    if (!onGui) {
      FehlerHinweis().enqueue(text);
      return;
    }
    const std::string& button = Text(22);
    if (installed->showNotice)
      installed->showNotice(text, button.empty() ? std::string("OK") : button);
    else
      std::cerr << "[notice] " << text << '\n';
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/Hinweis", &e, false);
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/Hinweis");
  }
}

void NoticeQueue::enqueue(std::string text) {
  std::lock_guard lock(mutex_);
  texts_.push_back(std::move(text));
}

std::optional<std::string> NoticeQueue::takeFirst() {
  std::lock_guard lock(mutex_);
  if (texts_.empty()) return std::nullopt;
  std::string first = std::move(texts_.front());
  texts_.pop_front();
  return first;
}

bool NoticeQueue::empty() const {
  std::lock_guard lock(mutex_);
  return texts_.empty();
}

std::size_t NoticeQueue::size() const {
  std::lock_guard lock(mutex_);
  return texts_.size();
}

std::vector<std::string> NoticeQueue::snapshot() const {
  std::lock_guard lock(mutex_);
  return {texts_.begin(), texts_.end()};
}

void NoticeQueue::clear() {
  std::lock_guard lock(mutex_);
  texts_.clear();
}

NoticeQueue& FehlerHinweis() {
  static NoticeQueue queue;
  return queue;
}

void DrainNoticeQueue() {
  if (draining.exchange(true)) return;
  struct Reset {
    ~Reset() { draining.store(false); }
  } reset;
  // Each text leaves the queue before its box opens, so it is shown exactly once even when
  // the box's event loop lets the timer fire again.
  while (auto text = FehlerHinweis().takeFirst()) hinweis(*text);
}

}  // namespace vnt
