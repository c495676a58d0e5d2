/*
 * Writes a moment as fixed-width date-time text and reads such text back. Writing takes the
 * moment's local fields and its offset and pads each number with zeros. Reading walks the text
 * from left to right with a small cursor class whose steps are chained, so the first mismatch ends
 * the walk and its message becomes the result's error. Ranges are checked only once the shape is
 * right; then the fields and the offset become a moment, which must itself lie in the supported
 * span.
 */
#include "menu/RoundTripTime.h"

#include <cstdint>

namespace game {

namespace RoundTripTime {
namespace {

// Fills the buffer from the last digit back, so a short value gets leading zeros: 7 in two digits
// becomes 07. The value must not be negative and digits must not exceed the buffer's 8; a longer
// value would lose its leading digits.
void putDigits(std::string& out, int value, int digits) {
    char buf[8];
    for (int i = digits - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<std::size_t>(digits));
}

// Reads the text field by field, so an error can say which field is wrong and where.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // On failure value may hold a half-read number, so callers use it only after true.
    bool number(int digits, const char* field, int& value) {
        value = 0;
        for (int i = 0; i < digits; ++i, ++at_) {
            if (at_ >= text_.size()) return fail(std::string("the text ends inside the ") + field);
            const char c = text_[at_];
            // A sign or a space fails here too, so no field can come out negative.
            if (c < '0' || c > '9')
                return fail(std::string("expected a digit of the ") + field + " at character " +
                            std::to_string(at_ + 1) + ", found '" + c + "'");
            value = value * 10 + (c - '0');
        }
        return true;
    }
    // The parameter after names the field just read and serves only the message; the cursor moves
    // on only when the character matches.
    bool literal(char expected, const char* after) {
        if (at_ >= text_.size())
            return fail(std::string("the text ends after the ") + after + "; expected '" +
                        expected + "'");
        if (text_[at_] != expected)
            return fail(std::string("expected '") + expected + "' after the " + after +
                        " at character " + std::to_string(at_ + 1) + ", found '" + text_[at_] +
                        "'");
        ++at_;
        return true;
    }
    // Gives a factor of 1 or -1, which parse applies to the hours and minutes of the offset
    // together.
    bool sign(int& value) {
        if (at_ >= text_.size())
            return fail(
                "the text ends after the fraction of the second; expected the offset "
                "from UTC as +hh:mm or -hh:mm");
        const char c = text_[at_];
        if (c != '+' && c != '-')
            return fail(std::string("expected the offset from UTC as +hh:mm or -hh:mm at "
                                    "character ") +
                        std::to_string(at_ + 1) + ", found '" + c + "'");
        value = c == '-' ? -1 : 1;
        ++at_;
        return true;
    }
    bool end() {
        if (at_ == text_.size()) return true;
        return fail("unexpected characters after the offset, from character " +
                    std::to_string(at_ + 1));
    }
    // Returns false so that a failing step can store its message and leave in one statement.
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    std::string error;

  private:
    std::string_view text_;
    // Counted from 0; the messages add 1.
    std::size_t at_ = 0;
};

}  // namespace

std::string format(const engine::DateTime& moment) {
    const engine::CivilTime c = moment.local();
    std::string out;
    // 10 for the date, 1 for the T, 8 for the time, 8 for the point and fraction, 6 for the
    // offset.
    out.reserve(33);
    putDigits(out, c.year, 4);
    out += '-';
    putDigits(out, c.month, 2);
    out += '-';
    putDigits(out, c.day, 2);
    out += 'T';
    putDigits(out, c.hour, 2);
    out += ':';
    putDigits(out, c.minute, 2);
    out += ':';
    putDigits(out, c.second, 2);
    out += '.';
    putDigits(out, c.fraction, 7);
    const int offset = moment.offsetMinutes;
    out += offset < 0 ? '-' : '+';
    // The sign is already written, so the parts come from the magnitude: -90 gives 1 and 30,
    // written -01:30.
    const int a = offset < 0 ? -offset : offset;
    putDigits(out, a / 60, 2);
    out += ':';
    putDigits(out, a % 60, 2);
    return out;
}

Parsed parse(std::string_view text) {
    Parsed result;
    if (text.empty()) {
        result.error = "the text is empty";
        return result;
    }
    Reader r(text);
    engine::CivilTime c;
    int sign = 1, offsetHours = 0, offsetMinutes = 0;
    const bool read =
        r.number(4, "year", c.year) && r.literal('-', "year") && r.number(2, "month", c.month) &&
        r.literal('-', "month") && r.number(2, "day", c.day) && r.literal('T', "day") &&
        r.number(2, "hour", c.hour) && r.literal(':', "hour") && r.number(2, "minute", c.minute) &&
        r.literal(':', "minute") && r.number(2, "second", c.second) && r.literal('.', "second") &&
        r.number(7, "fraction of the second", c.fraction) && r.sign(sign) &&
        r.number(2, "offset hours", offsetHours) && r.literal(':', "offset hours") &&
        r.number(2, "offset minutes", offsetMinutes) && r.end();
    if (!read) {
        result.error = std::move(r.error);
        return result;
    }
    auto range = [&](const char* field, int value, int low, int high) {
        if (value >= low && value <= high) return true;
        result.error = std::string("the ") + field + " " + std::to_string(value) + " is outside " +
                       std::to_string(low) + " to " + std::to_string(high);
        return false;
    };
    // The month must be known to be good before daysInMonth is asked about it.
    if (!range("year", c.year, 1, 9999) || !range("month", c.month, 1, 12)) return result;
    if (c.day < 1 || c.day > engine::daysInMonth(c.year, c.month)) {
        result.error = "day " + std::to_string(c.day) + " does not exist in month " +
                       std::to_string(c.month) + " of " + std::to_string(c.year);
        return result;
    }
    if (!range("hour", c.hour, 0, 23) || !range("minute", c.minute, 0, 59) ||
        !range("second", c.second, 0, 59) || !range("offset minutes", offsetMinutes, 0, 59))
        return result;
    const int offset = sign * (offsetHours * 60 + offsetMinutes);
    // This also bounds the offset hours, which have no range check of their own: +14:00 is 840 and
    // passes, +14:01 is 841 and fails.
    if (offset < -14 * 60 || offset > 14 * 60) {
        result.error = "the offset from UTC is beyond 14:00";
        return result;
    }
    const engine::DateTime moment = engine::DateTime::fromLocal(c, offset);
    // Valid local fields can still leave the span once the offset is taken off: midnight on 1
    // January of year 1 at +01:00 is an hour too early.
    if (moment.utcTicks < 0 || moment.utcTicks > engine::kMaxTicks) {
        result.error = "the moment lies outside the years 1 to 9999 in UTC";
        return result;
    }
    result.ok = true;
    result.value = moment;
    return result;
}

}  // namespace RoundTripTime

}  // namespace game
