/*
 * Makes bytes from outside fit to print. escaped() copies printable ASCII and whole UTF-8
 * sequences, as measured by utf8_length(), and spells out the rest; quoted_start() cuts the raw
 * text first, by the same measure, and escapes what it kept.
 */
#include "answers/text.h"

#include <algorithm>

namespace quorvel::answers {
namespace {

// The length of the UTF-8 sequence at the start of `s`, or 0 when it is not
// one (overlong forms, surrogates and C1 controls count as not one).
std::size_t utf8_length(std::string_view s) {
    const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    // The first byte is read without a bounds check, so `s` must not be empty.
    const unsigned char c = b(0);
    // C2 80 to C2 9F encode the C1 controls: C2 9B is refused, C2 A0 passes.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) && !(c == 0xC2 && b(1) < 0xA0) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        // E0 followed by less than A0 is an overlong form; ED followed by A0 or more is a
        // surrogate.
        if (c == 0xE0 && b(1) < 0xA0) return 0;
        if (c == 0xED && b(1) >= 0xA0) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        // F4 90 and above would lie past U+10FFFF, the last code point.
        if (c == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

}  // namespace

std::string escaped(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? utf8_length(bytes.substr(i)) : 0; n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            switch (c) {
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default:
                    out += "\\x";
                    // ESC, 0x1B, comes out as \x1b.
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
            }
            ++i;
        }
    }
    return out;
}

std::string quoted_start(std::string_view text) {
    std::size_t end = 0;
    // Characters are counted before escaping, so 40 of them may print longer. A byte that is not
    // UTF-8 counts as one, and a valid sequence is not cut in half.
    for (std::size_t shown = 0; end < text.size() && shown < kQuotedLength; ++shown) {
        const auto c = static_cast<unsigned char>(text[end]);
        end += c >= 0x80 ? std::max<std::size_t>(1, utf8_length(text.substr(end))) : 1;
    }
    return "'" + escaped(text.substr(0, end)) + (end < text.size() ? "...'" : "'");
}

}  // namespace quorvel::answers
