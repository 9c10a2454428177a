// The driver's script reader on arbitrary bytes: it runs or stops at a
// malformed line, and never crashes. Files stay in memory.

#include <cstdint>
#include <sstream>

#include "cli/driver.h"
#include "fuzz_support.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    std::ostringstream err;
    fuzz::MemoryFiles files;
    const int status = cli::run_script(in, out, err, &files);
    fuzz::require(status == 0 || status == 2, "the driver exits with 0 or 2");
    fuzz::require((status == 2) == !err.str().empty(), "a complaint comes exactly with status 2");
    return 0;
}
