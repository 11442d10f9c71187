#pragma once
// The base of every tool window and the one accessor of the single-instance windows.
//
// A tool window names what the program's window rules give it (ToolWindowTraits): the window slot
// it is placed from when it opens and stores its rectangle into when it closes, whether Escape and
// Ctrl+W close it, and the open flag the core reads while it is open. The base does these steps,
// each handler of its own inside the one guard, so that no window repeats them:
//
//   class AboutWindow : public ToolWindow {
//     AboutWindow() : ToolWindow({"AboutWindow", kSlotAbout}) { ...controls...; opened(); }
//   };
//   SingleWindow<AboutWindow>::show();     // made on first use, shown or brought to the front
//
// GUI thread only.
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QKeyEvent;

namespace vnt::ui {

// Escape, or Ctrl (Command) with W in either case.
bool isClosingKey(const QKeyEvent* event);

struct ToolWindowTraits {
  static constexpr int kNoSlot = -100;

  const char* name;                        // the window's name in failure locations ("Analyse")
  int slot = kNoSlot;                      // placed from and stored into this window slot
  bool closingKeys = true;                 // Escape and Ctrl+W close the window
  std::atomic<bool>* openFlag = nullptr;   // set while the window is open, read by the core
};

class ToolWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ToolWindow(const ToolWindowTraits& traits, Qt::WindowFlags flags = Qt::Window);
  ~ToolWindow() override;

  const ToolWindowTraits& traits() const { return traits_; }
  // Between opened() and the accepted close.
  bool isOpen() const { return state_ == State::Open; }
  // Closed: its accessor makes a new one, even before this one is deleted.
  bool isClosed() const { return state_ == State::Closed; }

  // What a change of the interface language does to the open window. By default nothing: what
  // it shows keeps the texts of the language it was opened in.
  virtual void languageChanged() {}

  // Calls languageChanged() on every open tool window, in the order they were opened.
  static void changeLanguage();
  // The open tool windows, in the order they were opened.
  static std::vector<ToolWindow*> openWindows();

 protected:
  // The last of the open steps: places the window from its slot and sets its open flag.
  void opened();

  // A key of the window's own, asked before the closing keys; true when it used the key.
  virtual bool keyPressed(QKeyEvent* event);
  // The close question; `byUser` for the close box and the closing keys, false for a close by
  // code. False keeps the window open.
  virtual bool mayClose(bool byUser);
  // The window's own close steps, after the open flag is cleared and before the rectangle is stored.
  virtual void closing();

  void keyPressEvent(QKeyEvent* event) final;
  void closeEvent(QCloseEvent* event) final;

  // Closes the window for a closing key it has (Escape, Ctrl+W), also one that reached a child
  // control first; true when the key closed it.
  bool handleClosingKey(const QKeyEvent* event);

  // The failure location "Name/handler".
  std::string location(const char* handler) const;

 private:
  enum class State { Made, Open, Closed };

  void markClosed();

  ToolWindowTraits traits_;
  State state_ = State::Made;
  bool closingByKey_ = false;
  std::uint64_t openedAt_ = 0;
};

// The accessor of a single-instance window: at most one `Window` exists at a time.
template <class Window>
class SingleWindow {
 public:
  // The window, made (and opened by its constructor) when there is none or the last one closed.
  static Window* get() {
    QPointer<Window>& window = instance();
    if (!window || window->isClosed()) window = new Window();
    return window;
  }
  // The open window, or nullptr; never makes one.
  static Window* ifOpen() {
    Window* window = instance();
    return window && window->isOpen() ? window : nullptr;
  }
  static bool isOpen() { return ifOpen() != nullptr; }
  // Shows the window, made when missing, or brings it to the front.
  static Window* show();
  // Closes the open window and makes a new one from `args`: for a window made for one purpose
  // (a run) that an earlier one must make way for.
  template <class... Args>
  static Window* replace(Args&&... args) {
    close();
    QPointer<Window>& window = instance();
    window = new Window(std::forward<Args>(args)...);
    return window;
  }
  // Closes the open window (its close question may keep it).
  static void close() {
    if (Window* window = ifOpen()) window->close();
  }
  // The window made last, open or not, or nullptr.
  static Window* existing() { return instance(); }

 private:
  static QPointer<Window>& instance() {
    static QPointer<Window> window;
    return window;
  }
};

// Shows `window`, or brings it to the front when shown already (showInFront of UiPlatform.h).
void showToolWindow(QWidget* window);

template <class Window>
Window* SingleWindow<Window>::show() {
  Window* window = get();
  if (window->isOpen()) showToolWindow(window);
  return window;
}

}  // namespace vnt::ui
