#include "ui/persons/PersonDetailsWindow.h"

#include <algorithm>
#include <stdexcept>

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/persons/Canvas.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"
#include "ui/platform/WindowPlacement.h"

namespace vnt::ui {
namespace {

// A value too long for its place ends in "…"; the window keeps its size.
QLabel* label(QWidget* parent, const char* name, int pixelSize, bool bold = false) {
  auto* label = new ElidingLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);  // values from the file are never markup
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

}  // namespace

PersonDetailsWindow::PersonDetailsWindow()
    : ToolWindow({"InfoPerson", kSlotPersonDetails, true, &InfoPersonOffen}, kWindowWithoutMaximise) {
  setObjectName("InfoPerson");
  resize(500, 400);
  setMinimumSize(500, 400);
  setMaximumSize(3000, 3000);
  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(237, 237, 237));
  setPalette(background);
  setAutoFillBackground(true);

  StaticText1 = label(this, "StaticText1", 13);
  StaticText2 = label(this, "StaticText2", 13);
  StaticText3 = label(this, "StaticText3", 13);
  StaticText4 = label(this, "StaticText4", 13);
  StaticText5 = label(this, "StaticText5", 13);
  Listbox1 = new QListWidget(this);
  Listbox1->setObjectName("Listbox1");
  Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Listbox1->setFocusPolicy(Qt::NoFocus);
  QFont listFont = Listbox1->font();
  listFont.setPixelSize(10);
  Listbox1->setFont(listFont);
  // The rows hold the whole names, for the links; a row paints what it can show of one.
  Listbox1->setItemDelegate(new ShownTextDelegate(Listbox1));
  TextArea1 = new WholeCopyArea<QTextEdit>(this);
  TextArea1->setObjectName("TextArea1");
  TextArea1->setAcceptRichText(false);
  TextArea1->setReadOnly(true);  // the notes are shown, never stored: typing would be lost
  TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TextArea1->setFont(listFont);
  TextArea1->installEventFilter(this);
  StaticText8 = label(this, "StaticText8", 13);
  StaticText9 = label(this, "StaticText9", 13);
  StaticText10 = label(this, "StaticText10", 13);
  StaticText11 = label(this, "StaticText11", 10);
  StaticText12 = label(this, "StaticText12", 16, true);
  StaticText12->setAlignment(Qt::AlignCenter);
  StaticText13 = label(this, "StaticText13", 13, true);
  StaticText14 = label(this, "StaticText14", 13, true);
  for (QLabel* link : {StaticText13, StaticText14}) {
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }
  StaticText8->setText(uiText(617) + QStringLiteral(":"));
  StaticText9->setText(uiText(618) + QStringLiteral(":"));
  StaticText10->setText(uiText(137));

  // The list is a list of links: a selection is cancelled at once, a click follows the link.
  connect(Listbox1, &QListWidget::itemSelectionChanged, Listbox1, &QListWidget::clearSelection);
  connect(Listbox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { showPersonNamedIn(item->text()); });

  layoutControls();
  opened();
}

void PersonDetailsWindow::layoutControls() {
  const int dx = width() - 500, dy = height() - 400;
  StaticText12->setGeometry(21, 7, 460, 20);
  StaticText1->setGeometry(21, 37, 460 + dx, 20);
  StaticText3->setGeometry(21, 57, 460 + dx, 20);
  StaticText11->setGeometry(36, 77, 318 + dx, 15);
  StaticText2->setGeometry(21, 102, 460 + dx, 20);
  StaticText4->setGeometry(21, 122, 460 + dx, 20);
  // The captions are as wide as their longest text needs, at least the design's 60 pixels; the
  // values begin after them.
  int caption = 60;
  for (const QLabel* label : {StaticText10, StaticText8, StaticText9})
    caption = std::max(caption, label->fontMetrics().horizontalAdvance(label->text()) + 4);
  const int valueLeft = 21 + caption + 2;
  const int valueWidth = 481 + dx - valueLeft;
  StaticText10->setGeometry(21, 149, caption, 20);
  StaticText5->setGeometry(valueLeft, 149, valueWidth, 20);
  StaticText8->setGeometry(21, 177, caption, 20);
  StaticText13->setGeometry(valueLeft, 177, valueWidth, 20);
  StaticText9->setGeometry(21, 198, caption, 20);
  StaticText14->setGeometry(valueLeft, 198, valueWidth, 20);
  // A wider window widens the list of partners and children too, so that long names can be read.
  Listbox1->setGeometry(15, 230, 230 + dx / 2, 158 + dy);
  TextArea1->setGeometry(260 + dx / 2, 230, 221 + dx - dx / 2, 158 + dy);
}

void PersonDetailsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded("InfoPerson/Resized", [this] { layoutControls(); });
}

