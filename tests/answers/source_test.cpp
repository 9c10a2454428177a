/*
 * Checks how text from outside is made printable and how an input file is read. escaped is tested
 * alone first, because quoted_start is expected to show its characters in the same escaped form,
 * cut after forty of them. read_input is tested on real files, and gives either the bytes or a
 * problem in words. The tables pair each input with its exact expected text, so a change of
 * wording fails here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "answers/source.h"
#include "answers/text.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

TEST(Escaped, KeepsTextAndShowsControlsAndStrayBytes) {
    // Some literals are split in two because a hex escape takes every hex digit that follows:
    // "\x9b2J" in one piece would read the 2 as part of the escape. The NUL case gives its length,
    // 8, since a string built from a plain literal would end at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"warrior.txt", "warrior.txt"},
        {"\xc3\x89lise's build.txt", "\xc3\x89lise's build.txt"},  // UTF-8 stays
        {"caf\xe9.txt", "caf\\xe9.txt"},                           // Latin-1, not UTF-8
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"a\tb\r\nc\x07\x7f", "a\\tb\\r\\nc\\x07\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"\xc2\x9b"
         "2J",
         "\\xc2\\x9b2J"},            // a C1 control, the one-byte CSI
        {"\xc2\x9f", "\\xc2\\x9f"},  // the last C1 control
        {"no\xc2\xa0"
         "break",
         "no\xc2\xa0"
         "break"},                            // the first character past them, a no-break space
        {"\xe2\x82", "\\xe2\\x82"},           // a sequence cut short
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const auto& [bytes, shown] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(answers::escaped(bytes), shown);
    }
}

TEST(QuotedStart, QuotesTheStartOfATextEscaped) {
    const std::string forty(40, 'a');
    // Each BEL is one character but four once escaped. The 45 BELs below must therefore give 40
    // whole escapes and the dots, not 40 characters of escape text.
    std::string bells;
    for (int k = 0; k < 40; ++k) bells += "\\x07";
    const std::pair<std::string, std::string> cases[] = {
        {"", "''"},
        {"Sword", "'Sword'"},
        {forty, "'" + forty + "'"},
        {forty + "b", "'" + forty + "...'"},
        {"\x1b[2J", "'\\x1b[2J'"},
        // A character is a character, however many bytes or escapes it takes.
        {std::string(39, 'a') + "\xc3\x89" + "tail", "'" + std::string(39, 'a') + "\xc3\x89...'"},
        {std::string(39, 'a') + "\xff" + "tail", "'" + std::string(39, 'a') + "\\xff...'"},
        {std::string(45, '\x07'), "'" + bells + "...'"},
    };
    for (const auto& [text, shown] : cases) {
        // The trace shows the escaped text, so a failing case prints no raw control bytes.
        SCOPED_TRACE(answers::escaped(text));
        EXPECT_EQ(answers::quoted_start(text), shown);
    }
}

class ReadInput : public test::TempFolderTest {};

TEST_F(ReadInput, SaysWhyThereAreNoBytes) {
    test::write_bytes("small.txt", "warr\r\n");
    // The limit is inclusive: a file of exactly kLargestFile bytes is read, and one byte more is
    // refused.
    test::write_bytes("just right.txt", std::string(answers::kLargestFile, 'x'));
    test::write_bytes("big.txt", std::string(answers::kLargestFile + 1, 'x'));
    std::filesystem::create_directory("folder");
    const std::pair<const char*, const char*> failures[] = {
        {"missing.txt", "no such file"},
        {"small.txt/inner", "no such file"},
        {"", "no such file"},
        {"folder", "a folder, not a file"},
        {"big.txt", "larger than 16 MiB: not a character file"},
    };
    for (const auto& [name, problem] : failures) {
        SCOPED_TRACE(name);
        const answers::Input input = answers::read_input(name);
        EXPECT_FALSE(input.bytes);
        EXPECT_EQ(input.problem, problem);
    }
    // The second argument only changes what the message says the file is not; the limit stays the
    // same.
    EXPECT_EQ(answers::read_input("big.txt", "a script").problem, "larger than 16 MiB: not a script");
    EXPECT_EQ(answers::read_input("small.txt").bytes, "warr\r\n");
    EXPECT_EQ(answers::read_input("just right.txt").bytes->size(), answers::kLargestFile);
}

}  // namespace
}  // namespace quorvel
