/*
 * Builds the time controls and keeps two directions apart. What the user changes leaves as
 * signals, while the show functions and setTimestepCount write state into the controls, blocking
 * the signals of those whose value changes would otherwise be announced as choices. The slider and
 * the spin box hold the same timestep but aren't wired to each other, so after a choice in one the
 * other follows only when showTimestep is called. The title is worked out again from the stored
 * time label whenever the label or the width changes.
 */
#include "app/TimeGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace {

const int defaultRate = 10;     // timesteps per second
const int highestRate = 100;
// Pixels the frame and the style take left and right of a group's title.
const int titleMargin = 12;

} // namespace

// The controls must exist before they can be laid out or connected. The closing count of 0 leaves
// the group disabled with the range 0 to 0 until a dataset's count arrives.
TimeGroup::TimeGroup(QWidget *parent)
    : QGroupBox(tr("Time"), parent)
{
    setObjectName(QStringLiteral("timeGroup"));
    createControls();
    layOutControls();
    connectControls();
    setTimestepCount(0);
}

void TimeGroup::createControls()
{
    timeSlider = new QSlider(Qt::Horizontal, this);
    timeSlider->setObjectName(QStringLiteral("timeSlider"));
    timeSlider->setPageStep(10);
    timestepSpinBox = new QSpinBox(this);
    timestepSpinBox->setObjectName(QStringLiteral("timestepSpinBox"));
    playButton = new QPushButton(tr("Play"), this);
    playButton->setObjectName(QStringLiteral("playButton"));
    // Space in the view plays and pauses; the button must not keep the focus from it.
    playButton->setFocusPolicy(Qt::NoFocus);
    rateLabel = new QLabel(tr("Rate"), this);
    rateLabel->setObjectName(QStringLiteral("rateLabel"));
    playbackRateSpinBox = new QSpinBox(this);
    playbackRateSpinBox->setObjectName(QStringLiteral("playbackRateSpinBox"));
    playbackRateSpinBox->setRange(1, highestRate);
    // Set before connectControls, so rateChosen isn't emitted for this starting value.
    playbackRateSpinBox->setValue(defaultRate);
    playbackRateSpinBox->setSuffix(tr(" steps/s"));
    loopCheckBox = new QCheckBox(tr("Loop"), this);
    loopCheckBox->setObjectName(QStringLiteral("loopCheckBox"));
    colourRangeLabel = new QLabel(tr("Colour range"), this);
    colourRangeLabel->setObjectName(QStringLiteral("colourRangeLabel"));
    colourRangeSelector = new QComboBox(this);
    colourRangeSelector->setObjectName(QStringLiteral("colourRangeSelector"));
    // The position in the list is the mode itself: index 0 and 1 go out unchanged through
    // rangeModeChosen and come in through showRangeMode, so the order must stay.
    colourRangeSelector->addItems({tr("this timestep"), tr("all timesteps")});
    rangeScanProgress = new QProgressBar(this);
    rangeScanProgress->setObjectName(QStringLiteral("rangeScanProgress"));
    // The bar replaces %v with its value and %m with its maximum, as in "ranges 12 / 50".
    rangeScanProgress->setFormat(tr("ranges %v / %m"));
    rangeScanProgress->hide();
}

void TimeGroup::layOutControls()
{
    QGridLayout *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("timeLayout"));
    grid->setContentsMargins(9, 4, 9, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(timeSlider, 0, 0, 1, 3);
    grid->addWidget(timestepSpinBox, 0, 3);
    grid->addWidget(playButton, 1, 0);
    grid->addWidget(rateLabel, 1, 1, Qt::AlignRight);
    grid->addWidget(playbackRateSpinBox, 1, 2);
    grid->addWidget(loopCheckBox, 1, 3);
    grid->addWidget(colourRangeLabel, 2, 0);
    grid->addWidget(colourRangeSelector, 2, 1, 1, 2);
    grid->addWidget(rangeScanProgress, 2, 3);
    // Width to spare goes to column 2, which the slider, the rate and the colour range list share.
    grid->setColumnStretch(2, 1);
}

void TimeGroup::connectControls()
{
    connect(timeSlider, &QSlider::valueChanged, this, &TimeGroup::timestepChosen);
    connect(timestepSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &TimeGroup::timestepChosen);
    // A click only announces the wish; the text changes when showPlaying is called.
    connect(playButton, &QPushButton::clicked, this, &TimeGroup::playPauseClicked);
    connect(playbackRateSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int rate) { emit rateChosen(double(rate)); });
    connect(loopCheckBox, &QCheckBox::toggled, this, &TimeGroup::loopChosen);
    connect(colourRangeSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TimeGroup::rangeModeChosen);
}

void TimeGroup::setTimestepCount(int count)
{
    // 50 timesteps give 0 to 49; a count of 0 or 1 gives 0 to 0 rather than a range ending at -1.
    const int last = count > 1 ? count - 1 : 0;
    {
        // Narrowing the range can move the current value by itself, which would go out as
        // timestepChosen; both controls stay quiet until range and value are set.
        const QSignalBlocker sliderQuiet(timeSlider);
        const QSignalBlocker spinQuiet(timestepSpinBox);
        timeSlider->setRange(0, last);
        timestepSpinBox->setRange(0, last);
        timeSlider->setValue(0);
        timestepSpinBox->setValue(0);
    }
    // The range as the console's timestep lines give it: "3 (0 to 49)".
    timestepSpinBox->setSuffix(tr(" (0 to %1)").arg(last));
    setEnabled(count > 1);
    hideScanProgress();
}

void TimeGroup::showTimestep(int timestep)
{
    // Without the blockers, showing a timestep would emit timestepChosen as if the user had picked
    // it.
    const QSignalBlocker sliderQuiet(timeSlider);
    const QSignalBlocker spinQuiet(timestepSpinBox);
    timeSlider->setValue(timestep);
    timestepSpinBox->setValue(timestep);
}

void TimeGroup::showTimeLabel(const QString &label)
{
    timeLabel = label;
    showTitle();
}

QString TimeGroup::wholeTitle() const
{
    return timeLabel.isEmpty() ? tr("Time") : tr("Time: %1").arg(timeLabel);
}

void TimeGroup::showTitle()
{
    // The title has the group's width to itself; one longer still gives up
    // its middle rather than run past the frame, the tool tip holding it whole.
    const QString title = wholeTitle();
    // A group 300 pixels wide leaves 276 for the text; below 24 pixels the width is held at 0
    // instead of going negative.
    const QString shown = fontMetrics().elidedText(title, Qt::ElideMiddle, std::max(0, width() - 2 * titleMargin));
    setTitle(shown);
    // An empty tool tip clears the one left from an earlier title that had to be shortened.
    setToolTip(shown == title ? QString() : title);
}

void TimeGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    showTitle();
}

void TimeGroup::showPlaying(bool playing)
{
    playButton->setText(playing ? tr("Pause") : tr("Play"));
}

void TimeGroup::showRangeMode(int mode)
{
    const QSignalBlocker quiet(colourRangeSelector);
    colourRangeSelector->setCurrentIndex(mode);
}

void TimeGroup::showScanProgress(int done, int total)
{
    // The range goes first, since the bar ignores a value outside its present range. At 50 of 50
    // the bar disappears, and a total of 0 never shows it.
    rangeScanProgress->setRange(0, total);
    rangeScanProgress->setValue(done);
    rangeScanProgress->setVisible(done < total);
}

void TimeGroup::hideScanProgress()
{
    rangeScanProgress->hide();
}
