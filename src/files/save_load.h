#pragma once
// Character files on disk, through POSIX calls. A name is a string of bytes,
// used exactly as given (it need not be UTF-8) and, without a folder, relative
// to the working folder.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "character_file.h"
#include "file_commands.h"

namespace quorvel {

// A character file is a few hundred bytes; anything far larger is not one.
inline constexpr std::size_t kLargestCharacterFile = std::size_t{16} * 1024 * 1024;

// Why a file gave no bytes.
enum class ReadFault { none, cannot_open, not_regular, too_large, cannot_read };

struct FileRead {
    std::optional<std::string> bytes;  // set exactly when fault is none
    ReadFault fault = ReadFault::none;
};

// Reads a regular file of at most `limit` bytes. A name that is not a regular
// file is turned down before it is opened, so that no device is opened by a
// mistyped name.
FileRead read_file(const std::string& name, std::size_t limit = kLargestCharacterFile);

// The part of read_file that counts: opens without blocking (a FIFO or a
// terminal answers at once), checks the open file itself, so that a name
// swapped after any earlier check cannot make it wait, and reads only from it.
FileRead read_opened_file(const std::string& name, std::size_t limit = kLargestCharacterFile);

// A save writes `.quorvel-save-` and six letters or digits in the target's
// folder and renames it over the target. A crash can leave one behind; a later
// save into that folder removes those older than a minute.
inline constexpr std::string_view kSaveTempPrefix = ".quorvel-save-";

class DiskFiles : public FileAccess {
public:
    std::optional<std::string> read(const std::string& name) override;
    // Atomic: the target keeps its old bytes unless the new ones are all on
    // disk. A symbolic link is written through, beside the file it names. Only a
    // regular file whose owner may write it is replaced (also when run as root),
    // and the new file keeps its permission bits and, where allowed, its owner
    // and group. A save gives the name a new file: other hard links keep the old
    // bytes.
    bool write(const std::string& name, std::string_view bytes) override;
};

// Save and Load on disk.
void save_Click(Sheet& sheet, Prompter& prompter);
void load_Click(Sheet& sheet, Prompter& prompter);

}  // namespace quorvel
