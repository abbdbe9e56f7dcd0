// Applying a large catalog: 300 installed apps, each carrying one plugin and two installed
// pack expansions, served from 127.0.0.1 and refreshed into a rack. Three figures:
//   with_plugin_question  the real places: every installed app's plugin identifier is
//                         answered from one listing of the registry stand-in.
//                         Target: under 150 ms.
//   pretend_places        the same folders as a practice run, which leaves the registry
//                         alone (no plugin question). Target: under 60 ms.
//   nothing_installed     empty folders: what fetching, checking the signature and reading
//                         the catalog cost on their own, to subtract from the two above.
#include "InstalledCatalog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <rack/Rack.h>

namespace {

// The one stage of this run, made in main() once the application object exists.
InstalledCatalog*& stage() {
    static InstalledCatalog* current = nullptr;
    return current;
}

// Refreshes a fresh rack over these places and returns how many rows read as up to date.
int refreshOnce(const Places& places) {
    Rack rack(stage()->options(places));
    QEventLoop loop;
    QObject::connect(&rack, &Rack::phaseChanged, &loop, [&] {
        if (rack.phaseKind() != Rack::Loading) {
            loop.quit();
        }
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    rack.refresh();
    loop.exec();
    int current = 0;
    for (const RackItem& row : rack.items()) {
        current += row.status.kind() == ItemStatus::Case::UpToDate ? 1 : 0;
    }
    return current;
}

void run(benchmark::State& state, const Places& places, int expectedCurrent) {
    for (auto _ : state) {
        const int current = refreshOnce(places);
        if (current != expectedCurrent) {
            state.SkipWithError("the rows did not read as expected");
            break;
        }
    }
}

void with_plugin_question(benchmark::State& state) {
    run(state, stage()->installed, InstalledCatalog::productCount);
}

void pretend_places(benchmark::State& state) {
    Places places = stage()->installed;
    places.isPretend = true;
    run(state, places, InstalledCatalog::productCount);
}

void nothing_installed(benchmark::State& state) {
    run(state, stage()->empty, 0);
}

} // namespace

BENCHMARK(with_plugin_question)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(pretend_places)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(nothing_installed)->Unit(benchmark::kMillisecond)->MinTime(1);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    InstalledCatalog catalog;
    stage() = &catalog;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