void PersonDetailsWindow::showPerson(long long person) {
  guarded("InfoPerson/Aufbauen", [&] {
    const Document& doc = CurrentDocument();
    const std::shared_ptr<const PersonTable> persons = doc.persons();
    const std::shared_ptr<const RecordIndex> index = doc.recordIndex();
    if (!persons || !index || person < 1 || person > persons->lastIndex())
      throw std::out_of_range("InfoPerson: no person " + std::to_string(person));
    const Datensatz record = (*persons)[static_cast<std::size_t>(person)];
    persons::PersonDetails details;
    guarded("InfoPerson/DatenSuchen", [&] { details = persons::ReadPerson(doc.lines(), *index, *persons, person); });
    details_ = std::move(details);
    person_ = person;
    StaticText13->setText(details_.father.empty() ? uiText(147) : shownText(details_.father));
    StaticText14->setText(details_.mother.empty() ? uiText(148) : shownText(details_.mother));

    setWindowTitle(shownTitle(QStringLiteral("Individual Record  (INDI): ") + shownText(record.Indexnummer)));
    const std::int64_t nameLine = record.GEDCOMzeile;
    StaticText12->setText(nameLine >= 0 && nameLine <= doc.lines().lastIndex()
                              ? shownText(persons::NameOfLine(doc.lines()[static_cast<std::size_t>(nameLine)]))
                              : QString());
    QPalette ink = StaticText12->palette();
    ink.setColor(QPalette::WindowText, sexColour(record.Geschlecht));
    StaticText12->setPalette(ink);

    const std::string in = Text(138);
    StaticText1->setText(shownText(persons::EventLine("*", record.Geburtsdatum, details_.Geburtsort, in)));
    StaticText2->setText(shownText(persons::EventLine("\xE2\x80\xA0", record.Sterbedatum, details_.Sterbeort, in)));
    StaticText3->setText(shownText(persons::EventLine("~", record.Taufdatum, details_.Taufort, in, true)));
    StaticText4->setText(shownText(persons::EventLine("[]", record.Bestattungsdatum, details_.Bestattungsort, in)));
    StaticText5->setText(shownText(details_.Beruf));
    StaticText11->setText(shownText(details_.Religion));

    Listbox1->clear();
    QStringList rows{uiText(139)};
    for (const std::string& partner : details_.partners) rows << toQString(partner);
    rows << QString() << uiText(140);
    for (const std::string& child : details_.children) rows << toQString(child);
    Listbox1->addItems(rows);
    for (int r = 0; r < Listbox1->count(); ++r)
      Listbox1->item(r)->setBackground(r % 2 == 0 ? QColor(158, 238, 255) : QColor(200, 200, 200));

    showRemarks();
  });
}

void PersonDetailsWindow::showRemarks() {
  guarded("InfoPerson/BemerkungAusgeben", [&] {
    // Each note as much as the area lays out at once; a copy that takes in the "…" of a cut one
    // gives the rest of it too.
    const std::string* notes[] = {&details_.Bemerkung, &details_.GeburtsBemerkung, &details_.TaufBemerkung,
                                  &details_.SterbeBemerkung, &details_.BestattungsBemerkung};
    const int headingTexts[] = {141, 143, 144, 145, 146};
    std::vector<persons::RemarkSection> sections;
    std::vector<std::pair<const std::string*, qsizetype>> shown;  // a note shown, and its units before "…" when cut
    for (std::size_t i = 0; i < std::size(notes); ++i) {
      bool cut = false;
      const QString part = shownAreaText(*notes[i], &cut);
      sections.push_back({uiText(headingTexts[i]), part.toStdString()});
      if (!part.isEmpty()) shown.emplace_back(cut ? notes[i] : nullptr, part.size() - 1);
    }
    const QString text = persons::RemarksText(sections, headings_);
    TextArea1->setPlainText(text);
    // A note's text ends where the next heading's line begins, or with the whole text.
    std::vector<CutMark> marks;
    for (std::size_t j = 0; j < shown.size() && j < headings_.size(); ++j) {
      if (!shown[j].first) continue;
      const int end = j + 1 < headings_.size() ? headings_[j + 1].first - 1 : static_cast<int>(text.size());
      marks.push_back({end - 1, *shown[j].first, shown[j].second});
    }
    TextArea1->setCutMarks(std::move(marks));
    // `Hervorhebung`: the headings in bold, the rest not. The new text takes the format at the
    // old caret, which stood in a bold heading: the whole text is made plain first.
    guarded("InfoPerson/Hervorhebung", [&] {
      QTextCursor cursor(TextArea1->document());
      cursor.select(QTextCursor::Document);
      QTextCharFormat plain;
      plain.setFontWeight(QFont::Normal);
      cursor.mergeCharFormat(plain);
      QTextCharFormat bold;
      bold.setFontWeight(QFont::Bold);
      for (const auto& [start, length] : headings_) {
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bold);
      }
    });
    QTextCursor caret(TextArea1->document());
    caret.setPosition(std::min(1, static_cast<int>(text.size())));
    TextArea1->setTextCursor(caret);
  });
}

void PersonDetailsWindow::showPersonNamedIn(const QString& text) {
  guarded("InfoPerson/PersonWechseln", [&] {
    const std::string id = persons::LinkIdentifier(text.toStdString());
    if (id.empty()) return;
    const std::shared_ptr<const RecordIndex> index = CurrentDocument().recordIndex();
    const std::optional<RecordEntry> entry = index ? index->DictionaryINDI().find(id + " INDI") : std::nullopt;
    if (!entry || entry->person < 1) return;  // names no individual record: nothing happens
    showPerson(entry->person);
  });
}

bool PersonDetailsWindow::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == StaticText13 || watched == StaticText14)) {
    // The label takes the press, so that the release comes to it wherever it happens.
    if (event->type() == QEvent::MouseButtonPress) return true;
    if (event->type() == QEvent::MouseButtonRelease) {
      // The whole entry: a long name's link lies beyond what the label shows.
      const std::string& parent = watched == StaticText13 ? details_.father : details_.mother;
      showPersonNamedIn(toQString(parent));
      return true;
    }
  }
  if (watched == TextArea1 && event->type() == QEvent::KeyPress) {
    bool closed = false;
    guarded(location("TextArea1/KeyDown"), [&] { closed = handleClosingKey(static_cast<QKeyEvent*>(event)); });
    if (closed) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vnt::ui
