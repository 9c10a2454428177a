// quorvel-cli's argument handling for plan and explain on random argument
// lists: status 0 with output and no message, or status 1 or 2 with messages
// that are each one line, start "quorvel-cli: " and show no raw control
// character or byte that is not UTF-8; a usage error ends by pointing at the
// help. The input is the arguments after the
// program name, each ended by a NUL byte (as the kernel passes them); it starts
// with "plan" or "explain", or is taken as plan's.
//
// The command runs in a folder of its own holding a few character files, put
// back as they were after every input. An input that names standard input or
// another folder (a slash but a leading "./", or "..") is passed over, so that
// nothing outside the folder is read or written. plan's search stops at its time limit, so any
// limit over kMostSeconds is cut to it, and one is added where none is given.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/app.h"
#include "cli/cli_support.h"
#include "files/character_file.h"
#include "fuzz_support.h"
#include "sheet/convert.h"

using namespace quorvel;
using fuzz::require;

namespace {

namespace fs = std::filesystem;

constexpr double kMostSeconds = 0.25;
constexpr const char* kMostSecondsText = "0.25";
constexpr std::string_view kTimeLimit = "--time-limit";
constexpr std::string_view kPrefix = "quorvel-cli: ";

std::map<std::string, std::string> character_files() {
    Sheet warrior = new_sheet(ClassId::warr);
    for (const auto& [row, base] : {std::pair{4, "10"}, {5, "52"}, {6, "85"}, {7, "45"}, {9, "45"}})
        warrior.rows[static_cast<std::size_t>(row)].base = base;
    warrior.rows[9].gear = "6";
    calculate_Click(warrior);
    const std::string built = character_file_text(warrior);
    std::string damaged = built;
    damaged.replace(damaged.find("\r\n") + 2, 1, "7");  // the Hardcore field
    return {{"w.txt", built},
            {"m.txt", character_file_text(new_sheet(ClassId::mage))},
            {"s.txt", character_file_text(new_sheet(ClassId::seyan))},
            {"cut.txt", built.substr(0, 65)},
            {"bad.txt", damaged}};
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The working folder of the runs, made once and removed at exit. The fuzzer's
// own folder is the working one between runs, so that what it writes (a
// relative -artifact_prefix) lands where it was asked to.
class Folder {
public:
    Folder() : files_(character_files()) {
        std::string name = (fs::temp_directory_path() / "quorvel-fuzz-args-XXXXXX").string();
        require(::mkdtemp(name.data()) != nullptr, "a folder for the runs is made");
        path_ = name;
        restore();
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    // Runs `command` inside the folder; afterwards whatever it saved or
    // replaced goes and the character files come back.
    template <class Command>
    int run(Command command) {
        const fs::path home = fs::current_path();
        fs::current_path(path_);
        const int status = command();
        fs::current_path(home);
        restore();
        return status;
    }

private:
    void restore() {
        for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
            const auto it = files_.find(entry.path().filename().string());
            if (it == files_.end() || !entry.is_regular_file() || contents(entry.path()) != it->second)
                fs::remove_all(entry.path());
        }
        for (const auto& [name, bytes] : files_) {
            if (fs::exists(path_ / name)) continue;
            std::ofstream out(path_ / name, std::ios::binary);
            out << bytes;
            require(static_cast<bool>(out.flush()), "a character file is written");
        }
    }

    std::map<std::string, std::string> files_;
    fs::path path_;
};

// An argument that could reach outside the folder, or standard input.
bool reaches_out(const std::string& arg) {
    if (arg == "-" || arg.find("..") != std::string::npos) return true;
    const std::size_t slash = arg.find('/', arg.rfind("./", 0) == 0 ? 2 : 0);
    return slash != std::string::npos;
}

// A time limit over kMostSeconds is cut to it; one is added when none is given.
void bound_time(std::vector<std::string>& args) {
    const std::string with_value = std::string(kTimeLimit) + "=";
    bool given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string* value = nullptr;
        std::size_t at = 0;
        if (args[i] == kTimeLimit) {
            given = true;
            if (i + 1 < args.size()) value = &args[i + 1];
        } else if (args[i].rfind(with_value, 0) == 0) {
            given = true;
            value = &args[i];
            at = with_value.size();
        }
        if (!value) continue;
        const auto seconds = to_number(std::string_view(*value).substr(at));
        if (seconds && std::isfinite(*seconds) && *seconds > kMostSeconds)
            value->replace(at, std::string::npos, kMostSecondsText);
    }
    if (!given) args.insert(args.begin() + 1, {std::string(kTimeLimit), kMostSecondsText});
}

// One line of a message as escaped() would leave it: printable, UTF-8, and
// every control character written out.
bool clean_line(std::string_view line) {
    std::string backslashes_doubled;
    for (char c : line) {
        if (c == '\\') backslashes_doubled += '\\';
        backslashes_doubled += c;
    }
    return cli::escaped(line) == backslashes_doubled;
}

// A usage error ends with a pointer to the help of the subcommand at fault.
bool is_help_hint(std::string_view line) {
    return line == "Try 'quorvel-cli --help'." || line == "Try 'quorvel-cli plan --help'." ||
           line == "Try 'quorvel-cli explain --help'.";
}

void require_clear_messages(const std::string& err, int status) {
    require(!err.empty() && err.back() == '\n', "the messages end with a line end");
    std::istringstream lines(err);
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        last = line;
        if (status == cli::kUsageError && is_help_hint(line)) continue;
        require(line.rfind(kPrefix, 0) == 0 && line.size() > kPrefix.size(),
                "a message starts with the program's name");
        require(clean_line(line), "a message shows no raw control character nor bytes that are not UTF-8");
    }
    require(status != cli::kUsageError || is_help_hint(last), "a usage error ends by pointing at the help");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    std::vector<std::string> args;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        args.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (args.empty() || (args.front() != "plan" && args.front() != "explain")) args.insert(args.begin(), "plan");
    for (const std::string& arg : args)
        if (reaches_out(arg)) return -1;
    if (args.front() == "plan") bound_time(args);

    args.insert(args.begin(), "quorvel-cli");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::ostringstream out;
    std::ostringstream err;
    const int status = folder.run([&] { return cli::run_cli(static_cast<int>(args.size()), argv.data(), out, err); });

    require(status == cli::kSuccess || status == cli::kFailure || status == cli::kUsageError,
            "the status is 0, 1 or 2");
    if (status == cli::kSuccess) {
        require(err.str().empty(), "a command that succeeds gives no message");
        require(!out.str().empty(), "a command that succeeds gives output");
        return 0;
    }
    require_clear_messages(err.str(), status);
    return 0;
}
