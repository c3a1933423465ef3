#pragma once

#include <QWidget>

#include "view/ChannelScale.h"

class QCheckBox;
class QLabel;

// The strip beside the transfer-function editor: the shown channel's name,
// the values at the editor's left edge, middle and right edge, the "Centre
// on 0" check box that centres the transfer function's axis on zero, and the
// "Legend" check box that puts a colour legend into the view.
class ChannelRangePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ChannelRangePanel(QWidget *parent = nullptr);

    QCheckBox *legendBox() const { return legend; }
    QCheckBox *centreOnZeroBox() const { return centreOnZero; }
    QString channelText() const;
    // "min 1", "mid 43.5", "max 86"; empty while no channel is shown.
    QStringList rangeTexts() const;

public slots:
    void showScale(const ChannelScale &scale);

private:
    QLabel *channel;
    QLabel *minimum;
    QLabel *middle;
    QLabel *maximum;
    QCheckBox *centreOnZero;
    QCheckBox *legend;
};
