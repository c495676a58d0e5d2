/*
 * Writes each line to stderr and keeps the recent ones in two rings, one of characters and one of
 * entries that say where each text lies. A write counts the line, echoes it if asked, then stores
 * it through keep(), which evicts old lines to make room. Reads go through line(), which turns an
 * entry back into a view of the character ring.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/engine/Assert.h"

namespace engine {

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    // Counted before keep(), so the totals grow even with a capacity of 0, when nothing is stored.
    ++counts_[static_cast<int>(level)];
    if (echo_)
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()),
                     text.data());
    keep(level, text);
}

std::size_t Log::textBytes() const {
    return std::max(capacity_ * kTextBytesPerLine, kMinimumTextBytes);
}

// Both rings whole, left uninitialised: only what lines fill is ever touched.
void Log::makeRings() {
    text_.reset(capacity_ > 0 ? new char[textBytes()] : nullptr);
    entries_.reset(capacity_ > 0 ? new Entry[capacity_] : nullptr);
}

void Log::keep(LogLevel level, std::string_view text) {
    if (capacity_ == 0) return;
    const std::size_t ring = textBytes();
    const std::size_t length = std::min(text.size(), ring);
    // A line is never split at the ring's end: it starts over at the front instead.
    std::uint64_t start = end_;
    const std::size_t at = static_cast<std::size_t>(start % ring);
    // With a ring of 65536, a 100-character line due at 65500 skips 36 characters and starts at
    // 65536, offset 0. Its end is 65636, so lines that started below 100 are dropped.
    if (at + length > ring) start += ring - at;
    const std::uint64_t newEnd = start + length;
    // Drop, oldest first, the lines whose characters the new one writes over, and one more
    // when every entry is taken.
    while (size_ > 0 && entries_[head_].start + ring < newEnd)
        dropOldest();
    if (size_ == capacity_) dropOldest();
    std::memcpy(text_.get() + start % ring, text.data(), length);
    entries_[(head_ + size_) % capacity_] = Entry{start, static_cast<std::uint32_t>(length), level};
    ++size_;
    end_ = newEnd;
}

void Log::dropOldest() {
    head_ = (head_ + 1) % capacity_;
    --size_;
}

LogLine Log::line(std::size_t i) const {
    VELMORA_ASSERT(i < size_, "Log::lines(): a line past the last kept one");
    // Where contracts are off, a bad index reads as an empty Info line instead of a stale entry.
    if (i >= size_) return LogLine{LogLevel::Info, std::string_view()};
    const Entry& e = entries_[(head_ + i) % capacity_];
    return LogLine{e.level, std::string_view(text_.get() + e.start % textBytes(), e.length)};
}

void Log::setCapacity(std::size_t lines) {
    if (lines == capacity_) return;
    // The most recent lines kept so far move into rings of the new size.
    const std::size_t keepCount = std::min(size_, lines);
    std::unique_ptr<char[]> oldText = std::move(text_);
    std::unique_ptr<Entry[]> oldEntries = std::move(entries_);
    const std::size_t oldCapacity = capacity_;
    // textBytes() follows capacity_, so the old ring's size must be taken before capacity_
    // changes; the old offsets are modulo it.
    const std::size_t oldRing = textBytes();
    const std::size_t oldHead = head_;
    const std::size_t oldSize = size_;
    capacity_ = lines;
    makeRings();
    head_ = 0;
    size_ = 0;
    end_ = 0;
    // Goes through keep(), not write(), so moved lines are neither counted nor echoed again. A
    // smaller character ring may still push out some of the oldest.
    for (std::size_t i = oldSize - keepCount; i < oldSize; ++i) {
        const Entry& e = oldEntries[(oldHead + i) % oldCapacity];
        keep(e.level, std::string_view(oldText.get() + e.start % oldRing, e.length));
    }
}

bool Log::contains(std::string_view text) const {
    for (const LogLine l : lines())
        if (l.text.find(text) != std::string_view::npos) return true;
    return false;
}

bool Log::contains(LogLevel level, std::string_view text) const {
    for (const LogLine l : lines())
        if (l.level == level && l.text.find(text) != std::string_view::npos) return true;
    return false;
}

void Log::clear() {
    head_ = 0;
    size_ = 0;
    end_ = 0;
    counts_ = {};
}

}  // namespace engine
