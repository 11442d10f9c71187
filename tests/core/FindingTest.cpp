#include <atomic>
#include <latch>
#include <random>
#include <thread>

#include "core/Findings.h"
#include "ErrorTestSupport.h"

using namespace vnt;
using FindingTest = vnt::testing::ErrorFixture;

TEST_F(FindingTest, FindingTextForm) {
  struct Case {
    Finding finding;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{"Fehler in FAM-Record @F1@", FindingCategory::Error, 12, "Datum fehlt"},
       "Fehler in FAM-Record @F1@|#|Fehler|#|(Zeile 12) Datum fehlt"},
      {{"Bereich", FindingCategory::Note, 0, "Text"}, "Bereich|#|Hinweis|#|Text"},
      {{"Bereich", FindingCategory::Note, -3, "Text"}, "Bereich|#|Hinweis|#|Text"},
      {{"", FindingCategory::None, 0, "Es wurden 3 Fehler gefunden"}, "|#||#|Es wurden 3 Fehler gefunden"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindingText(c.finding), c.text);

  EditLanguageStrings()[63] = "Error";
  EditLanguageStrings()[67] = "Line";
  EXPECT_EQ(FindingText(cases[0].finding), "Fehler in FAM-Record @F1@|#|Error|#|(Line 12) Datum fehlt");
}

TEST_F(FindingTest, CodedFindingsAreMadeFromTheRunsTextsWhenRead) {
  TextList texts(100);
  texts[10] = "Tag '<VAR1>' in <VAR2>";
  texts[11] = "<VAR1> errors";
  texts[12] = "Bad age";
  texts[13] = "<VAR2> before <VAR1>, <VAR1> once";
  FindingStore store;
  store.add("Area", FindingCategory::Error, 5, 10, "_X", "HEAD", texts);
  store.add(Finding{"Other", FindingCategory::Note, -1, "free text"});
  store.addClosing(11, "3", texts);
  store.add("Age", FindingCategory::Error, 7, 12, {}, "    (old)", texts, MessageForm::Appended);
  store.add("Order", FindingCategory::Note, 8, 13, "one <VAR2>", "two", texts);
  // The store keeps the number: a later change of the run's texts shows in the message.
  texts[10] = "Kennzeichen '<VAR1>' (<VAR2>)";
  texts[11] = "<VAR1> Fehler";
  texts[12] = "Unzulässiges Alter";

  EXPECT_EQ(store.all(), (std::vector<Finding>{{"Area", FindingCategory::Error, 5, "Kennzeichen '_X' (HEAD)"},
                                               {"Other", FindingCategory::Note, 0, "free text"},
                                               {"", FindingCategory::None, 0, "3 Fehler"},
                                               {"Age", FindingCategory::Error, 7, "Unzulässiges Alter    (old)"},
                                               {"Order", FindingCategory::Note, 8, "two before one <VAR2>, <VAR1> once"}}));
  EXPECT_EQ(store.count(FindingCategory::Error), 2u);
  EXPECT_EQ(store.count(FindingCategory::Note), 2u);
  // The closing finding is told by its mark, not by its text or its empty fields.
  EXPECT_FALSE(store.record(1).closing());
  EXPECT_TRUE(store.record(2).closing());
  EXPECT_EQ(store.takeFrom(1).size(), 4u);
  EXPECT_TRUE(store.takeFrom(5).empty());
}

TEST_F(FindingTest, RepeatedVariableTextsAreKeptOnce) {
  // A user tag of 40,000 illegal characters gives one finding per character, each naming the
  // tag: the tag must be held once, not 40,000 times (that was 1.5 GB).
  const std::string tag = "_" + std::string(40000, '!');
  FindingStore store;
  const TextList& texts = LanguageStrings();
  for (std::size_t i = 1; i < tag.size(); ++i)
    store.add("Header (HEAD)", FindingCategory::Error, 2, 579, tag, {}, texts);
  EXPECT_EQ(store.size(), 40000u);
  EXPECT_LT(store.memoryBytes(), 40000u * sizeof(FindingRecord) + 4u * 1024 * 1024);
  EXPECT_NE(store.finding(39999).message.find(tag), std::string::npos);

  // Alternating texts (several threads recording at once) are found again through the pool.
  FindingStore mixed;
  for (int i = 0; i < 20000; ++i) mixed.add("A", FindingCategory::Note, i, 579, i % 2 ? tag : "_Y", {}, texts);
  EXPECT_LT(mixed.memoryBytes(), 20000u * sizeof(FindingRecord) + 4u * 1024 * 1024);
}

