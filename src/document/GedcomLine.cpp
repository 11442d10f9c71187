/*
 * Cuts a line into level, tag and value at its first two blanks and copies no text: the tag and
 * value are views into the caller's line, which must outlive them. ReadLine gets the level from
 * ReadLevel but finds the blanks itself, so its cuts must stay in step with TagOf and ValueOf.
 */
#include "document/GedcomLine.h"

#include <cmath>

#include "core/TextOps.h"

namespace vnt {

namespace {

int Clamped(double value) {
  if (value >= kMaxLevel) return kMaxLevel;
  if (value <= kMinLevel) return kMinLevel;
  return static_cast<int>(value);  // cut toward zero
}

}  // namespace

LevelRead ReadLevel(std::string_view line) {
  const std::string_view field = line.substr(0, line.find(' '));
  // Plain digits, by far the most common form, without the floating-point reader.
  int level = 0;
  std::size_t i = 0;
  // Digits past the limit are passed over, so level stays below 10000000 and cannot overflow:
  // "12345678" stops at 1234567 and is then clamped. An empty field gives 0.
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    if (level < kMaxLevel) level = level * 10 + (field[i] - '0');
  if (i == field.size()) {
    if (level > kMaxLevel) level = kMaxLevel;
    return {level, false, static_cast<double>(level)};
  }
  // A sign, a fraction, an exponent or trailing text: exactly what Val reads.
  const double value = Val(field);
  const double number = value > kMaxLevel ? kMaxLevel : value < kMinLevel ? kMinLevel : value;
  // The fraction is tested before clamping, so "1000000.5" still counts as not whole; "-0.5" gives
  // level 0 with the flag set.
  return {Clamped(value), value != std::trunc(value), number};
}

std::string_view TagOf(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t start = first + 1;
  // Blanks are not merged: "1  NAME" has an empty tag and the value "NAME".
  const std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view ValueOf(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return {};
  return line.substr(second + 1);
}

GedcomLine ReadLine(std::string_view line, LineIndex index) {
  const LevelRead level = ReadLevel(line);
  GedcomLine read{index, line, level.level, level.fraction, {}, {}};
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return read;
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) {
    read.tag = line.substr(first + 1);
    return read;
  }
  read.tag = line.substr(first + 1, second - first - 1);
  read.value = line.substr(second + 1);
  return read;
}

}  // namespace vnt
