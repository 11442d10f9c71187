#pragma once
// The file-type sets that the open and save dialogs and the drop targets are given. Made once
// (InitFileTypes at start-up, or the first accessor call) and never changed; safe to read from
// any thread afterwards. No set describes GEDCOM files: the loader tests the extension itself.
#include <string>
#include <vector>

namespace vnt {

struct FileType {
  std::string name;         // member name within its set ("Any", "Jpeg", ...)
  std::string displayName;  // "special/any" marks the wildcard: files of every kind
  std::string extensions;   // ".jpg;.jpe;.jpeg"; empty: no extension required
  std::string macType;
  std::string macCreator;
  std::string mimeType;     // empty in every member
  bool imported = true;
  std::string conformsTo;   // empty in every member

  bool isWildcard() const { return displayName == "special/any"; }
  // The name filter of a Qt file dialog: "image/jpeg (*.jpg *.jpe *.jpeg)", "special/any (*)".
  std::string dialogFilter() const;
};

class FileTypeSet {
 public:
  FileTypeSet(std::string name, std::vector<FileType> members);
  const std::string& name() const { return name_; }
  const std::vector<FileType>& members() const { return members_; }
  // The member of that name; throws std::out_of_range for another name.
  const FileType& member(const std::string& memberName) const;
  // The display names of the members joined by ";" in member order.
  std::string All() const;
  // The name filters of a Qt file dialog, one per member, joined by ";;".
  std::string dialogFilters() const;
  // True when a file of this name is admitted (a wildcard admits every file).
  bool accepts(const std::string& fileName) const;

 private:
  std::string name_;
  std::vector<FileType> members_;
};

const FileTypeSet& FileTypesAll();         // Any
const FileTypeSet& FileTypesBilder();      // Jpeg, Png, Any, Tiff
const FileTypeSet& FileTypesAny();         // Any, text
const FileTypeSet& FileTypesTextimport();  // Textdateien, CSV, Any
const FileTypeSet& FileTypesCSV();         // CSV

// Makes the five sets in the order All, Bilder, Any, Textimport, CSV and registers their
// members; later calls do nothing.
void InitFileTypes();
// The display names registered so far, in registration order.
std::vector<std::string> RegisteredFileTypes();

}  // namespace vnt
