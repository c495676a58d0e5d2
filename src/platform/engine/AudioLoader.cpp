#include "platform/engine/AudioLoader.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace engine {
namespace {

constexpr int kMinRate = 4000;
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 8;
// Songs are minutes long; anything beyond this would only exhaust memory once decoded.
constexpr double kMaxSeconds = 30.0 * 60.0;
constexpr sf_count_t kChunkFrames = 16384;
// No codec turns a byte of music into more than this many bytes of float samples; a header that
// claims more is damaged or lying, and its length is no guide to how much room to make.
constexpr std::uintmax_t kMostDecodedBytesPerFileByte = 64;

thread_local std::size_t decodesOnThisThread = 0;

AudioClipRef fail(std::string* error, const std::filesystem::path& file, const std::string& what) {
    if (error) *error = "audio file \"" + file.string() + "\" " + what;
    return nullptr;
}

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// libsndfile quietly shortens a RIFF WAV whose data chunk runs past the end of the file, so its
// frame count cannot tell a cut-off download from a short sound. The chunk header can: the
// declared size of the data chunk, when known, against what the file holds. Empty when the file
// is no RIFF WAV or the size was left open by a streaming writer.
std::optional<std::uint64_t> wavMissingBytes(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return std::nullopt;
    std::optional<std::uint64_t> missing;
    std::array<unsigned char, 12> riff{};
    if (std::fread(riff.data(), 1, riff.size(), f) == riff.size() &&
        std::memcmp(riff.data(), "RIFF", 4) == 0 && std::memcmp(riff.data() + 8, "WAVE", 4) == 0) {
        std::error_code ec;
        const std::uint64_t size = std::filesystem::file_size(file, ec);
        std::uint64_t at = 12;
        std::array<unsigned char, 8> chunk{};
        // A handful of chunks precede the data in any real file; stop after a few hundred.
        for (int i = 0; i < 256 && !ec; ++i) {
            if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 ||
                std::fread(chunk.data(), 1, chunk.size(), f) != chunk.size())
                break;
            const std::uint32_t length = le32(chunk.data() + 4);
            if (std::memcmp(chunk.data(), "data", 4) == 0) {
                const std::uint64_t held = size > at + 8 ? size - at - 8 : 0;
                if (length != 0 && length != 0xffffffffu && length > held) missing = length - held;
                break;
            }
            at += 8 + static_cast<std::uint64_t>(length) + (length & 1u);
        }
    }
    std::fclose(f);
    return missing;
}

std::unique_ptr<SNDFILE, SndFileCloser> failOpen(std::string* error,
                                                 const std::filesystem::path& file,
                                                 const std::string& what) {
    fail(error, file, what);
    return nullptr;
}

// Opens `file` for reading after the checks every clip needs: it exists, is a readable, non-empty
// audio file with a usable rate and channel count. Null (and `error`) otherwise.
std::unique_ptr<SNDFILE, SndFileCloser> openAudio(const std::filesystem::path& file,
                                                  std::string* error, SF_INFO& info,
                                                  std::uintmax_t& bytes, bool& sizeKnown) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return failOpen(error, file, "does not exist");
    if (std::filesystem::is_directory(status))
        return failOpen(error, file, "is a directory, not an audio file");
    {
        // Open it ourselves first: libsndfile's reasons for an unreadable file are vague.
        std::FILE* probe = std::fopen(file.c_str(), "rb");
        if (!probe)
            return failOpen(error, file, std::string("cannot be opened: ") + std::strerror(errno));
        std::fclose(probe);
    }
    bytes = std::filesystem::file_size(file, ec);
    sizeKnown = !ec;
    if (sizeKnown && bytes == 0) return failOpen(error, file, "is empty");

    info = SF_INFO{};
    std::unique_ptr<SNDFILE, SndFileCloser> sf(sf_open(file.c_str(), SFM_READ, &info));
    if (!sf) {
        const int code = sf_error(nullptr);
        const std::string reason = std::string(" (") + sf_strerror(nullptr) + ")";
        if (code == SF_ERR_MALFORMED_FILE)
            return failOpen(error, file, "is damaged or truncated" + reason);
        if (code == SF_ERR_UNRECOGNISED_FORMAT)
            return failOpen(error, file, "is not audio in a format that can be read" + reason);
        return failOpen(error, file, "cannot be decoded" + reason);
    }
    if (info.samplerate < kMinRate || info.samplerate > kMaxRate)
        return failOpen(error, file,
                        "has a sample rate of " + std::to_string(info.samplerate) +
                            " Hz (expected " + std::to_string(kMinRate) + " to " +
                            std::to_string(kMaxRate) + ")");
    if (info.channels < 1 || info.channels > kMaxChannels)
        return failOpen(error, file,
                        "has " + std::to_string(info.channels) + " channels (expected 1 to " +
                            std::to_string(kMaxChannels) + ")");
    return sf;
}

