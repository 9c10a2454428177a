/*
 * Turns a source word into a sheet, and a sheet back into a file. load_build() takes the bytes
 * from a decoded code or from read_input(), and both ways meet in load_bytes(), which runs the
 * Load command on them with its message boxes replaced. A failure travels as a result without a
 * value and with the reason in words. save_build() runs the Save command in the same manner.
 */
#include "answers/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "answers/text.h"
#include "files/build_code.h"
#include "files/character_file.h"
#include "files/save_load.h"
#include "recalc/recalc.h"

namespace quorvel::answers {

std::string error_text(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "no such file";
        case EACCES:
        case EPERM: return "not allowed to read it";
        case EISDIR: return "a folder, not a file";
        default: return std::strerror(error);
    }
}

namespace {

std::string too_large(std::string_view kind) { return "larger than 16 MiB: not " + std::string(kind); }

// Reads `fd` to its end, but no further than one byte past the limit.
Input read_all(int fd, std::string_view kind) {
    std::string bytes;
    std::vector<char> chunk(65536);
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            // A signal that interrupts the read is no failure, so the read is tried again.
            if (errno == EINTR) continue;
            return {std::nullopt, error_text(errno)};
        }
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        // Tested after each chunk, so an endless device is refused instead of filling memory;
        // exactly kLargestFile bytes still pass.
        if (bytes.size() > kLargestFile) return {std::nullopt, too_large(kind)};
    }
    return {std::move(bytes), {}};
}

}  // namespace

Input read_input(const std::string& file, std::string_view kind) {
    if (is_stdin(file)) return read_all(STDIN_FILENO, kind);
    // Opened as it stands: a FIFO named here is one the user means to read,
    // so the open may wait for its writer, as cat would.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {std::nullopt, error_text(errno)};
    struct stat st {};
    Input input;
    // The branches assign `input` instead of returning, so the one close() below serves them all.
    // A regular file is refused by its size before any reading; a pipe has no size to go by, so
    // read_all() keeps the limit there.
    if (::fstat(fd, &st) != 0)
        input = {std::nullopt, error_text(errno)};
    else if (S_ISDIR(st.st_mode))
        input = {std::nullopt, error_text(EISDIR)};
    else if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > kLargestFile)
        input = {std::nullopt, too_large(kind)};
    else
        input = read_all(fd, kind);
    ::close(fd);
    return input;
}

namespace {

// A build from the bytes of a character file, as Load reads them; `name` goes
// in the model box.
Build load_bytes(std::string bytes, const std::string& name) {
    Build build;
    // Stored first, so that a refused build still hands back what was read.
    build.bytes = std::move(bytes);
    const auto tag = first_field(build.bytes);
    const auto id = tag ? class_from_tag(*tag) : std::nullopt;
    if (!tag || tag->empty()) {
        build.problem = "the file is empty, line 1";
        return build;
    }
    if (!id) {
        build.problem = quoted_start(*tag) + " is not a class (warr, mage or seyan), line 1";
        return build;
    }
    // The same bytes are read twice: this reader gives the reason and the line, load_Click() fills
    // the sheet. An objection from either one refuses the build.
    const ReadResult read = read_character_file(build.bytes, *tag);
    Sheet sheet = new_sheet(*id);
    sheet.model = name;
    FirstMessage prompter;
    BytesToLoad source(build.bytes);
    load_Click(sheet, prompter, source);
    // The verdict is the Load command's own; the reader says where it stopped.
    if (!prompter.message.empty() || read.status != ReadStatus::ok) {
        build.problem = read.reason.empty() ? prompter.message : read.reason + ", line " + std::to_string(read.line);
        return build;
    }
    build.sheet = std::move(sheet);
    return build;
}

}  // namespace

bool names_a_code(const std::string& source) {
    if (!looks_like_code(source) || is_stdin(source)) return false;
    if (source.find(':') != std::string::npos) return true;
    struct stat st {};
    // lstat() does not follow links, so a dangling symlink still counts as a file's name. An error
    // other than ENOENT also leaves the word a file, and read_input() then reports what is wrong.
    return ::lstat(source.c_str(), &st) != 0 && errno == ENOENT;
}

Build load_build(const std::string& source) {
    if (names_a_code(source)) {
        DecodedCode code = decode_build_code(source);
        if (!code.bytes) return {std::nullopt, code.problem, {}};
        return load_bytes(std::move(*code.bytes), "");
    }
    Input input = read_input(source);
    if (!input.bytes) return {std::nullopt, input.problem, {}};
    return load_bytes(std::move(*input.bytes), source);
}

Build build_from(const std::string& source) {
    // Tried before any file, so a file named like a class tag is not read.
    if (const auto id = class_from_tag(source)) return {new_sheet(*id), {}, {}};
    return load_build(source);
}

std::optional<std::string> save_build(const Sheet& build, const std::string& file, std::string* warning) {
    // A copy, since the model box takes the file's name and the caller's sheet must stay as it is.
    Sheet s = build;
    s.model = file;
    FirstMessage prompter(true);
    DiskFiles disk;
    save_Click(s, prompter, disk);
    if (warning != nullptr) *warning = disk.warning();
    // No message means the save worked; otherwise the disk's own reason is returned, not the box's
    // text.
    if (prompter.message.empty()) return std::nullopt;
    return disk.failure();
}

}  // namespace quorvel::answers
