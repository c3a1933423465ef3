// FlowWidget.h early: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "app/StartupRun.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <iostream>

#include "app/ChannelRangePanel.h"
#include "app/MainWindow.h"
#include "app/TimeControls.h"
#include "transfer/ColourMapSelector.h"
#include "transfer/TransferFuncWidget.h"

namespace {

// How long a batch run waits for its window to appear.
const int windowDeadlineMs = 30000;

} // namespace

StartupRun::StartupRun(MainWindow &window, const StartupOptions &options)
    : window(window), options(options)
{
}

void StartupRun::startInteractive()
{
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
    window.setRecentListKept(false);
    waitForWindow();
    if (!apply(true))
        return failed;
    if (!options.allTimesteps.isEmpty())
        return writeAllTimesteps() ? 0 : failed;
    return writePicture(options.screenshot) ? 0 : failed;
}

void StartupRun::waitForWindow()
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
    window.view()->updateGL();
}

bool StartupRun::apply(bool stopAtFailure)
{
    bool allDone = true;
    auto step = [&](bool done) {
        allDone = allDone && done;
        return done || !stopAtFailure;
    };
    const bool hasDataset = options.dataset.isEmpty() || window.openDataset(options.dataset);
    if (!step(hasDataset))
        return false;
    // Before everything that is placed in the field, such as streamlines.
    if (options.hasTimestep && !step(showTimestep()))
        return false;
    if (!options.transferFunction.isEmpty() && !step(window.openTransferFunction(options.transferFunction)))
        return false;
    if (!options.colourMap.isEmpty())
        window.colourMaps()->choose(options.colourMap, options.colourMapReversed, options.opaque);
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
    if (options.evenStreamlines && !step(placeStreamlines()))
        return false;
    return allDone;
}

bool StartupRun::showTimestep()
{
    TimeControls *time = window.timeControls();
    const int count = time->timestepCount();
    const int timestep = options.timestep;
    if (timestep >= 0 && timestep < count)
        return time->showTimestep(timestep);   // a file that cannot be read prints its own line
    std::cerr << "+ No timestep " << timestep << ": "
              << (count == 0   ? std::string("no dataset is open.")
                  : count == 1 ? std::string("this dataset has only timestep 0.")
                               : "this dataset has timesteps 0 to " + std::to_string(count - 1) + ".")
              << std::endl;
    return false;
}

bool StartupRun::selectChannel()
{
    const int index = window.ChannelSelector->findText(options.channel, Qt::MatchExactly);
    if (index < 0) {
        QStringList names;
        for (int i = 0; i < window.ChannelSelector->count(); ++i)
            names << window.ChannelSelector->itemText(i);
        std::cerr << "+ No channel named '" << options.channel.toStdString() << "'"
                  << (names.isEmpty() ? std::string(": no dataset is open.")
                                      : " in this dataset; it has " + names.join(", ").toStdString() + ".")
                  << std::endl;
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
    if (options.dsep > 0)
        window.DSepSlider->setValue(options.dsep);
    if (!options.hasSeed) {
        window.calcStreamLinesBtn->click();   // a random first seed, as the button places them
        return true;
    }
    const int width = view->getFieldWidth();
    const int height = view->getFieldHeight();
    const QPointF seed = options.seed;
    if (!(seed.x() >= 0.0 && seed.x() <= width && seed.y() >= 0.0 && seed.y() <= height)) {
        std::cerr << "+ Seed " << seed.x() << "," << seed.y() << " lies outside the field of " << width
                  << " x " << height << " texels." << std::endl;
        return false;
    }
    if (!view->placeEvenStreamlines(seed)) {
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
    QStringList names;
    for (int timestep = 0; timestep < count; ++timestep)
        names << folder.filePath(QStringLiteral("Ondrevo%1.png").arg(timestep, 4, 10, QLatin1Char('0')));
    for (const QString &name : names) {
        if (QFile::exists(name) && !options.overwrite) {
            std::cerr << "+ Picture file exists: " << name.toStdString() << " (give --overwrite to replace it)"
                      << std::endl;
            return false;
        }
    }
    if (!folder.mkpath(QStringLiteral("."))) {
        std::cerr << "+ Cannot create the folder for the pictures: " << options.allTimesteps.toStdString()
                  << std::endl;
        return false;
    }
    // Streamlines and ranges follow each timestep as it is shown.
    for (int timestep = 0; timestep < count; ++timestep)
        if (!time->showTimestep(timestep) || !writePicture(names[timestep]))
            return false;
    return true;
}
