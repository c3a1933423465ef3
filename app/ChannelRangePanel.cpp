/*
 * Shows what the transfer-function editor's axis currently covers and holds the check boxes that
 * go with it. The boxes are only created and placed here; whoever needs them reaches them through
 * the accessors. Each call of showScale rewrites the name and the three range labels together, so
 * they describe the same scale.
 */
#include "app/ChannelRangePanel.h"

#include <QCheckBox>
#include <QLabel>

#include "view/ReadoutNumber.h"

namespace {

// The geometry is fixed because the panel has no layout. The parent owns the label, and every
// label is centred vertically whatever horizontal alignment is asked for.
QLabel *newLabel(QWidget *parent, const char *name, const QRect &geometry, Qt::Alignment alignment)
{
    QLabel *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

ChannelRangePanel::ChannelRangePanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("channelRangePanel"));
    // Three rows: the channel's name (the Level selector beside it is the
    // window's), the check boxes, the range.
    channel = newLabel(this, "channelNameLabel", QRect(0, 0, channelNameWidth, 20), Qt::AlignLeft);
    axes = new QCheckBox(tr("Axes"), this);
    axes->setObjectName(QStringLiteral("axesCheckBox"));
    axes->setGeometry(QRect(0, 21, 56, 20));
    // On for every map from the start; only maps take it.
    coastlines = new QCheckBox(tr("Coastlines"), this);
    coastlines->setObjectName(QStringLiteral("coastlinesCheckBox"));
    coastlines->setGeometry(QRect(60, 21, 93, 20));
    coastlines->setChecked(true);
    coastlines->setEnabled(false);
    centreOnZero = new QCheckBox(tr("Centre on 0"), this);
    centreOnZero->setObjectName(QStringLiteral("centreOnZeroCheckBox"));
    centreOnZero->setGeometry(QRect(157, 21, 102, 20));
    legend = new QCheckBox(tr("Legend"), this);
    legend->setObjectName(QStringLiteral("legendCheckBox"));
    legend->setGeometry(QRect(263, 21, 74, 20));
    minimum = newLabel(this, "channelMinimumLabel", QRect(0, 41, 140, 20), Qt::AlignLeft);
    middle = newLabel(this, "channelMiddleLabel", QRect(152, 41, 140, 20), Qt::AlignHCenter);
    maximum = newLabel(this, "channelMaximumLabel", QRect(304, 41, 140, 20), Qt::AlignRight);
    // Comes last because showScale writes to all four labels, which must exist by then.
    showScale(ChannelScale());
}

void ChannelRangePanel::showScale(const ChannelScale &scale)
{
    if (!scale.valid) {
        showChannelText(tr("No channel shown"));
        minimum->clear();
        middle->clear();
        maximum->clear();
        return;
    }
    showChannelText(tr("Channel: %1").arg(scale.title()));
    // The fractions 0, 0.5 and 1 run along the axis from its left edge to its right, so a linear
    // scale from 1 to 86 reads 1, 43.5 and 86.
    minimum->setText(QStringLiteral("min ") + readoutNumber(scale.valueAt(0.0)));
    middle->setText(QStringLiteral("mid ") + readoutNumber(scale.valueAt(0.5)));
    maximum->setText(QStringLiteral("max ") + readoutNumber(scale.valueAt(1.0)));
}

QString ChannelRangePanel::channelText() const
{
    return channelTitle;
}

void ChannelRangePanel::showChannelText(const QString &text)
{
    // Keeps the full text, since the label may hold a shortened one that channelText must not
    // return.
    channelTitle = text;
    // A name too long for its row gives up its middle, never its units' bracket.
    const QString shown = channel->fontMetrics().elidedText(text, Qt::ElideMiddle, channel->width());
    channel->setText(shown);
    // An empty tool tip removes the one left by an earlier, longer name.
    channel->setToolTip(shown == text ? QString() : text);
}

QStringList ChannelRangePanel::rangeTexts() const
{
    return {minimum->text(), middle->text(), maximum->text()};
}
