#include "platform/engine/Log.h"

#include <cstdio>

namespace engine {

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    ++counts_[static_cast<int>(level)];
    if (echo_)
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                     text.data());
    if (capacity_ == 0) return;
    if (lines_.size() >= capacity_) lines_.pop_front();
    lines_.push_back(LogLine{level, std::string(text)});
}

bool Log::contains(std::string_view text) const {
    for (const LogLine& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

bool Log::contains(LogLevel level, std::string_view text) const {
    for (const LogLine& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    lines_.clear();
    counts_ = {};
}

}  // namespace engine
