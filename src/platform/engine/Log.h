#pragma once
// The console log: three levels, echoed to stderr, the recent lines kept for tests to read.
//
// The kept lines' text lives in one ring of characters, made at its full size with the log (its
// pages untouched until lines fill them): a line logged in play (a power-up's, a car's hit) asks
// the heap for nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// A kept line. Its text points into the log's ring: valid until the line is dropped (a later
// line pushes it out, or the log is cleared or resized); copy it to keep it longer.
struct LogLine {
    LogLevel level;
    std::string_view text;
};

class Log;

// The kept lines, oldest first. A view: reading it after the log changes reads the new lines.
class LogLines {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = LogLine;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = LogLine;

        iterator() = default;
        LogLine operator*() const;
        iterator& operator++() {
            ++index_;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++index_;
            return was;
        }
        bool operator==(const iterator& other) const { return index_ == other.index_; }

      private:
        friend class LogLines;
        iterator(const Log* log, std::size_t index) : log_(log), index_(index) {}
        const Log* log_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    LogLine operator[](std::size_t i) const;
    LogLine front() const { return (*this)[0]; }
    LogLine back() const { return (*this)[size() - 1]; }
    iterator begin() const { return iterator(log_, 0); }
    iterator end() const { return iterator(log_, size()); }

  private:
    friend class Log;
    explicit LogLines(const Log& log) : log_(&log) {}
    const Log* log_;
};

class Log {
  public:
    Log() { makeRings(); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Echo to stderr (on by default). Lines are kept either way.
    void setEcho(bool on) { echo_ = on; }
    // At most this many recent lines are kept (the most recent of those kept so far stay);
    // counts cover every line ever written. The ring holds kTextBytesPerLine characters a line
    // (at least kMinimumTextBytes): when the lines are longer than that on average, fewer are
    // kept; a single line longer than the whole ring is kept cut to its size (echoed whole).
    void setCapacity(std::size_t lines);
    static constexpr std::size_t kTextBytesPerLine = 128;
    static constexpr std::size_t kMinimumTextBytes = 64 * 1024;

    LogLines lines() const { return LogLines(*this); }
    std::size_t count(LogLevel level) const { return counts_[static_cast<int>(level)]; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    void clear();

    static const char* levelName(LogLevel level);

  private:
    friend class LogLines;
    // Where a kept line's text starts, counted in characters ever placed in the ring (its place
    // in the ring is that modulo the ring's size): the lines' starts only grow, so the oldest
    // line whose characters a new line would write over is found by comparing starts.
    struct Entry {
        std::uint64_t start;
        std::uint32_t length;
        LogLevel level;
    };
    void makeRings();
    void keep(LogLevel level, std::string_view text);
    void dropOldest();
    LogLine line(std::size_t i) const;
    std::size_t textBytes() const;

    std::unique_ptr<char[]> text_;      // the ring of characters, textBytes() long
    std::unique_ptr<Entry[]> entries_;  // a ring of capacity_ entries, oldest at head_
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::uint64_t end_ = 0;  // where the next line's characters go (as Entry::start counts)
    std::array<std::size_t, 3> counts_{};
    std::size_t capacity_ = 10000;
    bool echo_ = true;
};

inline LogLine LogLines::iterator::operator*() const {
    return log_->line(index_);
}
inline std::size_t LogLines::size() const {
    return log_->size_;
}
inline LogLine LogLines::operator[](std::size_t i) const {
    return log_->line(i);
}

}  // namespace engine
