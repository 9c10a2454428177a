#pragma once

namespace quorvel::ui {

// Whether the windowing platform that Qt is about to start can reach its
// display. Qt aborts with a core dump when it cannot; asked first, the program
// can say so in one line. Reads the same arguments and environment as Qt.
bool display_available(int argc, char** argv);

}  // namespace quorvel::ui
