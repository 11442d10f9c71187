#include "tools/Conversion.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

#include "core/Ansel.h"
#include "core/Codepages.h"
#include "core/ErrorHandler.h"
#include "core/TextOps.h"
#include "document/BadByteMarks.h"
#include "document/EncodingDetection.h"
#include "document/HeaderModel.h"
#include "document/LineTable.h"
#include "platform/Platform.h"

#include <sys/stat.h>

namespace vnt::tools {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

constexpr std::string_view kSeparatorLine = "------";
constexpr std::string_view kCharUtf8Line = "1 CHAR UTF-8";
constexpr std::string_view kNoteLine =
    "1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm 'Varnolt' in UTF-8 ge\xC3\xA4ndert.";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The file's bytes; a file that cannot be read is a failure of this file only.
std::string readSource(const std::string& path) {
  std::string reason;
  std::optional<std::string> bytes = platform::ReadWholeFile(path, &reason);
  if (!bytes) throw std::runtime_error("cannot read " + path + ": " + reason);
  return std::move(*bytes);
}

// The number the load gives the first line that holds a byte marked in `bad` or a zero byte.
std::size_t firstInvalidLine(const std::shared_ptr<const std::string>& text, const BadByteOffsets& bad) {
  std::size_t blankLines = 0;
  const LineTable lines = LineTable::FromTextTrimmed(text, &blankLines);
  const MarkedLines marked = FindMarkedLines(lines, BadByteMarks{text, bad}, 1);
  std::size_t first = marked.first.empty() ? lines.size() : marked.first.front();
  for (std::size_t i = 0; i < first; ++i) {
    if (lines[i].find('\0') != std::string_view::npos) {
      first = i;
      break;
    }
  }
  return first + 1;
}

// Where the line of `text` that holds `at` starts, with the white space in front of it.
std::size_t rawLineStart(std::string_view text, std::size_t at) {
  const std::size_t end = at == 0 ? std::string_view::npos : text.rfind('\r', at - 1);
  return end == std::string_view::npos ? 0 : end + 1;
}

// The path a link resolves to; empty when it cannot be resolved.
std::string realPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string resolved(real);
  std::free(real);
  return resolved;
}

bool isLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Why writing `name` in the folder `relativeFolder` below `target` would leave the target tree:
// a folder on the way, or a link at the copy's own path, that leads out of it. Empty when the copy
// stays inside. Folders that do not exist yet are made inside the tree, below the last one checked.
std::string wayOutOfTarget(const std::string& target, const std::string& relativeFolder, const std::string& name) {
  const std::string tree = realPath(target);
  if (tree.empty()) return {};  // made afresh by the write
  const auto inside = [&tree](const std::string& resolved) {
    return resolved == tree || tree == "/" || (resolved.starts_with(tree) && resolved[tree.size()] == '/');
  };
  const auto leaves = [&inside](const std::string& path) -> std::string {
    const std::string resolved = realPath(path);
    if (resolved.empty() || inside(resolved)) return {};
    return "link leads outside the target folder, to " + resolved;
  };
  std::string path = target;
  for (std::size_t start = 0; start <= relativeFolder.size();) {
    std::size_t end = relativeFolder.find('/', start);
    if (end == std::string::npos) end = relativeFolder.size();
    if (end > start) {
      path += '/';
      path.append(relativeFolder, start, end - start);
      if (!exists(path)) return {};
      if (std::string why = leaves(path); !why.empty()) return why;
    }
    start = end + 1;
  }
  // A dangling link is replaced by the copy itself, inside the tree.
  const std::string copy = path + "/" + name;
  return isLink(copy) ? leaves(copy) : std::string();
}

std::string withoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Where the copy of `file` goes: its folder relative to the source folder (empty or "/a/b"), the
// copy's folder and name, and its path.
struct CopyPlace {
  std::string relative;  // the file's path below the source folder ("/a/b/x.ged")
  std::string relativeFolder;
  QString folder;
  std::string name;
  std::string path;
};

// `source` and `target` without trailing slashes.
CopyPlace copyPlace(const std::string& source, const std::string& target, const CollectedFile& file, bool suffix) {
  CopyPlace place;
  // The copy's folder mirrors the file's folder below the source folder, as collected.
  std::string& relative = place.relative;
  relative = file.path;
  if (IStartsWith(relative, source)) relative.erase(0, source.size());
  const std::size_t lastSlash = relative.rfind('/');
  if (lastSlash != std::string::npos) place.relativeFolder = relative.substr(0, lastSlash);
  place.folder = q(target + place.relativeFolder);
  place.name = CopyName(file.name, suffix);
  place.path = QDir(place.folder).filePath(q(place.name)).toStdString();
  return place;
}

}  // namespace

