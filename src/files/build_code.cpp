/*
 * Turns the bytes of a character file into one line of pasteable text and back. Encoding tries to
 * pack the file into numbers relative to a fresh sheet of its class, falls back to the raw bytes
 * when that would not reproduce them exactly, then deflates whichever it has if that makes it
 * shorter; two flag bits record what was done. Decoding runs the steps in reverse: clean the
 * pasted text, look at the version letter, undo base64url, compare the CRC, inflate, unpack. Both
 * directions share the field order and the fresh-sheet baseline, so a change to either must be
 * made on both sides and alters what existing codes mean.
 */
#include "files/build_code.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "files/character_file.h"
#include "recalc/recalc.h"
#include "sheet/rules.h"

namespace quorvel {
namespace {

// A code is a version letter, then in base64url: a CRC-32 over the rest, a
// byte of flags, and the payload. The letter stands outside the check, so a
// code of a later version is known as one even where its check is not.
constexpr char kVersion = 'Q';
// A text that starts with one of these gets the "newer" message instead of "damaged". A letter put
// to use as kVersion has to leave this list, which is tested first.
constexpr std::string_view kLaterVersions = "RSTUVWXYZ";
constexpr std::uint8_t kPacked = 1;    // the payload is fields, not the file's bytes
constexpr std::uint8_t kDeflated = 2;  // the payload is raw deflate of that
// A code's payload never unpacks past this: a file as Save writes it is a few
// hundred bytes.
constexpr std::size_t kLargestPayload = std::size_t{64} * 1024;
// The tag, two ticks and the athlete line, then a base and a gear line for each row: 4 + 2 * 36 =
// 76.
constexpr int kLines = 4 + 2 * kRows;
// Bounds a packed difference. whole() takes at most 15 digits, so two such numbers lie less than 2
// * 10^15 apart, and adding a difference within this bound to a fresh value cannot overflow 64
// bits.
constexpr std::int64_t kLargestWhole = 2'000'000'000'000'000;
constexpr std::string_view kLineEnd = "\r\n";
// A character's position is its 6-bit value, so the order is part of the format.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

using Bytes = std::vector<std::uint8_t>;

// `from` lets the decoder skip the four stored check bytes and sum just what the encoder summed:
// flags and payload.
std::uint32_t crc(const Bytes& bytes, std::size_t from) {
    return static_cast<std::uint32_t>(crc32(0L, bytes.data() + from, static_cast<uInt>(bytes.size() - from)));
}

// Three bytes become four characters, without padding: a last group of one byte gives two
// characters, one of two bytes gives three.
std::string base64url(const Bytes& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
        std::uint32_t v = std::uint32_t{in[i]} << 16;
        if (i + 1 < in.size()) v |= std::uint32_t{in[i + 1]} << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        // With one byte left this is 1 + 1 = 2 characters, with two 3, with three or more 4.
        const std::size_t chars = std::min<std::size_t>(4, in.size() - i + 1);
        for (std::size_t k = 0; k < chars; ++k) out += kAlphabet[(v >> (18 - 6 * k)) & 63];
    }
    return out;
}

std::optional<Bytes> from_base64url(std::string_view in) {
    // No byte count encodes to this length: a single leftover character carries 6 bits, less than
    // a byte.
    if (in.size() % 4 == 1) return std::nullopt;
    Bytes out;
    std::uint32_t v = 0;
    int bits = 0;
    for (const char c : in) {
        const std::size_t d = kAlphabet.find(c);
        if (d == std::string_view::npos) return std::nullopt;
        v = (v << 6) | static_cast<std::uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(v >> bits));
            // Keeps just the bits not yet written out, so v stays small on long input and the test
            // after the loop sees nothing but the leftover.
            v &= (1U << bits) - 1;
        }
    }
    // The bits past the last byte are zero in a code this program wrote.
    if (v != 0) return std::nullopt;
    return out;
}

// Seven bits to a byte, lowest first, the top bit set while more follow: 300 becomes AC 02.
void put_varint(Bytes& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads a byte vector from front to back; a read past the end gives nothing. It holds a reference,
// so the vector must outlive it.
class Reader {
public:
    Reader(const Bytes& bytes, std::size_t from) : bytes_(bytes), at_(from) {}
    bool done() const { return at_ == bytes_.size(); }
    std::optional<std::uint8_t> byte() {
        if (at_ >= bytes_.size()) return std::nullopt;
        return bytes_[at_++];
    }
    std::optional<std::uint64_t> varint() {
        std::uint64_t v = 0;
        // At most ten bytes, enough for 64 bits; a tenth that still announces another is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const auto b = byte();
            if (!b) return std::nullopt;
            v |= std::uint64_t{*b & 0x7FU} << shift;
            if ((*b & 0x80) == 0) return v;
        }
        return std::nullopt;
    }
    std::optional<std::string> text(std::uint64_t length) {
        // Compared with what is left rather than as at_ + length, which a huge length from the
        // code could wrap around.
        if (length > bytes_.size() - at_) return std::nullopt;
        std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                      bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + length));
        at_ += length;
        return s;
    }

