// explain and report on arbitrary bytes: every build that loads is reported in
// each format and explained, whole and item by item, with no message and no
// item "not explained"; a file that does not load gives status 1 and one line
// saying why.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli_support.h"
#include "cli/driver.h"
#include "cli/explain_cli.h"
#include "fuzz_support.h"

using namespace quorvel;
using fuzz::require;

namespace {

struct Run {
    int status;
    std::string out;
    std::string err;
};

// Gives the command two fresh string streams and returns its status with what it wrote to each, so
// the checks below can look at results and messages separately.
template <class Command>
Run run(Command command) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(out, err);
    return {status, out.str(), err.str()};
}

// The first line feed must be the last character, which makes the message exactly one line. An
// empty message would pass that test alone, since find() gives npos and size() - 1 wraps round to
// the same value; the prefix test is what rejects it.
void require_refused(const Run& r, const std::string& name) {
    require(r.status == cli::kFailure, "a file that does not load gives status 1");
    require(r.out.empty(), "a file that does not load gives no output");
    require(r.err.rfind("quorvel-cli: " + name + ": ", 0) == 0 && r.err.find('\n') == r.err.size() - 1,
            "a file that does not load gives one line saying why");
}

void require_done(const Run& r, const char* what) {
    require(r.status == cli::kSuccess && r.err.empty() && !r.out.empty(), what);
}

// accept() refuses an empty text, so the line-feed test below it runs on output that has at least
// one character.
void require_json(const Run& r) {
    require(nlohmann::json::accept(r.out), "the JSON output is JSON");
    require(r.out.find('\n') == r.out.size() - 1, "the JSON output is one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // One memory file serves the whole run: holding() empties it and writes the new bytes, and the
    // name stays the same from input to input.
    static fuzz::NamedMemoryFile file;
    const std::string& name = file.holding(bytes);
    // Decided through load_Click on sheets in memory, apart from the subcommands' own reading of
    // the file; both loops below then hold the subcommands to this answer.
    const bool loads = fuzz::load_in_any_class(bytes).has_value();

    // The summary values and one row the input picks, as a ROW list does.
    const std::vector<std::string> items{std::to_string(size % kRows), "weapon", "armor", "speed", "athlete"};
    // The empty list asks for the whole build, the other for single items. With 36 rows, an input
    // of 40 bytes picks row 4.
    for (cli::Format format : {cli::Format::text, cli::Format::json}) {
        for (const std::vector<std::string>& rows : {std::vector<std::string>{}, items}) {
            const Run r = run(
                [&](std::ostream& out, std::ostream& err) { return cli::run_explain(name, rows, format, out, err); });
            if (!loads) {
                require_refused(r, name);
                continue;
            }
            require_done(r, "explain explains every build that loads, with no message");
            require(r.out.find("not explained") == std::string::npos, "no item of a build is left unexplained");
            if (format == cli::Format::json) {
                require_json(r);
                // A missing "agrees" counts as false and so as a finding. Parsing cannot throw
                // here, because require_json() has already accepted the text.
                require(nlohmann::json::parse(r.out).value("agrees", false), "the JSON says every term agrees");
            }
        }
    }
    for (cli::Format format : {cli::Format::text, cli::Format::json, cli::Format::csv}) {
        const Run r =
            run([&](std::ostream& out, std::ostream& err) { return cli::run_report(name, format, out, err); });
        if (!loads) {
            require_refused(r, name);
            continue;
        }
        require_done(r, "report reports every build that loads, with no message");
        // Text and CSV have no grammar check here; for them it is enough that require_done() saw
        // output, no message and the success status.
        if (format == cli::Format::json) require_json(r);
    }
    return 0;
}
