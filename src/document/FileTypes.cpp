/*
 * Builds the fixed file-type sets and answers questions about them: the filter text for a dialog,
 * and whether a file name is admitted. Each accessor holds its set in a function-local static, so
 * the first call builds it through makeSet, which also appends the members' display names to one
 * shared registry. That registry is guarded by a mutex and keeps the order in which the sets were
 * first requested.
 */
#include "document/FileTypes.h"

#include <mutex>
#include <stdexcept>

#include "core/TextOps.h"

namespace vnt {

namespace {

std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}
// Hold registryMutex() while using the returned reference; the vector has no locking of its own.
std::vector<std::string>& registry() {
  static std::vector<std::string> names;
  return names;
}

FileType make(std::string name, std::string displayName, std::string extensions, std::string macType,
              std::string macCreator) {
  FileType type;
  type.name = std::move(name);
  type.displayName = std::move(displayName);
  type.extensions = std::move(extensions);
  type.macType = std::move(macType);
  type.macCreator = std::move(macCreator);
  return type;
}

// Makes a set and registers its members in member order.
FileTypeSet makeSet(std::string name, std::vector<FileType> members) {
  FileTypeSet set(std::move(name), std::move(members));
  std::lock_guard<std::mutex> lock(registryMutex());
  // Duplicates are kept: "special/any" is a member of four sets and so is listed four times once
  // all five exist.
  for (const FileType& type : set.members()) registry().push_back(type.displayName);
  return set;
}

// Empty pieces are kept, so callers must skip them: "a;;b" gives "a", "" and "b", and an empty
// text gives one empty piece. For ".tif;.tiff" the separator is found at 4, the next search starts
// at 5, and the rest becomes the last piece.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

}  // namespace

std::string FileType::dialogFilter() const {
  std::string patterns;
  if (isWildcard() || extensions.empty()) {
    // Not `= "*"`: GCC 12 with the address sanitizer warns wrongly (-Wrestrict) inside that assignment.
    patterns.push_back('*');
  } else {
    for (const std::string& extension : split(extensions, ';')) {
      if (extension.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += "*" + extension;
    }
  }
  return displayName + " (" + patterns + ")";
}

FileTypeSet::FileTypeSet(std::string name, std::vector<FileType> members)
    : name_(std::move(name)), members_(std::move(members)) {}

// The reference points into this set's own vector, so it is valid only as long as the set is.
const FileType& FileTypeSet::member(const std::string& memberName) const {
  for (const FileType& type : members_)
    if (type.name == memberName) return type;
  throw std::out_of_range("no file type " + memberName + " in " + name_);
}

std::string FileTypeSet::All() const {
  std::string out;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) out += ';';
    out += members_[i].displayName;
  }
  return out;
}

std::string FileTypeSet::dialogFilters() const {
  std::string out;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    // Two semicolons separate whole filters, as Qt expects; FileTypesAny gives "special/any
    // (*);;text (*.txt)".
    if (i > 0) out += ";;";
    out += members_[i].dialogFilter();
  }
  return out;
}

bool FileTypeSet::accepts(const std::string& fileName) const {
  for (const FileType& type : members_) {
    // One member without extensions decides for the whole set, whatever its position.
    if (type.isWildcard() || type.extensions.empty()) return true;
    for (const std::string& extension : split(type.extensions, ';'))
      if (!extension.empty() && IEndsWith(fileName, extension)) return true;
  }
  return false;
}

const FileTypeSet& FileTypesAll() {
  // C++ runs this initializer once even when threads race here, so the members are registered only
  // once.
  static const FileTypeSet set = makeSet("FileTypesAll", {make("Any", "special/any", "", "????", "????")});
  return set;
}

const FileTypeSet& FileTypesBilder() {
  static const FileTypeSet set = makeSet("FileTypesBilder", {
      make("Jpeg", "image/jpeg", ".jpg;.jpe;.jpeg", "JPEG", "????"),
      make("Png", "image/png", ".png", "PNG", "????"),
      make("Any", "special/any", "", "????", "????"),
      make("Tiff", "image/tif", ".tif;.tiff", "TIFF", "????"),
  });
  return set;
}

const FileTypeSet& FileTypesAny() {
  static const FileTypeSet set = makeSet("FileTypesAny", {
      make("Any", "special/any", "", "????", "????"),
      make("text", "text", ".txt", "", ""),
  });
  return set;
}

const FileTypeSet& FileTypesTextimport() {
  static const FileTypeSet set = makeSet("FileTypesTextimport", {
      make("Textdateien", "Textdateien", ".TXT", "text", "TEXT"),
      make("CSV", "CSV-Dateien", ".CSV", "????", "????"),
      make("Any", "special/any", "", "???", ""),
  });
  return set;
}

const FileTypeSet& FileTypesCSV() {
  static const FileTypeSet set = makeSet("FileTypesCSV", {make("CSV", "CSV", ".csv", "", "prvw")});
  return set;
}

// The call order fixes the registry order, unless an accessor ran earlier and registered its set
// first.
void InitFileTypes() {
  FileTypesAll();
  FileTypesBilder();
  FileTypesAny();
  FileTypesTextimport();
  FileTypesCSV();
}

// Returns a copy made under the lock, so the caller can read it while other sets are still
// registering.
std::vector<std::string> RegisteredFileTypes() {
  std::lock_guard<std::mutex> lock(registryMutex());
  return registry();
}

}  // namespace vnt
