// check's verdict on arbitrary bytes against Load and Save themselves: "ok"
// exactly when the bytes are what Save writes for the sheet Load makes of them,
// "fails" exactly when no class's Load takes them, and the status as the
// verdict has it, with --strict and without.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_support.h"
#include "cli/driver.h"
#include "fuzz_support.h"

using namespace quorvel;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static fuzz::NamedMemoryFile file;
    const std::string& name = file.holding(bytes);

    const std::optional<fuzz::Loaded> loaded = fuzz::load_in_any_class(bytes);
    const bool as_saved = loaded && loaded->saved == bytes;
    const std::string expected = as_saved ? "ok" : loaded ? "loads" : "fails";

    for (bool strict : {false, true}) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::run_check({name}, {strict, cli::Format::json}, out, err);
        require(err.str().empty(), "check writes its verdicts to the output only");
        const auto all = nlohmann::json::parse(out.str(), nullptr, false);
        require(all.is_array() && all.size() == 1 && all[0].is_object(), "check writes one verdict a file");
        const auto& verdict = all[0];
        require(verdict.value("verdict", "") == expected, "check's verdict is Load's and Save's");
        if (loaded)
            require(verdict["class"] == std::string(loaded->sheet.rules().tag), "check names the class Load took");
        else
            require(verdict["class"].is_null(), "check names no class for a file that does not load");
        require(verdict["reasons"].empty() == as_saved, "check gives reasons for all but ok");
        require(status == (as_saved || (loaded && !strict) ? 0 : 1), "check's status follows its verdict");
    }

    std::ostringstream text;
    cli::run_check({name}, {false, cli::Format::text}, text, text);
    require((text.str().rfind(name + ": ok (", 0) == 0) == as_saved, "the text says ok exactly when the JSON does");
    return 0;
}
