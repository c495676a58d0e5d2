#pragma once
// Multicast events. Listeners bound by the scene content stay for the event's life; listeners
// added in code can be removed one by one or all at once.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    // A listener wired by the scene (like an editor binding): removeAllListeners keeps it.
    void bind(Listener l) { listeners_.push_back(Entry{0, true, std::move(l)}); }
    ListenerId addListener(Listener l) {
        const ListenerId id = nextId_++;
        listeners_.push_back(Entry{id, false, std::move(l)});
        return id;
    }
    void removeListener(ListenerId id) {
        std::erase_if(listeners_, [&](const Entry& e) { return !e.bound && e.id == id; });
    }
    void removeAllListeners() {
        std::erase_if(listeners_, [](const Entry& e) { return !e.bound; });
    }
    std::size_t listenerCount() const { return listeners_.size(); }

    // Listeners added during a call are first called by the next one. A listener must not remove
    // itself while it runs.
    void invoke(Args... args) const {
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n && i < listeners_.size(); ++i)
            listeners_[i].fn(args...);
    }

  private:
    struct Entry {
        ListenerId id;
        bool bound;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
