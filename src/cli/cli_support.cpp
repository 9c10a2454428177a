#include "cli/cli_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <vector>

namespace quorvel::cli {
namespace {

constexpr std::string_view kProgramPrefix = "quorvel-cli: ";

}  // namespace

void print_error(std::ostream& err, std::string_view text) { err << kProgramPrefix << text << '\n'; }

void print_usage_error(std::ostream& err, std::string_view text, std::string_view subcommand) {
    print_error(err, text);
    err << "Try 'quorvel-cli " << subcommand << (subcommand.empty() ? "" : " ") << "--help'.\n";
}

std::optional<std::string> refuse_to_replace(const std::string& file, bool force) {
    if (force) return std::nullopt;  // what fails then, the save itself says
    std::error_code error;
    const auto status = std::filesystem::symlink_status(file, error);
    if (status.type() == std::filesystem::file_type::none) return escaped(file) + ": " + error.message();
    if (std::filesystem::exists(status)) return escaped(file) + " exists; --force replaces it";
    return std::nullopt;
}

void print_load_failure(std::ostream& err, const std::string& file, const Build& build) {
    print_error(err, escaped(file) + ": " + build.problem);
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

bool takes_progress_line() {
    if (::isatty(STDERR_FILENO) == 0) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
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
