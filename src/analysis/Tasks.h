#pragma once
// The 22 tasks of an analysis run and the one table of their facts: name, progress row, kind and,
// for a record task, its record type. Everything that is kept per task (ready flags, progress,
// go-on flags) is an array indexed by Task; the progress window maps a task to its row here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/RecordIndex.h"

namespace vnt {

// The tasks in the order the driver starts them.
enum class Task : std::uint8_t {
  IndividualTags, SOUR, SUBM, LOC, SUBN, REPO, OBJE, NOTE, FAM, AT_Zeichen, NoData, Encoding,
  GegenseitigeVerweise, FamRecords, IndividualRecords, MultimediaRecords, NoteRecords,
  RepositoryRecords, SourceRecords, SubmitterRecords, SubmissionRecords, LocRecords
};
inline constexpr std::size_t kTaskCount = 22;

enum class TaskKind : std::uint8_t {
  LineAnalysis,  // a pass over the lines or the header (user tags, characters, encoding, ...)
  Placeholder,   // reports itself ready and nothing else
  References,    // identifiers, pointers and the mutual links of families and individuals
  Records,       // the structure check of every record of one type
};

struct TaskFacts {
  Task task;
  std::string_view name;   // the class name as failure locations write it: "<name>/Run"
  int progressRow;         // the progress window's row (0..21)
  TaskKind kind;
  RecordType records;      // the record type of a Records task (FAM for the others)
  int areaText;            // Records: the text that starts the area of its findings
  std::string_view check;  // Records: the record check's name in the failure location
};

inline constexpr std::array<TaskFacts, kTaskCount> kTaskFacts = {{
    {Task::IndividualTags, "AnalyseIndividualTags", 4, TaskKind::LineAnalysis, RecordType::FAM, 0, {}},
    {Task::SOUR, "AnalyseSOUR", 10, TaskKind::LineAnalysis, RecordType::FAM, 0, {}},
    {Task::SUBM, "AnalyseSUBM", 11, TaskKind::LineAnalysis, RecordType::FAM, 0, {}},
    {Task::LOC, "AnalyseLOC", 5, TaskKind::Placeholder, RecordType::FAM, 0, {}},
    {Task::SUBN, "AnalyseSUBN", 12, TaskKind::Placeholder, RecordType::FAM, 0, {}},
    {Task::REPO, "AnalyseREPO", 9, TaskKind::Placeholder, RecordType::FAM, 0, {}},
    {Task::OBJE, "AnalyseOBJE", 8, TaskKind::Placeholder, RecordType::FAM, 0, {}},
    {Task::NOTE, "AnalyseNOTE", 7, TaskKind::Placeholder, RecordType::FAM, 0, {}},
    {Task::FAM, "AnalyseFAM", 2, TaskKind::Placeholder, RecordType::FAM, 0, {}},
    {Task::AT_Zeichen, "Analyse_At_Zeichen", 0, TaskKind::LineAnalysis, RecordType::FAM, 0, {}},
    {Task::NoData, "AnalyseNoData", 6, TaskKind::LineAnalysis, RecordType::FAM, 0, {}},
    {Task::Encoding, "Analyse_Encoding", 1, TaskKind::LineAnalysis, RecordType::FAM, 0, {}},
    {Task::GegenseitigeVerweise, "AnalyseGegenseitigeVerweise", 3, TaskKind::References, RecordType::FAM, 0, {}},
    {Task::FamRecords, "FamRecords", 13, TaskKind::Records, RecordType::FAM, 374, "CheckFamRecord"},
    {Task::IndividualRecords, "IndividualRecords", 14, TaskKind::Records, RecordType::INDI, 373,
     "CheckIndividualRecord"},
    {Task::MultimediaRecords, "MultimediaRecords", 16, TaskKind::Records, RecordType::OBJE, 372, "CheckObjeRecord"},
    {Task::NoteRecords, "NoteRecords", 17, TaskKind::Records, RecordType::NOTE, 366, "CheckNoteRecord"},
    {Task::RepositoryRecords, "RepositoryRecords", 18, TaskKind::Records, RecordType::REPO, 371,
     "CheckRepositoryRecord"},
    {Task::SourceRecords, "SourceRecords", 19, TaskKind::Records, RecordType::SOUR, 370, "CheckSourceRecord"},
    {Task::SubmitterRecords, "SubmitterRecords", 20, TaskKind::Records, RecordType::SUBM, 367,
     "CheckSubmitterRecord"},
    {Task::SubmissionRecords, "SubmissionRecords", 21, TaskKind::Records, RecordType::SUBN, 369,
     "CheckSubmissionRecord"},
    {Task::LocRecords, "LocRecords", 15, TaskKind::Records, RecordType::LOC, 368, "Check_LOCRecord"},
}};

namespace detail {
// Row k of the table describes Task k; the progress rows are 0..21, each used once; every record
// type has exactly one record task.
constexpr bool TaskTableIsSound() {
  std::array<int, kTaskCount> rows{};
  std::array<int, kRecordTypeCount> types{};
  for (std::size_t k = 0; k < kTaskCount; ++k) {
    const TaskFacts& facts = kTaskFacts[k];
    if (static_cast<std::size_t>(facts.task) != k) return false;
    if (facts.progressRow < 0 || facts.progressRow >= static_cast<int>(kTaskCount)) return false;
    if (rows[static_cast<std::size_t>(facts.progressRow)]++ != 0) return false;
    if (facts.kind == TaskKind::Records && types[static_cast<std::size_t>(facts.records)]++ != 0) return false;
  }
  for (int used : types)
    if (used != 1) return false;
  return true;
}
}  // namespace detail
static_assert(detail::TaskTableIsSound(), "kTaskFacts: one row per task in Task order, rows 0..21 once each");

constexpr const TaskFacts& FactsOf(Task task) { return kTaskFacts[static_cast<std::size_t>(task)]; }
constexpr std::string_view TaskName(Task task) { return FactsOf(task).name; }
constexpr int ProgressRowOf(Task task) { return FactsOf(task).progressRow; }

// The task shown on a progress row (0..21).
constexpr Task TaskOfRow(int row) {
  for (const TaskFacts& facts : kTaskFacts)
    if (facts.progressRow == row) return facts.task;
  return Task::FamRecords;
}

// An array with one element per task, indexed by Task. Each element has a cache line of its
// own: the tasks write their progress at once, and would slow each other down on a shared line.
template <class T>
struct PerTask {
  struct alignas(64) Slot {
    T value{};
  };
  template <class S, class V>
  struct Iterator {
    S* at;
    V& operator*() const { return at->value; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at != other.at; }
  };

  std::array<Slot, kTaskCount> cells{};
  T& operator[](Task task) { return cells[static_cast<std::size_t>(task)].value; }
  const T& operator[](Task task) const { return cells[static_cast<std::size_t>(task)].value; }
  auto begin() { return Iterator<Slot, T>{cells.data()}; }
  auto end() { return Iterator<Slot, T>{cells.data() + kTaskCount}; }
  auto begin() const { return Iterator<const Slot, const T>{cells.data()}; }
  auto end() const { return Iterator<const Slot, const T>{cells.data() + kTaskCount}; }
};

// Every task, in driver order, for range-for loops.
inline constexpr std::array<Task, kTaskCount> kAllTasks = [] {
  std::array<Task, kTaskCount> all{};
  for (std::size_t k = 0; k < kTaskCount; ++k) all[k] = static_cast<Task>(k);
  return all;
}();

}  // namespace vnt
