#include "platform/services/AnalyticsFile.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace services {
namespace {

// UTC with milliseconds, so lines sort by time and read the same in every zone.
std::string nowText() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[40];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(buffer + n, sizeof buffer - n, ".%03dZ", static_cast<int>(millis));
    return buffer;
}

bool endsMidLine(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    bool mid = false;
    if (std::fseek(f, -1, SEEK_END) == 0) mid = std::fgetc(f) != '\n';
    std::fclose(f);
    return mid;
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(const std::filesystem::path& file, engine::Log* log)
    : path_(file) {
    file_ = std::fopen(file.c_str(), "ab");
    // A line cut short by a crash is closed, so the next event starts a line of its own.
    if (file_ && endsMidLine(file)) std::fputc('\n', file_);
    if (!file_ && log)
        log->error("Cannot write the analytics file \"" + file.string() + "\" (" +
                   std::strerror(errno) + "); events are kept in memory only");
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    if (file_) std::fclose(file_);
}

std::string JsonLinesAnalytics::line(const AnalyticsEvent& event, std::string_view time) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const AnalyticsParam& p : event.values)
        std::visit([&](const auto& v) { params[p.key] = v; }, p.value);
    nlohmann::ordered_json j;
    j["name"] = event.name;
    j["params"] = std::move(params);
    j["time"] = std::string(time);
    // Replace, never throw, on text that is not UTF-8.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesAnalytics::CustomEvent(std::string_view name,
                                     std::initializer_list<AnalyticsParam> values) {
    RecordingAnalytics::CustomEvent(name, values);
    if (!file_) return;
    std::string text = line(events().back(), nowText());
    text += '\n';
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
    if (!ok && !reportedFailure_) {
        reportedFailure_ = true;  // the sink outlives any engine's log: say it on stderr
        std::fprintf(stderr, "Cannot write the analytics file \"%s\" (%s)\n", path_.c_str(),
                     std::strerror(errno));
    }
}

}  // namespace services
