#include "files/save_load.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quorvel {

int SaveCalls::openat(int folder, const char* name, int flags, mode_t mode) {
    return ::openat(folder, name, flags, mode);
}
ssize_t SaveCalls::write(int fd, const void* bytes, std::size_t size) { return ::write(fd, bytes, size); }
int SaveCalls::ftruncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int SaveCalls::fsync(int fd) { return ::fsync(fd); }
int SaveCalls::close(int fd) { return ::close(fd); }
int SaveCalls::renameat(int folder, const char* from, const char* to) { return ::renameat(folder, from, folder, to); }

namespace {

SaveCalls& the_system() {
    static SaveCalls calls;
    return calls;
}

class Fd {
public:
    explicit Fd(int fd = -1, SaveCalls& calls = the_system()) : fd_(fd), calls_(&calls) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)), calls_(other.calls_) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        std::swap(calls_, other.calls_);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) calls_->close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and says whether the close went well (a network file system
    // may report a failed write only here).
    bool close() { return calls_->close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
    SaveCalls* calls_;
};

// A NUL would cut the name short and so name another file.
bool usable(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }

FileRead fault(ReadFault why) { return FileRead{std::nullopt, why}; }

// Why a save failed; empty when it did not.
using Why = std::string;
Why because(int error) { return error != 0 ? std::strerror(error) : "the system gave no reason"; }
const char* const kNotRegular = "not a regular file";
const char* const kMoved = "the file was moved or replaced during the save";

// How many symbolic links a save follows before it gives up, as the kernel does.
constexpr int kMostLinks = 40;
constexpr time_t kLeftoverAge = 60;
constexpr std::size_t kTempLetters = 6;

// The file a save replaces: its folder, its name there, and what stands there now.
struct Target {
    Fd folder;  // O_PATH: a folder without read permission still takes a save
    std::string leaf;
    bool exists = false;
    struct stat st {};
};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the folder part of `path` (relative to `at`, which an absolute path
// ignores) and keeps the last part as the leaf.
bool open_place(int at, const std::string& path, Target& t) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    t.leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (t.leaf.empty()) {
        errno = EISDIR;
        return false;
    }
    t.folder = Fd(::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return static_cast<bool>(t.folder);
}

std::optional<std::string> link_text(int folder, const std::string& leaf) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, leaf.c_str(), text.data(), text.size());
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        if (text.size() >= 65536) {
            errno = ENAMETOOLONG;
            return std::nullopt;
        }
        text.resize(text.size() * 2);
    }
}

