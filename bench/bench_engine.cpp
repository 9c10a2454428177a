// The engine's hot paths: recalculation, derived values, tool tip, files, driver.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "cli/driver.h"
#include "derived/derived.h"
#include "experience/experience.h"
#include "files/character_file.h"
#include "files/save_load.h"
#include "recalc/recalc.h"

namespace {

using namespace quorvel;

// Builds the sheets and the script before the timed loop, so that the loop holds little besides
// the engine call being measured. maxed and typical give the builds; the recalculation and derived
// value benchmarks take their class from the benchmark argument and show its tag as the label. The
// file benchmarks work on a TempFile, with Yes answering the prompts, and load_repeatedly saves
// its build once before it starts to load.
Sheet maxed(ClassId id) {
    Sheet s = new_sheet(id);
    for (int i = 0; i < kRows; ++i)
        s.rows[static_cast<std::size_t>(i)].base = std::to_string(s.cap[static_cast<std::size_t>(i)]);
    calculate_Click(s);
    return s;
}

// The argument indexes kAllClasses without a check, so a registered range has to stay inside it:
// DenseRange(0, 2) includes both ends and runs 0, 1 and 2.
ClassId class_of(const benchmark::State& state) { return kAllClasses[static_cast<std::size_t>(state.range(0))]; }

void set_label(benchmark::State& state) { state.SetLabel(std::string(class_rules(class_of(state)).tag)); }

void BM_CalculateFresh(benchmark::State& state) {
    Sheet s = new_sheet(class_of(state));
    for (auto _ : state) {
        calculate_Click(s);
        benchmark::DoNotOptimize(s.xp);
    }
    set_label(state);
}
BENCHMARK(BM_CalculateFresh)->DenseRange(0, 2);

void BM_CalculateMaxed(benchmark::State& state) {
    Sheet s = maxed(class_of(state));
    for (auto _ : state) {
        calculate_Click(s);
        benchmark::DoNotOptimize(s.xp);
    }
    set_label(state);
}
BENCHMARK(BM_CalculateMaxed)->DenseRange(0, 2);

void BM_GetMods(benchmark::State& state) {
    Sheet s = new_sheet(class_of(state));
    for (auto _ : state) {
        get_mods(s);
        benchmark::DoNotOptimize(s.wv);
    }
    set_label(state);
}
BENCHMARK(BM_GetMods)->DenseRange(0, 2);

void BM_RowTipAt500(benchmark::State& state) {
    Sheet s = new_sheet(ClassId::warr);
    s.rows[7].base = "500";
    for (auto _ : state) {
        update_row_tip(s, 7);
        benchmark::DoNotOptimize(s.rows[7].tip);
    }
}
BENCHMARK(BM_RowTipAt500);

class Yes : public Prompter {
public:
    bool ask_ok_cancel(std::string_view, std::string_view) override { return true; }
    void tell(std::string_view, std::string_view) override {}
};

// The process id in the name keeps two runs at the same time off each other's file. Two objects
// alive in one process would share a path, and the first destroyed would remove the other's file.
struct TempFile {
    TempFile()
        : path(std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(getpid()) + ".txt")) {}
    ~TempFile() { std::filesystem::remove(path); }
    std::filesystem::path path;
};

void BM_Save(benchmark::State& state) {
    TempFile file;
    Sheet s = maxed(ClassId::seyan);
    s.model = file.path.string();
    Yes yes;
    for (auto _ : state) save_Click(s, yes);
}
BENCHMARK(BM_Save);

// A build as players make them: a few dozen rows raised, gear on most.
Sheet typical(ClassId id) {
    Sheet s = new_sheet(id);
    for (int i = 0; i < kBonusRows; ++i) {
        // Row 5 gets base 65 and gear 5, row 7 base 34 and gear 0, row 10 base 40 and gear 3.
        s.rows[static_cast<std::size_t>(i)].base = std::to_string(i <= 6 ? 60 + i : 20 + 2 * i);
        s.rows[static_cast<std::size_t>(i)].gear = std::to_string(i % 7);
    }
    s.athl = 12;
    calculate_Click(s);
    return s;
}

// Load of the saved build into a sheet of its class, over and over.
void load_repeatedly(benchmark::State& state, const Sheet& build) {
    TempFile file;
    Sheet s = build;
    s.model = file.path.string();
    Yes yes;
    // The file has to be written before the loop, which then loads it on every pass into the same
    // target.
    save_Click(s, yes);
    Sheet target = new_sheet(build.id());
    target.model = s.model;
    for (auto _ : state) {
        load_Click(target, yes);
        benchmark::DoNotOptimize(target.xp);
    }
}

void BM_LoadTypical(benchmark::State& state) { load_repeatedly(state, typical(ClassId::seyan)); }
BENCHMARK(BM_LoadTypical);

void BM_LoadMaxed(benchmark::State& state) { load_repeatedly(state, maxed(ClassId::seyan)); }
BENCHMARK(BM_LoadMaxed);

void BM_ReadCharacterFile(benchmark::State& state) {
    const std::string bytes = character_file_text(maxed(ClassId::seyan));
    for (auto _ : state) benchmark::DoNotOptimize(read_character_file(bytes, "seyan"));
}
BENCHMARK(BM_ReadCharacterFile);

void BM_DriverScript1000(benchmark::State& state) {
    std::string script = "new warr\n";
    const char* cycle[] = {"click up 7",  "base 3 40",  "gear 3 12", "click calculate", "hover 7",
                           "click athup", "dblclick 5", "focus 5",   "click down 7",    "hover level"};
    // i starts at 1 because the "new warr" line counts too, which makes 1000 lines in all. The
    // remainder picks the entry, so "base 3 40" comes first and "click up 7" not until i = 10.
    for (int i = 1; i < 1000; ++i) script += std::string(cycle[i % 10]) + "\n";
    for (auto _ : state) {
        // Reading uses up the input stream, so each pass needs a new one on the same script.
        std::istringstream in(script);
        std::ostringstream out, err;
        benchmark::DoNotOptimize(cli::run_script(in, out, err));
    }
}
BENCHMARK(BM_DriverScript1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
