#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

// The "Time" group of the control panel: a slider and a spin box over the
// timesteps, Play/Pause, the playback rate (timesteps per second, default
// 10), Loop, and the colour range ("this timestep" or "all timesteps") with
// the progress of the scan that gathers the latter. Knows nothing of the
// view or the timesteps: it announces what the user chose and shows what it
// is told. Disabled while there are fewer than two timesteps.
class TimeGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit TimeGroup(QWidget *parent = nullptr);

    QSlider *timeSlider = nullptr;
    QSpinBox *timestepSpinBox = nullptr;
    QPushButton *playButton = nullptr;
    QLabel *rateLabel = nullptr;
    QSpinBox *playbackRateSpinBox = nullptr;
    QCheckBox *loopCheckBox = nullptr;
    QLabel *colourRangeLabel = nullptr;
    QComboBox *colourRangeSelector = nullptr;
    QProgressBar *rangeScanProgress = nullptr;

public slots:
    // count timesteps, 0 … count - 1; the group is enabled for two or more.
    void setTimestepCount(int count);
    // Shows timestep as the current one without announcing a choice.
    void showTimestep(int timestep);
    // The time of the timestep shown, in the group's title ("Time: 2024-01-01
    // 06:00"); empty: none.
    void showTimeLabel(const QString &label);
    void showPlaying(bool playing);
    void showRangeMode(int mode);
    void showScanProgress(int done, int total);
    void hideScanProgress();

signals:
    void timestepChosen(int timestep);
    void playPauseClicked();
    void rateChosen(double timestepsPerSecond);
    void loopChosen(bool loop);
    // 0: this timestep, 1: all timesteps.
    void rangeModeChosen(int mode);

public:
    // The title with the whole time, also while the group shows it shortened.
    QString wholeTitle() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTitle();
    void createControls();
    void layOutControls();
    void connectControls();

    QString timeLabel;
};