private:
    const Bytes& bytes_;
    std::size_t at_;
};

// A whole number as Save writes one, and only as it writes it, so that its
// text comes back byte for byte.
std::optional<std::int64_t> whole(std::string_view t) {
    const std::size_t digits = t.size() - (t.starts_with('-') ? 1 : 0);
    if (digits == 0 || digits > 15) return std::nullopt;
    for (std::size_t i = t.size() - digits; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    // Fifteen digits at most, so stoll cannot go out of range.
    const std::int64_t n = std::stoll(std::string(t));
    if (std::to_string(n) != t) return std::nullopt;  // "-0", "007"
    return n;
}

// Interleaves the signs so that small differences either way stay short as varints: 0, -1, 1, -2
// become 0, 1, 2, 3.
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

std::vector<std::string> lines_of(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(kLineEnd);
        // An unfinished last line voids the whole result, as joining the lines again would add a
        // line end the file did not have.
        if (end == std::string_view::npos) return {};
        lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

// The athlete line is its value between a blank (none before a minus) and a blank.
std::optional<std::string> athlete_value(const std::string& line) {
    if (line.size() < 2 || line.back() != ' ') return std::nullopt;
    const std::string v = line.starts_with(' ') ? line.substr(1, line.size() - 2) : line.substr(0, line.size() - 1);
    // The blank must be there exactly when there is no minus: " 5 " and "-5 " pass, "5 " and " -5
    // " do not, since athlete_line could not give those back.
    if (v.empty() || v.starts_with('-') == line.starts_with(' ')) return std::nullopt;
    return v;
}
std::string athlete_line(const std::string& v) { return (v.starts_with('-') ? "" : " ") + v + " "; }

// The fields of a fresh sheet's file: a field is packed as its difference
// from these, so a fresh sheet's fields are all alike.
const std::vector<std::int64_t>& fresh_fields(int klass) {
    // Worked out once from new_sheet. Packed codes hold only differences from these numbers, so
    // changing a fresh sheet's values changes what codes already handed out unpack to.
    static const std::array<std::vector<std::int64_t>, 3> fields = [] {
        std::array<std::vector<std::int64_t>, 3> all;
        for (int k = 0; k < 3; ++k) {
            const std::vector<std::string> lines = lines_of(character_file_text(new_sheet(static_cast<ClassId>(k))));
            // Index 0 is the athlete value and the rest follow the file from its fifth line, the
            // same order as `fields` in packed(). A fresh text that is no whole number counts as 0
            // here.
            all[static_cast<std::size_t>(k)].push_back(0);  // the athlete value
            for (std::size_t i = 4; i < lines.size(); ++i)
                all[static_cast<std::size_t>(k)].push_back(whole(lines[i]).value_or(0));
        }
        return all;
    }();
    return fields[static_cast<std::size_t>(klass)];
}

int class_index(std::string_view tag) {
    for (int k = 0; k < 3; ++k)
        if (class_rules(static_cast<ClassId>(k)).tag == tag) return k;
    return -1;
}

// Fields in order, each a number as its difference from a fresh sheet's (1
// for the same), or 0 and the text itself.
std::optional<Bytes> packed(std::string_view file) {
    const std::vector<std::string> lines = lines_of(file);
    if (lines.size() != kLines) return std::nullopt;
    const int klass = class_index(lines[0]);
    const auto tick = [](const std::string& t) {
        return t.size() == 1 && t[0] >= '0' && t[0] <= '2' ? t[0] - '0' : -1;
    };
    const int hc = tick(lines[1]);
    const int maxbless = tick(lines[2]);
    const std::optional<std::string> athlete = athlete_value(lines[3]);
    if (klass < 0 || hc < 0 || maxbless < 0 || !athlete) return std::nullopt;
    // Two bits each for class, hc and maxbless, from the lowest up: class 1, hc 2, maxbless 0
    // gives 1 + 8 = 9. The top two bits stay zero and unpacked() insists on it.
    Bytes out{static_cast<std::uint8_t>(klass | hc << 2 | maxbless << 4)};
    std::vector<std::string> fields{*athlete};
    fields.insert(fields.end(), lines.begin() + 4, lines.end());
    const std::vector<std::int64_t>& fresh = fresh_fields(klass);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (const auto n = whole(fields[i])) {
            // The + 1 keeps 0 free to mark a text. A fresh value of 10 changed to 12 is a
            // difference of 2, zigzag 4, token 5.
            put_varint(out, zigzag(*n - fresh[i]) + 1);
        } else {
            // "1.5" takes five bytes: 0, the length 3 and its three characters. An empty field
            // takes two.
            put_varint(out, 0);
            put_varint(out, fields[i].size());
            out.insert(out.end(), fields[i].begin(), fields[i].end());
        }
    }
    return out;
}

// Rebuilds the file text line by line, refusing values that packed() cannot produce in the head
// byte and numbers beyond whole()'s range.
std::optional<std::string> unpacked(const Bytes& payload) {
    Reader r(payload, 0);
    const auto head = r.byte();
    if (!head) return std::nullopt;
    const int klass = *head & 3;
    const int hc = (*head >> 2) & 3;
    const int maxbless = (*head >> 4) & 3;
    if (klass > 2 || hc > 2 || maxbless > 2 || (*head >> 6) != 0) return std::nullopt;
    const std::vector<std::int64_t>& fresh = fresh_fields(klass);
    std::string file;
    const auto line = [&file](std::string_view t) {
        file.append(t);
        file.append(kLineEnd);
    };
    line(class_rules(static_cast<ClassId>(klass)).tag);
    line(std::to_string(hc));
    line(std::to_string(maxbless));
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const auto token = r.varint();
        if (!token) return std::nullopt;
        std::string field;
        if (*token == 0) {
            const auto length = r.varint();
            const auto text = length ? r.text(*length) : std::nullopt;
            if (!text) return std::nullopt;
            field = *text;
        } else {
            // A packed number has at most 15 digits, as whole() takes them.
            const std::int64_t difference = unzigzag(*token - 1);
            // Checked before the addition below, which an arbitrary 64-bit difference could
            // overflow.
            if (difference > kLargestWhole || difference < -kLargestWhole) return std::nullopt;
            const std::int64_t n = fresh[i] + difference;
            if (!whole(std::to_string(n))) return std::nullopt;
            field = std::to_string(n);
        }
        // A field is one line; and the athlete value is never empty.
        if (field.find(kLineEnd) != std::string::npos || (i == 0 && field.empty())) return std::nullopt;
        i == 0 ? line(athlete_line(field)) : line(field);
    }
    // Bytes left after the last field mean this is no payload of packed().
    if (!r.done()) return std::nullopt;
    return file;
}

