/*
 * Checks the conversions from text to number and from number to text, 16-bit integer or grouped
 * figure. Tables of fixed cases pin down single results, and two rapidcheck properties send
 * generated values through to_text and back through to_number. Where an input can be refused the
 * result is an optional, so presence is compared as well as value. One test switches the locale,
 * which is state of the whole process, and has to put it back for the tests that follow.
 */
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "sheet/convert.h"

namespace quorvel {
namespace {

struct NumberCase {
    const char* text;
    std::optional<double> value;
};

// An empty expected value means that the text must be refused. Spaces and tabs around a number are
// dropped, but a leading newline is not accepted. The two ends of the range differ: 1e-400 is too
// small for a double and reads as 0, while 1e400 is too large and gives no value.
TEST(ToNumber, AcceptsTheNumberFormsAndNothingElse) {
    const NumberCase cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {"\t7\t", 7},
        {"+5", 5},
        {"-5", -5},
        {"2.50", 2.5},
        {".5", 0.5},
        {"5.", 5},
        {"1e3", 1000},
        {"1E3", 1000},
        {"1e+3", 1000},
        {"2.5e-1", 0.25},
        {"007", 7},
        {"-0", -0.0},
        {"1e308", 1e308},
        {"1e-400", 0},
        {"0e999999999999", 0},
        {"", {}},
        {"   ", {}},
        {"abc", {}},
        {"12a", {}},
        {"1,000", {}},
        {"1 000", {}},
        {"$5", {}},
        {"0x10", {}},
        {"inf", {}},
        {"nan", {}},
        {"Infinity", {}},
        {".", {}},
        {"-", {}},
        {"+", {}},
        {"e5", {}},
        {"1e", {}},
        {"1e+", {}},
        {"1.2.3", {}},
        {"--1", {}},
        {"+-1", {}},
        {"1e400", {}},
        {"-1e400", {}},
        {"12,5", {}},
        {"\n12", {}},
        {"1_000", {}},
        // Whole numbers of 16 to 21 digits: beyond 2^53 they read as the nearest
        // double, and beyond 2^64 they must not wrap around.
        {"1234567890123456", 1234567890123456.0},
        {"9999999999999999", 10000000000000000.0},
        {"-999999999999999", -999999999999999.0},
        {"12345678901234567", 12345678901234568.0},
        {"123456789012345678", 123456789012345680.0},
        {"1234567890123456789", 1234567890123456768.0},
        {"12345678901234567890", 12345678901234567168.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"99999999999999999999", 100000000000000000000.0},
        {"-99999999999999999999", -100000000000000000000.0},
        {"123456789012345678901", 123456789012345683968.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        auto got = to_number(c.text);
        // ASSERT_EQ leaves the test on a mismatch, so *got is read further down only when it holds
        // a value. The values themselves are compared exactly, without a tolerance.
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(*got, *c.value);
        }
    }
}

// Puts the process's locale back however the test ends.
struct LocaleGuard {
    // With a null argument setlocale only reports the current locale. The name is copied because a
    // later setlocale call may overwrite the buffer it points to.
    std::string before = std::setlocale(LC_ALL, nullptr);
    ~LocaleGuard() { std::setlocale(LC_ALL, before.c_str()); }
};

TEST(ToNumber, IgnoresTheLocale) {
    // Only a locale whose decimal point is not "." can show that it is ignored.
    const LocaleGuard guard;
    const char* chosen = nullptr;
    for (const char* n : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        // A successful setlocale has already switched the process, even if the decimal point then
        // turns out not to be a comma. The guard must therefore exist before this loop starts.
        if (std::setlocale(LC_ALL, n) && std::string(std::localeconv()->decimal_point) == ",") {
            chosen = n;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/setup.sh generates de_DE.UTF-8)";
    SCOPED_TRACE(chosen);
    EXPECT_EQ(to_number("1.5"), 1.5);
    EXPECT_FALSE(to_number("1,5"));
    EXPECT_EQ(to_text(1.5), "1.5");
    EXPECT_EQ(group_thousands(1234567), "1,234,567");
}

TEST(ToText, WritesPlainDigitsOrTheShortestForm) {
    // Whole numbers are written out up to 15 digits, and 1e15 is the first to take an exponent.
    // The largest double ends in ...23157e308 and would round up to 1.79769313486232e+308, which
    // is past the range and could not be read back; the expected text is cut to ...231 instead.
    // Infinities share that text, and NaN becomes "0".
    const std::pair<double, const char*> cases[] = {
        {10, "10"},
        {0, "0"},
        {-0.0, "0"},
        {-3, "-3"},
        {-0.5, "-0.5"},
        {12.5, "12.5"},
        {23.4567, "23.4567"},
        {5.35, "5.35"},
        {109.25, "109.25"},
        {0.1 + 0.2, "0.3"},  // needs 17 digits to read back exactly; 15 at most are written
        {999999999999999, "999999999999999"},
        {1e15, "1e+15"},
        {-1e15, "-1e+15"},
        {1e20, "1e+20"},
        {1.5e-7, "1.5e-07"},
        {1e308, "1e+308"},
        {std::numeric_limits<double>::max(), "1.79769313486231e+308"},
        {std::numeric_limits<double>::infinity(), "1.79769313486231e+308"},
        {-std::numeric_limits<double>::infinity(), "-1.79769313486231e+308"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(to_text(value), text);
    }
}

RC_GTEST_PROP(ToText, EveryTextReadsBack, (double value)) {
    const std::string text = to_text(value);
    const auto back = to_number(text);
    RC_ASSERT(back.has_value());
    RC_ASSERT(std::isfinite(*back));
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value)) RC_ASSERT(*back == value);
}

RC_GTEST_PROP(ToText, ValuesOfFifteenDigitsComeBackExactly, (long long mantissa, int exponent)) {
    // A value printed with 15 significant digits is one that to_text must not alter.
    const long long m = mantissa % 1000000000000000LL;
    // The remainders keep at most 15 digits and an exponent from -299 to 299. A large pair such as
    // 999999999999999e299 still exceeds the range of a double, and RC_PRE discards it.
    const int e = exponent % 300;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%llde%d", m, e);
    const auto value = to_number(buf);
    RC_PRE(value.has_value());  // beyond the range of numbers
    RC_ASSERT(to_number(to_text(*value)) == *value);
}

TEST(Conversions, IntPartRoundingAndGrouping) {
    // int_part rounds down, not towards zero, which shows only on negative numbers: -0.1 gives -1.
    EXPECT_EQ(int_part(7.9), 7);
    EXPECT_EQ(int_part(-2.5), -3);
    EXPECT_EQ(int_part(-0.1), -1);

    // Halves go to the even neighbour, and the range is checked after rounding. So 32767.5 becomes
    // 32768 and is refused, while -32768.5 becomes -32768 and still fits.
    const std::pair<double, std::optional<std::int16_t>> int16_cases[] = {
        {2.5, 2},           {3.5, 4},
        {-2.5, -2},         {-32768, -32768},
        {32767, 32767},     {32767.5, {}},
        {-32768.5, -32768}, {-32769, {}},
        {40000, {}},        {std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const auto& [value, expected] : int16_cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(to_int16(value), expected);
    }
    EXPECT_FALSE(to_int16("40000"));
    EXPECT_FALSE(to_int16("abc"));
    EXPECT_EQ(to_int16(" 12 "), 12);
    // Unlike to_int16, clamp_int16 has a result for each input here: the nearest limit when out of
    // range, and 0 for NaN.
    EXPECT_EQ(clamp_int16(40000), 32767);
    EXPECT_EQ(clamp_int16(-1e300), -32768);
    EXPECT_EQ(clamp_int16(std::numeric_limits<double>::quiet_NaN()), 0);

    EXPECT_EQ(round4(2.14069514), 2.1407);
    EXPECT_EQ(round4(5.62199), 5.622);
    EXPECT_EQ(round4(31.62277660168379), 31.6228);
    EXPECT_EQ(round4(10), 10);

    // The number is rounded to a whole one before the commas are placed, so 999.5 gains a digit
    // and a comma.
    const std::pair<double, const char*> groups[] = {
        {0, "0"},          {999, "999"},     {1000, "1,000"},     {12345678, "12,345,678"}, {1234567, "1,234,567"},
        {-1234, "-1,234"}, {999.5, "1,000"}, {100000, "100,000"},
    };
    for (const auto& [value, text] : groups) {
        SCOPED_TRACE(text);
        EXPECT_EQ(group_thousands(value), text);
    }
}

}  // namespace
}  // namespace quorvel
