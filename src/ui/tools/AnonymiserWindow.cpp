#include "ui/tools/AnonymiserWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "platform/LetGo.h"
#include "ui/jobs/DocumentCommands.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/BusyBar.h"
#include "ui/platform/Guard.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {

constexpr char kStartLocation[] = "Anonymisieren/Pushbutton1/Action";
// The contact option's caption names GEDCOM tags and reads the same in every language.
constexpr char kContactsCaption[] = "EMAIL, PHON, FAX, WWW";

}  // namespace

AnonymiserWindow::AnonymiserWindow()
    : ToolWindow({"Anonymisieren", kSlotAnonymiser}, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  purpose_ = new QLabel(uiText(587), this);
  purpose_->setWordWrap(true);
  purpose_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* group = new QGroupBox(uiText(588), this);
  for (int i = 0; i < 7; ++i) options_[i] = new QCheckBox(i < 6 ? uiText(589 + i) : QString(kContactsCaption), group);
  options_[1]->setChecked(true);
  options_[2]->setChecked(true);
  options_[3]->setChecked(true);
  allDates_ = new QRadioButton(uiText(131), group);
  afterYear_ = new QRadioButton(uiText(595), group);
  afterYear_->setChecked(true);
  year_ = new PasteField(QStringLiteral("1920"), group);
  year_->setMaxLength(4);
  year_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), year_));
  year_->setFixedWidth(year_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  start_ = new QPushButton(uiText(596), this);
  start_->setDefault(true);
  start_->setMinimumWidth(141);
  wheel_ = new BusyBar(this);
  wheel_->setRange(0, 0);  // busy indicator
  wheel_->setTextVisible(false);
  wheel_->setFixedSize(29, 16);
  wheel_->hide();

  auto* dates = new QHBoxLayout;
  dates->setContentsMargins(30, 0, 0, 0);
  dates->addWidget(allDates_);
  dates->addSpacing(12);
  dates->addWidget(afterYear_);
  dates->addWidget(year_);
  dates->addStretch();
  auto* boxes = new QVBoxLayout(group);
  boxes->setContentsMargins(20, 14, 12, 12);
  boxes->setSpacing(10);
  boxes->addWidget(options_[0]);
  boxes->addWidget(options_[1]);
  boxes->addWidget(options_[2]);
  boxes->addLayout(dates);
  for (int i = 3; i < 7; ++i) boxes->addWidget(options_[i]);
  auto* startRow = new QHBoxLayout;
  startRow->addStretch();
  startRow->addWidget(wheel_);
  startRow->addWidget(start_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);
  layout->addWidget(purpose_);
  layout->addWidget(group);
  layout->addStretch();
  layout->addLayout(startRow);
  setTabOrder(afterYear_, year_);
  setTabOrder(year_, options_[3]);

  connectGuarded(start_, &QPushButton::clicked, this, kStartLocation, [this] { start(); });

  // One fixed size, larger only where the texts of a language need more room.
  setFixedSize(QSize(545, 465).expandedTo(QSize(545, layout->heightForWidth(545))));
  setWindowTitle(uiText(597));
  opened();
}

QCheckBox* AnonymiserWindow::option(int number) const {
  return number >= 1 && number <= 7 ? options_[number - 1] : nullptr;
}

tools::AnonymiseOptions AnonymiserWindow::options() const {
  tools::AnonymiseOptions o;
  o.givenNames = options_[0]->isChecked();
  o.surnames = options_[1]->isChecked();
  o.dates = options_[2]->isChecked();
  // An empty year field counts as the year 0.
  if (!allDates_->isChecked()) o.afterYear = static_cast<int>(Val(year_->text().toStdString()));
  o.notes = options_[3]->isChecked();
  o.occupation = options_[4]->isChecked();
  o.files = options_[5]->isChecked();
  o.contacts = options_[6]->isChecked();
  return o;
}

void AnonymiserWindow::start() {
  DocumentCommands* commands = openDocumentCommands();
  if (!commands) return;
  const tools::AnonymiseOptions chosen = options();
  // The new table is made on the job's worker over a snapshot while the document keeps its lines;
  // a job that holds the document refuses this one with the beep.
  const bool started = commands->startSearch(
      this, kStartLocation,
      [this, chosen](const LineTable& lines, std::stop_token stop) -> DocumentCommands::SearchOutcome {
        std::optional<tools::Anonymised> made = tools::AnonymisedCopy(lines, chosen, stop);
        if (!made) return {};  // stopped: the document stays as it was
        auto table = std::make_shared<tools::Anonymised>(std::move(*made));
        return [this, table] { guarded(kStartLocation, [&] { take(std::move(*table)); }); };
      });
  if (!started) return;
  start_->hide();
  wheel_->show();
  // A stop (Escape in the main window) gives the window back its Start; a failure leaves it as
  // it stands.
  connect(
      DocumentJob::running(), &DocumentJob::ended, this,
      [this](DocumentJob::Outcome outcome) {
        if (!isOpen() || outcome == DocumentJob::Outcome::Failed) return;
        wheel_->hide();
        start_->show();
      },
      Qt::SingleShotConnection);
}

void AnonymiserWindow::take(tools::Anonymised made) {
  // The person index and the person windows show the lines as they were: they end first.
  stopPersonIndex();
  closePersonWindows();
  const bool changed = made.changed > 0;
  LineTable old = tools::TakeAnonymised(CurrentDocument(), std::move(made));
  // The table is built once this job has given the document back.
  DocumentJob::whenFree(qApp, [] {
    if (DocumentCommands* commands = openDocumentCommands()) commands->rebuildTable();
  });
  close();
  // Freeing the old lines of a large file takes long: they go on the let-go thread.
  if (changed) platform::LetGo(std::make_shared<const LineTable>(std::move(old)));
}

void AnonymiserWindow::closing() {
  // A run started here ends with its window, changing nothing.
  if (DocumentCommands* commands = openDocumentCommands()) commands->stopSearch(this);
}

bool AnonymiserWindow::keyPressed(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  if (start_->isVisible()) start();
  return true;
}

}  // namespace vnt::ui
