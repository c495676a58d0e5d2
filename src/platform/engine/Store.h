#pragma once
// The player's saved progress: one flat namespace of integer, float and string entries. Reading a
// key that is missing, or that holds another type, gives the default.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using StoreValue = std::variant<std::int32_t, float, std::string>;
// Every entry, ordered by key.
using StoreEntries = std::map<std::string, StoreValue, std::less<>>;

class Store {
  public:
    virtual ~Store() = default;
    virtual std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) = 0;
    virtual float getFloat(std::string_view key, float fallback = 0.0f) = 0;
    virtual std::string getString(std::string_view key, std::string_view fallback = {}) = 0;
    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    // Every entry the game would read now, with its type (for dumps and tools, not for play).
    virtual StoreEntries entries() = 0;
    // Make every write so far durable.
    virtual void flush() = 0;
};

// A store that lives as long as the program: the default for tests and the demo.
class MemoryStore final : public Store {
  public:
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) override;
    float getFloat(std::string_view key, float fallback = 0.0f) override;
    std::string getString(std::string_view key, std::string_view fallback = {}) override;
    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override { entries_.clear(); }
    StoreEntries entries() override { return entries_; }
    void flush() override {}

  private:
    using Value = StoreValue;
    StoreEntries entries_;
};

}  // namespace engine
