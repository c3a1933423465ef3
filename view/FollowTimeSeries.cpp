/*
 * Makes the series drive the view, and the view's channel choice drive the series. The preparation
 * factory keeps a reference to the view, so the view must outlive the factory's use.
 */
#include "view/FollowTimeSeries.h"

#include "timeseries/TimeSeries.h"
#include "view/FlowWidget.h"
#include "view/TimestepTexels.h"

void followTimeSeries(TimeSeries &series, FlowWidget &view)
{
    series.setPreparationFactory([&view](const Dataset &dataset) {
        return TimestepTexels::preparer(dataset, view.shownEntryForWorker());
    });
    QObject::connect(&series, &TimeSeries::valuesReplaced, &view, [&series, &view]() {
        // Timestep and texels go first because channelsChanged() rebuilds the textures at once.
        view.setShownTimestep(series.currentTimestep());
        view.useTimestepTexels(series.takeShownPreparation());
        view.channelsChanged();
    });
    QObject::connect(&series, &TimeSeries::rangesChanged, &view, &FlowWidget::channelRangesChanged);
    // Direct: the values of the timestep shown are read before the view builds the channel's texture.
    QObject::connect(&view, &FlowWidget::channelChosen, &series, &TimeSeries::showChannel, Qt::DirectConnection);
}
