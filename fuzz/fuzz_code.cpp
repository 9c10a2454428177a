// The build code reader: any text is read or refused with one of its two
// messages, a code it reads holds bytes whose own code reads back to them,
// and nothing it reads is larger than a code may unpack to.

#include <cstdint>
#include <string>

#include "files/build_code.h"
#include "fuzz_support.h"

using namespace quorvel;
using fuzz::require;

namespace {

void read(const std::string& text) {
    const DecodedCode d = decode_build_code(text);
    looks_like_code(text);
    if (!d.bytes) {
        require(d.problem == kDamagedCodeText || d.problem == kNewerCodeText, "a refused code says why");
        return;
    }
    require(d.problem.empty(), "a code read has no problem");
    require(d.bytes->size() <= 64 * 1024, "a code unpacks to no more than its limit");
    const std::string code = build_code(*d.bytes);
    require(decode_build_code(code).bytes == d.bytes, "the bytes of a code read come back through their own code");
}

}  // namespace

// The input as a pasted text, and as the inside of a code whose check fits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    read(text);
    read(code_with_check(text));
    return 0;
}
