/*
 * Keeps typed entries in one ordered map in memory, where a key holds a single integer, float or
 * string. Setters replace whatever the key held, its type included, and getters hand back a value
 * only when the stored type is exactly the one asked for.
 */
#include "platform/engine/Store.h"

namespace engine {

std::int32_t MemoryStore::getInt(std::string_view key, std::int32_t fallback) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    // Types are not converted: after setInt("lives", 3), getFloat("lives", 1.5f) returns 1.5.
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

float MemoryStore::getFloat(std::string_view key, float fallback) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return fallback;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string MemoryStore::getString(std::string_view key, std::string_view fallback) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::string(fallback);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

void MemoryStore::setInt(std::string_view key, std::int32_t value) {
    entries_.insert_or_assign(std::string(key), Value(value));
}
void MemoryStore::setFloat(std::string_view key, float value) {
    entries_.insert_or_assign(std::string(key), Value(value));
}
void MemoryStore::setString(std::string_view key, std::string_view value) {
    entries_.insert_or_assign(std::string(key), Value(std::string(value)));
}
// True for an entry of any type, so a getter for another type can still return its fallback.
bool MemoryStore::hasKey(std::string_view key) {
    return entries_.find(key) != entries_.end();
}
void MemoryStore::deleteKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it != entries_.end()) entries_.erase(it);
}

}  // namespace engine