std::size_t CountReplacedSources(const std::string& sourceFolder, const std::string& targetFolder,
                                 const std::vector<CollectedFile>& files, const ConversionOptions& options) {
  if (targetFolder.empty()) return 0;
  const std::string source = withoutTrailingSlashes(sourceFolder);
  const std::string target = withoutTrailingSlashes(targetFolder);
  std::size_t replaced = 0;
  for (const CollectedFile& file : files) {
    // A copy that does not exist yet cannot be the source; a source that is gone loses nothing.
    const CopyPlace place = copyPlace(source, target, file, options.suffix);
    const std::string copy = realPath(place.path);
    if (copy.empty() || copy != realPath(file.path)) continue;
    // A copy the run refuses to write replaces nothing.
    if (wayOutOfTarget(target, place.relativeFolder, place.name).empty()) ++replaced;
  }
  return replaced;
}

bool HasGedExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return IEquals(dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1), "ged");
}

std::vector<CollectedFile> CollectFiles(const std::string& folder, const ConversionOptions& options) {
  std::vector<CollectedFile> files;
  QString start = q(folder);
  while (start.size() > 1 && start.endsWith(QLatin1Char('/'))) start.chop(1);
  // A folder of the tree is converted at its own path: links into the tree are passed over.
  const QString tree = QFileInfo(start).canonicalFilePath();
  const auto insideTree = [&tree](const QString& canonical) {
    return canonical == tree || canonical.startsWith(tree.endsWith(QLatin1Char('/')) ? tree : tree + QLatin1Char('/'));
  };
  std::set<QString> entered;  // canonical paths of the folders entered so far
  const std::function<void(const QString&)> collect = [&](const QString& path) {
    try {
      const QString canonical = QFileInfo(path).canonicalFilePath();
      if (canonical.isEmpty() || !entered.insert(canonical).second) return;
      QDir dir(path);
      QFileInfoList entries =
          dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
      // Byte order of the UTF-8 names, so that a run is the same on every machine.
      std::sort(entries.begin(), entries.end(),
                [](const QFileInfo& a, const QFileInfo& b) { return a.fileName().toUtf8() < b.fileName().toUtf8(); });
      for (const QFileInfo& entry : entries) {
        const QString entryPath = path + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
          if (options.subfolders && !(entry.isSymLink() && insideTree(entry.canonicalFilePath()))) collect(entryPath);
          continue;
        }
        if (!entry.isFile()) continue;  // FIFOs, devices, sockets and dangling links are no files to read
        const std::string name = entry.fileName().toStdString();
        if (platform::IsWriterTemporary(name)) continue;  // a write's remains after a crash, never a GEDCOM file
        if (options.gedOnly && !HasGedExtension(name)) continue;
        files.push_back({entryPath.toStdString(), name});
      }
    } catch (...) {
      ReportCurrentException("ConvertDialog/DateienZusammensuchen");
    }
  };
  collect(start);
  return files;
}

std::string CopyName(const std::string& name, bool suffix) {
  if (!suffix) return name;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "_UTF-8";
  return name.substr(0, dot) + "_UTF-8" + name.substr(dot);
}

std::string SavedCountLine(int saved, const TextList& texts) {
  const auto text = [&texts](int n) { return n < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(n)] : std::string(); };
  if (saved >= 0 && saved <= 10) return text(101 + saved);
  return std::to_string(saved) + " " + text(112);
}

ConversionRun::ConversionRun(std::string sourceFolder, std::string targetFolder, ConversionOptions options,
                             TextList texts, std::function<void(const std::string&)> log)
    : source_(std::move(sourceFolder)),
      target_(std::move(targetFolder)),
      options_(options),
      texts_(std::move(texts)),
      log_(std::move(log)) {
  source_ = withoutTrailingSlashes(std::move(source_));
  target_ = withoutTrailingSlashes(std::move(target_));
}

void ConversionRun::logText(int textNo, const std::string& var1, const std::string& var2) {
  std::string text = textNo < static_cast<int>(texts_.size()) ? texts_[static_cast<std::size_t>(textNo)] : std::string();
  if (log_) log_(WithVars(std::move(text), var1, var2));
}

int ConversionRun::run(const std::vector<CollectedFile>& files, const std::function<void(std::size_t)>& progress,
                       const std::function<std::stop_token()>& fileStop, std::stop_token runStop) {
  saved_ = 0;
  writeFailures_ = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (runStop.stop_requested()) break;
    if (progress) progress(i);
    convertFile(files[i], fileStop ? fileStop() : std::stop_token());
  }
  if (progress) progress(files.size());
  if (log_) log_(std::string(kSeparatorLine));
  logText(100);
  if (log_) log_(SavedCountLine(saved_, texts_));
  return saved_;
}

