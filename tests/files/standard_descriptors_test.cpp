#include "files/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/save_load.h"
#include "support/temp_folder.h"
#include "tool_run.h"
#include "untouched.h"
#include "watched_calls.h"

namespace quorvel {
namespace {

using test::read_bytes;

struct ClosedRow {
    const char* label;
    std::vector<int> closed;
};

const ClosedRow kClosed[] = {
    {"none", {}},
    {"input", {0}},
    {"output", {1}},
    {"error", {2}},
    {"input and error", {0, 2}},
    {"all three", {0, 1, 2}},
};

bool closed_in(const ClosedRow& row, int fd) {
    for (const int c : row.closed)
        if (c == fd) return true;
    return false;
}

// Exit codes of the child below, each naming what went wrong.
enum Verdict { kRight, kStillClosed, kNotTheStandIn, kUsable, kNotKept, kLowNext, kLowTemporary };

Verdict after_opening(const ClosedRow& row) {
    // The open ones are a pipe, to see that they are left alone.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return kNotKept;
    for (int fd = 0; fd <= 2; ++fd) dup2(pipe_fds[fd == 0 ? 0 : 1], fd);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    for (const int fd : row.closed) close(fd);

    open_standard_descriptors();

    struct stat null {};
    stat("/dev/null", &null);
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return kStillClosed;
        if (!closed_in(row, fd)) {
            if (!S_ISFIFO(st.st_mode)) return kNotKept;
            continue;
        }
        if (!S_ISCHR(st.st_mode) || st.st_rdev != null.st_rdev) return kNotTheStandIn;
        // Reading the stand-in for input, or writing to one for output, fails as
        // on a closed descriptor.
        char c = 'x';
        if ((fd == 0 ? read(fd, &c, 1) : write(fd, &c, 1)) >= 0) return kUsable;
    }
    const int next = open("/dev/null", O_RDONLY);
    if (next <= 2) return kLowNext;
    close(next);
    test::WatchedCalls calls;
    DiskFiles disk(calls);
    if (!disk.write("build.txt", "bytes") || calls.temp_fds.empty() || calls.temp_fds.front() <= 2)
        return kLowTemporary;
    return kRight;
}

class StandardDescriptors : public test::TempFolderTest {};

TEST_F(StandardDescriptors, AClosedOneGetsAStandInAndAnOpenOneIsLeftAlone) {
    for (const ClosedRow& row : kClosed) {
        SCOPED_TRACE(row.label);
        EXPECT_EXIT(std::_Exit(after_opening(row)), ::testing::ExitedWithCode(kRight), "");
    }
}

// Ends the process at an fsync of descriptor 0, 1 or 2 (SIGSYS): the tool syncs
// only what it saves, so such a call means a save took a standard descriptor's
// number and what the program prints could go into the file.
bool end_at_a_sync_of_a_standard_descriptor() {
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The descriptor's low half, on these little-endian machines.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, 2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST_F(StandardDescriptors, TheToolSavesIntoNoneOfThemWhenTheyAreClosed) {
    test::write_bytes("save.script", "new warr\nmodel saved.txt\nclick save\ndump\n");
    const std::vector<std::string> plan = {"plan", "warr", "--reach", "Dagger=8", "--save"};
    std::vector<std::string> reference = plan;
    reference.push_back("reference.txt");
    ASSERT_EQ(test::run_tool(reference, [] { return true; }).status, 0);
    std::vector<std::string> planned = plan;
    planned.push_back("saved.txt");
    struct ToolRow {
        const char* label;
        std::vector<std::string> args;
        std::string saved;
    };
    const ToolRow commands[] = {
        {"plan --save", planned, read_bytes("reference.txt")},
        {"script", {"script", "save.script"}, test::untouched("warr")},
    };
    for (const ToolRow& command : commands) {
        for (const ClosedRow& row : {kClosed[2], kClosed[5]}) {
            SCOPED_TRACE(std::string(command.label) + ", closed: " + row.label);
            std::filesystem::remove("saved.txt");
            const test::ToolRun run = test::run_tool(command.args, [&row] {
                if (!end_at_a_sync_of_a_standard_descriptor()) return false;
                for (const int fd : row.closed) close(fd);
                return true;
            });
            if (run.status == test::kCannotPrepare) GTEST_SKIP() << "cannot set a seccomp filter here";
            ASSERT_LT(run.status, 128) << "a save synced a standard descriptor (ended by signal " << run.status - 128
                                       << ")";
            // The output cannot be written, as before; the file holds the build alone.
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(read_bytes("saved.txt"), command.saved);
        }
    }
}

}  // namespace
}  // namespace quorvel
