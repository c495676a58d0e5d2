// The round-trip date-time text on arbitrary bytes, both ways: a text that reads must write back
// as the same text, and any moment whose local time lies in the years 1 to 9999 must read back
// from its text as the same moment. A refusal always says why.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "menu/RoundTripTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const game::RoundTripTime::Parsed parsed = game::RoundTripTime::parse(text);
    if (parsed.ok) {
        std::string expected(text);
        // An offset of zero is written with a plus sign, however it was read.
        if (expected.ends_with("-00:00")) expected[expected.size() - 6] = '+';
        const std::string back = game::RoundTripTime::format(parsed.value);
        if (back != expected)
            fuzz::broken("\"" + std::string(text) + "\" reads but writes back as \"" + back + "\"");
    } else if (parsed.error.empty()) {
        fuzz::broken("\"" + std::string(text) + "\" is refused without a reason");
    }

    // The same bytes as a moment: 8 bytes of ticks, 2 of offset.
    if (size < 10) return 0;
    std::uint64_t rawTicks = 0;
    std::uint16_t rawOffset = 0;
    std::memcpy(&rawTicks, data, sizeof rawTicks);
    std::memcpy(&rawOffset, data + 8, sizeof rawOffset);
    engine::DateTime moment;
    moment.utcTicks =
        static_cast<std::int64_t>(rawTicks % (static_cast<std::uint64_t>(engine::kMaxTicks) + 1));
    moment.offsetMinutes = static_cast<int>(rawOffset % (2 * 14 * 60 + 1)) - 14 * 60;
    const std::int64_t local = moment.localTicks();
    if (local < 0 || local > engine::kMaxTicks) return 0;
    const std::string written = game::RoundTripTime::format(moment);
    if (written.size() != 33) fuzz::broken("\"" + written + "\" is not 33 characters long");
    const game::RoundTripTime::Parsed read = game::RoundTripTime::parse(written);
    if (!read.ok) fuzz::broken("\"" + written + "\" does not read back: " + read.error);
    if (!(read.value == moment)) fuzz::broken("\"" + written + "\" reads back as another moment");
    return 0;
}