// The kernel follows the link first, so that a link it will not follow
// (fs.protected_symlinks: one in a shared sticky folder that another user
// owns) is not followed here either. `end` becomes the file the links lead to,
// when there is one yet.
Why kernel_follows(const Target& link, std::optional<struct stat>& end) {
    const Fd followed(::openat(link.folder.get(), link.leaf.c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (followed && ::fstat(followed.get(), &st) == 0) {
        end = st;
    } else if (followed || errno != ENOENT) {
        return because(errno);
    }
    // The text was read from the link the kernel followed, not from one that
    // took its place in between.
    struct stat now {};
    if (::fstatat(link.folder.get(), link.leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return because(errno);
    const bool same = same_file(now, link.st) && now.st_ctim.tv_sec == link.st.st_ctim.tv_sec &&
                      now.st_ctim.tv_nsec == link.st.st_ctim.tv_nsec;
    return same ? "" : kMoved;
}

// Follows symbolic links to the file they name, which may not exist yet (a
// dangling link is written through, creating its target). The walk learns
// where the file lies; the kernel decides whether each link may be followed,
// and the file at the end must be the one it found.
Why find_target(const std::string& name, Target& t) {
    if (!open_place(AT_FDCWD, name, t)) return because(errno);
    std::optional<struct stat> found;  // by the kernel, through the first link
    for (int links = 0;; ++links) {
        if (::fstatat(t.folder.get(), t.leaf.c_str(), &t.st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return because(errno);
            t.exists = false;
            return found ? kMoved : "";
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            return links == 0 || (found && same_file(*found, t.st)) ? "" : kMoved;
        }
        if (links == kMostLinks) return because(ELOOP);
        const auto text = link_text(t.folder.get(), t.leaf);
        if (!text) return because(errno);
        std::optional<struct stat> end;
        if (Why refused = kernel_follows(t, end); !refused.empty()) return refused;
        if (links == 0) found = end;
        Target next;
        // A relative link is read from the folder that holds it.
        if (!open_place(t.folder.get(), *text, next)) return because(errno);
        t = std::move(next);
    }
}

// Only a regular file is replaced, and only one that its owner may write:
// root's right to write anything must not turn a read-only build into a new one.
Why may_replace(const Target& t) {
    if (!t.exists) return "";
    if (S_ISDIR(t.st.st_mode)) return because(EISDIR);
    if (!S_ISREG(t.st.st_mode)) return kNotRegular;
    if ((t.st.st_mode & S_IWUSR) == 0) return because(EACCES);
    return ::faccessat(t.folder.get(), t.leaf.c_str(), W_OK, AT_EACCESS) == 0 ? "" : because(errno);
}

bool is_leftover_name(std::string_view n) {
    if (n.size() != kSaveTempPrefix.size() + kTempLetters || n.substr(0, kSaveTempPrefix.size()) != kSaveTempPrefix)
        return false;
    for (const char c : n.substr(kSaveTempPrefix.size())) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) return false;
    }
    return true;
}

// A save killed between writing its temporary and the rename leaves it; one
// older than a minute belongs to no save still running.
void remove_leftovers(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;  // a folder we may not read keeps its leftovers
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    while (const dirent* e = ::readdir(dir)) {
        if (!is_leftover_name(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now.tv_sec - st.st_mtim.tv_sec > kLeftoverAge) ::unlinkat(folder, e->d_name, 0);
    }
    ::closedir(dir);
}

std::string temp_name() {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[kTempLetters];
    if (::getrandom(noise, sizeof noise, 0) != static_cast<ssize_t>(sizeof noise)) {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        auto x = static_cast<std::uint64_t>(t.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
        for (auto& b : noise) b = static_cast<unsigned char>(x >>= 5);
    }
    std::string name(kSaveTempPrefix);
    for (const unsigned char b : noise) name += kLetters[b % (sizeof kLetters - 1)];
    return name;
}

// The new file until it is renamed over the target; removed on every other path.
class Temporary {
public:
    Temporary(SaveCalls& calls, int folder) : calls_(calls), folder_(folder) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() { discard(); }

    bool create(mode_t mode) {
        for (int tries = 0; tries < 100; ++tries) {
            std::string name = temp_name();
            const int fd =
                calls_.openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0) {
                file_ = Fd(fd, calls_);
                name_ = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }
    int fd() const { return file_.get(); }
    bool close() { return file_.close(); }
    bool rename_over(const std::string& leaf) {
        if (calls_.renameat(folder_, name_.c_str(), leaf.c_str()) != 0) return false;
        name_.clear();
        return true;
    }
    void discard() {
        file_ = Fd();
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
        name_.clear();
    }

private:
    SaveCalls& calls_;
    int folder_;
    Fd file_;
    std::string name_;
};

// Every call is checked: past a file-size limit (with SIGXFSZ ignored) or on a
// full disk a write stops short or fails, and the save must fail with it.
bool write_all(SaveCalls& calls, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = calls.write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Owner and group as the old file had them, where the process may give them.
void keep_owner(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0 || now.st_gid == old.st_gid) return;
    // Not root: the group alone can still be kept if the user belongs to it.
    [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// The temporary cannot be made beside a file whose folder the user may not
// write, or whose folder is mounted read-only under a writable bind-mounted file.
bool no_temporary_here(int error) { return error == EACCES || error == EPERM || error == EROFS; }
// A bind-mounted file cannot be renamed over (EBUSY), nor can another user's
// file in a sticky folder (EPERM), though both may be written.
bool no_rename_here(int error) { return error == EBUSY || error == EPERM; }

// Writes the file itself, as a plain write would: not atomic, but the whole
// text, then fsync, every call checked. Its inode, and with it the
// permissions, owner and other hard links, stays.
Why write_in_place(SaveCalls& calls, const Target& t, std::string_view bytes) {
    Fd file(calls.openat(t.folder.get(), t.leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0),
            calls);
    if (!file) return because(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return because(errno);
    if (!same_file(st, t.st) || !S_ISREG(st.st_mode)) return kMoved;
    // Over the old bytes before cutting the rest: blocks the file already has
    // need no free space, so a full disk still takes a build of the same size.
    if (!write_all(calls, file.get(), bytes)) return because(errno);
    if (calls.ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) return because(errno);
    if (calls.fsync(file.get()) != 0 || !file.close()) return because(errno);
    return "";
}

// `warning` says what went wrong after the rename, when the file is saved but
// may not outlive a crash.
Why save(SaveCalls& calls, const std::string& name, std::string_view bytes, std::string& warning) {
    if (!usable(name)) return because(name.empty() ? ENOENT : EINVAL);
    Target target;
    if (Why why = find_target(name, target); !why.empty()) return why;
    if (Why why = may_replace(target); !why.empty()) return why;
    const int folder = target.folder.get();
    remove_leftovers(folder);

    Temporary temp(calls, folder);
    // A new file gets what the umask and the folder's default ACL give any new
    // file; a replacement starts private and then takes the old file's bits.
    if (!temp.create(target.exists ? 0600 : 0666)) {
        const int error = errno;
        return target.exists && no_temporary_here(error) ? write_in_place(calls, target, bytes) : because(error);
    }
    if (!write_all(calls, temp.fd(), bytes)) return because(errno);
    if (target.exists) {
        keep_owner(temp.fd(), target.st);
        if (::fchmod(temp.fd(), target.st.st_mode & 0777) != 0) return because(errno);
    }
    // On disk and closed before the rename: the name never stands for a file
    // whose bytes a crash could still lose.
    if (calls.fsync(temp.fd()) != 0 || !temp.close()) return because(errno);
    if (!temp.rename_over(target.leaf)) {
        const int error = errno;
        if (!target.exists || !no_rename_here(error)) return because(error);
        temp.discard();
        return write_in_place(calls, target, bytes);
    }
    // The rename itself is on disk only once the folder is. The new file is in
    // place and cannot be taken back, so a failure here is only a warning.
    const Fd listing(calls.openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0), calls);
    if (!listing || calls.fsync(listing.get()) != 0)
        warning = "saved, but its folder could not be synced (" + because(errno) + "): a crash may lose the save";
    return "";
}

}  // namespace

FileRead read_opened_file(const std::string& name, std::size_t limit) {
    if (!usable(name)) return fault(ReadFault::cannot_open);
    Fd fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return fault(ReadFault::cannot_open);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fault(ReadFault::cannot_read);
    if (!S_ISREG(st.st_mode)) return fault(ReadFault::not_regular);
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) return fault(ReadFault::too_large);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fault(ReadFault::cannot_read);
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        // It may have grown since the check.
        if (bytes.size() > limit) return fault(ReadFault::too_large);
    }
    return FileRead{std::move(bytes), ReadFault::none};
}

FileRead read_file(const std::string& name, std::size_t limit) {
    if (!usable(name)) return fault(ReadFault::cannot_open);
    // Opening some devices acts (a tape rewinds, a watchdog starts), so a name
    // that is no regular file now is not opened at all.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return fault(ReadFault::cannot_open);
    if (!S_ISREG(st.st_mode)) return fault(ReadFault::not_regular);
    return read_opened_file(name, limit);
}

std::optional<std::string> DiskFiles::read(const std::string& name) { return read_file(name).bytes; }

DiskFiles::DiskFiles() : calls_(&the_system()) {}

bool DiskFiles::write(const std::string& name, std::string_view bytes) {
    warning_.clear();
    failure_ = save(*calls_, name, bytes, warning_);
    return failure_.empty();
}

void save_Click(Sheet& sheet, Prompter& prompter) {
    DiskFiles disk;
    save_Click(sheet, prompter, disk);
}

void load_Click(Sheet& sheet, Prompter& prompter) {
    DiskFiles disk;
    load_Click(sheet, prompter, disk);
}

}  // namespace quorvel
