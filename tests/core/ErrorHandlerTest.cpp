#include <any>
#include <atomic>
#include <functional>
#include <optional>
#include <regex>
#include <thread>
#include <typeinfo>

#include <QDir>
#include <QFile>

#include "ErrorTestSupport.h"
#include "platform/Platform.h"

using namespace vnt;
using ErrorHandlerTest = vnt::testing::ErrorFixture;

namespace {

// Throws `make`'s exception and hands it to the handler as a catch-all would.
void Fail(const std::function<void()>& make, std::string_view location) {
  try {
    make();
  } catch (...) {
    ReportCurrentException(location);
  }
}

void ThrowNil() { throw NilObjectException("object is nil"); }

struct Kind {
  const char* what;
  std::function<void()> raise;
  const char* name;
  const char* label;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"invalid_argument", [] { throw std::invalid_argument("x"); }, "TypeMismatchException", "TypeMismatchException (1)"},
      {"nil object", [] { ThrowNil(); }, "NilObjectException", "NilObjectException (2)"},
      {"empty optional", [] { std::optional<int> none; (void)none.value(); }, "NilObjectException", "NilObjectException (2)"},
      {"bad_cast", [] { throw std::bad_cast(); }, "IllealCastException", "IllealCastException (3)"},
      {"bad_any_cast", [] { (void)std::any_cast<int>(std::any(std::string("s"))); }, "IllealCastException", "IllealCastException (3)"},
      {"key not found", [] { throw KeyNotFoundException("k"); }, "KeyNotFoundException", "KeyNotFoundException (4)"},
      {"out_of_range", [] { (void)std::string("ab").at(5); }, "OutOfBoundsException", "OutOfBoundsException (5)"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, "OutOfMemoryException", "OutOfMemoryException (6)"},
      {"regex_error", [] { throw std::regex_error(std::regex_constants::error_paren); }, "RegExException", "RegExException (7)"},
      {"search pattern", [] { throw RegExSearchPatternException("p"); }, "RegExSearchPatternException", "RegExException (7)"},
      {"unsupported format", [] { throw UnsupportedFormatException("f"); }, "UnsupportedFormatException", "UnsupportedFormatException (12)"},
      {"runtime_error", [] { throw std::runtime_error("r"); }, "unkown error", "unbekannter Fehler (13)"},
      {"not a std::exception", [] { throw 42; }, "unkown error", "unbekannter Fehler (13)"},
  };
  return kinds;
}

std::string NameOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const std::exception& e) {
    return ExceptionName(&e);
  } catch (...) {
    return ExceptionName(nullptr);
  }
  return "nothing thrown";
}

std::string LabelOf(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const std::exception& e) {
    return HandlerFailureLabel(&e);
  } catch (...) {
    return HandlerFailureLabel(nullptr);
  }
  return "nothing thrown";
}

std::string ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

}  // namespace

TEST_F(ErrorHandlerTest, NamesAndFailureLabelsOfEachKind) {
  for (const Kind& kind : Kinds()) {
    EXPECT_EQ(NameOf(kind.raise), kind.name) << kind.what;
    EXPECT_EQ(LabelOf(kind.raise), kind.label) << kind.what;
  }
}

// The user sees nothing, but the services' watch is told of every failure all the same.
TEST_F(ErrorHandlerTest, DropsEverythingWhileTheMainWindowIsClosedOrTheBuildWasStopped) {
  provokes({"Window1/Oeffnen"});
  for (auto [open, userStopped] : {std::pair{false, false}, std::pair{true, true}}) {
    Window1Open = open;
    UserStoppedWork = userStopped;
    Fail(ThrowNil, "Window1/Oeffnen");
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(clipboard.empty());
    EXPECT_TRUE(FehlerHinweis().empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(logFile())));
  }
  EXPECT_EQ(reported.seen(), (std::vector<std::string>(2, "Window1/Oeffnen: object is nil")));
}

