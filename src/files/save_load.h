#pragma once
// The Save and Load commands of a sheet. Messages reach the user through a
// Prompter, which the windows answer with message boxes and the driver from its
// script. Save is atomic (the old file stays whole until the new one is
// complete) and Load checks the whole file before it changes the sheet.

#include <string>
#include <string_view>

#include "files/character_file.h"
#include "sheet/sheet.h"

namespace quorvel {

class Prompter {
public:
    virtual ~Prompter() = default;
    // A modal box with OK and Cancel; true for OK.
    virtual bool ask_ok_cancel(std::string_view title, std::string_view text) = 0;
    // A modal box with OK.
    virtual void tell(std::string_view title, std::string_view text) = 0;
};

inline constexpr std::string_view kConfirmSaveTitle = "Confirm Save";
inline constexpr std::string_view kConfirmSaveText = "Save and overwrite if file already exists?";
inline constexpr std::string_view kSaveFailedTitle = "Save Failed";
inline constexpr std::string_view kSaveFailedText = "Invalid file name.";
inline constexpr std::string_view kLoadFailedTitle = "Load Failed";
inline constexpr std::string_view kWrongClassText = "Wrong character class or file type.";
inline constexpr std::string_view kLoadFailedText = "File does not exist.";

void save_Click(Sheet& sheet, Prompter& prompter);
void load_Click(Sheet& sheet, Prompter& prompter);

// The file as bytes, or nothing when it cannot be opened or read. The name is
// UTF-8 and relative to the working folder unless it says otherwise.
std::optional<std::string> read_file_bytes(const std::string& name);
// Writes the bytes in place of the file, whole or not at all.
bool write_file_atomically(const std::string& name, std::string_view bytes);

}  // namespace quorvel
