#pragma once
// Turning free-form dates into GEDCOM date values: the synonym table of the date keywords, the
// conversion of a date text, and the repair of one DATE line. Pure functions of their arguments
// (the conversion also writes its start line to the run log); any thread may call them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vnt {

// One entry of the replacement table: a written form and the marker that stands for it (the
// GEDCOM keyword with "°" before each character and after the last).
struct DateReplace {
  std::string marker;
  std::string text;
};

// The replacement table: the ten qualifier keywords and every word of the 22 synonym lists,
// longest text first (82 entries; built once, never changed).
const std::vector<DateReplace>& GEDCOMDateReplaces();

// The calendar check: whether day, month and year make a date of the Gregorian calendar.
bool CheckDatum(long long day, long long month, long long year);

// The free-form date `text` as a GEDCOM date value, or nothing when the text cannot be carried
// into one (no year, year 0, a year written with fewer than three digits, a qualifier or second
// date the value cannot hold, an impossible day). Numbers are read day, month, year; a number
// that could only be a short year, a day or a month never becomes the year. A trailing remark in
// parentheses gives the interpreted form "INT date (remark)" when the text is one plain date.
std::optional<std::string> ConvertDate(std::string_view text);

// The conversion as the repair calls it: the empty text gives the empty text, a text that cannot
// be converted gives the text as it was handed in as a date phrase "(text)". Writes its start
// line to the run log.
std::string CreateGEDCOMDate(std::string_view text);

// The value that repairs the date text of a DATE line: the marks of years before Christ brought
// to "B.C." right after the year, the rest converted (with the conversion's run-log line); when
// that gives no valid date value, the text as a date phrase. Nothing for a text that is empty
// once trimmed.
std::optional<std::string> RepairDateValue(std::string_view dateText);

// The repaired DATE line: the value replaced in place, level and tag untouched. Nothing when the
// line is not a DATE line or has no value to repair.
std::optional<std::string> RepairDateLine(std::string_view line);

// Case-insensitive search and first-occurrence replacement that also folds the accented Latin
// letters ("MÄRZ" finds "März"); positions are byte offsets.
std::size_t FindIgnoringCase(std::string_view text, std::string_view part, std::size_t from = 0);
bool ReplaceFirstIgnoringCase(std::string& text, std::string_view part, std::string_view by);

}  // namespace vnt