TEST_F(ErrorHandlerTest, EveryHandlingTellsTheWatchFirstAndAWatchThatThrowsChangesNothing) {
  std::vector<std::string> told;
  test::ChangeServices([&told](Services& watched) {
    watched.failureReported = [&told](std::string_view location, std::string_view message) {
      told.push_back(std::string(location) + ": " + std::string(message));
      throw std::runtime_error("watch");
    };
  });
  Fail([] { throw 42; }, "Window1/Timer1/Action");
  Fail(ThrowNil, "Window1/Oeffnen");
  EXPECT_EQ(told, (std::vector<std::string>{"Window1/Timer1/Action: ", "Window1/Oeffnen: object is nil"}));
  EXPECT_EQ(FehlerHinweis().snapshot().size(), 2u);  // both reported to the user as before
}

TEST_F(ErrorHandlerTest, LogsReportsAndQueuesOneFailure) {
  provokes({"Window1/Oeffnen"});
  ticks = 90;
  Fail(ThrowNil, "Window1/Oeffnen");

  const std::string message = "Fehler in der Routine >Window1/Oeffnen\n(Fehlermeldung: NilObjectException)";
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "90*** Fehlerbehandlung (" + platform::PlatformWord() + ") *** object is nil",
                            "0NilObjectException in: Window1/Oeffnen", message}));
  EXPECT_EQ(FehlerprotokollAktuelleMethode().mark(), 90);

  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_EQ(clipboard[0], "###\nFehlermeldung: \nFehler in der Routine >Window1/Oeffnen\n"
                          "(Fehlermeldung: NilObjectException)\n###");
  EXPECT_EQ(FehlerHinweis().snapshot(), std::vector<std::string>{message});
  EXPECT_FALSE(FehlerbehandlungIsRunning());

  // The file on the desktop holds the log up to this failure.
  const std::string file = ReadFile(logFile());
  EXPECT_NE(file.find("NilObjectException in: Window1/Oeffnen\n" + message + "\n"), std::string::npos);
}

TEST_F(ErrorHandlerTest, LocationDetailsOnFurtherLinesFollowTheMarkedFirstLine) {
  EXPECT_EQ(ErrorMessage("Window1/Oeffnen", "X"), "Fehler in der Routine >Window1/Oeffnen\n(Fehlermeldung: X)");
  EXPECT_EQ(ErrorMessage("Preferencesladen\nZeile: 12\n", "unkown error"),
            "Fehler in der Routine >Preferencesladen<\nZeile: 12\n\n(Fehlermeldung: unkown error)");
}

// Each row: failures at given ticks, and which of them are reported.
TEST_F(ErrorHandlerTest, RepeatRule) {
  provokes({"A", "B", "Window1/Oeffnen", "window1/OEFFNEN"});
  struct Call {
    const char* location;
    std::int64_t at;
    bool reported;
  };
  struct Case {
    const char* what;
    std::vector<Call> calls;
  };
  const std::vector<Case> cases = {
      {"same failure minutes apart", {{"A", 0, true}, {"A", 20000, false}}},
      {"A B A quickly", {{"A", 0, true}, {"B", 100, true}, {"A", 399, false}}},
      {"A B A after 300 ticks", {{"A", 0, true}, {"B", 100, true}, {"A", 400, true}}},
      {"letter case ignored", {{"Window1/Oeffnen", 0, true}, {"window1/OEFFNEN", 5000, false}}},
      {"A again after B, long after", {{"A", 0, true}, {"B", 1000, true}, {"A", 2000, true}}},
  };
  for (const Case& c : cases) {
    ResetErrorHandlerState();
    for (const Call& call : c.calls) {
      ticks = call.at;
      const std::size_t before = clipboard.size();
      Fail(ThrowNil, call.location);
      EXPECT_EQ(clipboard.size() > before, call.reported) << c.what << ", " << call.location << " at " << call.at;
    }
  }
}

TEST_F(ErrorHandlerTest, SevenDifferentFailuresAreAllReportedAndTheLastSixRemembered) {
  provokes({"W/1", "W/2", "W/3", "W/4", "W/5", "W/6", "W/7"});
  for (int i = 1; i <= 7; ++i) {
    ticks = i;
    Fail(ThrowNil, "W/" + std::to_string(i));
  }
  EXPECT_EQ(FehlerHinweis().size(), 7u);
  const auto state = CurrentErrorHandlerState();
  ASSERT_EQ(state.lastErrors.size(), 6u);
  EXPECT_EQ(state.lastErrors.front(), ErrorMessage("W/2", "NilObjectException"));
  EXPECT_EQ(state.lastErrors.back(), ErrorMessage("W/7", "NilObjectException"));
  EXPECT_EQ(state.ticksOnError, 7);
}