// A run makes a buffer for every piece of its work, most of which find little or nothing: a store
// takes memory only for what it holds, and the empty text needs none.
TEST_F(FindingTest, AStoreTakesMemoryOnlyForWhatItHolds) {
  const TextList& texts = LanguageStrings();
  FindingStore empty;
  EXPECT_EQ(empty.memoryBytes(), 0u);
  EXPECT_EQ(empty.text(0), "");
  EXPECT_EQ(empty.text(1), "");

  // Findings that name no text hold records only; the empty text is id 0 all the same.
  FindingStore bare;
  bare.add("", FindingCategory::Error, 3, 579, {}, {}, texts);
  EXPECT_EQ(bare.record(0).area, 0u);
  EXPECT_EQ(bare.record(0).var1, 0u);
  EXPECT_EQ(bare.text(0), "");
  // One block of records and the page that finds it: a small store needs no directory of pages.
  const std::size_t recordsOnly = bare.memoryBytes();
  EXPECT_GE(recordsOnly, FindingRecords::kBlockRecords * 16);
  EXPECT_LT(recordsOnly, FindingRecords::kBlockRecords * 16 + 1024);

  // A buffer handed over and cleared holds no texts until it takes new ones, and ids start again
  // after the empty text.
  FindingStore run(&texts);
  FindingStore buffer;
  buffer.forwardTo(run, 1, 2);
  buffer.add("A", FindingCategory::Note, 1, 579, "x", {}, texts);
  buffer.add("B", FindingCategory::Note, 2, 579, "", {}, texts);
  EXPECT_EQ(buffer.size(), 0u);
  buffer.add("C", FindingCategory::Note, 3, 579, {}, {}, texts);
  EXPECT_EQ(buffer.record(0).area, 1u);
  EXPECT_EQ(buffer.text(1), "C");
  buffer.flush();
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run.finding(0).area, "A");
  EXPECT_EQ(run.finding(1), (Finding{"B", FindingCategory::Note, 2, WithVars(std::string(texts[579]), "", "")}));
  EXPECT_EQ(run.finding(2).area, "C");
  EXPECT_EQ(run.record(2).var1, 0u);
}

TEST_F(FindingTest, AMillionFindingsStaySmall) {
  FindingStore store;
  const TextList& texts = LanguageStrings();
  std::string area;
  for (int i = 0; i < 1000000; ++i) {
    area = "Fehler in INDI-Record @I" + std::to_string(i / 10) + "@";
    store.add(area, FindingCategory::Error, i + 1, 579, "_TAG" + std::to_string(i % 1000), {}, texts);
  }
  EXPECT_LT(store.memoryBytes(), 60u * 1024 * 1024);
  EXPECT_EQ(store.finding(123456).area, "Fehler in INDI-Record @I12345@");
}

