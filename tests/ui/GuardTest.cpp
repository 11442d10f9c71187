// The guard of the window handlers: every exception, of any type, is reported with the handler's
// location and goes no further.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>
#include <string>

#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "ui/platform/Guard.h"

namespace vnt::ui {
namespace {

TEST(Guard, ReportsEveryExceptionWithItsLocation) {
  SetLanguages();
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  ResetErrorHandlerState();
  Window1Open = true;
  struct Case {
    const char* location;
    void (*body)();
    const char* name;
  };
  const Case cases[] = {
      {"Window1/Oeffnen", [] { throw std::out_of_range("x"); }, "OutOfBoundsException"},
      {"Window1/Sichern", [] { throw 7; }, "unkown error"},  // not a std::exception
      {"ListBox1/CellAction", [] { throw std::string("text"); }, "unkown error"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(guarded(c.location, c.body)) << c.location;
    const auto errors = CurrentErrorHandlerState().lastErrors;
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), ErrorMessage(c.location, c.name));
  }
  EXPECT_EQ(guardedOr("Window1/TasteWeiter", 5, []() -> int { throw std::runtime_error("x"); }), 5);
  EXPECT_EQ(guardedOr("Window1/TasteWeiter", 5, [] { return 9; }), 9);
  EXPECT_TRUE(guarded("Window1/Open", [] {}));
  Window1Open = false;
  ResetErrorHandlerState();
  FehlerHinweis().clear();
}

}  // namespace
}  // namespace vnt::ui