// Empty, or why a WAV file is cut short of what its header declares.
std::string wavTruncation(const std::filesystem::path& file, const SF_INFO& info) {
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) return {};
    const auto missing = wavMissingBytes(file);
    if (!missing) return {};
    return "is truncated: its audio data is " + std::to_string(*missing) +
           " bytes short of what its header declares";
}

// Whether the frames a header states could come out of a file of this size.
bool plausibleFrames(const SF_INFO& info, std::uintmax_t bytes, bool sizeKnown) {
    return sizeKnown && static_cast<std::uintmax_t>(info.frames) *
                                static_cast<std::uintmax_t>(info.channels) * sizeof(float) <=
                            bytes * kMostDecodedBytesPerFileByte;
}

}  // namespace

std::size_t audioDecodesOnThisThread() {
    return decodesOnThisThread;
}

AudioClipRef loadAudioClip(const std::filesystem::path& file, std::string* error,
                           const std::atomic<bool>* stop) {
    ++decodesOnThisThread;
    SF_INFO info{};
    std::uintmax_t bytes = 0;
    bool sizeKnown = false;
    const auto sf = openAudio(file, error, info, bytes, sizeKnown);
    if (!sf) return nullptr;

    const auto channels = static_cast<std::size_t>(info.channels);
    const auto maxFrames = static_cast<sf_count_t>(kMaxSeconds * info.samplerate);
    // MP3 headers only estimate the length; every other format states it exactly.
    const bool exactHeader = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;

    // Sized once from the header: a file that states its length exactly fills the buffer to
    // the end without a copy on the way; an estimate (MP3) grows it as needed and is trimmed.
    Pcm16Samples pcm;
    const bool plausible = plausibleFrames(info, bytes, sizeKnown);
    if (info.frames > 0 && info.frames <= maxFrames && plausible)
        pcm.reserve(static_cast<std::size_t>(info.frames + (exactHeader ? 0 : kChunkFrames)) *
                    channels);
    // Decoded as float a chunk at a time and kept as 16-bit: what the player hears is no worse,
    // and a song takes half the memory.
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * channels);
    sf_count_t read = 0;
    for (;;) {
        if (read > maxFrames)
            return fail(error, file,
                        "is longer than " + std::to_string(static_cast<int>(kMaxSeconds / 60)) +
                            " minutes");
        if (stop && stop->load(std::memory_order_relaxed))
            return fail(error, file, "was not decoded to the end: its decoding was stopped");
        const sf_count_t got = sf_readf_float(sf.get(), chunk.data(), kChunkFrames);
        if (got <= 0) break;
        const std::size_t values = static_cast<std::size_t>(got) * channels;
        for (std::size_t i = 0; i < values; ++i)
            pcm.push_back(static_cast<std::int16_t>(
                std::lrint(std::clamp(chunk[i], -1.0f, 1.0f) * AudioClip::kPcm16Scale)));
        read += got;
    }
    if (sf_error(sf.get()) != SF_ERR_NO_ERROR)
        return fail(error, file,
                    "is damaged or truncated: decoding stopped early (" +
                        std::string(sf_strerror(sf.get())) + ")");
    if (read == 0) return fail(error, file, "holds no audio frames (empty or truncated)");
    if (exactHeader && info.frames > 0 && read < info.frames)
        return fail(error, file,
                    "is truncated: " + std::to_string(read) + " of " + std::to_string(info.frames) +
                        " frames could be read");
    if (const std::string cut = wavTruncation(file, info); !cut.empty())
        return fail(error, file, cut);

    // A header that overstated the length (MP3) leaves spare room worth giving back.
    if (pcm.capacity() - pcm.size() > pcm.size() / 8) pcm.shrink_to_fit();
    return AudioClip::fromPcm16(file.stem().string(), info.samplerate, info.channels,
                                std::move(pcm));
}

AudioClipRef probeAudioFile(const std::filesystem::path& file, std::string* error) {
    SF_INFO info{};
    std::uintmax_t bytes = 0;
    bool sizeKnown = false;
    {
        const auto sf = openAudio(file, error, info, bytes, sizeKnown);
        if (!sf) return nullptr;
    }
    const auto maxFrames = static_cast<sf_count_t>(kMaxSeconds * info.samplerate);
    const bool exactHeader = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
    // A header that states no length, only an estimate, or one past what the file could hold is
    // no guide: such a file is decoded now, to know.
    const bool plausible = plausibleFrames(info, bytes, sizeKnown);
    if (!exactHeader || info.frames <= 0 || info.frames > maxFrames || !plausible)
        return loadAudioClip(file, error);
    if (const std::string cut = wavTruncation(file, info); !cut.empty())
        return fail(error, file, cut);
    return AudioClip::headerOnly(file.stem().string(), info.samplerate, info.channels,
                                 static_cast<std::size_t>(info.frames));
}

}  // namespace engine
