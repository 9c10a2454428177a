#pragma once
// The Save and Load commands of a sheet, free of any toolkit: messages go
// through a Prompter (message boxes in the windows, a script in the driver) and
// bytes through a FileAccess (the disk, or memory in tests and fuzzing).
// Save never leaves a half-written file; Load checks the whole file before it
// changes the sheet.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

class FileAccess {
public:
    virtual ~FileAccess() = default;
    // The whole file, or nothing when it cannot be opened or read.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // Puts the bytes in place of the file, whole or not at all.
    virtual bool write(const std::string& name, std::string_view bytes) = 0;
};

// The bytes of a file already read, for Load to read as that file, whatever
// its name; nothing is written.
class BytesToLoad : public FileAccess {
public:
    explicit BytesToLoad(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<std::string> read(const std::string&) override { return bytes_; }
    bool write(const std::string&, std::string_view) override { return false; }

private:
    std::string bytes_;
};

inline constexpr std::string_view kConfirmSaveTitle = "Confirm Save";
inline constexpr std::string_view kConfirmSaveText = "Save and overwrite if file already exists?";
inline constexpr std::string_view kSaveFailedTitle = "Save Failed";
inline constexpr std::string_view kSaveFailedText = "Invalid file name.";
inline constexpr std::string_view kLoadFailedTitle = "Load Failed";
inline constexpr std::string_view kWrongClassText = "Wrong character class or file type.";
inline constexpr std::string_view kLoadFailedText = "File does not exist.";

void save_Click(Sheet& sheet, Prompter& prompter, FileAccess& files);
void load_Click(Sheet& sheet, Prompter& prompter, FileAccess& files);

}  // namespace quorvel
