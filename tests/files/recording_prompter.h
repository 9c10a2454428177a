#pragma once
// A Prompter that answers OK and writes down every box, one "title|text" line
// each, for tests that call the commands directly.

#include <string>
#include <string_view>

#include "files/file_commands.h"

namespace quorvel::test {

class RecordingPrompter : public Prompter {
public:
    bool ask_ok_cancel(std::string_view title, std::string_view text) override {
        note(title, text);
        return true;
    }
    void tell(std::string_view title, std::string_view text) override { note(title, text); }
    const std::string& boxes() const { return boxes_; }

private:
    void note(std::string_view title, std::string_view text) {
        boxes_.append(title).append("|").append(text).append("\n");
    }
    std::string boxes_;
};

inline const std::string kConfirmBox = "Confirm Save|Save and overwrite if file already exists?\n";
inline const std::string kSaveFailedBox = "Save Failed|Invalid file name.\n";
inline const std::string kLoadFailedBox = "Load Failed|File does not exist.\n";

}  // namespace quorvel::test
