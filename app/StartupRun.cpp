// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "app/StartupRun.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>

#include "app/CentreLongitudeControl.h"

#include "view/ChannelList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <iostream>
#include <vector>

#include "app/ChannelRangePanel.h"
#include "app/MainWindow.h"
#include "app/ProbeRun.h"
#include "app/TimeControls.h"
#include "transfer/ColourMapSelector.h"
#include "transfer/TransferFuncWidget.h"

StartupRun::StartupRun(MainWindow &window, const StartupOptions &options, int windowDeadlineMs)
    : window(window), options(options), windowDeadlineMs(windowDeadlineMs)
{
}

void StartupRun::startInteractive()
{
    // The window may still appear later; the options apply either way.
    waitForWindow();
    apply(false);
}

int StartupRun::runBatch()
{
    if (QFile::exists(options.screenshot) && !options.overwrite) {
        std::cerr << "+ Screenshot file exists: " << options.screenshot.toStdString()
                  << " (give --overwrite to replace it)" << std::endl;
        return failed;
    }
    // The picture's size before anything is drawn into it.
    window.setViewSize(options.viewSize);
    window.setRecentListKept(false);
    if (!waitForWindow()) {
        std::cerr << "+ The window did not appear within " << windowDeadlineMs / 1000.0
                  << " s: no picture written." << std::endl;
        return failed;
    }
    if (!apply(true))
        return failed;
    if (!options.allTimesteps.isEmpty())
        return writeAllTimesteps() ? 0 : failed;
    if (!writePicture(options.screenshot))
        return failed;
    printProbes(QString());
    return 0;
}

void StartupRun::printProbes(const QString &prefix)
{
    for (const QPointF &point : options.probes)
        std::cout << (prefix + window.view()->probeWorldText(point.x(), point.y())).toStdString() << std::endl;
}

bool StartupRun::waitForWindow()
{
    // The editor's start-up default must have been installed (a timer of the
    // same length started later fires after the editor's), and the view
    // shown with its GL set up.
    bool defaultInstalled = false;
    QTimer defaultDelay;    // precise, like the editor's own single shot
    defaultDelay.setTimerType(Qt::PreciseTimer);
    defaultDelay.setSingleShot(true);
    QObject::connect(&defaultDelay, &QTimer::timeout, [&defaultInstalled] { defaultInstalled = true; });
    defaultDelay.start(TransferFuncWidget::kDefaultDelayMs);
    const QDeadlineTimer deadline(windowDeadlineMs);
    auto exposed = [this] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); };
    QTimer wakeUp;     // bounds each wait for events, so the deadline is seen
    wakeUp.start(20);
    while (!(defaultInstalled && exposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!(defaultInstalled && exposed()))
        return false;
    window.view()->updateGL();
    return true;
}

bool StartupRun::apply(bool stopAtFailure)
{
    bool allDone = true;
    auto step = [&](bool done) {
        allDone = allDone && done;
        return done || !stopAtFailure;
    };
    // Chosen before the dataset opens, so that a globe opens centred on it.
    if (options.hasCentreLongitude) {
        window.view()->setCentreLongitude(options.centreLongitude);
        const QSignalBlocker quiet(window.centreLongitude()->box());
        window.centreLongitude()->box()->setValue(options.centreLongitude);
    }
    const bool hasDataset = options.dataset.isEmpty() || window.openDataset(options.dataset, options.datasetOptions());
    if (!step(hasDataset))
        return false;
    if (!step(velocityOptionsFit()))
        return false;
    // Before everything that is placed in the field, such as streamlines.
    if (options.hasTimestep && !step(showTimestep()))
        return false;
    if (!options.transferFunction.isEmpty() && !step(window.openTransferFunction(options.transferFunction)))
        return false;
    if (!options.colourMap.isEmpty())
        window.colourMaps()->choose(options.colourMap, options.colourMapReversed, !options.keepOpacity);
    else if (options.opaque)
        window.makeTransferFunctionOpaque();
    if (options.symmetric)
        window.rangePanel()->centreOnZeroBox()->setChecked(true);
    if (!options.channel.isEmpty() && !step(selectChannel()))
        return false;
    if (options.glyphs >= 0)
        window.GlyphActive->setChecked(options.glyphs == 1);
    if (options.legend)
        window.rangePanel()->legendBox()->setChecked(true);
    if (options.axes)
        window.rangePanel()->axesBox()->setChecked(true);
    if (options.coastlines >= 0)
        window.rangePanel()->coastlinesBox()->setChecked(options.coastlines == 1);
    if (options.borders)
        window.view()->setBordersShown(true);
    if (options.evenStreamlines && !step(placeStreamlines()))
        return false;
    return allDone;
}

