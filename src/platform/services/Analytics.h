#pragma once
// The analytics event service: custom events with a name and a dictionary of values. The game
// reaches the one service of the program through analytics(); the program (or a test) installs
// the sink it wants. Until one is installed, events go to a recording sink kept in memory.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace services {

using AnalyticsValue = std::variant<std::int32_t, float, std::string>;

struct AnalyticsParam {
    std::string key;
    AnalyticsValue value;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParam> values;  // in the order the game gave them
};

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void CustomEvent(std::string_view name,
                             std::initializer_list<AnalyticsParam> values) = 0;
};

// Keeps every event in memory, in order: what tests read.
class RecordingAnalytics : public Analytics {
  public:
    void CustomEvent(std::string_view name, std::initializer_list<AnalyticsParam> values) override;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    std::vector<std::string> names() const;
    void clear() { events_.clear(); }

  private:
    std::vector<AnalyticsEvent> events_;
};

// The program's analytics service. setAnalytics(nullptr) restores the built-in recording sink.
Analytics& analytics();
void setAnalytics(Analytics* sink);
RecordingAnalytics& builtInRecorder();

}  // namespace services
