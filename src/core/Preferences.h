#pragma once
// The preferences file "VNT.pref": window rectangles of slots 0..15, the base colour of each
// record type and the two options. Read once at start (PreferencesLaden), written once at quit
// (Preferencessichern). GUI thread only.
#include <functional>
#include <string>
#include <string_view>

namespace vnt {

inline constexpr const char* kPreferencesFileName = "VNT.pref";
inline constexpr const char* kPreferencesMarker = "25.05.2004";

// Where the preferences file may lie. An empty folder is one the platform cannot give.
struct PreferencesPlaces {
  std::string programFolder;  // the folder that holds the program
  std::string userFolder;     // the user's preferences folder; the program's own is "VNT" in it
};
// The program's folder and the user's config location (the parent of platform::SettingsFolder()).
PreferencesPlaces DefaultPreferencesPlaces();

// The file the writer uses, first match: "VNT.pref" beside the program, directly in the user's
// folder, else in its folder "VNT". Empty when there is no user folder. Creates nothing.
std::string PreferencesFileForWriting(const PreferencesPlaces& places);

// The 29 lines of the file for the current settings, each ended by the platform's line end.
std::string PreferencesText();

// Applies one line of the file over the current settings. Lines it does not know are ignored;
// window lines for a slot outside 0..63 are ignored.
void ApplyPreferencesLine(std::string_view line);
// Applies a whole file's text when its first line is the marker; returns whether it was.
bool ApplyPreferencesText(std::string_view text);

// Writes the file at quit, atomically. Returns true only when the file was written; a failure
// leaves the old file whole and is shown as a notice (text 54). No user folder: false, silently.
bool Preferencessichern();
bool Preferencessichern(const PreferencesPlaces& places);

// Reads the preferences file and loads the interface language at start, after VorgabenSetzen.
// With Control held only the language chooser opens and the defaults stay in force.
void PreferencesLaden();
void PreferencesLaden(const PreferencesPlaces& places);

// The language chooser is the services' language.showLanguageChooser (core/Services.h): while
// it is empty the chooser is skipped and the defaults (or what was read) stay in force.

}  // namespace vnt
