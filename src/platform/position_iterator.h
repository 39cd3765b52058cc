// An iterator over a list that hands out its elements by position, each made when it is read: for
// lists that do not store their elements in the form they hand them out.
#pragma once

#include <cstddef>
#include <iterator>

namespace bw {

// Reads element `at` of `owner` as `(owner.*Read)(at)`.
template <typename Owner, typename Value, Value (Owner::*Read)(size_t) const,
          typename Category = std::forward_iterator_tag>
class PositionIterator {
 public:
  using iterator_category = Category;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Value;

  PositionIterator() = default;
  PositionIterator(const Owner* owner, size_t at) : owner_(owner), at_(at) {}
  Value operator*() const { return (owner_->*Read)(at_); }
  PositionIterator& operator++() {
    ++at_;
    return *this;
  }
  PositionIterator operator++(int) {
    PositionIterator before = *this;
    ++at_;
    return before;
  }
  bool operator==(const PositionIterator& other) const { return at_ == other.at_; }

 private:
  const Owner* owner_ = nullptr;
  size_t at_ = 0;
};

}  // namespace bw