void ConversionRun::convertFile(const CollectedFile& file, std::stop_token stop) {
  try {
    if (options_.gedOnly && !HasGedExtension(file.name)) return;
    std::string bytes = readSource(file.path);
    if (log_) log_(std::string(kSeparatorLine));
    logText(113, file.name);

    // The same reading as a load: byte-order mark, UTF-16, line ends, the header's CHAR value.
    DetectedText detected = DetectText(std::move(bytes));
    if (!detected.lineEnd) {
      logText(128);
      return;
    }
    const std::string_view read = detected.text;
    const std::size_t firstEnd = std::min(read.find('\r'), read.size());
    if (!IContains(TrimText(read.substr(0, firstEnd)), "0 HEAD")) {
      logText(128);
      return;
    }
    logText(114);

    const bool byteOrderMark = detected.byteOrderMark;
    const std::string lineEnd = *detected.lineEnd;
    const HeaderEncoding header = detected.header;
    const bool utf8ByContent = detected.utf8ByContent;
    const CharValueClass charValue = ClassifyCharValue(header.declared);
    const std::optional<TextEncoding> named = header.kind == HeaderEncoding::Kind::Declared
                                                  ? std::optional<TextEncoding>(header.encoding)
                                                  : charValue.encoding;
    if (!utf8ByContent && header.declared.empty()) {
      if (!header.headerEnded) return;  // the text ends inside the header: nothing to decide on
      if (options_.skipUnknown) {
        logText(116);
        return;
      }
    }
    const bool ansel = !utf8ByContent && named == TextEncoding::Ansel;
    if (ansel && options_.skipAnsel) {
      logText(119);
      return;
    }

    // The copy is what the load reads. Only under the "ISO Latin 1" choice does a byte the load
    // cannot read in the file's encoding take its ISO 8859-1 reading instead of U+FFFD; every
    // character the load reads right stays as it reads it. A UTF-16 unit is no byte: a UTF-16
    // text with such units is never converted.
    const bool badBytesAsLatin1 = !options_.skipUnknown && !detected.utf16;

    // The one decoding, as the load decodes the file.
    ConversionProgress progress;
    if (ansel) {
      logText(117);
      progress.stop = std::move(stop);
    }
    DecodedText decoded = DecodeText(std::move(detected), std::nullopt, progress,
                                     badBytesAsLatin1 ? Undecodable::ReadAsLatin1 : Undecodable::Replace);
    // A stopped decoding holds only the first part of the file: it never replaces anything.
    if (ansel && decoded.stopped) {
      logText(118);
      return;
    }
    const auto text = std::make_shared<const std::string>(std::move(decoded.text));
    const auto firstMarkedLine = [&] { return std::to_string(firstInvalidLine(text, decoded.badBytes)); };

    // Bytes the load shows as U+FFFD are never written so: such a file is not converted. Nor is a
    // text with zero bytes, which no encoding of GEDCOM holds as text: its copy could be taken
    // for UTF-16.
    const bool zeroBytes = text->find('\0') != std::string::npos;
    if (zeroBytes || (!decoded.badBytes.empty() && !badBytesAsLatin1)) {
      logText(671, std::string(EncodingName(decoded.encoding)), firstMarkedLine());
      return;
    }

    bool declaredUtf8 = false;
    if (ansel) {
      logText(118);
    } else if (utf8ByContent) {
      logText(672, std::string(EncodingName(decoded.encoding)));
    } else if (header.declared.empty()) {
      logText(115);
    } else if (!named || !decoded.recognised) {
      // A value the load does not know (or UTF-16 named over bytes that are not UTF-8) follows the
      // unknown-value choice; the load has read it as ISO 8859-1, or as its byte-order mark says.
      if (options_.skipUnknown) {
        logText(127);
        return;
      }
      logText(126, header.charLine);
    } else {
      switch (*named) {
        case TextEncoding::Utf16:
          logText(120);
          break;
        case TextEncoding::Utf8:
          logText(121);
          declaredUtf8 = true;
          break;
        case TextEncoding::Ascii:
          logText(122);
          break;
        case TextEncoding::Windows1252:
          logText(charValue.encodingKey == "ANSI" ? 123 : 124);
          break;
        case TextEncoding::Dos850:
          logText(125);
          break;
        case TextEncoding::Iso8859_1:
          logText(123);
          break;
        default:
          // Known to the load, but without a log line of its own: the encoding it was read in.
          logText(672, std::string(EncodingName(decoded.encoding)));
          break;
      }
    }
    if (!decoded.badBytes.empty()) logText(674, std::string(EncodingName(decoded.encoding)), firstMarkedLine());
    writeCopy(file, text, byteOrderMark, lineEnd, declaredUtf8);
  } catch (...) {
    ReportCurrentException("ConvertDialog/GEDCOMdateiLaden");
  }
}

