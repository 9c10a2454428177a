#pragma once
// Shared by the fuzz targets: files kept in memory, so that no input can make a
// harness read or write the disk, and a check that stops the run on a finding.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "file_commands.h"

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

}  // namespace quorvel::fuzz
