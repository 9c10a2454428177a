#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "files/save_load.h"
#include "support/temp_folder.h"
#include "untouched.h"

namespace quorvel {
namespace {

using test::read_bytes;
using test::write_bytes;

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const char* const kSetting = "/proc/sys/fs/protected_symlinks";

// The kernel's setting for the length of one test, put back as it was after.
class ProtectedSymlinks {
public:
    explicit ProtectedSymlinks(int value) {
        std::ifstream in(kSetting);
        if (!(in >> old_) || !set(std::to_string(value))) why_ = std::string("cannot set ") + kSetting + " here";
    }
    ProtectedSymlinks(const ProtectedSymlinks&) = delete;
    ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
    ~ProtectedSymlinks() {
        if (why_.empty()) set(old_);
    }
    const std::string& why() const { return why_; }

private:
    static bool set(const std::string& value) {
        std::ofstream out(kSetting);
        out << value << '\n';
        out.flush();
        return static_cast<bool>(out);
    }
    std::string old_;
    std::string why_;
};

struct LinkRow {
    const char* label;
    const char* name;  // what the user types
    uid_t owner;       // of the link in the shared folder
    const char* leads_to;
    bool refused_when_protected;
};

// Root saving to a name in a shared sticky folder, where someone else may have
// put a link: the kernel follows such a link only for its owner or the
// folder's, and the save must keep to the same rule.
class SaveLinks : public test::TempFolderTest {};

TEST_F(SaveLinks, ASaveFollowsOnlyTheLinksTheKernelWouldFollow) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to set fs.protected_symlinks and plant another user's link";
    const std::string kNew = test::untouched("warr");
    const LinkRow rows[] = {
        {"another user's link to root's file", "shared/build.txt", kNobody, "../home/victim.txt", true},
        {"another user's link to no file yet", "shared/build.txt", kNobody, "../home/new.txt", true},
        {"root's link to another user's link", "home/mine", kNobody, "../home/victim.txt", true},
        {"a link of the folder's owner", "shared/build.txt", 0, "../home/victim.txt", false},
    };
    for (const int setting : {1, 0}) {
        const ProtectedSymlinks protect(setting);
        if (!protect.why().empty()) GTEST_SKIP() << protect.why();
        for (const LinkRow& row : rows) {
            SCOPED_TRACE(std::string(row.label) + (setting ? ", protected" : ", not protected"));
            fs::remove_all("shared");
            fs::remove_all("home");
            fs::create_directory("shared");
            fs::create_directory("home");
            ASSERT_EQ(chmod("shared", 01777), 0);
            write_bytes("home/victim.txt", "root's own file");
            fs::create_symlink(row.leads_to, "shared/build.txt");
            ASSERT_EQ(lchown("shared/build.txt", row.owner, row.owner), 0);
            fs::create_symlink("../shared/build.txt", "home/mine");

            DiskFiles disk;
            const bool refused = setting == 1 && row.refused_when_protected;
            EXPECT_EQ(disk.write(row.name, kNew), !refused);
            EXPECT_EQ(disk.failure(), refused ? "Permission denied" : "");
            const std::string target = std::string("home/") + fs::path(row.leads_to).filename().string();
            if (refused) {
                EXPECT_EQ(read_bytes("home/victim.txt"), "root's own file");
                EXPECT_FALSE(fs::exists("home/new.txt"));
            } else {
                EXPECT_EQ(read_bytes(target), kNew);
            }
            // The links themselves stay; nothing is left beside them.
            EXPECT_EQ(fs::read_symlink("shared/build.txt"), row.leads_to);
            EXPECT_EQ(test::entries("shared"), std::vector<std::string>{"build.txt"});
        }
    }
}

}  // namespace
}  // namespace quorvel
