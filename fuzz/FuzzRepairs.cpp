// The fuzzer's bytes choose a date text and an age text as users write them; both repairs must
// keep their meaning: a value written passes the check and holds the written numbers in their
// roles, and a fraction or an uncovered negative age is never repaired.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "FuzzSupport.h"
#include "RepairTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vnt::fuzz::SetUpOnce();
  vnt::test::ByteChoices choices(data, size);
  const vnt::test::DateText date = vnt::test::MakeDateText(choices);
  if (const std::string fault = vnt::test::DateRepairFault(date); !fault.empty()) {
    std::fprintf(stderr, "DATE %s: %s\n", date.text.c_str(), fault.c_str());
    __builtin_trap();
  }
  const vnt::test::AgeText age = vnt::test::MakeAgeText(choices);
  const int addendum = static_cast<int>(choices.pick(3));
  if (const std::string fault = vnt::test::AgeRepairFault(age, addendum); !fault.empty()) {
    std::fprintf(stderr, "AGE %s (addendum %d): %s\n", age.text.c_str(), addendum, fault.c_str());
    __builtin_trap();
  }
  return 0;
}
