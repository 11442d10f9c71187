#include "ui/platform/UiPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTranslator>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "platform/Platform.h"
#include "platform/PostCall.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {
namespace {

// Runs `work` on the GUI thread: directly when already there, else queued (or waited for).
template <class Work>
void onGui(Work work, bool wait = false) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  if (platform::OnGuiThread()) {
    work();
    return;
  }
  platform::postCall(app, std::move(work), wait);
}

// The window the user last worked in: the last window, no modal box, that took the keys.
QPointer<QWidget>& lastWorkWindow() {
  static QPointer<QWidget> window;
  return window;
}

// Follows which window takes the keys, from the first window shown in front on (once per
// application).
void followWorkWindow() {
  static QPointer<QObject> following;
  if (following || !qApp) return;
  following = new QObject(qApp);
  QObject::connect(qApp, &QApplication::focusChanged, following, [](QWidget*, QWidget* now) {
    if (now && !now->window()->isModal() && now->window()->windowType() != Qt::Popup) lastWorkWindow() = now->window();
  });
}

// The window a notice or question that no window asks belongs to: the active window, else the
// one the user last worked in while it is shown (no window is active right after a box closed,
// until the desktop gives the keys back), else none.
QWidget* workWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  QWidget* last = lastWorkWindow();
  return last && last->isVisible() ? last : nullptr;
}

}  // namespace

void bringApplicationToFront() {
  if (!QCoreApplication::instance()) return;
  if (!platform::OnGuiThread()) return onGui([] { bringApplicationToFront(); });
  QWidget* window = workWindow();
  if (!window)
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->isWindow() && !(top->windowFlags() & Qt::Popup)) {
        window = top;
        break;
      }
  if (!window) return;
  window->raise();
  window->activateWindow();
}

void showInFront(QWidget* window) {
  followWorkWindow();
  window->show();
  window->raise();
  window->activateWindow();
}

namespace {

// The mark of a notice box: a cell's edit goes on through it (CellEditor.h).
constexpr char kNoticeBox[] = "vntNoticeBox";

// The program's one main window: the parent of last resort, and it counts for every job; null
// before it is made.
QWidget* programMainWindow() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(top)) return top;
  return nullptr;
}

}  // namespace

namespace {

// The owner of the boxes that a window which deletes itself asks: a window that is never shown and
// lives on (with the main window), given the asking window's rectangle before each box, so that
// the box opens centred over the asking window, kept on its screen, as over a parent of its own.
// A box placed once stays where it is when the next one moves the owner.
QWidget* ownerOver(const QWidget* window) {
  static QPointer<QWidget> owner;
  if (!owner) {
    owner = new QWidget(programMainWindow(), Qt::Window);
    owner->setObjectName(QStringLiteral("BoxOwner"));
  }
  owner->setGeometry(window->geometry());
  return owner;
}

}  // namespace

QWidget* modalParent(QWidget* asking) {
  if (!asking) {
    // A box over a main window not yet shown would open where that window has not been placed.
    QWidget* main = programMainWindow();
    return main && main->isVisible() && !main->testAttribute(Qt::WA_DeleteOnClose) ? main : nullptr;
  }
  bool deletesItself = false;
  for (const QWidget* widget = asking; widget && !deletesItself; widget = widget->parentWidget())
    deletesItself = widget->testAttribute(Qt::WA_DeleteOnClose);
  return deletesItself ? ownerOver(asking->window()) : asking->window();
}

void showNoticeBox(const QString& text, const QString& button) {
  if (!QCoreApplication::instance()) return;
  if (!platform::OnGuiThread()) return onGui([text, button] { showNoticeBox(text, button); }, /*wait=*/true);
  bringApplicationToFront();
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                  QMessageBox::NoButton, modalParent(workWindow()));
  box.setTextFormat(Qt::PlainText);
  box.addButton(button, QMessageBox::AcceptRole);
  box.setProperty(kNoticeBox, true);
  box.exec();
}

bool isNoticeBox(const QWidget* window) { return window && window->property(kNoticeBox).toBool(); }

void setClipboardText(const QString& text) {
  onGui([text] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
  });
}

QByteArray joinedBytes(const std::vector<std::string>& pieces) {
  qsizetype size = 0;
  for (const std::string& piece : pieces) size += static_cast<qsizetype>(piece.size());
  QByteArray joined;
  joined.reserve(size);
  for (const std::string& piece : pieces) joined.append(piece.data(), static_cast<qsizetype>(piece.size()));
  return joined;
}

void setClipboardUtf8(QByteArray text) {
  // The bytes as the clipboard's plain text, as they are: a long text is not turned into UTF-16
  // on the way (whoever pastes it asks for UTF-8).
  onGui([bytes = std::move(text)] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
      auto* data = new QMimeData;
      data->setData(QStringLiteral("text/plain"), bytes);
      clipboard->setMimeData(data);
    }
  });
}

void openUrlInSystem(const QString& encodedUrl) {
  onGui([encodedUrl] { QDesktopServices::openUrl(QUrl::fromEncoded(encodedUrl.toUtf8())); });
}

void quitWithExitCode(int exitCode) {
  if (auto* app = QCoreApplication::instance())
    platform::postCall(app, [exitCode] { QCoreApplication::exit(exitCode); });
}

namespace {

// Whether a key sent to `receiver` is pressed in `window`: a key reaches the platform window first
// and then the control with the focus, and goes on to the control's parents when it leaves it:
// the control tells whose key it is.
bool pressedIn(const QObject* receiver, const QWidget* window) {
  const auto* widget = qobject_cast<const QWidget*>(receiver);
  return window && widget && widget->window() == window;
}

}  // namespace

