/*
 * Appends events to an in-memory list by default, while analytics() chooses at each call between
 * the installed sink and that recorder.
 */
#include "platform/services/Analytics.h"

namespace services {

void RecordingAnalytics::CustomEvent(std::string_view name,
                                     std::initializer_list<AnalyticsParam> values) {
    events_.push_back(AnalyticsEvent{std::string(name), std::vector<AnalyticsParam>(values)});
}

std::vector<std::string> RecordingAnalytics::names() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const AnalyticsEvent& e : events_)
        out.push_back(e.name);
    return out;
}

namespace {
Analytics* current = nullptr;
}

RecordingAnalytics& builtInRecorder() {
    static RecordingAnalytics recorder;
    return recorder;
}

Analytics& analytics() {
    return current ? *current : builtInRecorder();
}

void setAnalytics(Analytics* sink) {
    // Only the pointer is kept: the sink must outlive its use here, or be replaced first.
    current = sink;
}

}  // namespace services
