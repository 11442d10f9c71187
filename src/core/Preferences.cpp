/*
 * Saves window positions, record colours and two switches as lines of text, and on loading also
 * settles the interface language. Saving and loading both ask PreferencesFileForWriting for the
 * path, so they agree on one file; PreferencesText builds its content and ApplyPreferencesText
 * feeds it back line by line. The values live in shared globals that are changed as each line is
 * read, so a setting without a line keeps its present value. Loading handles the preferences first
 * and the language file afterwards. Both entry points catch every exception and report it.
 */
#include "core/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <vector>

#include "core/ErrorHandler.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "platform/Platform.h"


namespace vnt {
namespace {

constexpr const char* kOwnFolder = "VNT";
constexpr const char* kOldFileName = "VNT.pref.alt";

// Labels of slots 0..15 in the file; only the slot number is read back.
constexpr const char* kSlotLabels[kDefaultSlots] = {
    "Ausgabefenster", "Einstellungen",    "Suchfenster",   "Info",
    "Info",           "Analyse",          "ZeigeAlle",     "FAM_Record",
    "AboutWindow",    "EncodingAbfragen", "ConvertDialog", "Personenliste",
    "InfoPerson",     "RegExHinweise",    "Anonymisieren", "Language Editor",
};

// Window values beyond this are nonsense; holding them here keeps the integer conversion sound.
constexpr double kLargestValue = 1e12;

QString q(const std::string& text) { return QString::fromStdString(text); }

// QDir takes an empty folder for the working directory, so callers test for an empty folder first.
std::string childPath(const std::string& folder, const char* name) {
  return QDir(q(folder)).filePath(QString::fromUtf8(name)).toStdString();
}

bool fileExists(const std::string& path) { return QFileInfo::exists(q(path)); }

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The number a text begins with (leading blanks skipped; sign, decimal point and exponent
// accepted), 0 when it begins with none. Held within +-kLargestValue.
double leadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // std::from_chars accepts no leading plus, so the sign is read by hand and the number proper
  // starts behind it.
  const std::size_t start = at;
  auto digits = [&] {
    std::size_t n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at, ++n;
    return n;
  };
  // Digits on both sides of the point count together: "5." and ".5" are numbers, while "-" or "."
  // alone gives 0.
  std::size_t count = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    count += digits();
  }
  if (count == 0) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    // An exponent without digits is given back: for "12e+" the position returns to the "e" and 12
    // is read.
    const std::size_t mantissaEnd = at++;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) at = mantissaEnd;
  }
  double value = 0;
  std::from_chars(text.data() + start, text.data() + at, value);
  if (!std::isfinite(value)) value = kLargestValue;
  // The limit is applied before the sign, so it holds both ways: "-5e15" becomes -1e12.
  value = std::min(value, kLargestValue);
  return negative ? -value : value;
}

long long truncated(double value) { return static_cast<long long>(std::trunc(value)); }

// Splits at every occurrence of `separator`.
std::vector<std::string_view> fields(std::string_view text, char separator) {
  // The pieces are views into `text` and live no longer than it does. Empty pieces are kept so
  // that positions stay fixed: "255##0" gives "255", "" and "0".
  std::vector<std::string_view> result;
  for (;;) {
    const auto at = text.find(separator);
    result.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return result;
    text.remove_prefix(at + 1);
  }
}

// Reads for example "Fenster 3 :100:200:900:600:" as slot 3 with top 100, left 200, width 900 and
// height 600. The slot number starts at index 8, behind "Fenster "; the label after the last colon
// is not looked at.
void applyWindowLine(std::string_view line) {
  const long long slot = line.size() > 8 ? truncated(leadingNumber(line.substr(8))) : 0;
  if (slot < 0 || slot >= kWindowSlots) return;  // no such slot: ignored

  const auto parts = fields(line, ':');
  // A missing or unreadable field counts as 0 and is then raised to its minimum, so "Fenster 3
  // :100" yields left 0, width 270 and height 157. A negative position becomes 0.
  auto value = [&](std::size_t index, double minimum) {
    const double number = index < parts.size() ? leadingNumber(trimBlanks(parts[index])) : 0;
    return truncated(std::max(number, minimum));
  };
  Fenstertop[slot] = value(1, 0);
  Fensterleft[slot] = value(2, 0);
  Fensterwidth[slot] = value(3, 270);
  Fensterheight[slot] = value(4, 157);
  // The preferences window keeps at least this width.
  if (slot == kSlotPreferences) Fensterwidth[slot] = value(3, 750);
}

// Expects red, green and blue as in "255#128#0"; a missing component counts as 0, so "12#34" has
// blue 0.
void applyColourLine(ShadeArray& shades, std::string_view value) {
  const auto parts = fields(value, '#');
  auto component = [&](std::size_t index) {
    return index < parts.size() ? truncated(leadingNumber(parts[index])) : 0LL;
  };
  SetBaseColour(shades, component(0), component(1), component(2));
}

