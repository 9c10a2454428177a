#include "files/build_code.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <string>
#include <vector>

#include "files/character_file.h"
#include "recalc/recalc.h"
#include "sheet/rules.h"
#include "support/builds.h"

namespace quorvel {
namespace {

using test::builds;

RC_GTEST_PROP(BuildCode, HoldsExactlyTheSavedBytesInAShortLine, ()) {
    const std::string file = *builds();
    const std::string code = build_code(file);
    RC_ASSERT(code.size() <= 200U);
    RC_ASSERT(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
              std::string::npos);
    RC_ASSERT(decode_build_code(code).bytes == file);
    // As chat apps pass it on.
    const std::size_t half = code.size() / 2;
    const std::string wrapped = "  \"quorvel:" + code.substr(0, half) + "\n " + code.substr(half) + "\"\r\n";
    RC_ASSERT(decode_build_code(wrapped).bytes == file);
    RC_ASSERT(looks_like_code(code));
}

// A changed character or a lost end is refused; a code never reads as
// another build.
RC_GTEST_PROP(BuildCode, ADamagedCodeIsRefused, ()) {
    const std::string code = build_code(*builds());
    const auto where = *rc::gen::inRange<std::size_t>(1, code.size());
    const char was = code[where];
    const char now =
        *rc::gen::suchThat(rc::gen::elementOf(std::string("ABCXYZabcxyz0189-_")), [was](char c) { return c != was; });
    std::string changed = code;
    changed[where] = now;
    const DecodedCode d = decode_build_code(changed);
    RC_ASSERT(!d.bytes);
    RC_ASSERT(d.problem == kDamagedCodeText);
    const auto cut = *rc::gen::inRange<std::size_t>(0, code.size());
    RC_ASSERT(!decode_build_code(code.substr(0, cut)).bytes);
}

TEST(BuildCode, AFreshSheetsCodeIsShort) {
    for (const ClassId id : kAllClasses) {
        const std::string file = character_file_text(new_sheet(id));
        const std::string code = build_code(file);
        SCOPED_TRACE(code);
        EXPECT_LE(code.size(), 24U);
        EXPECT_EQ(decode_build_code(build_link(file)).bytes, file);
    }
}

// Texts that are not whole numbers, and bytes that are no saved file at all,
// still come back byte for byte; they are only longer.
TEST(BuildCode, AnyBytesComeBack) {
    Sheet s = new_sheet(ClassId::seyan);
    s.rows[7].gear = "0.5";
    s.rows[8].gear = "1.79769313486231e+308";
    s.athl = 6;
    calculate_Click(s);
    const std::string odd[] = {character_file_text(s), "", "warr\r\n", "not a file at all", std::string(300, '\0')};
    for (const std::string& bytes : odd) {
        SCOPED_TRACE(bytes.substr(0, 20));
        EXPECT_EQ(decode_build_code(build_code(bytes)).bytes, bytes);
    }
}

TEST(BuildCode, WhatIsNoCodeSaysWhy) {
    const std::string code = build_code(character_file_text(new_sheet(ClassId::mage)));
    const std::pair<std::string, std::string> cases[] = {
        {"", std::string(kDamagedCodeText)},
        {"hello there", std::string(kDamagedCodeText)},
        {"quorvel:", std::string(kDamagedCodeText)},
        {"R" + code.substr(1), std::string(kNewerCodeText)},
        {"quorvel://Z" + code.substr(1), std::string(kNewerCodeText)},
        {"A" + code.substr(1), std::string(kDamagedCodeText)},
        {code + "A", std::string(kDamagedCodeText)},
        {std::string(kLongestCodeText + 1, 'Q'), std::string(kDamagedCodeText)},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const DecodedCode d = decode_build_code(text);
        EXPECT_FALSE(d.bytes);
        EXPECT_EQ(d.problem, problem);
    }
    EXPECT_EQ(decode_build_code("<" + code + ">").bytes, character_file_text(new_sheet(ClassId::mage)));
    EXPECT_EQ(decode_build_code("'QUORVEL:" + code + "='").bytes, character_file_text(new_sheet(ClassId::mage)));
}

// Codes whose check fits but whose inside no encoder writes: the reader stops
// at the first field it cannot take.
TEST(BuildCode, AnInsideNoCodeHoldsIsRefused) {
    const std::string insides[] = {
        std::string("\x01\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12),  // a difference past any number
        std::string("\x01\x03", 2),                                           // no fourth class
        std::string("\x01\x00\x00\x7f", 4),                                   // a text longer than the code
        std::string("\x04", 1),                                               // a flag no version knows
        std::string("\x02\x00", 2),                                           // not deflate
    };
    for (const std::string& inside : insides) {
        SCOPED_TRACE(testing::PrintToString(inside));
        EXPECT_EQ(decode_build_code(code_with_check(inside)).problem, kDamagedCodeText);
    }
}

TEST(BuildCode, ACodeIsToldFromAFileName) {
    const std::string code = build_code(character_file_text(new_sheet(ClassId::warr)));
    EXPECT_TRUE(looks_like_code(code));
    EXPECT_TRUE(looks_like_code("quorvel:anything"));
    for (const char* name : {"warrior.txt", "Quorvel build.txt", "-", "warr", "Q", "Qbuild.txt", "builds/Qabcdefgh"})
        EXPECT_FALSE(looks_like_code(name)) << name;
}

}  // namespace
}  // namespace quorvel
