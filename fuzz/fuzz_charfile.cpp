// The character file reader and Load on a fresh sheet of each class: a load is
// either complete or leaves the sheet untouched, and a loaded sheet, saved,
// loads back to itself.

#include <cstdint>

#include "files/character_file.h"
#include "fuzz_support.h"
#include "recalc/recalc.h"

using namespace quorvel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (ClassId id : kAllClasses) {
        fuzz::MemoryFiles files;
        files.files["build.txt"] = bytes;
        Sheet sheet = new_sheet(id);
        sheet.model = "build.txt";
        const Sheet before = sheet;
        fuzz::CountingPrompter prompter;
        load_Click(sheet, prompter, files);

        const ReadResult read = read_character_file(bytes, class_rules(id).tag);
        if (read.status != ReadStatus::ok) {
            require(prompter.told.size() == 1, "a failed load shows one message");
            require(sheet == before, "a failed load leaves the sheet as it was");
            continue;
        }
        require(prompter.told.empty(), "a complete load shows no message");
        require(sheet.hc == read.file.hc && sheet.maxbless == read.file.maxbless, "the ticks come from the file");

        save_Click(sheet, prompter, files);
        require(prompter.told.empty(), "a save to memory succeeds");
        Sheet again = new_sheet(id);
        again.model = "build.txt";
        load_Click(again, prompter, files);
        require(prompter.told.empty(), "a saved sheet loads");
        require(again == sheet, "a saved sheet loads back to itself");
    }
    return 0;
}
