// A full backdrop frame, computed and painted into an image: the moving mesh, 40 stars,
// three glows and all nine effects at once. Targets: median under 5 ms at 820 x 600 and
// under 16 ms at 2560 x 1440. QPainter spreads large fills over a thread pool, so the CPU
// column counts the whole process, and on a shared machine the wall time (Time) can lag it.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <backdrop/CaseDrawing.h>
#include <backdrop/CasePainter.h>
#include <benchmark/benchmark.h>
#include <themes/OstrelTheme.h>

using namespace Qt::StringLiterals;

namespace {

OstrelTheme busiestTheme() {
    OstrelTheme theme = OstrelTheme::fallback();
    theme.backdrop.stars = 40;
    theme.backdrop.motions = {u"motes"_s,     u"snow"_s,   u"fireflies"_s,
                              u"bubbles"_s,   u"embers"_s, u"twinkle"_s,
                              u"starWheel"_s, u"rain"_s,   u"glints"_s};
    theme.backdrop.glows = {{0.3, 0.2, 0.5, 0.4, 0.3, u"#FD6CD4"_s},
                            {0.75, 0.6, 0.4, 0.35, 0.5, u"#5BF3E3"_s},
                            {0.5, 1.0, 0.6, 0.3, 0.2, u"#6CC9FD"_s}};
    return theme;
}

void fullFrame(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    const OstrelTheme theme = busiestTheme();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    CaseFrame frame;
    CasePainter painter;
    double time = 800'000'000.0; // a moment in 2026, in seconds since 2001
    for (auto _ : state) {
        CaseDrawing::frame(frame, theme, QSizeF(size), time);
        QPainter p(&image);
        painter.paint(p, frame, QSizeF(size));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
        time += 0.05;
    }
    state.counters["primitives"] = double(frame.canvas.size());
}

} // namespace

BENCHMARK(fullFrame)
    ->Args({820, 600})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });

int main(int argc, char** argv) {
    // Fonts and image formats need an application object; painting needs no window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
