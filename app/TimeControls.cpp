// FlowWidget.h first: its GLEW must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include "app/TimeControls.h"

#include "app/TimeGroup.h"
#include "timeseries/Playback.h"
#include "timeseries/TimeSeries.h"
#include "view/FollowTimeSeries.h"

// The series and the player are children of this object, while the group belongs to area and goes
// with it. The connections come last because they need all three.
TimeControls::TimeControls(QWidget *area, const QRect &place, FlowWidget *view, QObject *parent)
    : QObject(parent),
      view(view),
      timeGroup(new TimeGroup(area)),
      timeSeries(new TimeSeries(this)),
      player(new Playback(this))
{
    timeGroup->setGeometry(place);
    connectControls();
}

// Playback stops before the timestep logic goes, which waits for its workers.
TimeControls::~TimeControls()
{
    // Both children still exist here: QObject's destructor deletes them only after this body.
    player->pause();
}

void TimeControls::connectControls()
{
    // A dragged slider shows the latest timestep, not every one it passes.
    connect(timeGroup, &TimeGroup::timestepChosen, timeSeries, &TimeSeries::requestTimestep);
    connect(timeGroup, &TimeGroup::playPauseClicked, player, &Playback::togglePlaying);
    connect(timeGroup, &TimeGroup::rateChosen, player, &Playback::setRate);
    connect(timeGroup, &TimeGroup::loopChosen, player, &Playback::setLoop);
    connect(timeGroup, &TimeGroup::rangeModeChosen, timeSeries, &TimeSeries::setRangeMode);

    // The view's keys end in the same objects as the group's controls, so it makes no difference
    // to the rest which of them asked.
    connect(view, &FlowWidget::nextTimestepRequested, timeSeries, &TimeSeries::showNext);
    connect(view, &FlowWidget::previousTimestepRequested, timeSeries, &TimeSeries::showPrevious);
    connect(view, &FlowWidget::firstTimestepRequested, timeSeries, &TimeSeries::showFirst);
    connect(view, &FlowWidget::lastTimestepRequested, timeSeries, &TimeSeries::showLast);
    connect(view, &FlowWidget::playPauseRequested, player, &Playback::togglePlaying);

    // The player only says which timestep is due. The one really shown comes back through
    // timestepShown to setCurrent below, so a step chosen by slider or key also moves the playback
    // position.
    connect(player, &Playback::timestepDue, timeSeries, &TimeSeries::showTimestep);
    connect(player, &Playback::playingChanged, timeGroup, &TimeGroup::showPlaying);

    // Qt calls slots in the order of connection, so whatever this attaches to a signal runs before
    // the slots attached to that signal below.
    followTimeSeries(*timeSeries, *view);
    connect(timeSeries, &TimeSeries::timestepShown, player, &Playback::setCurrent);
    connect(timeSeries, &TimeSeries::timestepShown, timeGroup, &TimeGroup::showTimestep);
    connect(timeSeries, &TimeSeries::timestepShown, this, &TimeControls::timestepShown);
    connect(timeSeries, &TimeSeries::timestepShown, this, [this](int timestep) {
        timeGroup->showTimeLabel(QString::fromStdString(timeSeries->timestepLabel(timestep)));
    });
    // The timestep number is dropped here, as rangesChanged takes no argument.
    connect(timeSeries, &TimeSeries::timestepShown, this, &TimeControls::rangesChanged);
    connect(timeSeries, &TimeSeries::timestepFailed, this, &TimeControls::timestepFailed);
    connect(timeSeries, &TimeSeries::datasetChanged, this, &TimeControls::datasetChanged);
    connect(timeSeries, &TimeSeries::rangeModeChanged, timeGroup, &TimeGroup::showRangeMode);
    connect(timeSeries, &TimeSeries::rangeModeChanged, this, &TimeControls::rangeModeChanged);
    connect(timeSeries, &TimeSeries::rangesChanged, this, &TimeControls::rangesChanged);
    connect(timeSeries, &TimeSeries::rangeScanProgressed, timeGroup, &TimeGroup::showScanProgress);
    connect(timeSeries, &TimeSeries::rangeScanFinished, timeGroup, &TimeGroup::hideScanProgress);
}

void TimeControls::setDataset(Dataset *dataset)
{
    // Paused first, so that playback does not run on into the new dataset with the old count and
    // position.
    player->pause();
    timeSeries->setDataset(dataset);
}

int TimeControls::timestepCount() const
{
    return timeSeries->timestepCount();
}

int TimeControls::currentTimestep() const
{
    return timeSeries->currentTimestep();
}

bool TimeControls::showTimestep(int timestep)
{
    return timeSeries->showTimestep(timestep);
}

void TimeControls::setRangeMode(int mode)
{
    timeSeries->setRangeMode(mode);
}

int TimeControls::rangeMode() const
{
    return timeSeries->rangeMode();
}

// Playback stops; the controls go back to the timestep still shown.
void TimeControls::timestepFailed()
{
    player->pause();
    // The slider or spin box may already stand on the timestep that failed. Dragged from 3 to 7
    // with 7 unreadable, both go back to 3, and since showTimestep blocks their signals this asks
    // for nothing again.
    timeGroup->showTimestep(timeSeries->currentTimestep());
}

void TimeControls::datasetChanged(int count)
{
    // The player gets its count before its position. Position 0 matches the timestep that
    // setDataset expects to be on show already.
    player->setCount(count);
    player->setCurrent(0);
    timeGroup->setTimestepCount(count);
    timeGroup->showTimeLabel(QString::fromStdString(timeSeries->timestepLabel(0)));
}