TEST_F(FindingTest, MergedBuffersKeepEveryFindingCompactAndInOrder) {
  const TextList& texts = LanguageStrings();
  const std::string tag = "_" + std::string(2000, 'X');
  FindingStore run(&texts);
  // One part hands its findings over in batches as it goes, another all at once at its end; both
  // name the same long texts, which the run's store must hold once.
  FindingStore batched;
  batched.forwardTo(run, 3, 1000);
  FindingStore held;
  for (int i = 0; i < 10000; ++i) {
    batched.add("Area", FindingCategory::Error, i + 1, 579, tag, {}, texts);
    held.add(Finding{"Area", FindingCategory::Note, i + 1, tag});
  }
  EXPECT_EQ(run.size(), 10000u);  // ten full batches, nothing left behind
  EXPECT_EQ(batched.size(), 0u);
  batched.add("Area", FindingCategory::Error, 10001, 579, "_LAST", {}, texts);
  batched.flush();
  run.append(held, 7);

  ASSERT_EQ(run.size(), 20001u);
  EXPECT_LT(run.memoryBytes(), 20001u * sizeof(FindingRecord) + 2u * 1024 * 1024);
  EXPECT_EQ(run.count(FindingCategory::Error), 10001u);
  EXPECT_EQ(run.count(FindingCategory::Note), 10000u);
  const std::vector<FindingRecord> records = run.records(0);
  for (std::size_t k = 0; k < records.size(); ++k) {
    EXPECT_EQ(records[k].line, k < 10001 ? static_cast<int>(k) + 1 : static_cast<int>(k) - 10000);
    EXPECT_EQ(records[k].origin, k < 10001 ? 3 : 7);
    if (k != 10000) {
      EXPECT_EQ(records[k].var1, records[0].var1);  // one copy of the long text
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(run.finding(10000).message, WithVars(std::string(texts[579]), "_LAST", ""));
  EXPECT_EQ(run.finding(20000), (Finding{"Area", FindingCategory::Note, 10000, tag}));
}

TEST_F(FindingTest, SecondVariablePartsStayWithTheirFindings) {
  // Few findings have a second variable part, and the store keeps it apart from the record: it
  // must stay with its finding through batches, blocks, a merge and a clear.
  TextList texts(20);
  texts[10] = "<VAR1> in <VAR2>";
  FindingStore run(&texts);
  FindingStore part;
  part.forwardTo(run, 5, 3000);
  const auto expected = [](int i) {
    return i % 7 == 0 ? "v" + std::to_string(i) + " in w" + std::to_string(i) : "v" + std::to_string(i) + " in ";
  };
  for (int i = 0; i < 10000; ++i)
    part.add("A", FindingCategory::Error, i + 1, 10, "v" + std::to_string(i),
             i % 7 == 0 ? "w" + std::to_string(i) : std::string(), texts);
  part.flush();
  FindingStore held;
  held.add("B", FindingCategory::Note, 1, 10, "x", "y", texts, MessageForm::Appended);
  run.append(held, 9);
  ASSERT_EQ(run.size(), 10001u);
  for (int i = 0; i < 10000; ++i) {
    const Finding finding = run.finding(static_cast<std::size_t>(i));
    EXPECT_EQ(finding.message, expected(i)) << i;
    EXPECT_EQ(finding.line, i + 1);
    if (::testing::Test::HasFailure()) break;
  }
  // Read many at once, up, down and across the numbers, the parts give the same messages.
  std::vector<std::uint32_t> up, down, across;
  for (std::uint32_t i = 0; i < 10000; ++i) {
    up.push_back(i);
    down.push_back(9999 - i);
    across.push_back((i * 7919) % 10000);
  }
  std::vector<FindingStore::Parts> parts;
  for (const auto* order : {&up, &down, &across}) {
    run.parts(*order, parts);
    ASSERT_EQ(parts.size(), order->size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
      EXPECT_EQ(parts[k].message(), expected(static_cast<int>((*order)[k]))) << (*order)[k];
      if (::testing::Test::HasFailure()) break;
    }
  }
  const FindingRecord last = run.record(10000);
  EXPECT_EQ(last.form, MessageForm::Appended);
  EXPECT_EQ(last.origin, 9);
  EXPECT_EQ(last.category, FindingCategory::Note);
  EXPECT_EQ(run.text(last.var2), "y");
  EXPECT_EQ(run.message(last), "x in y");
  EXPECT_EQ(run.records(9999, 2)[0].origin, 5);
  run.clear();
  run.add("C", FindingCategory::Error, 3, 10, "p", {}, texts);
  EXPECT_EQ(run.finding(0).message, "p in ");
}

TEST_F(FindingTest, StoreTakesFindingsFromSeveralThreads) {
  FindingStore store;
  const TextList& texts = LanguageStrings();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&store, &texts, t] {
      for (int i = 0; i < 500; ++i)
        store.add("T" + std::to_string(t), t % 2 ? FindingCategory::Error : FindingCategory::Note, i, 579,
                  "v" + std::to_string(i % 7), {}, texts);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.size(), 2000u);
  EXPECT_EQ(store.count(FindingCategory::Error), 1000u);
  EXPECT_EQ(store.count(FindingCategory::Note), 1000u);
  for (const Finding& f : store.all()) EXPECT_EQ(f.area.size(), 2u);
}

// A reader reads what was published while the writer goes on, across blocks and pages, up to the
// capacity, which refuses the next place and keeps what it holds. The reader reads once more after
// the writer's end, however late it was started.
TEST_F(FindingTest, APublishedArrayIsReadWhileItGrows) {
  using Small = PublishedArray<std::uint64_t, 3, 2, 4>;  // 24 places: 8 blocks on 4 pages
  const auto valueAt = [](std::size_t round, std::size_t index) { return round * 1000003u + index * 7919u + 1; };
  Small array;
  std::mt19937 random(84);
  for (std::size_t round = 0; round < 200; ++round) {
    const std::size_t wanted = random() % (Small::kCapacity + 3);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread reader([&] {
      std::size_t seen = 0;
      for (bool last = false; !last;) {
        last = done.load();
        const std::size_t size = array.size();
        if (size < seen || size > Small::kCapacity) ++wrong;
        seen = size;
        for (std::size_t k = 0; k < size; ++k)
          if (array[k] != valueAt(round, k)) ++wrong;
      }
    });
    std::size_t refused = 0;
    for (std::size_t k = 0; k < wanted; ++k) {
      try {
        array.push_back(valueAt(round, k));
      } catch (const std::length_error&) {
        ++refused;
      }
    }
    done = true;
    reader.join();
    ASSERT_EQ(wrong.load(), 0) << round;
    ASSERT_EQ(array.size(), std::min(wanted, Small::kCapacity)) << round;
    ASSERT_EQ(refused, wanted - array.size()) << round;
    for (std::size_t k = 0; k < array.size(); ++k) ASSERT_EQ(array[k], valueAt(round, k)) << round;
    array.clear(random() % 2 == 0);
    ASSERT_EQ(array.size(), 0u);
  }
}

// Threads hand over findings (one by one, in batches through a buffer, and whole stores with
// second variable parts) while readers read the published ones: every finding a reader meets is
// whole, and in the end each writer's findings are all there in its order. The writers start once
// both readers run, and each reader reads once more after the writers have ended: that they read
// never depends on how the threads are scheduled.
TEST_F(FindingTest, ReadersReadTheStoreWhileWritersAppend) {
  TextList texts(20);
  texts[10] = "<VAR1> in <VAR2>";
  FindingStore store(&texts);
  constexpr int kWriters = 3;
  constexpr int kEach = 7000;  // past several blocks of records, second parts and texts
  // The model: a writer's n-th finding.
  const auto area = [](int writer) { return "W" + std::to_string(writer); };
  const auto var1 = [](int n) { return "v" + std::to_string(n % 97); };
  const auto var2 = [](int n) { return n % 3 == 0 ? "w" + std::to_string(n) : std::string(); };
  const auto message = [&](int n) { return var1(n) + " in " + var2(n); };

  std::atomic<int> writing{kWriters};
  std::atomic<long> wrong{0}, read{0};
  constexpr int kReaders = 2;
  std::latch readersRun(kReaders);
  std::vector<std::thread> threads;
  for (int writer = 0; writer < kWriters; ++writer)
    threads.emplace_back([&, writer] {
      readersRun.wait();
      std::mt19937 random(static_cast<unsigned>(writer));
      FindingStore buffer;
      buffer.forwardTo(store, static_cast<std::uint8_t>(writer), 1 + random() % 500);
      for (int n = 0; n < kEach;) {
        const int run = 1 + static_cast<int>(random() % 300);
        const int how = static_cast<int>(random() % 3);
        FindingStore whole;
        if (how != 1) buffer.flush();  // keeps the writer's order
        for (int k = 0; k < run && n < kEach; ++k, ++n) {
          FindingStore& to = how == 0 ? store : how == 1 ? buffer : whole;
          to.add(area(writer), n % 2 ? FindingCategory::Error : FindingCategory::Note, n + 1, 10, var1(n), var2(n),
                 texts);
        }
        if (how == 2) store.append(whole);
      }
      buffer.flush();
      --writing;
    });
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([&, r] {
      std::mt19937 random(static_cast<unsigned>(100 + r));
      std::vector<FindingStore::Parts> parts;
      std::vector<std::uint32_t> indexes;
      readersRun.count_down();
      for (bool last = false; !last;) {
        last = writing.load() == 0;  // the pass after the writers' end reads a full store
        const std::size_t size = store.size();
        if (size == 0) continue;
        indexes.clear();
        for (int k = 0; k < 64; ++k) indexes.push_back(static_cast<std::uint32_t>(random() % size));
        indexes.push_back(static_cast<std::uint32_t>(size - 1));
        store.parts(indexes, parts);
        for (const FindingStore::Parts& one : parts) {
          const int n = one.record.line - 1;
          if (one.area.size() != 2 || one.area[0] != 'W' || n < 0 || n >= kEach || one.message() != message(n) ||
              one.record.category != (n % 2 ? FindingCategory::Error : FindingCategory::Note))
            ++wrong;
        }
        const std::vector<FindingRecord> tail = store.records(size - 1);
        if (tail.empty() || store.text(tail[0].var1) != var1(tail[0].line - 1)) ++wrong;
        read += static_cast<long>(parts.size());
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(read.load(), 0);

  ASSERT_EQ(store.size(), static_cast<std::size_t>(kWriters * kEach));
  EXPECT_EQ(store.count(FindingCategory::Error), static_cast<std::size_t>(kWriters * kEach / 2));
  std::vector<int> next(kWriters, 0);
  for (const Finding& finding : store.all()) {
    const int writer = finding.area[1] - '0';
    const int n = next[static_cast<std::size_t>(writer)]++;
    ASSERT_EQ(finding, (Finding{area(writer), n % 2 ? FindingCategory::Error : FindingCategory::Note, n + 1,
                                message(n)}));
  }
}
