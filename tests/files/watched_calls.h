#pragma once
// The system calls of a save, passed on to the system and written down by what
// they touch: "temp" (the new file beside the target), "target" or "folder".
// Any of them, named as they stand in the trace, can be made to fail instead.

#include <errno.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/save_load.h"

namespace quorvel::test {

class WatchedCalls : public SaveCalls {
public:
    std::vector<std::string> trace;
    std::map<std::string, int> failures;  // a call as the trace shows it, e.g. "fsync temp", and its errno
    std::size_t most_per_write = static_cast<std::size_t>(-1);
    bool interrupt_first_write = false;
    std::vector<int> temp_fds;

    int openat(int folder, const char* name, int flags, mode_t mode) override {
        const std::string role = role_of(name);
        if (failing("openat " + role)) return -1;
        const int fd = SaveCalls::openat(folder, name, flags, mode);
        if (fd >= 0) roles_[fd] = role;
        if (fd >= 0 && role == "temp") temp_fds.push_back(fd);
        return fd;
    }
    ssize_t write(int fd, const void* bytes, std::size_t size) override {
        if (failing("write " + roles_[fd])) return -1;
        if (std::exchange(interrupt_first_write, false)) {
            errno = EINTR;
            return -1;
        }
        return SaveCalls::write(fd, bytes, std::min(size, most_per_write));
    }
    int ftruncate(int fd, off_t size) override {
        return failing("ftruncate " + roles_[fd]) ? -1 : SaveCalls::ftruncate(fd, size);
    }
    int fsync(int fd) override { return failing("fsync " + roles_[fd]) ? -1 : SaveCalls::fsync(fd); }
    int close(int fd) override {
        const bool fails = failing("close " + roles_[fd]);
        const int error = errno;
        // A failed close still frees the descriptor on Linux.
        const int closed = SaveCalls::close(fd);
        roles_.erase(fd);
        if (!fails) return closed;
        errno = error;
        return -1;
    }
    int renameat(int folder, const char* from, const char* to) override {
        if (failing("renameat " + role_of(from) + " " + role_of(to))) return -1;
        return SaveCalls::renameat(folder, from, to);
    }

private:
    static std::string role_of(std::string_view name) {
        if (name == ".") return "folder";
        return name.substr(0, kSaveTempPrefix.size()) == kSaveTempPrefix ? "temp" : "target";
    }
    // Writes the call down; true when it is the one to fail.
    bool failing(const std::string& call) {
        const auto failure = failures.find(call);
        const bool fails = failure != failures.end();
        trace.push_back(fails ? call + " fails" : call);
        if (fails) errno = failure->second;
        return fails;
    }
    std::map<int, std::string> roles_;
};

}  // namespace quorvel::test
