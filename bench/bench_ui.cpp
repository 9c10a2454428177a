// The windows on Qt's offscreen platform: a "+" click with the refresh it
// causes, and the time from the program's start to its shown main window.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "ui/sheets/sheet_window.h"

extern char** environ;

namespace {

void BM_PlusClickWithRefresh(benchmark::State& state) {
    quorvel::ui::SheetWindow w(quorvel::ClassId::warr);
    w.show();
    auto* up = w.findChild<QPushButton*>(QStringLiteral("up_7"));
    auto* down = w.findChild<QPushButton*>(QStringLiteral("down_7"));
    bool go_up = true;
    for (auto _ : state) {
        // Up and down in turn, so that the figures stay in range.
        QTest::mouseClick(go_up ? up : down, Qt::LeftButton);
        go_up = !go_up;
    }
}
BENCHMARK(BM_PlusClickWithRefresh)->Unit(benchmark::kMicrosecond);

void BM_StartToShownMenu(benchmark::State& state) {
    char* argv[] = {const_cast<char*>(QUORVEL_START_PROBE), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the probe");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed");
            break;
        }
    }
}
BENCHMARK(BM_StartToShownMenu)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
