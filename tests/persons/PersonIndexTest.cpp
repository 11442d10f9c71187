/*
 * Checks how a table of persons is filed into surname groups, letter buttons and pane order, and
 * how IndexBuilder does that work on a worker thread. The index tests make a small table in
 * memory, build or filter an index from it and compare person numbers and texts; some tests of
 * single functions fill an index by hand. The builder tests need a Qt application and wait for the
 * end signal while processing events. HeldWorker replaces the builder's static thread starter and
 * shares one static state with its workers, so it must exist before the build it is to hold.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

#include "persons/IndexBuilder.h"
#include "persons/PersonIndex.h"

namespace vnt::persons {
namespace {

struct P {
  std::string surname, given, birth, christening;
};

// Persons are numbered from 1 in list order, and the tests name them by these numbers: {1, 3, 6}
// means the first, third and sixth row of the list.
std::shared_ptr<PersonTable> Table(std::initializer_list<P> people) {
  auto table = std::make_shared<PersonTable>();
  for (const P& p : people) {
    Datensatz d;
    // The strings belong to the caller's list, which outlives both d and this add(), so the
    // record's views stay valid for as long as they are used here.
    d.Nachname = p.surname;
    d.Vornamen = p.given;
    d.Geburtsdatum = p.birth;
    d.Taufdatum = p.christening;
    table->add(d);
  }
  return table;
}

// What the index builder takes: the persons of a made table.
std::shared_ptr<const PersonSource> Source(std::shared_ptr<const PersonTable> table) {
  return std::make_shared<const PersonSource>(std::move(table));
}

std::vector<std::string> Surnames(const PersonIndex& index) {
  std::vector<std::string> out;
  for (const SurnameGroup& g : index.groups) out.push_back(g.surname);
  return out;
}

std::vector<std::int64_t> Numbers(const std::vector<std::uint32_t>& persons) {
  // Iterators do not convert to integers, so the braces pick the range constructor and not a list
  // of two elements. Both overloads widen to 64 bits, so one expected type serves groups and pane
  // rows.
  return {persons.begin(), persons.end()};
}

std::vector<std::int64_t> Numbers(const std::vector<IndexEntry>& entries) {
  std::vector<std::int64_t> out;
  for (const IndexEntry& e : entries) out.push_back(e.person);
  return out;
}

std::string SortKey(const PersonIndex& index, std::size_t group, std::size_t row) {
  // group and row count from 0, but the value found in persons is a person number, and the table
  // is indexed by that number.
  return DateSortKeyOf((*index.table)[index.groups[group].persons[row]]);
}

TEST(PersonIndex, FilesSurnamesSortedAndCaseInsensitivelyGrouped) {
  const auto table = Table({{"Meier", "Anna", "", ""},
                            {"Koch", "Karl", "12 MAR 1900", "1 JAN 1800"},
                            {"MEIER", "Karl", "", "5 MAY 1901"},
                            {"", "Nobody", "", ""},
                            {"adler", "Ada", "", ""},
                            {"meier", "Otto", "", ""},
                            {"Zander", "Zoe", "", ""}});
  const PersonIndex index = buildPersonIndex(table);
  EXPECT_TRUE(index.complete);
  // The empty surname sorts first and is shown as "?"; a group is spelled as first filed.
  EXPECT_EQ(Surnames(index), (std::vector<std::string>{"?", "adler", "Koch", "Meier", "Zander"}));
  // Group 3 is Meier, after "?", adler and Koch. Its three spellings share one group, which lists
  // the persons by number and not by given name.
  EXPECT_EQ(Numbers(index.groups[3].persons), (std::vector<std::int64_t>{1, 3, 6}));
  EXPECT_EQ(index.largestGroup, 3u);
  // As numbers start at 1, the bound for seven persons is the last number itself, not one past it.
  EXPECT_EQ(index.personBound, 7);
  // The birth date gives the key; without one the christening date does.
  EXPECT_EQ(SortKey(index, 2, 0), "19000312");
  EXPECT_EQ(SortKey(index, 3, 1), "19010505");
  EXPECT_EQ(SortKey(index, 3, 0), "00000000");
  std::array<bool, kLetterButtonCount> letters{};
  // The buttons of the empty surname, A, K, M and Z. Z is 27 because Sch and St have buttons of
  // their own and X shares one with Y: 26 + 2 - 1 = 27.
  letters[0] = letters[1] = letters[11] = letters[13] = letters[27] = true;
  EXPECT_EQ(index.letters, letters);
}

// Each surname with its persons in person order (given names, date key, number), then the
// numbers in pane order.
std::string Listing(const PersonIndex& index) {
  std::string out;
  for (const SurnameGroup& group : index.groups) {
    out += group.surname + "\t" + std::to_string(group.persons.size()) + "\n";
    for (std::size_t row = 0; row < group.persons.size(); ++row) {
      out += "  " + std::string(index.entry(group.persons[row]).givenNames) + "\t";
      out += DateSortKeyOf((*index.table)[group.persons[row]]) + "\t" + std::to_string(group.persons[row]) + "\n";
    }
    out += " pane";
    for (const IndexEntry& entry : SortedForPane(index, group)) out += " " + std::to_string(entry.person);
    out += "\n";
  }
  return out;
}

TEST(PersonIndex, EntriesReadFromTheTableKeepPersonsTextsAndOrders) {
  // No name at all, a name without surname, an empty given name, one surname in three
  // spellings, twins of the same name and date, and non-ASCII first letters.
  const auto table = Table({{"M\xC3\xBCller", "Anna ", "3 MAR 1901", ""},
                            {"", "", "", ""},
                            {"M\xC3\xBCller", "", "", "1890"},
                            {"\xC3\x96zt\xC3\xBCrk", "\xC3\x89mile ", "", ""},
                            {"M\xC3\x9CLLER", "anna ", "ABT 1850", ""},
                            {"Zander", "Zo\xC3\xAB ", "", ""},
                            {"", "\xC3\x96laf", "", ""},
                            {"Adler", "Karl ", "12 DEC 1800", "1 JAN 1700"},
                            {"\xC3\x98stergaard", "\xC3\x85sa ", "", ""},
                            {"M\xC3\xBCller", "Anna ", "3 MAR 1901", ""}});
  // In the pane line of the third group, person 3 has no given name, so its text begins with the
  // digits of its key and comes first. Person 5 (18500000) then precedes 1 and 10, which share
  // name and key 19010303 and are parted by number. The two surnames that begin with a non-ASCII
  // letter come after Zander.
  const std::string expected =
      "?\t2\n  \t00000000\t2\n  \xC3\x96laf\t00000000\t7\n pane 2 7\n"
      "Adler\t1\n  Karl \t18001212\t8\n pane 8\n"
      "M\xC3\xBCller\t4\n  Anna \t19010303\t1\n  \t18900000\t3\n  anna \t18500000\t5\n  Anna \t19010303\t10\n"
      " pane 3 5 1 10\n"
      "Zander\t1\n  Zo\xC3\xAB \t00000000\t6\n pane 6\n"
      "\xC3\x96zt\xC3\xBCrk\t1\n  \xC3\x89mile \t00000000\t4\n pane 4\n"
      "\xC3\x98stergaard\t1\n  \xC3\x85sa \t00000000\t9\n pane 9\n";
  EXPECT_EQ(Listing(buildPersonIndex(table)), expected);
  // The filter files the same way; "anna" leaves one surname.
  EXPECT_EQ(Listing(filterByGivenNames(table, "ANNA")),
            "M\xC3\xBCller\t3\n  Anna \t19010303\t1\n  anna \t18500000\t5\n  Anna \t19010303\t10\n pane 5 1 10\n");
}

TEST(PersonIndex, KeepsGivenNamesAsFieldsWhateverTheyHold) {
  // A separator inside a name can neither shift fields nor name another person.
  const auto table = Table({{"Muster", "Anna|#|2", "", ""}, {"Muster", "|#|", "", ""}});
  const PersonIndex index = buildPersonIndex(table);
  ASSERT_EQ(index.groups.size(), 1u);
  // The name comes back whole, although its tail reads like the number of the second person.
  EXPECT_EQ(index.entry(index.groups[0].persons[0]).givenNames, "Anna|#|2");
  EXPECT_EQ(Numbers(index.groups[0].persons), (std::vector<std::int64_t>{1, 2}));
}

TEST(PersonIndex, StoppedBuildKeepsWhatItFiledAndSaysSo) {
  const auto table = Table({{"A", "a", "", ""}, {"B", "b", "", ""}, {"C", "c", "", ""}});
  std::stop_source stop;
  stop.request_stop();
  // The stop was requested before the call, so the build ends before it files anyone: no groups,
  // and complete is false.
  const PersonIndex index = buildPersonIndex(table, stop.get_token());
  EXPECT_FALSE(index.complete);
  EXPECT_TRUE(index.groups.empty());
}

TEST(PersonIndex, GivenNameFilterMatchesPartsIgnoringCaseOverTheWholeTable) {
  const auto table = Table({{"Baum", "Anna Maria", "", ""},
                            {"", "MARIA", "", ""},
                            {"von Berg", "Hans", "", ""},
                            {"Baum", "Marianne", "", ""},
                            {"1848er", "Maria", "", ""}});
  PersonIndex index = filterByGivenNames(table, "maria");
  EXPECT_EQ(Surnames(index), (std::vector<std::string>{"?", "1848er", "Baum"}));
  // Person 4 is Marianne: the filter finds its text inside a longer word too.
  EXPECT_EQ(Numbers(index.groups[2].persons), (std::vector<std::int64_t>{1, 4}));
  std::array<bool, kLetterButtonCount> letters{};
  letters[0] = letters[2] = true;  // "1848er" enables nothing, the empty surname button 0
  EXPECT_EQ(index.letters, letters);
  // A second filter looks at the whole table again.
  index = filterByGivenNames(table, "hans");
  EXPECT_EQ(Surnames(index), (std::vector<std::string>{"von Berg"}));
  // "von Berg" is listed but lights no button, in line with the -1 that EnableButton gives for it.
  EXPECT_EQ(index.letters, (std::array<bool, kLetterButtonCount>{}));
  EXPECT_TRUE(filterByGivenNames(table, "xyz").groups.empty());
}

TEST(PersonIndex, LetterButtonsOfSurnames) {
  // Sch and St are tested apart from plain S, so "Scott" stays at 19. The literal of the last
  // umlaut is split because a hex escape takes in every hex digit that follows, and "be" would be
  // read as two more.
  const std::pair<const char*, int> get[] = {
      {"Schmidt", 20}, {"schubert", 20}, {"Stein", 21}, {"STRAUSS", 21}, {"St", 21}, {"Scott", 19},
      {"Sauer", 19}, {"Adam", 1}, {"Otto", 15}, {"Tanner", 22}, {"Weber", 25}, {"Xaver", 26},
      {"Young", 26}, {"Zeller", 27}, {"\xC3\x84rger", 28}, {"\xC3\xB6zt\xC3\xBCrk", 29}, {"\xC3\x9C" "ber", 30},
      {"van Dyk", 24}, {"de la Cruz", 4}, {"", 0}, {"1848er", 0}, {" Blank", 0}, {"(x)", 0},
      {"[x]", 0}, {"_x", 0}, {"\xC3\x89mile", 0}, {"{x", 0}};
  for (const auto& [name, button] : get) EXPECT_EQ(GetButton(name), button) << name;
  // -1 means that the surname lights no button. The two functions differ on purpose-built cases
  // such as "1848er": GetButton sends it to 0, EnableButton gives -1.
  const std::pair<const char*, int> enable[] = {
      {"Schmidt", 20}, {"schubert", 20}, {"Stein", 21}, {"Sauer", 19}, {"Xaver", 26}, {"Young", 26},
      {"Zeller", 27}, {"\xC3\x84rger", 28}, {"\xC3\xA4rger", 28}, {"@x", 0}, {"von Berg", -1},
      {"1848er", -1}, {"", -1}};
  for (const auto& [name, button] : enable) EXPECT_EQ(EnableButton(name), button) << name;
}

TEST(PersonIndex, LetterButtonScrollsToFirstSurnameOfItsCaption) {
  PersonIndex index;
  for (const char* name : {"Baum", "Schmidt", "Sommer", "Stein", "Xaver", "Young"}) index.groups.push_back({name, {}, {}});
  // Each pair is a button and the expected row. Button 19 stops at Schmidt (row 1), not at Sommer,
  // since any surname in S counts for it. Button 27 finds no Z and gives 6, the number of groups,
  // so a result can lie one past the last row.
  const std::pair<int, std::size_t> cases[] = {{0, 0}, {20, 1}, {21, 3}, {19, 1}, {26, 4}, {2, 0}, {27, 6}};
  for (const auto& [button, row] : cases) EXPECT_EQ(LetterTarget(index, button), row) << button;
  index.groups = {{"Yilmaz", {}, {}}};
  // The button shared by X and Y also finds a Y when no X is there.
  EXPECT_EQ(LetterTarget(index, 26), 0u);
  EXPECT_EQ(LetterTarget(PersonIndex{}, 5), 0u);
}

TEST(PersonIndex, PaneOrderIsGivenNamesThenDateThenNumberAsText) {
  PersonIndex index;
  // The "Other" rows are padding that pushes the numbers up, so that the two equal Karls become 9
  // and 12, where order as text and order as number disagree.
  index.table = Table({{"Other", "", "", ""},
                       {"Muster", "anna", "1 JAN 1910", ""},
                       {"Muster", "Anna Maria", "1 JAN 1800", ""},
                       {"Other", "", "", ""}, {"Other", "", "", ""}, {"Other", "", "", ""},
                       {"Other", "", "", ""}, {"Other", "", "", ""},
                       {"Muster", "Karl", "1 JAN 1900", ""},
                       {"Muster", "Anna", "1 JAN 1900", ""},
                       {"Other", "", "", ""},
                       {"Muster", "Karl", "1 JAN 1900", ""}});
  const SurnameGroup group{"Muster", {2, 3, 9, 10, 12}, {}};
  // "anna 1910..." before "Anna Maria": a digit of the key sorts before a letter; 12 before 9.
  EXPECT_EQ(Numbers(SortedForPane(index, group)), (std::vector<std::int64_t>{10, 2, 3, 12, 9}));
}

TEST(PersonIndex, HoverDatesFallBackToChristeningAndBurial) {
  Datensatz d;
  EXPECT_EQ(HoverDates(d), " - ");
  d.Taufdatum = "2 JAN 1900";
  d.Bestattungsdatum = "9 MAY 1950";
  EXPECT_EQ(HoverDates(d), "2 JAN 1900 - 9 MAY 1950");
  // The christening and burial dates are still set, so this shows that birth and death win over
  // them.
  d.Geburtsdatum = "1 JAN 1900";
  d.Sterbedatum = "5 MAY 1950";
  EXPECT_EQ(HoverDates(d), "1 JAN 1900 - 5 MAY 1950");
}

void App() {
  // QCoreApplication keeps a reference to argc and the argv pointer, so both must live as long as
  // it does. The application is left undeleted for the later tests, as a process may have just one
  // at a time.
  static int argc = 1;
  static char name[] = "persons";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Waits for the builder's end signal, however loaded the machine.
bool WaitFor(const bool& done) {
  // done is taken by reference because a slot sets it while events are processed; a copy would
  // stay false until the limit of two minutes, after which the caller's assertion fails.
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done;
}

TEST(IndexBuilder, HandsTheIndexOverOnceAndRefusesASecondStart) {
  App();
  IndexBuilder builder;
  int ends = 0;
  std::shared_ptr<const PersonIndex> result;
  bool done = false;
  QObject::connect(&builder, &IndexBuilder::finished, [&](std::shared_ptr<const PersonIndex> index) {
    ++ends;
    result = std::move(index);
    done = true;
  });
  ASSERT_TRUE(builder.start(Source(Table({{"B", "b", "", ""}, {"A", "a", "", ""}}))));
  EXPECT_FALSE(builder.start(Source(Table({}))));  // one build at a time
  ASSERT_TRUE(WaitFor(done));
  // One more round of events lets a second end signal arrive, if one were queued, before the count
  // is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(builder.running());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->complete);
  EXPECT_EQ(Surnames(*result), (std::vector<std::string>{"A", "B"}));
}

std::shared_ptr<PersonTable> ManyPersons() {
  auto big = std::make_shared<PersonTable>();
  // 200000 persons over 5000 surnames make 40 persons for each: N0 holds the first, the 5001st and
  // so on.
  for (int i = 0; i < 200000; ++i) {
    const std::string surname = "N" + std::to_string(i % 5000);  // the record only views its texts
    Datensatz d;
    d.Nachname = surname;
    big->add(d);
  }
  return big;
}

// Starts the builder's worker held: its work begins only at release() (after two minutes anyway,
// so that a builder that waits for its worker fails the test instead of hanging it).
class HeldWorker {
 public:
  HeldWorker() {
    {
      // The state is static and the previous holder's destructor left released true, so both
      // values are reset before the starter is installed; otherwise a worker would run at once.
      const std::lock_guard lock(state().mutex);
      state().released = false;
      state().done = 0;
    }
    IndexBuilder::threadStarter_ = &start;
  }
  ~HeldWorker() {
    // Workers still held are let go first, so that none sits out its two minutes after the test.
    // Then builders get the normal starter back.
    release();
    IndexBuilder::threadStarter_ = &platform::StartThread;
  }
  static void release() {
    {
      const std::lock_guard lock(state().mutex);
      // Set under the mutex that the waiting worker holds while it tests the flag, so the wake-up
      // cannot fall between its test and its sleep.
      state().released = true;
    }
    state().changed.notify_all();
  }
  // How many workers have done their work.
  static int done() {
    const std::lock_guard lock(state().mutex);
    return state().done;
  }
  static bool waitUntilDone(int count) {
    std::unique_lock lock(state().mutex);
    return state().changed.wait_for(lock, std::chrono::minutes(2), [&] { return state().done >= count; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    int done = 0;
  };
  static State& state() {
    // A static of the function and not a member: a worker may outlast the HeldWorker object and
    // still lock this mutex.
    static State held;
    return held;
  }
  static platform::Thread start(std::string_view name, std::function<void()> body) {
    return platform::StartThread(name, [body = std::move(body)] {
      {
        // The inner block drops the lock before body() runs; held any longer, it would make done()
        // and release() wait for the whole build. The wait's result is ignored, so the work starts
        // after a time-out too.
        std::unique_lock lock(state().mutex);
        state().changed.wait_for(lock, std::chrono::minutes(2), [] { return state().released; });
      }
      body();
      {
        const std::lock_guard lock(state().mutex);
        // Counted after body() has returned, so a count of 1 means that the work is over, not
        // merely begun.
        ++state().done;
      }
      state().changed.notify_all();
    });
  }
};

// A cancel returns at once, also while the worker is still at work it cannot leave (the person
// table); the end still follows, with an incomplete index, and a new build may start after it.
TEST(IndexBuilder, ACancelDoesNotWaitForTheWorkerAndTheEndStillFollows) {
  App();
  HeldWorker held;
  IndexBuilder builder;
  int ends = 0;
  std::shared_ptr<const PersonIndex> result;
  QObject::connect(&builder, &IndexBuilder::finished, [&](std::shared_ptr<const PersonIndex> index) {
    result = std::move(index);
    ++ends;
  });
  ASSERT_TRUE(builder.start(Source(ManyPersons())));
  builder.cancel();
  // The worker is still held here. A cancel that joined it would return after the two-minute
  // limit, and the count would then be 1.
  EXPECT_EQ(held.done(), 0) << "the cancel waited for the worker";
  EXPECT_TRUE(builder.running());
  held.release();
  bool ended = false;
  // Slots run in the order of their connection, so once ended is true the first slot has already
  // set result and ends.
  QObject::connect(&builder, &IndexBuilder::finished, [&] { ended = true; });
  ASSERT_TRUE(WaitFor(ended));
  EXPECT_EQ(ends, 1);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->complete);
  EXPECT_FALSE(builder.running());
  builder.cancel();  // nothing running: nothing to do

  // The next build is whole.
  ended = false;
  // The held starter is still installed, but released stays true, so this worker passes its wait
  // at once. Both slots are still connected and report this build as well.
  ASSERT_TRUE(builder.start(Source(Table({{"A", "a", "", ""}}))));
  ASSERT_TRUE(WaitFor(ended));
  EXPECT_TRUE(result->complete);
  EXPECT_EQ(Surnames(*result), std::vector<std::string>{"A"});
}

// A builder destroyed while its worker runs does not wait for it, and its end is never delivered.
TEST(IndexBuilder, DestroyingTheBuilderDoesNotWaitForItsWorker) {
  App();
  HeldWorker held;
  bool done = false;
  {
    // The builder dies at the end of this block with its worker still held, while done lies
    // outside, so the slot's reference would stay valid if the signal came.
    IndexBuilder builder;
    QObject::connect(&builder, &IndexBuilder::finished, [&] { done = true; });
    ASSERT_TRUE(builder.start(Source(ManyPersons())));
  }
  EXPECT_EQ(held.done(), 0) << "the builder's end waited for its worker";
  held.release();
  // The worker must have finished and the events must have been processed before done is tested;
  // tested earlier, it would be false simply because no end could have come yet.
  ASSERT_TRUE(held.waitUntilDone(1));
  QCoreApplication::processEvents();
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace vnt::persons