bool StartupRun::velocityOptionsFit()
{
    const FlowWidget *view = window.view();
    if (!view->hasDataset() || view->hasVelocity())
        return true;
    bool fit = true;
    if (options.glyphs == 1) {
        std::cerr << ProbeRun::noVelocityLine("--glyphs on") << std::endl;
        fit = false;
    }
    if (options.evenStreamlines) {
        std::cerr << ProbeRun::noVelocityLine("--streamlines even") << std::endl;
        fit = false;
    }
    return fit;
}

bool StartupRun::showTimestep()
{
    TimeControls *time = window.timeControls();
    const int count = time->timestepCount();
    const int timestep = options.timestep;
    if (timestep >= 0 && timestep < count)
        return time->showTimestep(timestep);   // a file that cannot be read prints its own line
    std::cerr << ProbeRun::missingTimestepLine(timestep, count) << std::endl;
    return false;
}

bool StartupRun::selectChannel()
{
    const int index = window.ChannelSelector->findText(options.channel, Qt::MatchExactly);
    if (index < 0) {
        QStringList names;
        for (int i = 0; i < window.ChannelSelector->count(); ++i)
            names << window.ChannelSelector->itemText(i);
        std::cerr << ChannelList::notFoundLine(options.channel, names).toStdString() << std::endl;
        return false;
    }
    window.ChannelSelector->setCurrentIndex(index);
    return true;
}

bool StartupRun::placeStreamlines()
{
    FlowWidget *view = window.view();
    if (!view->hasDataset()) {
        std::cerr << "+ No streamlines: no dataset is open." << std::endl;
        return false;
    }
    if (!view->hasVelocity())
        return false;   // velocityOptionsFit said why
    if (options.dsep > 0)
        window.DSepSlider->setValue(options.dsep);
    if (!options.hasSeed) {
        window.calcStreamLinesBtn->click();   // a random first seed, as the button places them
        return true;
    }
    const int width = view->getFieldWidth();
    const int height = view->getFieldHeight();
    const QPointF seed = options.seed;
    // Texel space is [0, W) x [0, H): a seed on the far edge lies outside.
    if (!(seed.x() >= 0.0 && seed.x() < width && seed.y() >= 0.0 && seed.y() < height)) {
        std::cerr << "+ Seed " << seed.x() << "," << seed.y() << " lies outside the field of " << width
                  << " x " << height << " texels." << std::endl;
        return false;
    }
    if (view->placeEvenStreamlines(seed) < 0) {
        std::cerr << "+ No streamlines: the step size must be larger than DSep x DTest." << std::endl;
        return false;
    }
    return true;
}

bool StartupRun::writePicture(const QString &name)
{
    // The writer makes the view's context current itself.
    return window.view()->saveScreenshot(QFile::encodeName(name).toStdString(), options.overwrite);
}

bool StartupRun::writeAllTimesteps()
{
    TimeControls *time = window.timeControls();
    const int count = time->timestepCount();
    if (count == 0) {
        std::cerr << "+ No timesteps to write: no dataset is open." << std::endl;
        return false;
    }
    const QDir folder(options.allTimesteps);
    auto pictureName = [&folder](int timestep) {
        return folder.filePath(QStringLiteral("Ondrevo%1.png").arg(timestep, 4, 10, QLatin1Char('0')));
    };
    // The pictures already in the folder, by number: what the folder holds
    // bounds the work, not the count the dataset declares.
    const QRegularExpression pictureNumber(QStringLiteral("^Ondrevo([0-9]{4,9})\\.png$"));
    std::vector<int> existing;
    for (const QString &entry : folder.entryList({QStringLiteral("Ondrevo*.png")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = pictureNumber.match(entry);
        // The number must be the one this run would write: no other padding.
        if (match.hasMatch() && pictureName(match.captured(1).toInt()) == folder.filePath(entry))
            existing.push_back(match.captured(1).toInt());
    }
    std::sort(existing.begin(), existing.end());
    if (!existing.empty() && existing.front() < count && !options.overwrite) {
        std::cerr << "+ Picture file exists: " << pictureName(existing.front()).toStdString()
                  << " (give --overwrite to replace it)" << std::endl;
        return false;
    }
    if (!folder.mkpath(QStringLiteral("."))) {
        std::cerr << "+ Cannot create the folder for the pictures: " << options.allTimesteps.toStdString()
                  << std::endl;
        return false;
    }
    // Pictures of an earlier, longer run stay (this run deletes nothing it
    // did not write), but a film made of the whole folder would show them.
    const auto beyond = std::lower_bound(existing.begin(), existing.end(), count);
    if (beyond != existing.end())
        std::cerr << "+ " << existing.end() - beyond << " pictures of an earlier run stay beyond this run's last, "
                  << "from " << pictureName(*beyond).toStdString()
                  << "; a film made of every picture in the folder would show them." << std::endl;
    // Streamlines and ranges follow each timestep as it is shown.
    for (int timestep = 0; timestep < count; ++timestep) {
        if (!time->showTimestep(timestep) || !writePicture(pictureName(timestep)))
            return false;
        printProbes(QStringLiteral("%1: ").arg(timestep));
    }
    return true;
}