void ConversionRun::writeCopy(const CollectedFile& file, const std::shared_ptr<const std::string>& text,
                              bool byteOrderMark, const std::string& lineEnd, bool declaredUtf8) {
  std::string path;  // the copy's, once known: a copy not written is logged under it
  try {
    if (target_.empty()) return;
    const CopyPlace place = copyPlace(source_, target_, file, options_.suffix);
    const std::string& relativeFolder = place.relativeFolder;
    const QString& folder = place.folder;
    const std::string& name = place.name;
    path = place.path;
    // Nothing is written outside the target tree, whatever links stand in it.
    if (const std::string why = wayOutOfTarget(target_, relativeFolder, name); !why.empty()) {
      logText(673, path, why);
      ++writeFailures_;
      return;
    }
    if (!QDir().mkpath(folder)) {
      logText(129, target_ + place.relative);
      ++writeFailures_;
      return;
    }

    // The header's CHAR line says UTF-8 now; the note, on request, ends the header. Both are
    // placed by the load's own reading of the text: its lines, scanned from the first line (it
    // held "0 HEAD" before decoding). They are spliced in at those lines' places, so every other
    // byte of the text, blank lines and white space in front of a line too, stays as it was.
    const LineTable lines = LineTable::FromTextTrimmed(text, nullptr);
    const HeaderModel header = ScanHeader(lines, HeadLine::First);
    const bool hasRecords = header.closed();
    struct Splice {
      std::size_t at, length;  // the bytes of the text replaced
      std::string by;          // CR line ends, as in the text
    };
    std::vector<Splice> splices;
    if (const HeaderFact* charLine = header.charLine()) {
      const auto index = static_cast<std::size_t>(charLine->line);
      const std::size_t trimmed = lines.lineOffset(index);
      const std::size_t start = rawLineStart(*text, trimmed);  // the whole line is replaced
      const std::size_t end = trimmed + lines[index].size();
      splices.push_back({start, end - start, std::string(kCharUtf8Line)});
    } else if (hasRecords) {
      // Directly after the header's line (the first line: it ends where the text's first line ends).
      splices.push_back({lines.lineOffset(0) + lines[0].size() + 1, 0, std::string(kCharUtf8Line) + '\r'});
    }
    if (options_.headerNote && !declaredUtf8 && hasRecords) {
      const std::size_t endLine = lines.lineOffset(static_cast<std::size_t>(header.endLine));
      splices.push_back({rawLineStart(*text, endLine), 0, std::string(kNoteLine) + '\r'});
    }

    std::string bytes;
    bytes.reserve(text->size() + text->size() / 8 + 256);
    if (byteOrderMark) bytes += kUtf8Bom;
    // The text's line ends are CR: each becomes the file's own.
    const auto append = [&bytes, &lineEnd](std::string_view part) {
      for (std::size_t start = 0;;) {
        const std::size_t end = part.find('\r', start);
        if (end == std::string_view::npos) {
          bytes.append(part, start, std::string_view::npos);
          return;
        }
        bytes.append(part, start, end - start).append(lineEnd);
        start = end + 1;
      }
    };
    std::size_t done = 0;
    for (const Splice& splice : splices) {
      append(std::string_view(*text).substr(done, splice.at - done));
      append(splice.by);
      done = splice.at + splice.length;
    }
    append(std::string_view(*text).substr(done));
    // Written whole or not at all: a failed write leaves the file there as it was, even when
    // the copy replaces its own source.
    if (const std::string reason = platform::WriteFileAtomically(path, bytes); !reason.empty()) {
      logText(673, path, reason);
      ++writeFailures_;
      const std::runtime_error failure(reason + " (" + path + ")");
      Fehlerbehandlung(failure.what(), "ConvertDialog/GEDCOMdateiSichern", &failure, false);
      return;
    }
    logText(130, name);
    ++saved_;
  } catch (const std::exception& e) {
    ++writeFailures_;
    if (!path.empty()) logText(673, path, e.what());
    ReportCurrentException("ConvertDialog/GEDCOMdateiSichern");
  } catch (...) {
    ++writeFailures_;
    ReportCurrentException("ConvertDialog/GEDCOMdateiSichern");
  }
}

}  // namespace vnt::tools
