#pragma once
// Shared by the fuzz targets: files kept in memory, so that no input can make a
// harness read or write the disk, what Load makes of a file in whichever class
// takes it, and a check that stops the run on a finding.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "files/file_commands.h"
#include "recalc/recalc.h"

namespace quorvel::fuzz {

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

class MemoryFiles : public FileAccess {
public:
    std::optional<std::string> read(const std::string& name) override {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool write(const std::string& name, std::string_view bytes) override {
        if (name.empty()) return false;
        files[name] = std::string(bytes);
        return true;
    }
    std::map<std::string, std::string> files;
};

class CountingPrompter : public Prompter {
public:
    bool ask_ok_cancel(std::string_view, std::string_view) override { return true; }
    void tell(std::string_view, std::string_view text) override { told.emplace_back(text); }
    std::vector<std::string> told;
};

// A file in memory under a name that open() takes, for the subcommands that
// read a FILE by name: the bytes never reach the disk.
class NamedMemoryFile {
public:
    NamedMemoryFile() : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        require(fd_ >= 0, "a memory file opens");
        name_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    NamedMemoryFile(const NamedMemoryFile&) = delete;
    NamedMemoryFile& operator=(const NamedMemoryFile&) = delete;
    ~NamedMemoryFile() { ::close(fd_); }

    // The name under which the file now holds exactly `bytes`.
    const std::string& holding(std::string_view bytes) {
        require(::ftruncate(fd_, 0) == 0, "a memory file empties");
        require(::pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
                "a memory file takes the bytes");
        return name_;
    }

private:
    int fd_;
    std::string name_;
};

// What the Load command makes of `bytes`, tried on a fresh sheet of every
// class, and what Save writes for that sheet; nothing when no class takes them.
struct Loaded {
    Sheet sheet;
    std::string saved;
};
inline std::optional<Loaded> load_in_any_class(const std::string& bytes) {
    std::optional<Loaded> loaded;
    for (ClassId id : kAllClasses) {
        MemoryFiles files;
        files.files["build.txt"] = bytes;
        Sheet sheet = new_sheet(id);
        sheet.model = "build.txt";
        CountingPrompter prompter;
        load_Click(sheet, prompter, files);
        if (!prompter.told.empty()) continue;
        require(!loaded, "a file loads into one class at most");
        save_Click(sheet, prompter, files);
        require(prompter.told.empty(), "a save to memory succeeds");
        loaded = Loaded{sheet, files.files["build.txt"]};
    }
    return loaded;
}

}  // namespace quorvel::fuzz