std::optional<Bytes> deflated(const Bytes& in) {
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum; the code carries
    // its own CRC. inflated() must use the same setting.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    // deflateBound gives the worst-case size, so a single call with Z_FINISH is enough.
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// At most kLargestPayload bytes come out, whatever the code claims.
std::optional<Bytes> inflated(const Bytes& in, std::size_t from) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
    // One byte over the limit, so a stream of exactly kLargestPayload bytes can still reach its
    // end while a longer one shows itself by filling the buffer.
    Bytes out(kLargestPayload + 1);
    z.next_in = const_cast<Bytef*>(in.data() + from);
    z.avail_in = static_cast<uInt>(in.size() - from);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    // Unused input after the end of the stream is refused too, not ignored.
    const bool whole_stream = status == Z_STREAM_END && z.avail_in == 0 && z.total_out <= kLargestPayload;
    out.resize(z.total_out);
    inflateEnd(&z);
    if (!whole_stream) return std::nullopt;
    return out;
}

// Lays out the body that decode_build_code takes apart: bytes 0 to 3 the check, highest byte
// first, byte 4 the flags, the payload from byte 5. The check covers the flags as well.
std::string code_of(std::uint8_t flags, const Bytes& payload) {
    Bytes checked{flags};
    checked.insert(checked.end(), payload.begin(), payload.end());
    const std::uint32_t check = crc(checked, 0);
    Bytes body;
    for (int k = 0; k < 4; ++k) body.push_back(static_cast<std::uint8_t>(check >> (24 - 8 * k)));
    body.insert(body.end(), checked.begin(), checked.end());
    return kVersion + base64url(body);
}

