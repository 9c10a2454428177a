#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <ostream>

#include "commands/commands.h"
#include "files/save_load.h"
#include "mount_point.h"
#include "recalc/recalc.h"
#include "recording_prompter.h"
#include "support/harness.h"
#include "support/temp_folder.h"
#include "tool_run.h"
#include "untouched.h"

namespace quorvel {
namespace {

using test::entries;
using test::Json;
using test::kCannotPrepare;
using test::kConfirmBox;
using test::kSaveFailedBox;
using test::read_bytes;
using test::write_bytes;

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct ChildRun {  // NOLINT(bugprone-exception-escape): a test's own record
    int status = -1;
    Json dump;
};

// Everything the child writes to `fd` until it closes it, then its wait status.
std::string read_until_exit(int fd, pid_t pid, int& status) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    waitpid(pid, &status, 0);
    return out;
}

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
    int status = 0;
    const std::string out = read_until_exit(fds[0], pid, status);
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
    // Not the saver's to write either (root's file for nobody): a writable file
    // alone would be written in place.
    if (geteuid() != 0) fs::permissions("ro/old.txt", fs::perms::owner_read);
    fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const char* const names[] = {"ro/old.txt", "ro/new.txt"};
    std::vector<ChildRun> runs;
    for (const char* name : names)
        runs.push_back(run_in_child(drop_root, std::string(kBuild) + "model " + name + "\nclick save"));
    fs::permissions("ro", fs::perms::owner_all);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(names[i]);
        if (runs[i].status == kCannotPrepare) GTEST_SKIP() << "cannot become another user here";
        ASSERT_EQ(runs[i].status, 0);
        expect_failed_save(runs[i].dump);
    }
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

// What a folder holds, as lstat and the bytes show it; a save that fails must
// leave every entry as it was, and no temporary beside them.
struct Node {
    mode_t mode = 0;  // type and permission bits
    uid_t uid = 0;
    gid_t gid = 0;
    ino_t ino = 0;
    dev_t rdev = 0;
    std::string content;  // the bytes of a file, the text of a link
    bool operator==(const Node&) const = default;
};

void PrintTo(const Node& n, std::ostream* os) {
    *os << "mode " << std::oct << n.mode << std::dec << " owner " << n.uid << ":" << n.gid << " inode " << n.ino
        << " rdev " << n.rdev << " \"" << n.content << "\"";
}

using Tree = std::map<std::string, Node>;

Tree snapshot() {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(".")) {
        const std::string path = e.path().lexically_relative(".").string();
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        Node n{st.st_mode, st.st_uid, st.st_gid, st.st_ino, st.st_rdev, {}};
        if (S_ISREG(st.st_mode)) n.content = read_bytes(path);
        if (S_ISLNK(st.st_mode)) n.content = fs::read_symlink(path).string();
        tree[path] = n;
    }
    return tree;
}

bool make_file(const std::string& name, mode_t mode, const std::string& bytes = "precious build\r\n") {
    write_bytes(name, bytes);
    return chmod(name.c_str(), mode) == 0;
}

// Empty when the folder is ready, else why the row cannot run here.
using Setup = std::function<std::string()>;

std::string nothing() { return ""; }
std::string old_file(const std::string& name, mode_t mode) {
    return make_file(name, mode) ? "" : "cannot make " + name;
}

struct FaultRow {
    const char* label;
    ClassId id;
    std::string name;      // as typed into the name box
    std::string replaced;  // the path that a save writes, once links are followed
    Setup setup;
    const char* cause;  // what the command line says after a failed save
    rlim_t size_limit = RLIM_INFINITY;
    int saves = 1;  // a long name used to save once and then fail
    bool saved = false;
    mode_t new_mode = 0644;  // with umask 022
    uid_t new_uid = 0;       // for a replaced file: its old owner; else whoever saves
    gid_t new_gid = 0;
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.label; }

std::string repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

const std::string kHan = "\xE5\xBB\xBA";  // three bytes in UTF-8

