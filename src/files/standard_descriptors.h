#pragma once

namespace quorvel {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed (a shell's
// `>&-`), so that no file opened later, a save's temporary among them, takes
// one of their numbers and receives what is meant for standard output. The
// stand-in is opened the other way round (standard input write-only, the
// outputs read-only), so that using it still fails as a closed one did.
// Call it first thing in main().
void open_standard_descriptors();

}  // namespace quorvel
