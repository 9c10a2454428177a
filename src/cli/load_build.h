#pragma once
// A character file loaded into a fresh sheet of the class its first line names,
// exactly as the Load button would load it: the way every subcommand reads a build.

#include <optional>
#include <string>

#include "sheet.h"

namespace quorvel::cli {

// The sheet, or the one-line message of the Load command.
struct Loaded {
    std::optional<Sheet> sheet;
    std::string message;
};

// `bytes` already read from `file` (nothing when it could not be read).
Loaded load_bytes(const std::string& file, const std::optional<std::string>& bytes);
Loaded load_build(const std::string& file);

}  // namespace quorvel::cli