bool isStopRequest(const QObject* receiver, const std::vector<QWidget*>& windows) {
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  // The menu bar gets the keys only in its keyboard mode, and it leaves the mode on Escape while an
  // item is lit. Asked before the bar has handled the key: a key it leaves goes on to its window
  // and comes here again.
  if (const auto* bar = qobject_cast<const QMenuBar*>(receiver); bar && bar->activeAction()) return false;
  return std::any_of(windows.begin(), windows.end(),
                     [receiver](const QWidget* window) { return pressedIn(receiver, window); });
}

EscapeStop::EscapeStop(std::stop_source source, const std::vector<QWidget*>& windows) : source_(std::move(source)) {
  for (QWidget* window : windows)
    if (window) windows_.emplace_back(window->window());
  if (qApp) qApp->installEventFilter(this);
}

bool EscapeStop::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    std::vector<QWidget*> windows(windows_.begin(), windows_.end());
    windows.push_back(programMainWindow());
    if (isStopRequest(watched, windows)) source_.request_stop();
  }
  return QObject::eventFilter(watched, event);
}

namespace {

// How far the ink of one line of `font` reaches past its ascent or descent, at most.
int inkOverhang(const QFont& font) {
  static QHash<QString, int> known;  // GUI thread only
  const QString key = font.key();
  if (const auto found = known.constFind(key); found != known.constEnd()) return *found;
  const QFontMetrics metrics(font);
  // Capitals with marks above, small letters with tails below.
  const QRect ink = metrics.tightBoundingRect(QStringLiteral(u"ÀÁÂÃÄÅÇÉÊÎÑÓÔÖØÚÛÜÝŠŽĄĘŁŚŻgjpqy"));
  const int above = -ink.top() - metrics.ascent();
  const int below = ink.bottom() + 1 - metrics.descent();
  return known[key] = std::max({0, above, below});
}

// The rows of lists and trees are as high as the style makes them for the font's height, and as
// much more as the ink of the text needs.
class ProgramStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override {
    QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
    if (type == CT_ItemViewItem)
      if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
          item && (item->features & QStyleOptionViewItem::HasDisplay))
        size.rheight() += 2 * inkOverhang(item->font);
    return size;
  }
};

}  // namespace

int fullTextHeight(const QFont& font) { return QFontMetrics(font).height() + 2 * inkOverhang(font); }

void fitRowsToFont(QTableView* table, int least) {
  QHeaderView* rows = table->verticalHeader();
  const int grid = table->showGrid() ? 1 : 0;
  rows->setDefaultSectionSize(std::max(least > 0 ? least : rows->defaultSectionSize(), fullTextHeight(table->font()) + grid));
}

void installProgramStyle() {
  if (!qApp || dynamic_cast<ProgramStyle*>(QApplication::style())) return;
  QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}

Services desktopServices() {
  Services desktop;
  desktop.showNotice = [](const std::string& text, const std::string& button) {
    showNoticeBox(QString::fromStdString(text), QString::fromStdString(button));
  };
  desktop.setClipboard = [](const std::string& text) { setClipboardText(QString::fromStdString(text)); };
  desktop.openUrl = [](const std::string& url) { openUrlInSystem(QString::fromStdString(url)); };
  desktop.quit = [](int exitCode) { quitWithExitCode(exitCode); };
  desktop.onGuiThread = [] { return platform::OnGuiThread(); };
  desktop.confirmAll = [](const std::string& message, const std::string& explanation) {
    return askConfirmAll(workWindow(), QString::fromStdString(message),
                         QString::fromStdString(explanation));
  };
  desktop.beep = [] { QApplication::beep(); };
  return desktop;
}

bool applyToolkitLanguage(std::string_view languageName) {
  static QTranslator* installed = nullptr;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  const BuiltInLanguage* language = FindBuiltInLanguage(languageName);
  if (!language) return false;
  auto* translator = new QTranslator(QCoreApplication::instance());
  // The locale's default country settles the variant Qt ships (Portuguese comes as pt_BR).
  const QLocale locale(toQString(language->code));
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

bool askCaution(QWidget* parent, const QString& message, const QString& explanation,
                const QString& action, const QString& cancel, bool cancelIsDefault) {
  QMessageBox box(modalParent(parent));
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText(message);
  if (!explanation.isEmpty()) box.setInformativeText(explanation);
  QPushButton* go = box.addButton(action, QMessageBox::AcceptRole);
  QPushButton* stop = box.addButton(cancel, QMessageBox::RejectRole);
  box.setDefaultButton(cancelIsDefault ? stop : go);
  box.exec();
  return box.clickedButton() == go;
}

bool askConfirmAll(QWidget* parent, const QString& message, const QString& explanation) {
  bringApplicationToFront();
  QMessageBox box(modalParent(parent));
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText(message);
  box.setInformativeText(explanation);
  QPushButton* cancel = box.addButton(uiText(23), QMessageBox::RejectRole);
  QPushButton* accept = box.addButton(uiText(78), QMessageBox::AcceptRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == accept;
}

namespace {
QString& lastFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString gedcomFileFilters() {
  // Qt's own wording of "all files", translated with Qt's translations into the interface language.
  return QStringLiteral("GEDCOM (*.ged);;") + QCoreApplication::translate("QFileDialog", "All Files (*)");
}

QString fileDialogFolder() { return lastFolder(); }

void rememberFileDialogFolder(const QString& file) {
  if (!file.isEmpty()) lastFolder() = QFileInfo(file).absolutePath();
}

}  // namespace vnt::ui
