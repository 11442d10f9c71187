#pragma once
// A list of millions of small plain values kept in blocks of 4,096: it grows by a block, never by
// copying what it holds, so values a worker made join a list of any length by moving block
// pointers, with at most a block's worth copied into its last block (a Tail). Blocks always have
// room for a whole block; only the first size() values are live. One thread at a time.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vnt {

template <class T>
class BlockList {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "values are copied into raw blocks");

  struct Free {
    void operator()(T* p) const noexcept { ::operator delete(p); }
  };

 public:
  static constexpr unsigned kShift = 12;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kShift;
  using Block = std::unique_ptr<T, Free>;

  // Values made elsewhere (on a worker) for the end of a list of `held` values: those that fill the
  // list's last block apart, the rest in whole blocks of their own, written where they were made,
  // so that their pages are that thread's to wait for.
  class Tail {
   public:
    Tail() = default;
    explicit Tail(std::size_t held) : held_(held), fillRoom_(held % kBlockSize ? kBlockSize - held % kBlockSize : 0) {}
    Tail(const Tail& other)
        : held_(other.held_), fillRoom_(other.fillRoom_), count_(other.count_), fill_(other.fill_) {
      for (const Block& block : other.blocks_) {
        blocks_.push_back(Allocate());
        std::uninitialized_copy_n(block.get(), kBlockSize, blocks_.back().get());
      }
    }
    Tail& operator=(const Tail& other) {
      if (this != &other) *this = Tail(other);
      return *this;
    }
    Tail(Tail&&) noexcept = default;
    Tail& operator=(Tail&&) noexcept = default;
    void push_back(const T& value) {
      if (fill_.size() < fillRoom_) {
        fill_.push_back(value);
      } else {
        const std::size_t at = count_ - fill_.size();
        if (at % kBlockSize == 0) blocks_.push_back(Written());
        blocks_.back().get()[at % kBlockSize] = value;
      }
      ++count_;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const T& operator[](std::size_t i) const {
      if (i < fill_.size()) return fill_[i];
      i -= fill_.size();
      return blocks_[i >> kShift].get()[i & (kBlockSize - 1)];
    }

   private:
    friend BlockList;
    static Block Written() {
      Block block = Allocate();
      std::uninitialized_fill_n(block.get(), kBlockSize, T{});
      return block;
    }
    std::size_t held_ = 0, fillRoom_ = 0, count_ = 0;
    std::vector<T> fill_;
    std::vector<Block> blocks_;
  };

  template <bool Const>
  class Iterator {
    using List = std::conditional_t<Const, const BlockList, BlockList>;

   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;
    Iterator() = default;
    Iterator(List* list, std::size_t at) : list_(list), at_(at) {}
    reference operator*() const { return (*list_)[at_]; }
    pointer operator->() const { return &(*list_)[at_]; }
    reference operator[](difference_type n) const { return (*list_)[at_ + static_cast<std::size_t>(n)]; }
    Iterator& operator++() { return ++at_, *this; }
    Iterator operator++(int) { return Iterator(list_, at_++); }
    Iterator& operator--() { return --at_, *this; }
    Iterator operator--(int) { return Iterator(list_, at_--); }
    Iterator& operator+=(difference_type n) { return at_ += static_cast<std::size_t>(n), *this; }
    Iterator& operator-=(difference_type n) { return at_ -= static_cast<std::size_t>(n), *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

   private:
    List* list_ = nullptr;
    std::size_t at_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  BlockList() = default;
  BlockList(const BlockList& other) : size_(other.size_) {
    blocks_.reserve(other.blocks_.size());
    for (std::size_t b = 0; b < other.blocks_.size(); ++b) {
      blocks_.push_back(Allocate());
      const std::size_t n = std::min(kBlockSize, size_ - b * kBlockSize);
      std::uninitialized_copy_n(other.blocks_[b].get(), n, blocks_.back().get());
    }
  }
  BlockList& operator=(const BlockList& other) {
    if (this != &other) *this = BlockList(other);
    return *this;
  }
  BlockList(BlockList&& other) noexcept
      : blocks_(std::exchange(other.blocks_, {})), size_(std::exchange(other.size_, 0)) {}
  BlockList& operator=(BlockList&& other) noexcept {
    blocks_ = std::exchange(other.blocks_, {});
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  void swap(BlockList& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(size_, other.size_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return blocks_[i >> kShift].get()[i & (kBlockSize - 1)]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kShift].get()[i & (kBlockSize - 1)]; }
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

  void push_back(const T& value) {
    if (size_ == blocks_.size() * kBlockSize) blocks_.push_back(Allocate());
    ::new (static_cast<void*>(&blocks_[size_ >> kShift].get()[size_ & (kBlockSize - 1)])) T(value);
    ++size_;
  }
  // Takes a tail made for this list's length in place: its first values into the last block's
  // free end, its blocks as they are. A tail made for another length is copied value by value.
  // The tail is left with nothing the list needs.
  void append(Tail&& tail) {
    if (tail.held_ != size_) {
      for (std::size_t i = 0; i < tail.count_; ++i) push_back(tail[i]);
      return;
    }
    if (!tail.fill_.empty()) {
      std::uninitialized_copy(tail.fill_.begin(), tail.fill_.end(), &blocks_.back().get()[size_ & (kBlockSize - 1)]);
      size_ += tail.fill_.size();
    }
    blocks_.insert(blocks_.end(), std::make_move_iterator(tail.blocks_.begin()),
                   std::make_move_iterator(tail.blocks_.end()));
    size_ += tail.count_ - tail.fill_.size();
    tail.blocks_.clear();
    tail.count_ = tail.fill_.size();
  }
  // Removes the value at `at`, the later ones moving up by one.
  void erase(std::size_t at) {
    if (at >= size_) return;
    const std::size_t last = (size_ - 1) >> kShift;
    for (std::size_t b = at >> kShift, i = at & (kBlockSize - 1); b <= last; ++b, i = 0) {
      T* block = blocks_[b].get();
      const std::size_t end = b == last ? ((size_ - 1) & (kBlockSize - 1)) + 1 : kBlockSize;
      std::copy(block + i + 1, block + end, block + i);
      if (b < last) block[kBlockSize - 1] = blocks_[b + 1].get()[0];
    }
    blocks_.resize(BlocksFor(--size_));
  }
  // Keeps the first `n` values; gives back the blocks no longer needed (for the caller to free
  // where it likes).
  [[nodiscard]] std::vector<Block> truncate(std::size_t n) {
    std::vector<Block> dropped;
    if (n >= size_) return dropped;
    size_ = n;
    for (std::size_t b = BlocksFor(n); b < blocks_.size(); ++b) dropped.push_back(std::move(blocks_[b]));
    blocks_.resize(BlocksFor(n));
    return dropped;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  static Block Allocate() { return Block(static_cast<T*>(::operator new(kBlockSize * sizeof(T)))); }
  static std::size_t BlocksFor(std::size_t n) { return (n + kBlockSize - 1) >> kShift; }

  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};

}  // namespace vnt
