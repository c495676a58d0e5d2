/*
 * Turns progress rules into plain integer reads and writes on the store the caller passes in. No
 * balance or flag is kept here between calls, so adding or spending stars starts from a fresh read
 * of the stored balance.
 */
#include "menu/StoredProgress.h"

#include <limits>

#include "platform/engine/Store.h"

namespace game {

namespace StoredProgress {

namespace {

// The digits straight after the prefix keep the key families apart: "unlock3" cannot equal
// "unlockmode3".
std::string composed(std::string_view prefix, std::int32_t number) {
    std::string key(prefix);
    key += std::to_string(number);
    return key;
}

}  // namespace

std::string unlockKey(std::int32_t character) {
    return composed("unlock", character);
}

std::string unlockModeKey(std::int32_t mode) {
    return composed("unlockmode", mode);
}

std::string unlockMapKey(std::int32_t map) {
    return composed("unlockmap", map);
}

std::string songStarsKey(std::string_view songName) {
    std::string key(songName);
    key += "Stars";
    return key;
}

bool isFlagSet(engine::Store& store, std::string_view key) {
    return store.getInt(key, 0) == 1;
}

void setFlag(engine::Store& store, std::string_view key) {
    store.setInt(key, 1);
}

// The default of 1 makes an absent key read as on; a stored 0 or 2 reads as off.
bool isSettingOn(engine::Store& store, std::string_view key) {
    return store.getInt(key, 1) == 1;
}

std::int32_t stars(engine::Store& store) {
    return store.getInt(kStars, 0);
}

void setStars(engine::Store& store, std::int32_t balance) {
    store.setInt(kStars, balance);
}

std::int32_t addStars(engine::Store& store, std::int32_t amount) {
    const std::int32_t balance = store.getInt(kStars, 0);
    if (amount <= 0) return balance;
    // Summed in 64 bits: a balance edited below zero must not overflow the room left above it.
    const std::int64_t sum = static_cast<std::int64_t>(balance) + amount;
    // With 2147483600 stored, adding 100 gives 2147483700, so 2147483647 is written.
    const std::int32_t next = sum > std::numeric_limits<std::int32_t>::max()
                                  ? std::numeric_limits<std::int32_t>::max()
                                  : static_cast<std::int32_t>(sum);
    store.setInt(kStars, next);
    return next;
}

bool spendStars(engine::Store& store, std::int32_t price) {
    // Subtracting a negative price would raise the balance.
    if (price < 0) return false;
    const std::int32_t balance = store.getInt(kStars, 0);
    // An exact balance is enough: 25 stars pay a price of 25 and leave 0.
    if (balance < price) return false;
    store.setInt(kStars, balance - price);
    return true;
}

}  // namespace StoredProgress

}  // namespace game
