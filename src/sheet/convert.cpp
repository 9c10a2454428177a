/*
 * Turns text into doubles and 16-bit integers, and doubles back into captions. Parsing goes
 * through read_number, which leaves its output untouched on failure; to_int16 for text and
 * caption_number build on it through to_number. Writing goes through to_text, whose result always
 * parses again, and shown_value chains the two to get the number a caption really carries.
 * Rounding to whole numbers or four decimals shares one half-to-even helper. The functions keep no
 * state between calls, so they need no order.
 */
#include "sheet/convert.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace quorvel {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Only called when from_chars reports a value out of range: tells an overflow
// (fails) from an underflow (reads as zero) by the decimal magnitude of the text.
bool magnitude_overflows(std::string_view mantissa, std::string_view exponent) {
    long magnitude = 0;
    bool found = false;
    long int_digits = 0;
    for (char c : mantissa) {
        if (c == '.') break;
        ++int_digits;
    }
    long pos = 0;
    for (char c : mantissa) {
        if (c == '.') continue;
        if (c != '0') {
            // Power of ten of the first nonzero digit: "0.001" has one integer digit and three
            // zeros ahead of the 1, so 1 - 1 - 3 = -3. With exponent "400" the sum is 397, an
            // overflow.
            magnitude = int_digits - 1 - pos;
            found = true;
            break;
        }
        ++pos;
    }
    if (!found) return false;
    long e = 0;
    bool negative = false;
    std::size_t k = 0;
    if (k < exponent.size() && (exponent[k] == '+' || exponent[k] == '-')) negative = exponent[k++] == '-';
    for (; k < exponent.size(); ++k) {
        // Further digits are dropped once e reaches nine digits, so a very long exponent cannot
        // overflow the long; its sign still decides the result.
        if (e < 100000000) e = e * 10 + (exponent[k] - '0');
    }
    return magnitude + (negative ? -e : e) > 0;
}

// The program never changes the rounding mode, which is to nearest, ties to even.
double round_half_even(double v) { return std::nearbyint(v); }

std::string format_general(double v, int precision) {
    std::array<char, 64> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, precision);
    return std::string(buf.data(), r.ptr);
}

}  // namespace

bool read_number(std::string_view text, double& out) {
    // Nearly every text a sheet holds is a short whole number: read it directly.
    if (!text.empty() && text.size() <= 16) {
        const bool negative = text[0] == '-';
        std::size_t k = negative ? 1 : 0;
        if (k < text.size()) {
            // At most 16 digits get here, so the 64-bit sum cannot wrap. A decimal point, blank,
            // plus sign or lone "-" stops the loop early and leaves the text to the full parse
            // below.
            std::uint64_t v = 0;
            while (k < text.size() && is_digit(text[k])) v = v * 10 + static_cast<std::uint64_t>(text[k++] - '0');
            if (k == text.size()) {
                out = negative ? -static_cast<double>(v) : static_cast<double>(v);
                return true;
            }
        }
    }
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && is_blank(text[b])) ++b;
    while (e > b && is_blank(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty()) return false;

    std::size_t p = 0;
    bool negative = false;
    // The sign is taken off here and put back at the end, because from_chars rejects a leading
    // "+".
    if (s[p] == '+' || s[p] == '-') negative = s[p++] == '-';
    const std::size_t number_begin = p;
    std::size_t digits = 0;
    while (p < s.size() && is_digit(s[p])) ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && is_digit(s[p])) ++p, ++digits;
    }
    if (digits == 0) return false;
    const std::size_t mantissa_end = p;
    std::size_t exponent_begin = p;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        exponent_begin = p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        std::size_t exp_digits = 0;
        while (p < s.size() && is_digit(s[p])) ++p, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    if (p != s.size()) return false;

    double value = 0;
    const char* first = s.data() + number_begin;
    const char* last = s.data() + s.size();
    auto r = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars moves ptr past the whole number even when it is out of range, so this test comes
    // before the look at the error code.
    if (r.ptr != last) return false;
    if (r.ec == std::errc::result_out_of_range) {
        std::string_view mantissa = s.substr(number_begin, mantissa_end - number_begin);
        std::string_view exponent = mantissa_end < s.size() ? s.substr(exponent_begin) : std::string_view{};
        if (magnitude_overflows(mantissa, exponent)) return false;
        // from_chars does not set value on a range error, so the underflow is made zero here.
        value = 0;
    } else if (r.ec != std::errc{}) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

std::string to_text(double value) {
    if (std::isnan(value)) return "0";
    // Fifteen digits of the largest double would round up to 1.79769313486232e+308, which no
    // longer reads back; the cap prevents that.
    if (value > kLargestShown) value = kLargestShown;
    if (value < -kLargestShown) value = -kLargestShown;
    if (value == 0) return "0";  // negative zero too
    if (std::fabs(value) < 1e15 && value == int_part(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    // Takes the first precision that reads back exactly, so 0.25 stops at two digits. A value
    // needing more than 15 loses its tail: 0.1 + 0.2 is written as "0.3".
    for (int precision = 1; precision < 15; ++precision) {
        std::string t = format_general(value, precision);
        double back = 0;
        std::from_chars(t.data(), t.data() + t.size(), back, std::chars_format::general);
        if (back == value) return t;
    }
    return format_general(value, 15);
}

std::optional<std::int16_t> to_int16(double value) {
    if (std::isnan(value)) return std::nullopt;
    double r = round_half_even(value);
    // Tested after rounding: 32767.5 becomes 32768 and fails, while -32768.5 goes to the even
    // -32768 and passes.
    if (r < -32768 || r > 32767) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int16_t> to_int16(std::string_view text) {
    auto v = to_number(text);
    if (!v) return std::nullopt;
    return to_int16(*v);
}

std::int16_t clamp_int16(double value) {
    // Not-a-number would pass both range tests below, and casting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    double r = round_half_even(value);
    if (r < -32768) return -32768;
    if (r > 32767) return 32767;
    return static_cast<std::int16_t>(r);
}

double round4(double value) {
    double scaled = value * 10000.0;
    // Infinities, not-a-number and values too large to scale come back unchanged.
    if (!std::isfinite(scaled)) return value;
    return round_half_even(scaled) / 10000.0;
}

std::string group_thousands(double value) {
    if (!std::isfinite(value)) value = shown_value(value);
    double whole = round_half_even(value);
    // Taken from the rounded value, so -0.4 gives "0" and not "-0".
    bool negative = whole < 0;
    std::array<char, 400> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(whole), std::chars_format::fixed, 0);
    std::string digits(buf.data(), r.ptr);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (negative) out.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1234567 before the 2
        // (six left) and the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

double shown_value(double value) { return *to_number(to_text(value)); }

double caption_number(const std::string& caption) {
    const auto colon = caption.find(": ");
    // Text after the number makes the parse fail, so "Armor: 12 pts" gives 0.
    return to_number(colon == std::string::npos ? caption : caption.substr(colon + 2)).value_or(0.0);
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

const char* state_word(std::int16_t state) {
    switch (state) {
        case 0: return "no";
        case 1: return "yes";
        default: return "greyed";
    }
}

}  // namespace quorvel