// Chat apps wrap, quote and space what is pasted; the code is what is left.
std::string cleaned(std::string_view text) {
    std::string s;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    for (bool again = true; again;) {
        again = false;
        for (const auto& [open, close] : {std::pair<char, char>{'"', '"'}, {'\'', '\''}, {'<', '>'}, {'`', '`'}})
            if (s.size() >= 2 && s.front() == open && s.back() == close) {
                s = s.substr(1, s.size() - 2);
                again = true;
            }
        // Only this copy is lowered: the prefix matches in any case, but upper and lower case are
        // different digits in the code itself.
        std::string lower = s.substr(0, kLinkScheme.size());
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == kLinkScheme) {
            s = s.substr(kLinkScheme.size());
            if (s.starts_with("//")) s = s.substr(2);
            again = true;
        }
    }
    while (s.ends_with('=')) s.pop_back();
    return s;
}

}  // namespace

std::string build_code(std::string_view file_bytes) {
    const Bytes raw(file_bytes.begin(), file_bytes.end());
    std::uint8_t flags = 0;
    Bytes payload = raw;
    // The packed form is used only once unpacking it has given back these very bytes; anything
    // else travels raw, so no file is altered by being packed.
    if (const auto p = packed(file_bytes); p && unpacked(*p) == file_bytes) {
        flags = kPacked;
        payload = *p;
    }
    // Deflate can lengthen a short payload, so it is kept only when it saves something.
    if (const auto d = deflated(payload); d && d->size() < payload.size()) {
        flags |= kDeflated;
        payload = *d;
    }
    return code_of(flags, payload);
}

std::string build_link(std::string_view file_bytes) { return std::string(kLinkScheme) + build_code(file_bytes); }

DecodedCode decode_build_code(std::string_view text) {
    const DecodedCode damaged{std::nullopt, std::string(kDamagedCodeText)};
    if (text.size() > kLongestCodeText) return damaged;
    const std::string code = cleaned(text);
    if (code.empty()) return damaged;
    // Judged by the first letter alone, before decoding, because a later version may lay out the
    // rest differently.
    if (kLaterVersions.find(code[0]) != std::string_view::npos) return {std::nullopt, std::string(kNewerCodeText)};
    if (code[0] != kVersion) return damaged;
    const auto body = from_base64url(std::string_view(code).substr(1));
    // Four check bytes and the flags are the least a body holds; an empty payload gets past here.
    if (!body || body->size() < 5) return damaged;
    std::uint32_t check = 0;
    for (int k = 0; k < 4; ++k) check = check << 8 | (*body)[static_cast<std::size_t>(k)];
    if (check != crc(*body, 4)) return damaged;
    const std::uint8_t flags = (*body)[4];
    // An unknown flag means a payload this reader cannot interpret, even if its check fits.
    if ((flags & ~(kPacked | kDeflated)) != 0) return damaged;
    Bytes payload(body->begin() + 5, body->end());
    // Deflate was applied last when encoding, so it is undone before unpacking.
    if (flags & kDeflated) {
        auto d = inflated(*body, 5);
        if (!d) return damaged;
        payload = std::move(*d);
    }
    if (!(flags & kPacked)) {
        if (payload.size() > kLargestPayload) return damaged;
        return {std::string(payload.begin(), payload.end()), {}};
    }
    auto file = unpacked(payload);
    if (!file) return damaged;
    return {std::move(*file), {}};
}

std::string code_with_check(std::string_view flags_and_payload) {
    // Without a flags byte there is nothing to check; the bare letter is what decode_build_code
    // calls damaged.
    if (flags_and_payload.empty()) return std::string(1, kVersion);
    const Bytes rest(flags_and_payload.begin() + 1, flags_and_payload.end());
    return code_of(static_cast<std::uint8_t>(flags_and_payload[0]), rest);
}

// Looks only at the form, never at the check, so a damaged code still counts as one and gets its
// proper message from decode_build_code.
bool looks_like_code(std::string_view text) {
    if (text.size() > kLongestCodeText) return false;
    // Sixteen characters leave room for a few quotes or blanks before the eight of the prefix.
    std::string head(text.substr(0, 16));
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    if (head.find(kLinkScheme) != std::string::npos) return true;
    const std::string code = cleaned(text);
    // The shortest code has 8 characters: the letter and 7 for the five bytes of check and flags.
    // A file name with a dot or a slash fails the alphabet test below.
    if (code.size() < 8 || (code[0] != kVersion && kLaterVersions.find(code[0]) == std::string_view::npos))
        return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace quorvel
