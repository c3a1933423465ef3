#pragma once

#include "timeseries/RangeScan.h"
#include "timeseries/TimestepLoader.h"

#include <QObject>

#include <functional>
#include <memory>

class Dataset;

// The timesteps of the dataset shown: which one is shown, showing another
// one, and the colour range its channels carry. Needs no GL and no widget.
//
// Showing timestep k replaces the values of the dataset's file channels with
// those of k's data file (the grid is not read again), recomputes the derived
// magnitude channels, gives the channels the range of the chosen range mode,
// announces valuesReplaced() (the view rebuilds its textures and its lines) and
// writes "- Timestep k shown (timesteps 0 to N)." to standard output. A file
// that is missing, too short or unreadable gives "+ Error reading dat file:"
// with its name on standard error and timestepFailed(); the dataset keeps the
// timestep shown before. After each timestep shown the next one in the
// direction of travel is read ahead on a worker thread.
//
// Range modes: ThisTimestep gives each channel the minimum and maximum of its
// own values; AllTimesteps widens them to the range over every timestep of
// the dataset, gathered once per dataset by a background scan started the
// first time the mode is chosen. Until the scan is complete the channels keep
// the range of their own values.
class TimeSeries : public QObject
{
    Q_OBJECT

public:
    enum RangeMode { ThisTimestep = 0, AllTimesteps = 1 };

    explicit TimeSeries(QObject *parent = nullptr);
    ~TimeSeries() override;

    // Takes over a freshly loaded dataset (not owned), whose timestep 0 is
    // shown; null detaches. Work in progress for the previous dataset is
    // stopped without waiting for it, and its results are dropped. The range
    // mode stays; a scan for the new dataset starts when the mode is
    // AllTimesteps.
    void setDataset(Dataset *dataset);
    // Makes the work each timestep read ahead gets on the worker thread, for
    // each dataset set from now on (TimestepLoader::setPreparation).
    using PreparationFactory = std::function<TimestepLoader::Preparation(const Dataset &dataset)>;
    void setPreparationFactory(const PreparationFactory &factory) { preparationFactory = factory; }
    // What the worker prepared for the timestep whose values came with the
    // latest valuesReplaced(), once; null when it was not read ahead or
    // the values changed since (only ranges, or another timestep).
    std::shared_ptr<TimestepPreparation> takeShownPreparation();
    Dataset *getDataset() const { return dataset; }

    // Timesteps that can be shown: the header's count when above 1, 1 for a
    // dataset declaring 0, 1 or a negative count, 0 without a dataset.
    int timestepCount() const;
    // True when there is more than one timestep to show.
    bool hasTimesteps() const { return timestepCount() > 1; }
    int currentTimestep() const { return current; }
    // The time of a timestep as the dataset's file tells it ("6 hours since
    // 2000-01-01"); empty when it tells none.
    std::string timestepLabel(int timestep) const;
    RangeMode rangeMode() const { return mode; }
    // True when the channels carry the range over all timesteps.
    bool allTimestepRangeApplied() const;
    const RangeScan &rangeScan() const { return scan; }
    const TimestepLoader &loader() const { return timestepLoader; }

public slots:
    // Shows timestep k now (synchronously). Returns true when k is shown
    // afterwards; false for a timestep outside 0 … timestepCount() - 1 or one
    // whose file cannot be read. Showing the timestep already shown does nothing.
    bool showTimestep(int timestep);
    // Shows timestep k once the event loop runs again; requests made before
    // that replace each other, so a dragged slider shows the latest value
    // rather than every value it passed.
    void requestTimestep(int timestep);
    bool showNext();
    bool showPrevious();
    bool showFirst();
    bool showLast();
    void setRangeMode(int rangeMode);
    // Shows the dataset's channel in slot from now on: its values for the
    // timestep shown are read unless held (false, with the error line, when
    // they cannot be), later timesteps, the read-ahead and the all-timesteps
    // range scan read it with the velocity, and it gets the range of the
    // mode. A derived channel (the velocity magnitude) needs no read.
    bool showChannel(int slot);

signals:
    // The dataset's channels hold another timestep's values (with their ranges).
    void valuesReplaced();
    void timestepShown(int timestep);
    void timestepFailed(int timestep);
    void rangeModeChanged(int rangeMode);
    // The channels' ranges changed without new values (mode or scan): only
    // the colours change.
    void rangesChanged();
    // The dataset changed: count timesteps, timestep 0 shown.
    void datasetChanged(int count);
    void rangeScanProgressed(int done, int total);
    void rangeScanFinished();

private slots:
    void rangeScanCompleted();
    void showRequested();

private:
    // Gives every channel the range of the mode from its own values.
    void applyRanges();
    // Widens the ranges to those over all timesteps, when they apply.
    void widenToAllTimestepRanges();
    void startRangeScanIfNeeded();
    int prefetchTarget(int shownBefore) const;

    Dataset *dataset = nullptr;         // not owned
    PreparationFactory preparationFactory;
    std::shared_ptr<TimestepPreparation> shownPreparation;  // of the timestep just shown, until taken
    TimestepLoader timestepLoader;
    RangeScan scan;
    int current = 0;
    int requested = -1;                 // the timestep requestTimestep asked for last; -1: none pending
    RangeMode mode = ThisTimestep;
};