TEST_F(ErrorHandlerTest, FailureOfTheHandlerReportsItsStepMailsAndQuitsWithAnErrorCode) {
  provokes({"Window1/Oeffnen"});
  clipboardThrows = true;  // the clipboard fails while the report is put there (step 6)
  Fail(ThrowNil, "Window1/Oeffnen");

  const std::string stepText =
      " an Position 6 in der Fehlerbehandlung! Bitte unbedingt die Nummer des Fehlers an den Entwickler melden!";
  const std::string line = "*** OutOfMemoryException (6)" + stepText + " ***";
  EXPECT_EQ(logLines().back(), line);
  EXPECT_EQ(FehlerHinweis().snapshot(), std::vector<std::string>{"OutOfMemoryException (6)" + line});
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].rfind(std::string("mailto:") + kSupportMailAddress + "?subject=OutOfMemoryException%20%286%29%20an%20Position%206%20in", 0), 0u)
      << urls[0];
  EXPECT_EQ(urls[0].find(' '), std::string::npos);
  EXPECT_EQ(urls[0].find('!'), std::string::npos);
  EXPECT_EQ(quitCodes, std::vector<int>{kHandlerFailureExitCode});
  EXPECT_NE(kHandlerFailureExitCode, 0);
  EXPECT_TRUE(FehlerbehandlungIsRunning());
}

TEST_F(ErrorHandlerTest, FailureAtTheFirstStepWithAShortTextTableStillReports) {
  provokes({"Window1/Oeffnen"});
  EditLanguageStrings().resize(100);  // text 518 is missing: step 0 fails, and so would text 522
  Fail(ThrowNil, "Window1/Oeffnen");
  ASSERT_EQ(FehlerHinweis().size(), 1u);
  const std::string notice = FehlerHinweis().snapshot()[0];
  EXPECT_EQ(notice.rfind("OutOfBoundsException (5)*** OutOfBoundsException (5) an Position 0 in der", 0), 0u) << notice;
  EXPECT_EQ(quitCodes, std::vector<int>{kHandlerFailureExitCode});
}

TEST_F(ErrorHandlerTest, ARunLogFileThatCannotBeWrittenIsReportedOnceAndDoesNotNest) {
  provokes({"Window1/Oeffnen", "VariablenUndMethoden/Fehlerprotokoll"});
  // A folder in the file's place: every write of the run-log file fails.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(logFile())));
  ticks = 10;
  Fail(ThrowNil, "Window1/Oeffnen");

  const std::string writerMessage = ErrorMessage("VariablenUndMethoden/Fehlerprotokoll", "unkown error");
  const std::string failureMessage = ErrorMessage("Window1/Oeffnen", "NilObjectException");
  EXPECT_EQ(FehlerHinweis().snapshot(), (std::vector<std::string>{writerMessage, failureMessage}));
  EXPECT_TRUE(quitCodes.empty());
  EXPECT_FALSE(FehlerbehandlungIsRunning());
  EXPECT_EQ(HandlingDepth(), 0);
  // All three writes were attempted and logged as failures.
  int writerFailures = 0;
  for (const std::string& line : logLines())
    if (line.find("in: VariablenUndMethoden/Fehlerprotokoll") != std::string::npos) ++writerFailures;
  EXPECT_EQ(writerFailures, 3);
}

TEST_F(ErrorHandlerTest, HandlingsFromSeveralThreadsDoNotInterleave) {
  provokes({"Thread/0", "Thread/1", "Thread/2", "Thread/3", "Thread/4", "Thread/5", "Thread/6", "Thread/7"});
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([i] { Fail(ThrowNil, "Thread/" + std::to_string(i)); });
  for (auto& t : threads) t.join();

  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 3u * kThreads);
  // Each handling's three lines stand together.
  for (std::size_t i = 0; i < lines.size(); i += 3) {
    const std::string where = lines[i + 1].substr(lines[i + 1].find("in: ") + 4);
    EXPECT_EQ(lines[i + 2], ErrorMessage(where, "NilObjectException"));
  }
  EXPECT_EQ(FehlerHinweis().size(), static_cast<std::size_t>(kThreads));
  EXPECT_EQ(CurrentErrorHandlerState().lastErrors.size(), 6u);
}
