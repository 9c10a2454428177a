/*
 * Runs file reading, loading and saving against a real folder holding FIFOs, devices, links,
 * folders and leftover temporaries. Reads that could block on a FIFO run in a child process under
 * an alarm, which reports back through its exit status. The save tests compare whole folder
 * listings, so a file too many or too few fails them. Since those listings are exact, each test
 * counts on starting in an empty working folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "commands/commands.h"
#include "files/save_load.h"
#include "recalc/recalc.h"
#include "recording_prompter.h"
#include "support/temp_folder.h"
#include "untouched.h"

namespace quorvel {
namespace {

using test::entries;
using test::read_bytes;
using test::write_bytes;

namespace fs = std::filesystem;

// Long enough for any open that does not block; a blocking one ends the child
// with SIGALRM instead of hanging the suite.
constexpr unsigned kWatchdogSeconds = 60;

// Names a fault for the child's stderr; a value outside the enumeration comes out as "?".
const char* fault_name(ReadFault f) {
    switch (f) {
        case ReadFault::none: return "none";
        case ReadFault::cannot_open: return "cannot_open";
        case ReadFault::not_regular: return "not_regular";
        case ReadFault::too_large: return "too_large";
        case ReadFault::cannot_read: return "cannot_read";
    }
    return "?";
}

class DiskFilesTest : public test::TempFolderTest {};

TEST_F(DiskFilesTest, OpenThenCheckThroughTheHandle) {
    write_bytes("ten.txt", "0123456789");
    write_bytes("eleven.txt", "0123456789A");
    write_bytes("empty.txt", "");
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    fs::create_symlink("pipe", "link-to-pipe");
    fs::create_symlink("ten.txt", "link-to-ten");
    struct Case {
        // A std::string, because one name holds a zero byte: the length 9 covers "ten.txt", the
        // zero and the x. Cut at the zero, it would name a file that exists, yet the open has to
        // fail.
        std::string name;
        ReadFault fault;
        // Null means that no bytes may come back, which differs from the "" of an empty file that
        // was read.
        const char* bytes;
    };
    const Case cases[] = {
        {"ten.txt", ReadFault::none, "0123456789"},  // exactly the limit
        {"link-to-ten", ReadFault::none, "0123456789"},
        {"empty.txt", ReadFault::none, ""},
        {"eleven.txt", ReadFault::too_large, nullptr},
        {"missing.txt", ReadFault::cannot_open, nullptr},
        {"", ReadFault::cannot_open, nullptr},
        {std::string("ten.txt\0x", 9), ReadFault::cannot_open, nullptr},
        {"folder", ReadFault::not_regular, nullptr},
        {"/dev/null", ReadFault::not_regular, nullptr},
        // Without a writer a blocking open of a FIFO never returns.
        {"pipe", ReadFault::not_regular, nullptr},
        {"link-to-pipe", ReadFault::not_regular, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed expectation inside the child would not reach the parent, so the child compares
        // for itself and exits with 0 or 1. Death by SIGALRM is no exit with code 0 and fails the
        // case too. The empty pattern accepts whatever is on stderr.
        EXPECT_EXIT(
            {
                alarm(kWatchdogSeconds);
                const FileRead r = read_opened_file(c.name, 10);
                const bool right = r.fault == c.fault && r.bytes.has_value() == (c.bytes != nullptr) &&
                                   (!c.bytes || *r.bytes == c.bytes);
                if (!right) std::fprintf(stderr, "got %s\n", fault_name(r.fault));
                std::_Exit(right ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
    // The default limit is 16 MiB.
    write_bytes("big.txt", std::string(kLargestCharacterFile, 'x'));
    EXPECT_EQ(read_opened_file("big.txt").bytes->size(), 16u * 1024 * 1024);
    // One byte past the limit is enough to be turned down, as with the eleven bytes above.
    write_bytes("big.txt", std::string(kLargestCharacterFile + 1, 'x'));
    EXPECT_EQ(read_opened_file("big.txt").fault, ReadFault::too_large);
}

// There is no child and no alarm here, so a read_file that did a blocking open of the pipe would
// hang the run. Reading /dev/zero to its end would not finish either.
TEST_F(DiskFilesTest, ReadFileTurnsDownWhatIsNoRegularFileBeforeOpeningIt) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    EXPECT_EQ(read_file("pipe").fault, ReadFault::not_regular);
    EXPECT_EQ(read_file("/dev/zero").fault, ReadFault::not_regular);
    EXPECT_EQ(read_file("missing").fault, ReadFault::cannot_open);
    write_bytes("b.txt", "warr\r\n");
    EXPECT_EQ(read_file("b.txt").bytes, "warr\r\n");
}

// Builds a sheet with edited rows, state and athlete value, so that a load which resets or half
// fills it shows up in a comparison. Initialisation comes first so that the edits land on a sheet
// that is already set up.
Sheet worked_sheet(const std::string& model) {
    Sheet s(ClassId::mage);
    load_initialisation(s);
    s.rows[0].base = "60";
    s.rows[22].base = "30";
    s.rows[22].gear = "4";
    set_hc_state(s, 1);
    athup_Click(s);
    athup_Click(s);
    calculate_Click(s);
    set_model_text(s, model);
    return s;
}

TEST_F(DiskFilesTest, LoadOfAFifoReturnsAtOnceAndLeavesTheSheet) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    fs::create_symlink("pipe", "link");
    // The link is tried as well, since a check of the name alone would see a link and not the FIFO
    // behind it.
    for (const char* name : {"pipe", "link"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                alarm(kWatchdogSeconds);
                Sheet sheet = worked_sheet(name);
                const Sheet before = sheet;
                test::RecordingPrompter prompter;
                load_Click(sheet, prompter);
                if (prompter.boxes() != test::kLoadFailedBox) std::fprintf(stderr, "%s", prompter.boxes().c_str());
                if (!(sheet == before)) std::fprintf(stderr, "the sheet changed\n");
                std::_Exit(prompter.boxes() == test::kLoadFailedBox && sheet == before ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Sets both times to the given number of seconds before now. A symbolic link gets the age itself,
// not its target. ASSERT_EQ leaves only this helper on failure; the calling test runs on.
void set_age(const std::string& name, std::time_t seconds) {
    const timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

TEST_F(DiskFilesTest, ASaveRemovesItsOwnLeftoversOlderThanAMinute) {
    fs::create_directory("sub");
    // Only Old123 in the top folder meets every condition: the leading dot, six letters or digits
    // at the end, and an age above 60 seconds. Old1234 has seven, Ol_123 has an underscore, and
    // one name lacks the dot. Half12 is 30 seconds old, which leaves a slow run half a minute
    // before it would count as a leftover.
    const std::pair<const char*, std::time_t> planted[] = {
        {".quorvel-save-Old123", 120},      {".quorvel-save-New123", 0},   {".quorvel-save-Half12", 30},
        {".quorvel-save-Old1234", 120},     {".quorvel-save-Ol_123", 120}, {"quorvel-save-Old123", 120},
        {"sub/.quorvel-save-Sub123", 3600},
    };
    for (const auto& [name, age] : planted) {
        write_bytes(name, "a build cut short by a crash");
        // The age is set after the write, which would otherwise bring the time back to now.
        set_age(name, age);
    }
    // A folder and a link with fitting names and ages must stay, as neither is a regular file.
    fs::create_directory(".quorvel-save-Dir123");
    set_age(".quorvel-save-Dir123", 120);
    fs::create_symlink("sub", ".quorvel-save-Lnk123");
    set_age(".quorvel-save-Lnk123", 120);

    ASSERT_TRUE(DiskFiles().write("x.txt", "new"));
    const std::vector<std::string> kept = {".quorvel-save-Dir123",
                                           ".quorvel-save-Half12",
                                           ".quorvel-save-Lnk123",
                                           ".quorvel-save-New123",
                                           ".quorvel-save-Ol_123",
                                           ".quorvel-save-Old1234",
                                           "quorvel-save-Old123",
                                           "sub",
                                           "x.txt"};
    EXPECT_EQ(entries("."), kept);
    // Only the folder that a save writes into.
    EXPECT_EQ(entries("sub"), std::vector<std::string>{".quorvel-save-Sub123"});
    // Saving into sub now clears the leftover there, and the count below shows that the top folder
    // lost and gained nothing.
    ASSERT_TRUE(DiskFiles().write("sub/y.txt", "new"));
    EXPECT_EQ(entries("sub"), std::vector<std::string>{"y.txt"});
    EXPECT_EQ(entries(".").size(), kept.size());
}

TEST_F(DiskFilesTest, ANameIsBytesNotText) {
    // Latin-1 bytes, no valid UTF-8: the file gets exactly this name.
    const std::string name = "caf\xE9 build \xFF.txt";
    Sheet saved(ClassId::warr);
    load_initialisation(saved);
    set_model_text(saved, name);
    test::RecordingPrompter prompter;
    save_Click(saved, prompter);
    EXPECT_EQ(prompter.boxes(), test::kConfirmBox);
    EXPECT_EQ(entries("."), std::vector<std::string>{name});
    EXPECT_EQ(read_bytes(name), test::untouched("warr"));

    Sheet loaded(ClassId::warr);
    load_initialisation(loaded);
    // Differs from the saved file, so the "1" at the end can only come from the load and not from
    // initialisation.
    loaded.rows[7].base = "40";
    set_model_text(loaded, name);
    test::RecordingPrompter loads;
    load_Click(loaded, loads);
    EXPECT_EQ(loads.boxes(), "");
    EXPECT_EQ(loaded.rows[7].base, "1");
}

}  // namespace
}  // namespace quorvel
