#include "cli/cli_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <vector>

#include "files/character_file.h"
#include "files/file_commands.h"
#include "recalc/recalc.h"

namespace quorvel::cli {
namespace {

constexpr std::string_view kProgramPrefix = "quorvel-cli: ";

// The length of the UTF-8 sequence at the start of `s`, or 0 when it is not
// one (overlong forms, surrogates and C1 controls count as not one).
std::size_t utf8_length(std::string_view s) {
    const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c >= 0xC2 && c <= 0xDF) return cont(1) && !(c == 0xC2 && b(1) < 0xA0) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;
        if (c == 0xED && b(1) >= 0xA0) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        if (c == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

}  // namespace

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
            if (errno == EINTR) continue;
            return {std::nullopt, error_text(errno)};
        }
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > kLargestFile) return {std::nullopt, too_large(kind)};
    }
    return {std::move(bytes), {}};
}

// Serves bytes already read, so the Load command sees the stream as a file.
class ReadBytes : public FileAccess {
public:
    explicit ReadBytes(const std::string& bytes) : bytes_(bytes) {}
    std::optional<std::string> read(const std::string&) override { return bytes_; }
    bool write(const std::string&, std::string_view) override { return false; }

private:
    const std::string& bytes_;
};

}  // namespace

void print_error(std::ostream& err, std::string_view text) { err << kProgramPrefix << text << '\n'; }

void print_usage_error(std::ostream& err, std::string_view text, std::string_view subcommand) {
    print_error(err, text);
    err << "Try 'quorvel-cli " << subcommand << (subcommand.empty() ? "" : " ") << "--help'.\n";
}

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
    for (std::size_t shown = 0; end < text.size() && shown < kQuotedLength; ++shown) {
        const auto c = static_cast<unsigned char>(text[end]);
        end += c >= 0x80 ? std::max<std::size_t>(1, utf8_length(text.substr(end))) : 1;
    }
    return "'" + escaped(text.substr(0, end)) + (end < text.size() ? "...'" : "'");
}

Input read_input(const std::string& file, std::string_view kind) {
    if (is_stdin(file)) return read_all(STDIN_FILENO, kind);
    // Opened as it stands: a FIFO named here is one the user means to read,
    // so the open may wait for its writer, as cat would.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {std::nullopt, error_text(errno)};
    struct stat st {};
    Input input;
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

Build load_build(const std::string& file) {
    Build build;
    Input input = read_input(file);
    if (!input.bytes) {
        build.problem = input.problem;
        return build;
    }
    build.bytes = std::move(*input.bytes);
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
    const ReadResult read = read_character_file(build.bytes, *tag);
    Sheet sheet = new_sheet(*id);
    sheet.model = file;
    FirstMessage prompter;
    ReadBytes source(build.bytes);
    load_Click(sheet, prompter, source);
    // The verdict is the Load command's own; the reader says where it stopped.
    if (!prompter.message.empty() || read.status != ReadStatus::ok) {
        build.problem = read.reason.empty() ? prompter.message : read.reason + ", line " + std::to_string(read.line);
        return build;
    }
    build.sheet = std::move(sheet);
    return build;
}

void print_load_failure(std::ostream& err, const std::string& file, const Build& build) {
    print_error(err, escaped(file) + ": " + build.problem);
}

namespace {

class OutputBuffer : public std::streambuf {
public:
    OutputBuffer() { setp(bytes_.data(), bytes_.data() + bytes_.size()); }
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    // Writes what is held; after a failure nothing more is written, and every
    // later write fails too, so the stream stays bad.
    bool drain() {
        const char* at = pbase();
        while (error_ == 0 && at < pptr()) {
            const ssize_t put = ::write(STDOUT_FILENO, at, static_cast<std::size_t>(pptr() - at));
            if (put >= 0)
                at += put;
            else if (errno != EINTR)
                error_ = errno;
        }
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        return error_ == 0;
    }

    std::vector<char> bytes_ = std::vector<char>(65536);
    int error_ = 0;
};

// Never destroyed: the library flushes std::cout once more at exit.
OutputBuffer* output_buffer = nullptr;

}  // namespace

void take_over_output() {
    if (output_buffer == nullptr) output_buffer = new OutputBuffer;
    std::cout.rdbuf(output_buffer);
    // A terminal shows each line as it comes, as C's stdout would.
    if (::isatty(STDOUT_FILENO) != 0) std::cout.setf(std::ios::unitbuf);
}

int finish_output(int status) {
    std::cout.flush();
    bool ok = static_cast<bool>(std::cout);
    int error = output_buffer != nullptr ? output_buffer->error() : 0;
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        ok = false;
        if (error == 0) error = errno;
    }
    // The descriptor itself: a file system may report a write only at the
    // close; a descriptor closed from the start is no fault when nothing was
    // written (a write to it failed already).
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        ok = false;
        if (error == 0) error = errno;
    }
    if (ok && error == 0) return status;
    print_error(std::cerr, "cannot write the output: " +
                               std::string(error != 0 ? std::strerror(error) : "the output stream failed"));
    return kFailure;
}

}  // namespace quorvel::cli
