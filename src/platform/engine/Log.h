#pragma once
// The console log: three levels, echoed to stderr, the recent lines kept for tests to read.

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Echo to stderr (on by default). Lines are kept either way.
    void setEcho(bool on) { echo_ = on; }
    // At most this many recent lines are kept; counts cover every line ever written.
    void setCapacity(std::size_t lines) { capacity_ = lines; }

    const std::deque<LogLine>& lines() const { return lines_; }
    std::size_t count(LogLevel level) const { return counts_[static_cast<int>(level)]; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    void clear();

    static const char* levelName(LogLevel level);

  private:
    std::deque<LogLine> lines_;
    std::array<std::size_t, 3> counts_{};
    std::size_t capacity_ = 10000;
    bool echo_ = true;
};

}  // namespace engine