std::vector<FaultRow> fault_rows() {
    const uid_t me = geteuid();
    const gid_t my_group = getegid();
    std::vector<FaultRow> rows = {
        {"FileSizeLimit100", ClassId::warr, "full.txt", "full.txt", [] { return old_file("full.txt", 0644); },
         "File too large", 100},
        // A Warrior file is 240 bytes and just fits; a Seyan'Du file is one byte more.
        {"FileSizeLimit240Fits", ClassId::warr, "full.txt", "full.txt", [] { return old_file("full.txt", 0640); }, "",
         240, 1, true, 0640, me, my_group},
        {"FileSizeLimit240OneByteOver", ClassId::seyan, "full.txt", "full.txt",
         [] { return old_file("full.txt", 0644); }, "File too large", 240},
        {"Name249Ascii", ClassId::mage, std::string(249, 'n'), std::string(249, 'n'), nothing, "", RLIM_INFINITY, 2,
         true, 0644, me, my_group},
        {"Name255Ascii", ClassId::mage, std::string(255, 'n'), std::string(255, 'n'), nothing, "", RLIM_INFINITY, 2,
         true, 0644, me, my_group},
        {"Name249MultiByte", ClassId::mage, repeat(kHan, 83), repeat(kHan, 83), nothing, "", RLIM_INFINITY, 2, true,
         0644, me, my_group},
        {"Name255MultiByte", ClassId::mage, repeat(kHan, 85), repeat(kHan, 85), nothing, "", RLIM_INFINITY, 2, true,
         0644, me, my_group},
        {"Name256", ClassId::mage, std::string(256, 'n'), std::string(256, 'n'), nothing, "File name too long"},
        {"Fifo", ClassId::warr, "pipe", "pipe", [] { return mkfifo("pipe", 0640) == 0 ? "" : "cannot make a FIFO"; },
         "not a regular file"},
        {"DeviceNode", ClassId::warr, "nullcopy", "nullcopy",
         [] {
             // The same device as /dev/null.
             return mknod("nullcopy", S_IFCHR | 0666, makedev(1, 3)) == 0
                        ? ""
                        : std::string("mknod is not allowed here: ") + std::strerror(errno);
         },
         "not a regular file"},
        {"Socket", ClassId::warr, "sock", "sock",
         [] {
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::strcpy(a.sun_path, "sock");
             const bool made = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
             if (s >= 0) close(s);
             return made ? "" : "cannot make a socket";
         },
         "not a regular file"},
        {"Folder", ClassId::warr, "dir", "dir", [] { return fs::create_directory("dir") ? "" : "cannot make dir"; },
         "Is a directory"},
        {"LinkToAFifo", ClassId::warr, "link", "far/pipe",
         [] {
             fs::create_directory("far");
             fs::create_symlink("far/pipe", "link");
             return mkfifo("far/pipe", 0600) == 0 ? "" : "cannot make a FIFO";
         },
         "not a regular file"},
        {"LinkLoop", ClassId::warr, "a", "a",
         [] {
             fs::create_symlink("b", "a");
             fs::create_symlink("a", "b");
             return "";
         },
         "Too many levels of symbolic links"},
        // Whoever runs it, root included (the tests run as root here).
        {"ReadOnly0444", ClassId::warr, "ro.txt", "ro.txt", [] { return old_file("ro.txt", 0444); },
         "Permission denied"},
        {"OwnerMayNotWrite0066", ClassId::warr, "ro.txt", "ro.txt", [] { return old_file("ro.txt", 0066); },
         "Permission denied"},
        {"Replace0600KeepsItsBits", ClassId::warr, "mine.txt", "mine.txt", [] { return old_file("mine.txt", 0600); },
         "", RLIM_INFINITY, 1, true, 0600, me, my_group},
        {"ReplaceKeepsOwnerAndGroup", ClassId::warr, "theirs.txt", "theirs.txt",
         [] {
             if (geteuid() != 0) return std::string("only root may give a file away");
             const std::string made = old_file("theirs.txt", 0640);
             return !made.empty() || chown("theirs.txt", kNobody, kNobody) == 0 ? made : "cannot chown";
         },
         "", RLIM_INFINITY, 1, true, 0640, kNobody, kNobody},
        // The name gets a new file; the other link keeps the old one.
        {"HardLinkSplits", ClassId::warr, "a.txt", "a.txt",
         [] {
             fs::create_directory("other");
             const std::string made = old_file("a.txt", 0644);
             return !made.empty() || link("a.txt", "other/b.txt") == 0 ? made : "cannot make a hard link";
         },
         "", RLIM_INFINITY, 1, true, 0644, me, my_group},
        {"ThroughALink", ClassId::warr, "link", "far/build.txt",
         [] {
             fs::create_directory("far");
             fs::create_symlink("far/build.txt", "link");
             return old_file("far/build.txt", 0640);
         },
         "", RLIM_INFINITY, 1, true, 0640, me, my_group},
        {"ThroughADanglingLink", ClassId::warr, "near/link", "far/build.txt",
         [] {
             fs::create_directory("far");
             fs::create_directory("near");
             fs::create_symlink("../far/./build.txt", "near/link");
             return "";
         },
         "", RLIM_INFINITY, 1, true, 0644, me, my_group},
    };
    return rows;
}

