/*
 * Builds a sound file as a string: a 44-byte header, its numbers written low byte first by two
 * small helpers, then the same sample repeated for each channel of a frame.
 */
#pragma once
// A small, valid PCM WAV built in memory: a 440 Hz tone, 16-bit.

#include <cmath>
#include <cstdint>
#include <string>

namespace fuzz {

inline std::string tinyWav(int rate = 8000, int channels = 1, double seconds = 1.0) {
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2u;
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](std::uint32_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    out += "RIFF";
    // Counts everything after these first 8 bytes: the other 36 of the header plus the samples.
    // One second of mono at 8000 has 16000 sample bytes, so 16036 goes here and the string ends
    // 16044 long.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(static_cast<std::uint32_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint32_t>(channels * 2));
    u16(16);
    out += "data";
    u32(dataBytes);
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double s = std::sin(2.0 * 3.14159265358979 * 440.0 * f / rate);
        const auto v = static_cast<std::int16_t>(std::lround(s * 12000.0));
        for (int c = 0; c < channels; ++c)
            u16(static_cast<std::uint16_t>(v));
    }
    return out;
}

}  // namespace fuzz
