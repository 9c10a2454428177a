#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/harness.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using test::entries;
using test::Json;
using test::read_bytes;
using test::write_bytes;

namespace fs = std::filesystem;

constexpr int kCannotPrepare = 77;
constexpr uid_t kNobody = 65534;

struct ChildRun {  // NOLINT(bugprone-exception-escape): a test's own record
    int status = -1;
    Json dump;
};

// Runs the script in a child that first narrows its own rights (another user, a
// file-size limit), so that the failure is real even when the tests run as root.
ChildRun run_in_child(const std::function<bool()>& prepare, const std::string& script) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!prepare()) _exit(kCannotPrepare);
        const auto run = test::run_script_text(script + "\ndump\n");
        const std::string out = run.dumps.empty() ? std::string("{}") : run.dumps.back().dump();
        if (write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(3);
        _exit(run.status);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (result.status == 0) result.dump = Json::parse(out);
    return result;
}

// As root every permission is granted, so the child becomes nobody.
bool drop_root() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

bool limit_file_size() {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

class SaveFault : public test::TempFolderTest {
protected:
    void SetUp() override {
        // The child may be another user: it must be able to enter the folder.
        fs::permissions(folder_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    }

    void expect_failed_save(const Json& s) {
        ASSERT_TRUE(s.contains("messages"));
        EXPECT_EQ(s["messages"],
                  Json::array({Json{{"title", "Confirm Save"}, {"text", "Save and overwrite if file already exists?"}},
                               Json{{"title", "Save Failed"}, {"text", "Invalid file name."}}}));
        EXPECT_EQ(s["model"], "");
        EXPECT_FALSE(s["save_enabled"]);
        EXPECT_FALSE(s["load_enabled"]);
        // The recalculation before the write stays.
        EXPECT_EQ(s["rows"][7]["base"], "500");
    }

    const std::string precious_ = "precious build\r\n";
};

const char* const kBuild = "new warr\nbase 7 900\n";

TEST_F(SaveFault, IntoAMissingFolder) {
    expect_failed_save(test::sheet_after(std::string(kBuild) + "model no such folder/x.txt\nclick save"));
    EXPECT_TRUE(entries(".").empty());
}

TEST_F(SaveFault, IntoAReadOnlyFolder) {
    fs::create_directory("ro");
    write_bytes("ro/old.txt", precious_);
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const ChildRun run = run_in_child(drop_root, std::string(kBuild) + "model ro/old.txt\nclick save");
    fs::permissions("ro", fs::perms::owner_all);
    if (run.status == kCannotPrepare) GTEST_SKIP() << "cannot become another user here";
    ASSERT_EQ(run.status, 0);
    expect_failed_save(run.dump);
    EXPECT_EQ(read_bytes("ro/old.txt"), precious_);
    EXPECT_EQ(entries("ro"), std::vector<std::string>{"old.txt"});
}

TEST_F(SaveFault, OverAReadOnlyFile) {
    fs::create_directory("rw");
    write_bytes("rw/old.txt", precious_);
    fs::permissions("rw/old.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder itself is writable by whoever saves, so only the file's own right stops it.
    if (geteuid() == 0 && chown("rw", kNobody, kNobody) != 0) GTEST_SKIP() << "cannot hand the folder to nobody";
    const ChildRun run = run_in_child(drop_root, std::string(kBuild) + "model rw/old.txt\nclick save");
    if (run.status == kCannotPrepare) GTEST_SKIP() << "cannot become another user here";
    ASSERT_EQ(run.status, 0);
    expect_failed_save(run.dump);
    EXPECT_EQ(read_bytes("rw/old.txt"), precious_);
    EXPECT_EQ(entries("rw"), std::vector<std::string>{"old.txt"});
}

TEST_F(SaveFault, OntoAFullDisk) {
    write_bytes("full.txt", precious_);
    const ChildRun run = run_in_child(limit_file_size, std::string(kBuild) + "model full.txt\nclick save");
    ASSERT_EQ(run.status, 0);
    expect_failed_save(run.dump);
    EXPECT_EQ(read_bytes("full.txt"), precious_);
    EXPECT_EQ(entries("."), std::vector<std::string>{"full.txt"});

    // The same save without the limit succeeds: the limit was the cause.
    const Json ok = test::sheet_after(std::string(kBuild) + "model full.txt\nclick save");
    EXPECT_EQ(ok["messages"].size(), 1u);
    EXPECT_EQ(read_bytes("full.txt").size(), 242u);
}

TEST_F(SaveFault, OntoAFolderOrAnEmptyName) {
    fs::create_directory("dir");
    expect_failed_save(test::sheet_after(std::string(kBuild) + "model dir\nclick save"));
    expect_failed_save(test::sheet_after(std::string(kBuild) + "click save"));
    EXPECT_EQ(entries("."), std::vector<std::string>{"dir"});
    EXPECT_TRUE(entries("dir").empty());
}

}  // namespace
}  // namespace quorvel