struct SaveRun {
    int status = -1;
    std::string boxes;
};

// Saves in a child, which may set a file-size limit for itself as a user's
// shell would; SIGXFSZ is ignored as both programs do at start.
SaveRun save_in_child(const FaultRow& row) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        umask(022);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{row.size_limit, row.size_limit};
        if (row.size_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kCannotPrepare);
        test::RecordingPrompter prompter;
        std::string out;
        for (int i = 0; i < row.saves; ++i) {
            Sheet sheet(row.id);
            load_initialisation(sheet);
            set_model_text(sheet, row.name);
            DiskFiles disk;
            save_Click(sheet, prompter, disk);
            out = prompter.boxes() + "model:" + sheet.model + "\ncause:" + disk.failure() + "\n";
        }
        if (write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    SaveRun run;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) run.boxes.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

class SaveFaultTable : public test::TempFolderTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(SaveFaultTable, MessageAndFolder) {
    const FaultRow& row = GetParam();
    const std::string why = row.setup();
    if (!why.empty()) GTEST_SKIP() << why;
    const Tree before = snapshot();

    const SaveRun run = save_in_child(row);
    ASSERT_EQ(run.status, 0);
    std::string boxes;
    for (int i = 0; i < row.saves; ++i) boxes += kConfirmBox + (row.saved ? "" : kSaveFailedBox);
    EXPECT_EQ(run.boxes, boxes + "model:" + (row.saved ? row.name : "") + "\ncause:" + row.cause + "\n");

