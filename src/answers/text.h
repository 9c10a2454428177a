#pragma once
// Words and bytes as a message shows them, the same in every face: a file name
// or a line of a file is escaped for a terminal and cut where it is long.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::answers {

// Bytes as they may safely go to a terminal: printable ASCII and valid UTF-8
// stay, a backslash becomes "\\", tab, line feed and carriage return "\t", "\n"
// and "\r", and every other control character or byte that is not UTF-8 (an
// escape sequence's ESC among them) "\xHH".
std::string escaped(std::string_view bytes);

// Text a message quotes, such as a word typed or a line of a file: its start
// (kQuotedLength characters at most, then "..."), escaped, in single quotes.
// A line may be megabytes long; its start is enough to find it.
inline constexpr std::size_t kQuotedLength = 40;
std::string quoted_start(std::string_view text);

}  // namespace quorvel::answers
