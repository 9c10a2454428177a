#pragma once
// Character files: 76 lines ended by CR LF holding the class tag, the two ticks,
// the athlete value and the base and gear texts of the 36 rows. The reader and
// writer work on bytes in memory and touch no file; save_load.h does the I/O.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sheet/sheet.h"

namespace quorvel {

// The bytes that Save writes for the sheet as it stands.
std::string character_file_text(const Sheet& sheet);

// Fields of a character file: a field ends at a comma or a line end (CR LF, LF
// or a lone CR); blanks and tabs around it are dropped. Quotes are ordinary
// characters. A UTF-8 byte-order mark that some editors put first is skipped.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes);
    bool at_end() const { return pos_ >= bytes_.size(); }
    // The next field, or nothing when the file has ended before it.
    std::optional<std::string> next();
    // The line on which the next field starts, counted from 1.
    int line() const { return line_; }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

struct CharacterFile {
    std::int16_t hc = 0;
    std::int16_t maxbless = 0;
    double athl = 0;
    std::vector<std::pair<std::string, std::string>> rows;  // base, gear; at most 36
};

enum class ReadStatus { ok, wrong_class, failed };

struct ReadResult {
    ReadStatus status = ReadStatus::failed;
    CharacterFile file;
    int line = 0;        // where the reader stopped, for a failure
    std::string reason;  // for a player, when it did not read
};

// Reads and checks the whole file; nothing of it is applied here.
ReadResult read_character_file(std::string_view bytes, std::string_view expected_tag);

// The first field of a file, which names its class.
std::optional<std::string> first_field(std::string_view bytes);

}  // namespace quorvel