void logLine(std::string_view text) { FehlerprotokollAktuelleMethode().appendTimed(text); }

// Without an installed chooser nothing happens and the language in force stays.
void showLanguageChooser() {
  const auto installed = services();
  if (installed->language.showLanguageChooser) installed->language.showLanguageChooser();
}

// Deletes a leftover "VNT.pref.alt" after a successful write.
void removeOldFiles(const PreferencesPlaces& places, const std::string& writtenFile) {
  const std::string ownFolder = places.userFolder.empty() ? std::string() : childPath(places.userFolder, kOwnFolder);
  const bool ownFolderExists = !ownFolder.empty() && QFileInfo(q(ownFolder)).isDir();
  // At most one of these two files goes per call: a copy in the own folder takes precedence over
  // one beside the program.
  if (ownFolderExists && fileExists(childPath(ownFolder, kOldFileName))) {
    QFile::remove(q(childPath(ownFolder, kOldFileName)));
  } else if (!places.programFolder.empty() && fileExists(childPath(places.programFolder, kOldFileName))) {
    QFile::remove(q(childPath(places.programFolder, kOldFileName)));
  }
  // With no own folder the preferences were written beside the program or directly in the user
  // folder, so the leftover is looked for next to the written file. A failed removal is ignored;
  // the next save tries again.
  if (!ownFolderExists) {
    const std::string beside = childPath(QFileInfo(q(writtenFile)).absolutePath().toStdString(), kOldFileName);
    if (fileExists(beside)) QFile::remove(q(beside));
  }
}

}  // namespace

// The user folder is kept one level above "VNT" because PreferencesFileForWriting appends that
// name itself.
PreferencesPlaces DefaultPreferencesPlaces() {
  PreferencesPlaces places;
  places.programFolder = platform::ProgramFolder();
  // SettingsFolder() is the folder "VNT" in the user's config location.
  places.userFolder = QFileInfo(q(platform::SettingsFolder())).absolutePath().toStdString();
  return places;
}

// An existing file keeps its place: beside the program first, then directly in the user folder.
// Otherwise the path in "VNT" is returned whether or not the file exists, so loading must still
// test for it.
std::string PreferencesFileForWriting(const PreferencesPlaces& places) {
  if (!places.programFolder.empty()) {
    const std::string beside = childPath(places.programFolder, kPreferencesFileName);
    if (fileExists(beside)) return beside;
  }
  if (places.userFolder.empty()) return {};
  const std::string direct = childPath(places.userFolder, kPreferencesFileName);
  if (fileExists(direct)) return direct;
  return childPath(childPath(places.userFolder, kOwnFolder), kPreferencesFileName);
}

std::string PreferencesText() {
  const std::string end = platform::LineEnd();
  std::string text = std::string(kPreferencesMarker) + end;
  for (int slot = 0; slot < kDefaultSlots; ++slot) {
    text += "Fenster " + std::to_string(slot) + " :" + std::to_string(Fenstertop[slot]) + ":" +
            std::to_string(Fensterleft[slot]) + ":" + std::to_string(Fensterwidth[slot]) + ":" +
            std::to_string(Fensterheight[slot]) + ":\t\t" + kSlotLabels[slot] + end;
  }
  for (const RecordColour& entry : RecordColours()) {
    // Only shade 0 is stored; on loading it goes through SetBaseColour together with the whole
    // shade array.
    const QColor& base = (*entry.shades)[0];
    text += std::string("Farbe") + entry.tag + "(0): " + std::to_string(base.red()) + "#" +
            std::to_string(base.green()) + "#" + std::to_string(base.blue()) + end;
  }
  text += "AnalyseAutostart: " + booltostring(AnalyseAutostart) + end;
  text += "NurEbeneNull: " + booltostring(NurEbeneNull) + end;
  return text;
}

void ApplyPreferencesLine(std::string_view line) {
  const auto keyEnd = line.find(": ");
  // A window line as written contains no colon followed by a blank, so its key is the whole line
  // and is matched by its beginning. A line with an unknown key changes nothing.
  const std::string_view key = line.substr(0, keyEnd);
  std::string_view value;
  if (keyEnd != std::string_view::npos) {
    value = line.substr(keyEnd + 2);
    value = value.substr(0, value.find(": "));
  }

  if (IStartsWith(key, "Fenster")) {
    applyWindowLine(line);
  } else if (IEquals(key, "AnalyseAutostart")) {
    AnalyseAutostart = StringToBool(value);
  } else if (IEquals(key, "NurEbeneNull")) {
    NurEbeneNull = StringToBool(value);
  } else {
    for (const RecordColour& entry : RecordColours()) {
      if (IEquals(key, std::string("Farbe") + entry.tag + "(0)")) {
        applyColourLine(*entry.shades, value);
        break;
      }
    }
  }
}

