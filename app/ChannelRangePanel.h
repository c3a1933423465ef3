#pragma once

#include <QWidget>

#include "view/ChannelScale.h"

class QCheckBox;
class QLabel;

// The strip beside the transfer-function editor: the shown channel's name,
// the values at the editor's left edge, middle and right edge, the "Axes"
// check box that frames the field with world coordinates, the "Coastlines"
// check box that draws coastlines over maps (enabled only while a map is
// shown), the "Centre on 0"
// check box that centres the transfer function's axis on zero, and the
// "Legend" check box that puts a colour legend into the view.
class ChannelRangePanel : public QWidget
{
    Q_OBJECT

public:
    // The channel name's room in the first row; the rest of it is the
    // window's, which puts the Level selector there.
    static constexpr int channelNameWidth = 264;

    explicit ChannelRangePanel(QWidget *parent = nullptr);

    QCheckBox *legendBox() const { return legend; }
    QCheckBox *axesBox() const { return axes; }
    QCheckBox *coastlinesBox() const { return coastlines; }
    QCheckBox *centreOnZeroBox() const { return centreOnZero; }
    // The channel's whole line ("Channel: Velocity [m s**-1]"), also when
    // its row shows it shortened.
    QString channelText() const;
    // "min 1", "mid 43.5", "max 86"; empty while no channel is shown.
    QStringList rangeTexts() const;

public slots:
    void showScale(const ChannelScale &scale);

private:
    void showChannelText(const QString &text);

    QString channelTitle;
    QLabel *channel;
    QLabel *minimum;
    QLabel *middle;
    QLabel *maximum;
    QCheckBox *centreOnZero;
    QCheckBox *legend;
    QCheckBox *axes;
    QCheckBox *coastlines;
};
