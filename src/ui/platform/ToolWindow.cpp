/*
 * Carries each tool window from made through open to closed, and keeps one list of those that
 * exist. A window enters the list when constructed, counts as open once opened() runs, and closes
 * when closeEvent() accepts. Both closing keys and close() lead to that event, which asks
 * mayClose() first. Language changes then reach the open windows in opening order.
 */
#include "ui/platform/ToolWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include <algorithm>

#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/WindowPlacement.h"

namespace vnt::ui {

namespace {

// Every tool window that exists, open or not.
std::vector<ToolWindow*>& allWindows() {
  static std::vector<ToolWindow*> windows;
  return windows;
}

// Goes up by one per opening and is never reset, so sorting by it gives the opening order, which
// may differ from the order of construction.
std::uint64_t openings = 0;

}  // namespace

bool isClosingKey(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return true;
  // Other modifiers don't matter: Ctrl+Shift+W matches too.
  return event->key() == Qt::Key_W && event->modifiers().testFlag(Qt::ControlModifier);
}

void showToolWindow(QWidget* window) { showInFront(window); }

ToolWindow::ToolWindow(const ToolWindowTraits& traits, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), traits_(traits) {
  setAttribute(Qt::WA_DeleteOnClose);
  allWindows().push_back(this);
}

ToolWindow::~ToolWindow() {
  // Deleted without a close (the program ends): the core must not see it open.
  if (isOpen() && traits_.openFlag) *traits_.openFlag = false;
  std::erase(allWindows(), this);
}

std::string ToolWindow::location(const char* handler) const {
  return std::string(traits_.name) + "/" + handler;
}

void ToolWindow::opened() {
  // A repeated call while open must not take a new number, which would move the window to the end
  // of the order.
  if (state_ == State::Open) return;
  state_ = State::Open;
  openedAt_ = ++openings;
  if (traits_.openFlag) *traits_.openFlag = true;
  if (traits_.slot != ToolWindowTraits::kNoSlot)
    guarded(location("Open"), [&] { restoreWindowPosition(this, traits_.slot); });
}

void ToolWindow::markClosed() {
  const bool wasOpen = isOpen();
  state_ = State::Closed;
  if (wasOpen && traits_.openFlag) *traits_.openFlag = false;
}

bool ToolWindow::keyPressed(QKeyEvent*) { return false; }
bool ToolWindow::mayClose(bool) { return true; }
void ToolWindow::closing() {}

bool ToolWindow::handleClosingKey(const QKeyEvent* event) {
  if (!traits_.closingKeys || !isClosingKey(event)) return false;
  // close() sends an event that is not spontaneous, so without this mark Escape would look like a
  // close by code.
  closingByKey_ = true;
  close();
  // The object still exists here, as WA_DeleteOnClose deletes it later, from the event loop.
  closingByKey_ = false;
  return true;
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
  bool used = false;
  guarded(location("KeyDown"), [&] { used = keyPressed(event) || handleClosingKey(event); });
  closingByKey_ = false;
  if (!used) QWidget::keyPressEvent(event);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
  const bool byUser = event->spontaneous() || closingByKey_;
  closingByKey_ = false;
  // Stays false unless mayClose() answers no, so a question that gives no answer lets the close go
  // on.
  bool keep = false;
  guarded(location("CancelClose"), [&] { keep = !mayClose(byUser); });
  if (keep) {
    event->ignore();
    return;
  }
  // The open flag goes first, before anything that can fail.
  const bool wasOpen = isOpen();
  markClosed();
  guarded(location("Close"), [&] { closing(); });
  // A window that was never opened, or is already closed, leaves the stored rectangle alone.
  if (wasOpen && traits_.slot != ToolWindowTraits::kNoSlot)
    guarded(location("Close"), [&] { storeWindowPosition(this, traits_.slot); });
  event->accept();
}

std::vector<ToolWindow*> ToolWindow::openWindows() {
  std::vector<ToolWindow*> open;
  for (ToolWindow* window : allWindows())
    if (window->isOpen()) open.push_back(window);
  std::ranges::sort(open, {}, [](const ToolWindow* window) { return window->openedAt_; });
  return open;
}

void ToolWindow::changeLanguage() {
  std::vector<QPointer<ToolWindow>> windows;
  for (ToolWindow* window : openWindows()) windows.emplace_back(window);
  // A window's step may close or delete another one: each is asked only while it is still open.
  for (const QPointer<ToolWindow>& window : windows)
    if (window && window->isOpen())
      guarded(window->location("LanguageChanged"), [&] { window->languageChanged(); });
}

}  // namespace vnt::ui
