#pragma once
// Build codes: a character file as one line of text to paste into a chat, and
// a link (quorvel:CODE) that opens it. A code holds exactly the bytes Save
// writes and a check over them, so a damaged code is refused, never read as
// another build. Like the reader, it works on bytes in memory and touches no
// file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// What a link starts with.
inline constexpr std::string_view kLinkScheme = "quorvel:";
// A pasted text longer than this is no code; it is refused unread.
inline constexpr std::size_t kLongestCodeText = std::size_t{64} * 1024;

inline constexpr std::string_view kDamagedCodeText = "This build code is damaged.";
inline constexpr std::string_view kNewerCodeText = "This build code was made by a newer Quorvel.";

// The code of a character file's bytes. Any bytes have one, but only a file
// as Save writes it packs short: a few dozen characters for a fresh sheet,
// under 200 for a build whose bases and gear are whole numbers.
std::string build_code(std::string_view file_bytes);
std::string build_link(std::string_view file_bytes);

// The bytes a code or link holds. It is read as chat apps pass it on: blanks
// and line breaks anywhere, surrounding quotes or angle brackets, the
// quorvel: prefix (with or without //). Nothing but a problem (one of the
// texts above) for a text that does not hold a whole code.
struct DecodedCode {
    std::optional<std::string> bytes;
    std::string problem;
};
DecodedCode decode_build_code(std::string_view text);

// A code of the given flags and payload, its check made to fit: how the fuzzer
// reaches the reader behind the check.
std::string code_with_check(std::string_view flags_and_payload);

// Whether the text is meant as a code or a link rather than a file name: it
// has the link's prefix, or, cleaned as above, holds only a code's characters
// and starts as every code does.
bool looks_like_code(std::string_view text);

}  // namespace quorvel
