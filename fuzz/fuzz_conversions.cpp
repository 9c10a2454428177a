// The number conversions: whatever to_number accepts, to_text writes a text that
// reads back (to the same value wherever 15 significant digits can hold it),
// and nothing crashes.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "sheet/convert.h"

using namespace quorvel;
using fuzz::require;

namespace {

// A value taken from raw input bytes may be NaN or infinite, so the first three checks hold for
// every double: even then to_text must give text that to_number reads as a finite number.
void check_value(double v) {
    const std::string text = to_text(v);
    const auto back = to_number(text);
    require(back.has_value(), "to_text writes a number");
    require(std::isfinite(*back), "to_text writes a finite number");
    require(to_text(*back) == text, "to_text is stable");
    if (std::isfinite(v)) {
        // Rounds v to 15 significant digits and reads it back, to learn whether 15 digits identify
        // it. 0.1 survives this and must come back exactly; 0.30000000000000004 turns into 0.3, so
        // only the stability of its text is required.
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        double fifteen = 0;
        std::from_chars(buf, r.ptr, fifteen, std::chars_format::general);
        if (fifteen == v && std::fabs(v) <= kLargestShown) require(*back == v, "a 15-digit value comes back exactly");
    }
    (void)group_thousands(v);
    (void)to_int16(v);
    (void)clamp_int16(v);
    (void)round4(v);
    (void)int_part(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto v = to_number(text)) {
        require(!std::isnan(*v) && std::isfinite(*v), "to_number gives a finite number");
        check_value(*v);
    }
    (void)to_int16(text);
    // An input of exactly eight bytes is also taken as the bits of a double, which reaches values
    // that text seldom does. memcpy is used because data need not be aligned for a double.
    if (size == sizeof(double)) {
        double v;
        std::memcpy(&v, data, sizeof v);
        check_value(v);
    }
    return 0;
}
