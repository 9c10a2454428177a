/*
 * Runs the Load command without a window: the first field of the bytes picks the class, a new
 * sheet of that class is made, and load_Click fills it from the bytes already in memory. A
 * prompter records what the command would have told the user, and that record decides between
 * success and failure.
 */
#include "load_build.h"

#include <vector>

#include "character_file.h"
#include "recalc.h"
#include "save_load.h"

namespace quorvel::cli {
namespace {

class CollectingPrompter : public Prompter {
public:
    bool ask_ok_cancel(std::string_view, std::string_view) override { return false; }
    void tell(std::string_view title, std::string_view text) override {
        messages.push_back(std::string(title) + ": " + std::string(text));
    }
    std::vector<std::string> messages;
};

// Serves bytes already read, so that a file is read once however it is used.
class ReadFile : public FileAccess {
public:
    explicit ReadFile(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<std::string> read(const std::string&) override { return bytes_; }
    bool write(const std::string&, std::string_view) override { return false; }

private:
    std::string bytes_;
};

std::string load_failed(std::string_view text) { return std::string(kLoadFailedTitle) + ": " + std::string(text); }

}  // namespace

Loaded load_bytes(const std::string& file, const std::optional<std::string>& bytes) {
    // An unreadable file and bytes without a first field both leave the tag empty, so they end in
    // the same message.
    const auto tag = bytes ? first_field(*bytes) : std::nullopt;
    if (!tag) return {std::nullopt, load_failed(kLoadFailedText)};
    const auto id = class_from_tag(*tag);
    if (!id) return {std::nullopt, load_failed(kWrongClassText)};
    Sheet sheet = new_sheet(*id);
    sheet.model = file;
    CollectingPrompter prompter;
    ReadFile source(*bytes);
    load_Click(sheet, prompter, source);
    // One message is enough to drop the sheet, whatever was filled in by then; later messages are
    // not passed on.
    if (!prompter.messages.empty()) return {std::nullopt, prompter.messages.front()};
    return {std::move(sheet), {}};
}

Loaded load_build(const std::string& file) { return load_bytes(file, DiskFiles().read(file)); }

}  // namespace quorvel::cli
