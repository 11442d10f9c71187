#pragma once
// An individual record made of literal lines, checked whole: its findings as "E|N <line> <message>".
#include "CheckTestSupport.h"
#include "checks/IndividualChecks.h"

namespace vnt::test {

inline Texts CheckRecord(std::initializer_list<const char*> lines, bool by551, int addendum) {
  CheckRun run(lines, by551, addendum);
  CheckIndividualRecord(run.ctx(), 0, 0, "A");
  return run.findings();
}

}  // namespace vnt::test