    Tree after = snapshot();
    if (!row.saved) {
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_TRUE(after.count(row.replaced));
    const Node made = after[row.replaced];
    EXPECT_EQ(made.mode, S_IFREG | row.new_mode) << std::oct << made.mode;
    EXPECT_EQ(made.uid, row.new_uid);
    EXPECT_EQ(made.gid, row.new_gid);
    EXPECT_EQ(made.content, test::untouched(std::string(class_rules(row.id).tag)));
    Tree rest = before;
    if (rest.count(row.replaced)) {
        EXPECT_NE(made.ino, rest[row.replaced].ino);
    }
    // Everything else, the other hard link and the symbolic link included, is as it was.
    rest.erase(row.replaced);
    after.erase(row.replaced);
    EXPECT_EQ(after, rest);
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveFaultTable, ::testing::ValuesIn(fault_rows()),
                         [](const ::testing::TestParamInfo<FaultRow>& row) { return row.param.label; });

// The command-line tool itself, started under a file-size limit as by
// `prlimit --fsize=100`: it must not be killed by SIGXFSZ.
TEST_F(SaveFault, TheToolLivesPastAFileSizeLimit) {
    write_bytes("a.txt", precious_);
    write_bytes("save.script", std::string(kBuild) + "model a.txt\nclick save\ndump\n");
    const test::ToolRun run = test::run_tool({"script", "save.script"}, [] {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{100, 100};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    ASSERT_LT(run.status, 128) << "killed by signal " << run.status - 128;
    EXPECT_EQ(run.status, 0);
    expect_failed_save(Json::parse(run.out));
    EXPECT_EQ(read_bytes("a.txt"), precious_);
    EXPECT_EQ(entries("."), (std::vector<std::string>{"a.txt", "save.script"}));
}

// Where the windows show their one text, the command line names the cause.
TEST_F(SaveFault, PlanSaysWhyItsSaveFailed) {
    fs::create_directory("dir");
    write_bytes("full.txt", precious_);
    const auto any = [] { return true; };
    struct Row {
        const char* name;
        std::function<bool()> prepare;
        const char* cause;
    };
    const Row rows[] = {
        {"full.txt", limit_file_size, "File too large"},
        {"no such folder/x.txt", any, "No such file or directory"},
        {"dir", any, "Is a directory"},
        {"dir/", any, "Is a directory"},
        {"/dev/null", any, "not a regular file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const test::ToolRun run =
            test::run_tool({"plan", "warr", "--reach", "Dagger=8", "--save", row.name, "--force"}, row.prepare);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("quorvel-cli: ") + row.name + ": cannot save: " + row.cause + "\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(read_bytes("full.txt"), precious_);
    EXPECT_EQ(entries("."), (std::vector<std::string>{"dir", "full.txt"}));
}

TEST_F(SaveFault, PlanOntoAFullDiskSaysSo) {
    fs::create_directory("disk");
    // One page, taken by the file below.
    const test::MountPoint disk("quorvel-full", "disk", "tmpfs", 0, "size=4k");
    if (!disk.why().empty()) GTEST_SKIP() << disk.why();
    write_bytes("disk/filler", std::string(4096, 'f'));
    ASSERT_EQ(read_bytes("disk/filler").size(), 4096u);
    const test::ToolRun run =
        test::run_tool({"plan", "warr", "--reach", "Dagger=8", "--save", "disk/planned.txt"}, [] { return true; });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quorvel-cli: disk/planned.txt: cannot save: No space left on device\n");
    EXPECT_EQ(entries("disk"), std::vector<std::string>{"filler"});
}

ino_t inode(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A plain write works where the user may write the file but not its folder, so
// the save does it that way; the build is as a save elsewhere writes it.
TEST_F(SaveFault, AWritableFileInAFolderClosedToTheUserIsWrittenInPlace) {
    test::sheet_after(std::string(kBuild) + "model elsewhere.txt\nclick save");
    fs::create_directory("shut");
    write_bytes("shut/build.txt", std::string(300, 'o'));
    // As root the folder is root's and the file nobody's; otherwise both are the user's.
    if (geteuid() == 0 && chown("shut/build.txt", kNobody, kNobody) != 0) GTEST_SKIP() << "cannot give nobody a file";
    fs::permissions("shut", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const ino_t before = inode("shut/build.txt");
    const ChildRun run = run_in_child(drop_root, std::string(kBuild) + "model shut/build.txt\nclick save");
    fs::permissions("shut", fs::perms::owner_all);
    if (run.status == kCannotPrepare) GTEST_SKIP() << "cannot become another user here";
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.dump["messages"].size(), 1u);
    EXPECT_EQ(run.dump["model"], "shut/build.txt");
    EXPECT_EQ(read_bytes("shut/build.txt"), read_bytes("elsewhere.txt"));
    EXPECT_EQ(inode("shut/build.txt"), before);
    EXPECT_EQ(entries("shut"), std::vector<std::string>{"build.txt"});
}

// A file bind-mounted over another (as into a container) cannot be renamed
// over, and its folder may be mounted read-only; the file itself is written.
TEST_F(SaveFault, ABindMountedFileIsWrittenInPlace) {
    test::sheet_after(std::string(kBuild) + "model elsewhere.txt\nclick save");
    for (const bool read_only_folder : {false, true}) {
        SCOPED_TRACE(read_only_folder ? "in a folder mounted read-only" : "in a writable folder");
        fs::remove_all("box");
        fs::create_directory("box");
        write_bytes("box/build.txt", "the file under the mount");
        write_bytes("outside.txt", std::string(300, 'o'));
        const test::MountPoint folder("box", "box", nullptr, MS_BIND);
        if (!folder.why().empty()) GTEST_SKIP() << folder.why();
        if (read_only_folder && mount(nullptr, "box", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "cannot mount a folder read-only here: " << std::strerror(errno);
        const test::MountPoint file("outside.txt", "box/build.txt", nullptr, MS_BIND);
        ASSERT_EQ(file.why(), "");
        const ino_t before = inode("outside.txt");

        const Json s = test::sheet_after(std::string(kBuild) + "model box/build.txt\nclick save");
        EXPECT_EQ(s["messages"].size(), 1u);
        EXPECT_EQ(s["model"], "box/build.txt");
        EXPECT_EQ(read_bytes("outside.txt"), read_bytes("elsewhere.txt"));
        EXPECT_EQ(inode("outside.txt"), before);
        EXPECT_EQ(entries("box"), std::vector<std::string>{"build.txt"});
    }
    EXPECT_EQ(read_bytes("box/build.txt"), "the file under the mount");
}

}  // namespace
}  // namespace quorvel
