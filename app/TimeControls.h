#pragma once

#include <QObject>

class Dataset;
class FlowWidget;
class Playback;
class TimeGroup;
class TimeSeries;

// Wires the timesteps of the dataset shown to the window: the Time group,
// the view's time keys and texture rebuild, playback and the timestep logic
// (TimeSeries). The one place where these meet, read as a table in the
// constructor.
//
// Other parts of the program (a command line, read-outs) use the public
// functions: they show a timestep at once, as the controls do, and the
// signals report every timestep shown and every change of the colour range.
class TimeControls : public QObject
{
    Q_OBJECT

public:
    // Puts the Time group into area at the given place; view must outlive this.
    TimeControls(QWidget *area, const QRect &place, FlowWidget *view, QObject *parent = nullptr);
    ~TimeControls() override;

    // The dataset the view has just been given (not owned), its timestep 0
    // shown. Playback stops and work for the previous dataset is dropped.
    void setDataset(Dataset *dataset);

    // Timesteps that can be shown (1 for a dataset without further
    // timesteps, 0 without a dataset) and the one shown.
    int timestepCount() const;
    int currentTimestep() const;
    // Shows timestep k now, with its console line; false when it is outside
    // the dataset's timesteps or its file cannot be read.
    bool showTimestep(int timestep);
    // 0: each timestep's own range, 1: the range over all timesteps.
    void setRangeMode(int mode);
    int rangeMode() const;

    TimeGroup *group() const { return timeGroup; }
    TimeSeries *series() const { return timeSeries; }
    Playback *playback() const { return player; }

signals:
    void timestepShown(int timestep);
    void rangeModeChanged(int mode);
    // The channels' colour ranges changed: a timestep was shown, the mode
    // was switched or the scan over all timesteps completed.
    void rangesChanged();

private slots:
    void timestepFailed();
    void datasetChanged(int count);

private:
    void connectControls();

    FlowWidget *view;
    TimeGroup *timeGroup;
    TimeSeries *timeSeries;
    Playback *player;
};
