// The result lists' block list against a plain vector: appends of tails made for the list's
// length and for a stale one, across block edges, with edits, removals, sorts, copies and resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "analysis/BlockList.h"

using namespace vnt;

namespace {

using List = BlockList<std::uint32_t>;
constexpr std::size_t kBlock = List::kBlockSize;

void ExpectSame(const List& list, const std::vector<std::uint32_t>& model) {
  ASSERT_EQ(list.size(), model.size());
  ASSERT_EQ(list.empty(), model.empty());
  // Every value, and iteration in order.
  ASSERT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end()));
  for (std::size_t i = 0; i < model.size(); i += 1 + i / 7) ASSERT_EQ(list[i], model[i]) << i;
}

// A length near a block edge, small, or more than a block.
std::size_t SomeLength(std::mt19937& random, std::size_t held) {
  const std::size_t toEdge = kBlock - held % kBlock;
  switch (random() % 6) {
    case 0: return 0;
    case 1: return random() % 5;
    case 2: return toEdge;
    case 3: return toEdge - 1 + random() % 3;
    case 4: return random() % 3000;
    default: return random() % (2 * kBlock + 100);
  }
}

}  // namespace

TEST(BlockList, ReadsLikeAPlainVectorThroughTakesEditsRemovalsSortsAndResets) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    List list;
    std::vector<std::uint32_t> model;
    std::uint32_t next = 0;
    for (int step = 0; step < 60; ++step) {
      const unsigned op = random() % 10;
      if (op <= 3) {
        // A tail made for the list's length takes the held values' places and its own blocks as
        // they are; one made for another length (the list changed meanwhile) is copied in.
        const bool stale = op == 3 && !model.empty();
        const std::size_t madeFor = stale ? random() % model.size() : model.size();
        List::Tail tail(madeFor);
        const std::size_t n = SomeLength(random, madeFor);
        for (std::size_t i = 0; i < n; ++i) tail.push_back(next++);
        ASSERT_EQ(tail.size(), n);
        std::vector<const std::uint32_t*> held;
        for (std::size_t i = 0; i < list.size(); i += 1021) held.push_back(&list[i]);
        std::vector<std::pair<std::size_t, const std::uint32_t*>> blocks;
        const std::size_t fill = std::min(n, (kBlock - madeFor % kBlock) % kBlock);
        if (!stale)
          for (std::size_t i = fill; i < n; i += 997) blocks.emplace_back(model.size() + i, &tail[i]);
        for (std::size_t i = 0; i < n; ++i) model.push_back(tail[i]);
        list.append(std::move(tail));
        for (std::size_t k = 0; k < held.size(); ++k) ASSERT_EQ(&list[k * 1021], held[k]) << "a held value moved";
        for (const auto& [at, place] : blocks) ASSERT_EQ(&list[at], place) << "a tail's block was copied";
      } else if (op == 4) {
        const std::size_t n = SomeLength(random, model.size()) % 5000;
        for (std::size_t i = 0; i < n; ++i) {
          list.push_back(next);
          model.push_back(next++);
        }
      } else if (op == 5 && !model.empty()) {
        for (int k = 0; k < 20; ++k) {
          const std::size_t at = random() % model.size();
          list[at] = model[at] = next++;
        }
      } else if (op == 6 && !model.empty()) {
        // Single removals, one of them at the end of a block where there is one.
        for (int k = 0; k < 3 && !model.empty(); ++k) {
          std::size_t at = random() % model.size();
          if (k == 0 && model.size() > kBlock) at = kBlock - 1;
          list.erase(at);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        }
      } else if (op == 7) {
        const std::size_t keep = model.empty() ? 0 : random() % (model.size() + 1);
        const std::size_t blocksBefore = (list.size() + kBlock - 1) / kBlock;
        const auto dropped = list.truncate(keep);
        model.resize(std::min(keep, model.size()));
        EXPECT_EQ(dropped.size(), blocksBefore - (model.size() + kBlock - 1) / kBlock);
      } else if (op == 8) {
        // A copy is a list of its own: what either does leaves the other as it was.
        List copy = list;
        const std::vector<std::uint32_t> copied = model;
        std::sort(copy.begin(), copy.end(), std::greater<>());
        copy.push_back(next);
        std::sort(model.begin(), model.end());
        std::sort(list.begin(), list.end());
        std::vector<std::uint32_t> copyModel = copied;
        std::sort(copyModel.begin(), copyModel.end(), std::greater<>());
        copyModel.push_back(next++);
        ExpectSame(copy, copyModel);
        list.swap(copy);
        model.swap(copyModel);
      } else if (op == 9 && random() % 3 == 0) {
        if (random() % 2) {
          list.clear();
        } else {
          List moved = std::move(list);
          EXPECT_TRUE(list.empty());
          list = List();
        }
        model.clear();
      }
      ExpectSame(list, model);
      if (HasFatalFailure()) return;
    }
  }
}
