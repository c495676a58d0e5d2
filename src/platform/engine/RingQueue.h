#pragma once
// A first-in first-out queue on one growing buffer: once it has reached its working size, pushing
// and popping never allocate (unlike std::deque, which allocates blocks as it cycles).

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RingQueue {
  public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

    void push(T value) {
        if (count_ == buffer_.size()) grow();
        buffer_[(head_ + count_) % buffer_.size()] = std::move(value);
        ++count_;
    }
    // Precondition: not empty.
    T pop() {
        T value = std::move(buffer_[head_]);
        buffer_[head_] = T{};
        head_ = (head_ + 1) % buffer_.size();
        --count_;
        return value;
    }
    const T& front() const { return buffer_[head_]; }
    const T& at(std::size_t i) const { return buffer_[(head_ + i) % buffer_.size()]; }

  private:
    void grow() {
        std::vector<T> bigger(buffer_.empty() ? 8 : buffer_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i)
            bigger[i] = std::move(buffer_[(head_ + i) % buffer_.size()]);
        buffer_ = std::move(bigger);
        head_ = 0;
    }
    std::vector<T> buffer_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace engine
