#pragma once
// An analytics sink that appends every event as one JSON line to a file (`analytics.jsonl` in the
// data directory), flushed line by line so a crash loses nothing already sent, and keeps the
// events in memory as the recording sink does.
//
// A line: {"name":"level_start","params":{"level_index":3},"time":"2026-12-23T23:40:01.250Z"}

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/services/Analytics.h"

namespace engine {
class Log;
}

namespace services {

inline constexpr std::string_view kAnalyticsFileName = "analytics.jsonl";

class JsonLinesAnalytics : public RecordingAnalytics {
  public:
    // Opens `file` for appending; one that cannot be opened is reported in `log` (if given) and
    // the events are only kept in memory. A later write that fails is reported on stderr once.
    explicit JsonLinesAnalytics(const std::filesystem::path& file, engine::Log* log = nullptr);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    void CustomEvent(std::string_view name, std::initializer_list<AnalyticsParam> values) override;

    bool writing() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    // One event's line, without its line break: what the file gets.
    static std::string line(const AnalyticsEvent& event, std::string_view time);

  private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool reportedFailure_ = false;
};

}  // namespace services
