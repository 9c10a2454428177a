#pragma once
// Character files on disk, through QtCore: QSaveFile for atomic saves.

#include "character_file.h"
#include "file_commands.h"

namespace quorvel {

// Names are UTF-8 and, without a folder, relative to the working folder.
class DiskFiles : public FileAccess {
public:
    // Only a regular file is read: a device or a pipe named by mistake must not
    // keep the sheet waiting.
    std::optional<std::string> read(const std::string& name) override;
    bool write(const std::string& name, std::string_view bytes) override;
};

// Save and Load on disk.
void save_Click(Sheet& sheet, Prompter& prompter);
void load_Click(Sheet& sheet, Prompter& prompter);

}  // namespace quorvel