bool ApplyPreferencesText(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool first = true;
  while (!text.empty()) {
    auto end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR+LF must count as one line end: in "a\r\nb" `end` moves from 1 to 2 and three characters
      // go, leaving "b".
      if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
      text.remove_prefix(end + 1);
    }
    if (first) {
      // The marker must match exactly, and it is tested before any setting is touched, so a
      // foreign file changes nothing.
      if (line != kPreferencesMarker) return false;
      first = false;
      continue;
    }
    ApplyPreferencesLine(line);
  }
  // Still true here only when the text was empty, which therefore counts as not accepted.
  return !first;
}

bool Preferencessichern() { return Preferencessichern(DefaultPreferencesPlaces()); }

bool Preferencessichern(const PreferencesPlaces& places) {
  bool written = false;
  try {
    const std::string path = PreferencesFileForWriting(places);
    if (path.empty()) return false;  // no preferences folder: nothing to write to
    const QString folder = QFileInfo(q(path)).absolutePath();
    if (!QDir().mkpath(folder))
      throw std::runtime_error("folder " + folder.toStdString() + " could not be created");

    platform::AtomicFileWriter file(path);
    if (!file.isOpen()) {
      hinweis(Text(54));
      return false;
    }
    file.write(PreferencesText());
    if (const std::string reason = file.commit(); !reason.empty())
      throw std::runtime_error("VNT.pref was not written: " + reason);
    // Set before the clean-up: if removeOldFiles throws, the error is reported, but the result
    // stays true and no failure notice appears.
    written = true;
    removeOldFiles(places, path);
    return true;
  } catch (...) {
    ReportCurrentException("Preferencessichern");
    // At quit the main window has closed and the error handler shows nothing: a write that
    // failed is told as a file that cannot be made is, so that the user learns of it.
    if (!written) {
      // Text(54) is evaluated before hinweis enters its own try block, so an exception from it has
      // to be caught here.
      try {
        hinweis(Text(54));
      } catch (...) {
        ReportCurrentException("Preferencessichern");
      }
    }
  }
  return written;
}

void PreferencesLaden() { PreferencesLaden(DefaultPreferencesPlaces()); }

void PreferencesLaden(const PreferencesPlaces& places) {
  // `step` ends up in the error location, so it has to be advanced before the work it stands for.
  int step = 0;
  try {
    logLine(" PreferencesLaden-Start");
    step = 1;
    // With the Control key down only the chooser opens; neither the preferences nor a language
    // file is read.
    if (ControlKeyDown()) {
      showLanguageChooser();
      return;
    }

    // At most once per start: the user who closed it has chosen the language in force.
    bool chooserShown = false;
    const auto chooseLanguageOnce = [&chooserShown] {
      if (chooserShown) return;
      chooserShown = true;
      showLanguageChooser();
    };

    step = 2;
    std::string place;  // empty: there is no place for the file
    if (places.programFolder.empty()) {
      chooseLanguageOnce();
    } else {
      place = PreferencesFileForWriting(places);
      step = 3;
      if (place.empty()) {
        chooseLanguageOnce();  // no user folder
      } else if (!fileExists(place)) {
        chooseLanguageOnce();
      } else {
        step = 4;
        logLine(" Pfad der Datei VNT.pref: " + QDir::toNativeSeparators(q(place)).toStdString());
        const std::optional<std::string> content = platform::ReadWholeFile(place);
        // An unreadable file brings a notice but does not end loading; the language is still
        // settled below.
        if (!content) {
          step = 5;
          hinweis(Text(53));
        } else {
          step = 7;
          ApplyPreferencesText(*content);
        }
      }
    }

    step = 8;
    const std::string besideProgram =
        places.programFolder.empty() ? std::string() : childPath(places.programFolder, kLanguageFileName);
    if (!place.empty()) {
      const std::string besidePlace =
          childPath(QFileInfo(q(place)).absolutePath().toStdString(), kLanguageFileName);
      // A language file beside the program wins over one beside the preferences file.
      if (fileExists(besideProgram)) {
        LoadLanguageFile(besideProgram);
      } else if (fileExists(besidePlace)) {
        LoadLanguageFile(besidePlace);
      } else {
        step = 9;
        // Does nothing when a missing preferences file has already opened the chooser above.
        chooseLanguageOnce();
      }
    } else if (!besideProgram.empty() && fileExists(besideProgram)) {
      LoadLanguageFile(besideProgram);
    }

    step = 10;
    logLine(" PrefGeladen=true");
  } catch (...) {
    const std::string location = "Preferencesladen\nZeile: " + std::to_string(step) + "\n";
    ReportCurrentException(location);
  }
}

}  // namespace vnt
