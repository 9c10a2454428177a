#pragma once
// Character files on disk, through POSIX calls. A name is a string of bytes,
// used exactly as given (it need not be UTF-8) and, without a folder, relative
// to the working folder.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/character_file.h"
#include "files/file_commands.h"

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

// The system calls whose order makes a save safe, behind one seam so that a
// test can watch them and make any of them fail. These call the system.
class SaveCalls {
public:
    virtual ~SaveCalls() = default;
    virtual int openat(int folder, const char* name, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* bytes, std::size_t size);
    virtual int ftruncate(int fd, off_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    // Within one folder.
    virtual int renameat(int folder, const char* from, const char* to);
};

class DiskFiles : public FileAccess {
public:
    DiskFiles();
    explicit DiskFiles(SaveCalls& calls) : calls_(&calls) {}

    std::optional<std::string> read(const std::string& name) override;
    // Atomic: the target keeps its old bytes unless the new ones are all on
    // disk. A symbolic link is written through, beside the file it names, when
    // the kernel would follow it. Only a regular file whose owner may write it
    // is replaced (also when run as root), and the new file keeps its
    // permission bits and, where allowed, its owner and group. A save gives the
    // name a new file: other hard links keep the old bytes.
    // Where only the file itself may be written (a folder closed to the user, a
    // bind-mounted file) it is written in place instead, which is not atomic.
    bool write(const std::string& name, std::string_view bytes) override;

    // Why the last write failed, as the system says it (such as "No space left
    // on device"); empty after one that worked.
    const std::string& failure() const { return failure_; }
    // After a write that worked: what may still lose it, such as a folder
    // that could not be synced after the rename; empty when nothing.
    const std::string& warning() const { return warning_; }

private:
    SaveCalls* calls_;
    std::string failure_;
    std::string warning_;
};

// Save and Load on disk.
void save_Click(Sheet& sheet, Prompter& prompter);
void load_Click(Sheet& sheet, Prompter& prompter);

}  // namespace quorvel
