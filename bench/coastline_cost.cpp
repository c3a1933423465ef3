// ondrevo_coastline_bench: what coastlines cost a frame, on a 1 degree global
// wind shown in a 1000 x 560 view: the frame without and with coastlines
// (and borders) at the whole globe and zoomed onto the Norwegian coast, the
// median of --reps frames each, and the first read of each detail through
// the reader process. Needs a display (scripts/bench runs it under xvfb).
//   ondrevo_coastline_bench [--reps N]
#include <GL/glew.h>

#include "view/FlowWidget.h"

#include "bench/QuietStdout.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "reader/ProcessMapLines.h"
#include "tools/GlobalWindSample.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

double medianMs(int reps, const std::function<void()> &run)
{
    std::vector<double> times;
    for (int k = 0; k < reps; ++k) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One new frame drawn to its end (every pass, not the stored picture).
void drawFrame(FlowWidget &view, bool coastlines, bool borders)
{
    view.setCoastlinesShown(coastlines);
    view.setBordersShown(borders);
    view.updateGL();
    glFinish();
}

void zoomOnto(FlowWidget &view, double lon, double lat, int steps)
{
    view.fitView();
    const QPointF pixel = view.getFraming().viewToWindow(view.getFraming().worldToView(QPointF(lon, lat)));
    QWheelEvent in(pixel, pixel, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    for (int k = 0; k < steps; ++k)
        QApplication::sendEvent(&view, &in);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    int reps = 30;
    for (int k = 1; k + 1 < argc; ++k) {
        if (std::strcmp(argv[k], "--reps") == 0)
            reps = std::max(1, std::atoi(argv[k + 1]));
    }
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/global_wind.nc").toStdString();
    if (!writeGlobalWind(path, 360, 181, 1))
        return 1;
    Dataset dataset;
    FlowWidget view;
    view.resize(1000, 560);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    view.setFrameRateShown(false);
    {
        QuietStdout quiet;
        if (!DatasetLoader::load(dataset, path, false) || !view.loadData(&dataset))
            return 1;
    }
    std::vector<float> table(512 * 4, 0.5f);
    view.loadTransferTexture(table.data());

    // The first read of each detail, through the reader process.
    ProcessMapLines source;
    for (int detail = 0; detail < MapLineSource::detailCount; ++detail) {
        if (!(source.installedDetails(MapLineSource::Kind::Coastlines) & (1u << detail)))
            continue;
        MapLines lines;
        std::string error;
        QElapsedTimer clock;
        clock.start();
        const bool read = source.load(MapLineSource::Kind::Coastlines, MapLineSource::Detail(detail), lines, error);
        std::printf("coastlines, first read of detail %d   %8.1f ms   %zu points%s\n", detail,
                    clock.nsecsElapsed() / 1e6, lines.pointCount(), read ? "" : "   (failed)");
    }
    view.setMapLineSource(std::make_shared<ProcessMapLines>());

    const struct { const char *name; double lon, lat; int steps; } views[] = {
        {"whole globe", 180.0, 0.0, 0},
        {"Norwegian coast, zoomed 16x", 8.0, 62.0, 26},
    };
    for (const auto &shown : views) {
        double without = 0.0;
        double coast = 0.0;
        double both = 0.0;
        {
            QuietStdout quiet;
            zoomOnto(view, shown.lon, shown.lat, shown.steps);
            drawFrame(view, true, true);   // reads the details this view needs
            without = medianMs(reps, [&] { drawFrame(view, false, false); });
            coast = medianMs(reps, [&] { drawFrame(view, true, false); });
            both = medianMs(reps, [&] { drawFrame(view, true, true); });
            // The frame measured, for a person to look at.
            const QByteArray frames = qgetenv("ONDREVO_FRAME_DIR");
            if (!frames.isEmpty())
                view.saveScreenshot(frames.toStdString() + "/coastlines-" + std::to_string(shown.steps) + ".png", true);
        }
        const MapOverlay &lines = view.mapLines();
        std::printf("%-30s frame %6.2f ms   with coastlines %6.2f ms (detail %d, %zu points)   and borders %6.2f ms\n",
                    shown.name, without, coast, lines.shownDetail(MapLineSource::Kind::Coastlines),
                    lines.placed(MapLineSource::Kind::Coastlines).vertices().size() / 2, both);
    }
    return 0;
}
