#pragma once
// A mount for one test, taken away again at its end. Mounting needs root; where
// it fails, why() says so for the skip message.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quorvel::test {

class MountPoint {
public:
    MountPoint(const std::string& source, const std::string& target, const char* type, unsigned long flags,
               const char* options = nullptr)
        : target_(target) {
        if (::mount(source.c_str(), target.c_str(), type, flags, options) != 0)
            why_ = "cannot mount " + target + " here: " + std::strerror(errno);
    }
    MountPoint(const MountPoint&) = delete;
    MountPoint& operator=(const MountPoint&) = delete;
    ~MountPoint() {
        if (why_.empty()) ::umount2(target_.c_str(), MNT_DETACH);
    }
    // Empty once mounted.
    const std::string& why() const { return why_; }

private:
    std::string target_;
    std::string why_;
};

}  // namespace quorvel::test
