/*
 * Checks the text form of a character sheet both ways: writing a sheet out, splitting text into
 * fields, and reading a whole file back into header values and pairs. Tables of cases drive much
 * of it. The untouched() text is the expected output of the writer and also the good input of the
 * reader, which holds both to one format.
 */
#include <gtest/gtest.h>

#include "files/character_file.h"
#include "recalc/recalc.h"
#include "untouched.h"

namespace quorvel {
namespace {

using test::untouched;

TEST(CharacterFileText, AnUntouchedSheetOfEachClass) {
    // The sizes differ by the tag alone, as seyan is one byte longer than warr or mage. The 76
    // line ends are 4 header lines plus 2 lines for each of 36 pairs.
    const std::pair<ClassId, std::size_t> cases[] = {{ClassId::warr, 240}, {ClassId::mage, 240}, {ClassId::seyan, 241}};
    for (const auto& [id, size] : cases) {
        const Sheet s = new_sheet(id);
        const std::string text = character_file_text(s);
        EXPECT_EQ(text.size(), size);
        EXPECT_EQ(text, untouched(std::string(class_rules(id).tag)));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 76);
    }
    const std::string w = character_file_text(new_sheet(ClassId::warr));
    // Spelled out byte by byte so that this check does not lean on untouched(). The array has no
    // closing zero, so sizeof gives exactly the 24 bytes to compare.
    const unsigned char head[] = {0x77, 0x61, 0x72, 0x72, 0x0D, 0x0A, 0x30, 0x0D, 0x0A, 0x30, 0x0D, 0x0A,
                                  0x20, 0x30, 0x20, 0x0D, 0x0A, 0x31, 0x30, 0x0D, 0x0A, 0x30, 0x0D, 0x0A};
    EXPECT_EQ(w.substr(0, sizeof head), std::string(reinterpret_cast<const char*>(head), sizeof head));
}

TEST(CharacterFileText, TheAthleteLine) {
    const std::pair<double, const char*> cases[] = {{0, " 0 "}, {30, " 30 "}, {-3, "-3 "}, {7.5, " 7.5 "}};
    for (const auto& [athl, line] : cases) {
        Sheet s = new_sheet(ClassId::warr);
        s.athl = athl;
        const std::string text = character_file_text(s);
        // The athlete line starts at offset 12: 6 bytes for the tag line, then two lines of 3
        // bytes each. A negative value has its minus sign where others have a blank.
        EXPECT_EQ(text.substr(12, text.find("\r\n", 12) - 12), line);
    }
}

TEST(FieldReader, FieldsEndAtCommasAndLineEndsWithBlanksDropped) {
    FieldReader r(" a , b\r\n\tc\t\nd\re,\r\n\"q\"");
    std::vector<std::string> fields;
    std::vector<int> lines;
    while (!r.at_end()) {
        // Read before next(), so it gives the line of the coming field. CR LF counts as one line
        // end, and so does a lone LF or CR.
        lines.push_back(r.line());
        fields.push_back(*r.next());
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b", "c", "d", "e", "", "\"q\""}));
    EXPECT_EQ(lines, (std::vector<int>{1, 1, 2, 3, 4, 4, 5}));
    EXPECT_FALSE(r.next());
}

struct ReadCase {
    const char* name;
    std::string bytes;
    ReadStatus status;
    // Counted from 1, and compared only when the status is not ok.
    int line;
    std::size_t pairs;
};

TEST(ReadCharacterFile, AcceptsWhatSaveWritesAndReportsWhereItStops) {
    const std::string good = untouched("warr");
    const std::string header = "warr\r\n0\r\n0\r\n 0 \r\n";
    const ReadCase cases[] = {
        {"untouched", good, ReadStatus::ok, 0, 36},
        {"comma separated", "warr,1,2,5,10,0,11,3", ReadStatus::ok, 0, 2},
        {"LF line ends", "warr\n0\n0\n0\n10\n0\n", ReadStatus::ok, 0, 1},
        {"no final line end", header + "10\r\n0", ReadStatus::ok, 0, 1},
        {"header only", header, ReadStatus::ok, 0, 0},
        {"empty athlete", "warr\r\n0\r\n0\r\n\r\n", ReadStatus::ok, 0, 0},
        {"empty ticks read as 0", "warr\r\n\r\n\r\n 0 \r\n", ReadStatus::ok, 0, 0},
        {"other class", untouched("mage"), ReadStatus::wrong_class, 1, 0},
        {"tag in capitals", "WARR\r\n", ReadStatus::wrong_class, 1, 0},
        {"empty file", "", ReadStatus::failed, 1, 0},
        {"tag only", "warr\r\n", ReadStatus::failed, 2, 0},
        {"Hardcore not a number", "warr\r\nx\r\n0\r\n 0 \r\n", ReadStatus::failed, 2, 0},
        {"Hardcore 3", "warr\r\n3\r\n0\r\n 0 \r\n", ReadStatus::failed, 2, 0},
        {"Maxing Bless -1", "warr\r\n0\r\n-1\r\n 0 \r\n", ReadStatus::failed, 3, 0},
        {"athlete not a number", "warr\r\n0\r\n0\r\n abc \r\n", ReadStatus::failed, 4, 0},
        {"ends after a base text", header + "10\r\n", ReadStatus::failed, 6, 0},
        {"blank line after the last pair", good + "\r\n", ReadStatus::failed, 77, 36},
        {"a 37th pair", good + "1\r\n0\r\n", ReadStatus::failed, 77, 36},
        {"byte-order mark before the tag", "\xEF\xBB\xBF" + good, ReadStatus::ok, 0, 36},
        {"byte-order mark before the Hardcore field",
         "warr\r\n\xEF\xBB\xBF"
         "0\r\n0\r\n 0 \r\n",
         ReadStatus::failed, 2, 0},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBFwarr\r\n", ReadStatus::wrong_class, 1, 0},
        {"comma inside a base text", header + "1,0\r\n" + good.substr(header.size() + 4), ReadStatus::failed, 76, 36},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read_character_file(c.bytes, "warr");
        EXPECT_EQ(r.status, c.status) << r.reason;
        if (c.status != ReadStatus::ok) {
            EXPECT_EQ(r.line, c.line);
        }
        if (c.status != ReadStatus::wrong_class) {
            EXPECT_EQ(r.file.rows.size(), c.pairs);
        }
    }
    // The state 1.4 is read as 1, while the athlete value keeps its sign and fraction.
    const ReadResult states = read_character_file("warr,1.4,2,-7.5", "warr");
    EXPECT_EQ(states.file.hc, 1);
    EXPECT_EQ(states.file.maxbless, 2);
    EXPECT_EQ(states.file.athl, -7.5);
}

TEST(FirstField, SkipsAByteOrderMarkBeforeTheTagOnly) {
    EXPECT_EQ(first_field("\xEF\xBB\xBFseyan\r\n0\r\n"), "seyan");
    EXPECT_EQ(first_field("\xEF\xBBseyan\r\n"), "\xEF\xBBseyan");  // a mark cut short is no mark
    // A mark with nothing after it leaves no field at all, not an empty one.
    EXPECT_EQ(first_field("\xEF\xBB\xBF"), std::nullopt);
}

}  // namespace
}  // namespace quorvel
