#pragma once
// Conversions between the texts a sheet shows and the numbers it computes with.
// Locale-free: "." is always the decimal point and "," the thousands separator,
// so a file saved on one machine reads the same on any other.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The largest magnitude that to_text writes. Anything beyond it (an overflow to
// infinity included) is shown as this value with its sign, so every caption the
// program writes reads back as a number.
inline constexpr double kLargestShown = 1.79769313486231e308;

// Reads blanks, an optional sign, digits with an optional decimal part, an optional
// exponent, blanks. Fails on anything else and on a value beyond the double range;
// a value too small to represent reads as zero.
bool read_number(std::string_view text, double& value);
// Inline so that the optional stays in registers: this runs thousands of times
// in a recalculation.
inline std::optional<double> to_number(std::string_view text) {
    double value;
    if (read_number(text, value)) return value;
    return std::nullopt;
}

// Whole values below 1e15 as plain digits, others in the shortest form (at most 15
// significant digits) that reads back. Not-a-number is shown as "0".
std::string to_text(double value);

// The largest integer not greater than the value.
inline double int_part(double value) {
    // Truncation is the floor above zero, and cheaper than a call to floor().
    if (value > 0 && value < 9007199254740992.0) return static_cast<double>(static_cast<std::int64_t>(value));
    return std::floor(value);
}

// Rounds half to even; fails outside -32768..32767.
std::optional<std::int16_t> to_int16(double value);
std::optional<std::int16_t> to_int16(std::string_view text);

// Like to_int16, but holds the value to -32768..32767 instead of failing
// (not-a-number gives 0).
std::int16_t clamp_int16(double value);

// Rounded to four decimals, half to even.
double round4(double value);

// Rounded to a whole number, with "," between groups of three digits.
std::string group_thousands(double value);

// The value that to_text would show, as a number: non-finite and out-of-range
// values brought to what a caption can hold.
double shown_value(double value);

// The number a caption such as "Armor: 109.25" shows, 0 if it shows none.
double caption_number(const std::string& caption);

// Lower case in ASCII only, so a name matches the same on every locale.
std::string lower(std::string_view text);

// How a report names a check box's state (0, 1, or greyed).
const char* state_word(std::int16_t state);

}  // namespace quorvel
