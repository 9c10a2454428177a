#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "files/save_load.h"
#include "support/temp_folder.h"
#include "untouched.h"
#include "watched_calls.h"

namespace quorvel {
namespace {

using test::entries;
using test::read_bytes;
using test::WatchedCalls;
using test::write_bytes;
using Trace = std::vector<std::string>;

// Longer than a new build, so that a write in place must also cut the rest.
const std::string kOld(300, 'o');
// 240 bytes: 17 for the head, 7 rows of 7 and 29 rows of 6, so 60 bytes of kOld would remain
// without a cut.
const std::string kNew = test::untouched("warr");

// The order that keeps the old file until the new one is complete on disk: the
// bytes synced and the file closed (where a network file system reports a
// failed write) before the rename, and the folder synced after it, so that the
// rename outlives a crash too.
const Trace kAtomicSave = {"openat temp",          "write temp",    "fsync temp",   "close temp",
                           "renameat temp target", "openat folder", "fsync folder", "close folder"};
// The cut comes after the write, so the old bytes go only once the new ones are in. No folder sync
// follows, since the name keeps its file.
const Trace kInPlace = {"openat target", "write target", "ftruncate target", "fsync target", "close target"};

Trace joined(Trace a, const Trace& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives 0 when there is no such file. A rename puts another inode under the name while a write in
// place keeps it, which contents alone could not tell apart.
ino_t inode(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? st.st_ino : 0;
}

class SaveOrder : public test::TempFolderTest {};

TEST_F(SaveOrder, TheNewFileIsOnDiskAndClosedBeforeTheRenameAndTheFolderAfterIt) {
    for (const bool old : {true, false}) {
        SCOPED_TRACE(old ? "over an old file" : "a new file");
        std::filesystem::remove("build.txt");
        if (old) write_bytes("build.txt", kOld);
        WatchedCalls calls;
        DiskFiles disk(calls);
        ASSERT_TRUE(disk.write("build.txt", kNew)) << disk.failure();
        EXPECT_EQ(calls.trace, kAtomicSave);
        EXPECT_EQ(disk.failure(), "");
        EXPECT_EQ(disk.warning(), "");
        EXPECT_EQ(read_bytes("build.txt"), kNew);
        EXPECT_EQ(entries("."), std::vector<std::string>{"build.txt"});
    }
}

TEST_F(SaveOrder, AFailingCallUpToTheRenameLeavesTheOldFileAsItWas) {
    bool renamed = false;
    for (const std::string& call : kAtomicSave) {
        SCOPED_TRACE(call);
        write_bytes("build.txt", kOld);
        const ino_t old_inode = inode("build.txt");
        WatchedCalls calls;
        calls.failures = {{call, EIO}};
        DiskFiles disk(calls);
        const bool saved = disk.write("build.txt", kNew);
        EXPECT_EQ(std::count(calls.trace.begin(), calls.trace.end(), call + " fails"), 1);
        if (!renamed) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(std::count(calls.trace.begin(), calls.trace.end(), "renameat temp target"), 0);
            EXPECT_EQ(disk.failure(), "Input/output error");
            EXPECT_EQ(read_bytes("build.txt"), kOld);
            EXPECT_EQ(inode("build.txt"), old_inode);
        } else {
            // Past the rename the new file stands and cannot be taken back; a
            // folder not synced may still lose it in a crash, and says so.
            EXPECT_TRUE(saved);
            EXPECT_EQ(read_bytes("build.txt"), kNew);
            EXPECT_EQ(disk.failure(), "");
            const bool unsynced = call == "openat folder" || call == "fsync folder";
            EXPECT_EQ(disk.warning(), unsynced ? "saved, but its folder could not be synced (Input/output error): a "
                                                 "crash may lose the save"
                                               : "");
        }
        // No temporary is left either way.
        EXPECT_EQ(entries("."), std::vector<std::string>{"build.txt"});
        renamed = renamed || call.rfind("renameat", 0) == 0;
    }
    EXPECT_TRUE(renamed);
}

TEST_F(SaveOrder, ShortAndInterruptedWritesStillWriteEveryByte) {
    WatchedCalls calls;
    calls.most_per_write = 7;
    calls.interrupt_first_write = true;
    DiskFiles disk(calls);
    ASSERT_TRUE(disk.write("build.txt", kNew)) << disk.failure();
    EXPECT_EQ(read_bytes("build.txt"), kNew);
    // Rounded up, 240 / 7 gives 35 writes, and the interrupted one is recorded too, without "
    // fails": 36 in all.
    EXPECT_EQ(std::count(calls.trace.begin(), calls.trace.end(), "write temp"),
              static_cast<long>((kNew.size() + 6) / 7 + 1));
}

// Another file takes the name between the check of the target and the open of
// the write in place: that file is not written.
TEST_F(SaveOrder, AFileSwappedInBeforeTheWriteInPlaceIsLeftAlone) {
    struct Swapping : WatchedCalls {
        int openat(int folder, const char* name, int flags, mode_t mode) override {
            if (std::string_view(name) == "build.txt") std::filesystem::rename("intruder.txt", "build.txt");
            return WatchedCalls::openat(folder, name, flags, mode);
        }
    };
    write_bytes("build.txt", kOld);
    write_bytes("intruder.txt", "not to be written");
    Swapping calls;
    calls.failures = {{"openat temp", EACCES}};
    DiskFiles disk(calls);
    EXPECT_FALSE(disk.write("build.txt", kNew));
    EXPECT_EQ(disk.failure(), "the file was moved or replaced during the save");
    EXPECT_EQ(read_bytes("build.txt"), "not to be written");
    EXPECT_EQ(std::count(calls.trace.begin(), calls.trace.end(), "write target"), 0);
}

struct PlaceRow {
    const char* label;
    bool old;  // an old file stands under the name
    // Keys are calls as the trace spells them, values the errno each one sets.
    std::map<std::string, int> failures;
    bool saved;
    Trace trace;
    const char* failure;
};

TEST_F(SaveOrder, WhereOnlyTheFileMayBeWrittenItIsWrittenInPlace) {
    const Trace no_temp = {"openat temp fails"};
    // The first four steps, up to closing the temporary, succeed before the rename is refused.
    const Trace no_rename = joined(Trace(kAtomicSave.begin(), kAtomicSave.begin() + 4), {"renameat temp target fails"});
    const Trace sync_fails =
        joined(no_temp, {"openat target", "write target", "ftruncate target", "fsync target fails", "close target"});
    const Trace close_fails =
        joined(no_temp, {"openat target", "write target", "ftruncate target", "fsync target", "close target fails"});
    // After a failed write nothing is cut or synced, but the descriptor is still closed.
    const Trace write_fails = joined(no_temp, {"openat target", "write target fails", "close target"});
    const Trace instead = joined(no_temp, kInPlace);
    const Trace after_rename = joined(no_rename, kInPlace);
    const std::pair<const std::string, int> shut = {"openat temp", EACCES};
    const char* const io = "Input/output error";
    const char* const full = "No space left on device";
    const PlaceRow rows[] = {
        {"folder closed to the user", true, {shut}, true, instead, ""},
        {"folder made immutable", true, {{"openat temp", EPERM}}, true, instead, ""},
        {"folder mounted read-only", true, {{"openat temp", EROFS}}, true, instead, ""},
        {"a bind-mounted file", true, {{"renameat temp target", EBUSY}}, true, after_rename, ""},
        {"sticky folder, another's file", true, {{"renameat temp target", EPERM}}, true, after_rename, ""},
        // A new file has nothing to write in place.
        {"new file, folder closed to the user", false, {shut}, false, no_temp, "Permission denied"},
        // Other failures are the disk's, and in place they would damage the file.
        {"no room for the temporary", true, {{"openat temp", ENOSPC}}, false, no_temp, full},
        {"rename fails otherwise", true, {{"renameat temp target", EIO}}, false, no_rename, io},
        {"in place, the fsync fails", true, {shut, {"fsync target", EIO}}, false, sync_fails, io},
        {"in place, the close fails", true, {shut, {"close target", EIO}}, false, close_fails, io},
        {"in place, the write fails", true, {shut, {"write target", ENOSPC}}, false, write_fails, full},
    };
    for (const PlaceRow& row : rows) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove("build.txt");
        if (row.old) write_bytes("build.txt", kOld);
        // For a row without an old file this is 0, which is never compared because that row does
        // not save.
        const ino_t old_inode = inode("build.txt");
        WatchedCalls calls;
        calls.failures = row.failures;
        DiskFiles disk(calls);
        EXPECT_EQ(disk.write("build.txt", kNew), row.saved);
        EXPECT_EQ(calls.trace, row.trace);
        EXPECT_EQ(disk.failure(), row.failure);
        // Matches the whole entry, so "write target fails" does not count: that row must still
        // hold kOld, which also shows that opening the target does not empty it.
        const bool wrote_in_place = std::count(row.trace.begin(), row.trace.end(), "write target") > 0;
        if (row.saved) {
            EXPECT_EQ(read_bytes("build.txt"), kNew);
            // The same inode proves that the fallback wrote into the existing file, even where a
            // rename was tried first.
            EXPECT_EQ(inode("build.txt"), old_inode);
        } else if (row.old && !wrote_in_place) {
            EXPECT_EQ(read_bytes("build.txt"), kOld);
        }
        EXPECT_EQ(entries("."), row.old ? std::vector<std::string>{"build.txt"} : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace quorvel
