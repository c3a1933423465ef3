/*
 * Lays out the preset list and two tick boxes, and funnels user actions and programmatic choices
 * alike into announce, which reads all three controls and emits colourMapChosen. The controls
 * themselves hold the whole state. A list with no current entry means that no preset is chosen,
 * and nothing is emitted then.
 */
#include "transfer/ColourMapSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "transfer/ColourMaps.h"

ColourMapSelector::ColourMapSelector(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("colourMapSelector"));
    QHBoxLayout *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *label = new QLabel(tr("Colour map"), this);
    presets = new QComboBox(this);
    presets->setObjectName(QStringLiteral("colourMapList"));
    presets->addItems(ColourMaps::names());
    // Filling an empty list makes Qt select its first entry; clearing that keeps announce silent
    // until a preset is chosen.
    presets->setCurrentIndex(-1);
    label->setBuddy(presets);
    reverse = new QCheckBox(tr("Reverse"), this);
    reverse->setObjectName(QStringLiteral("colourMapReverse"));
    opaque = new QCheckBox(tr("opaque"), this);
    opaque->setObjectName(QStringLiteral("colourMapOpaque"));
    opaque->setChecked(true);
    row->addWidget(label);
    row->addWidget(presets, 1);
    row->addWidget(reverse);
    row->addWidget(opaque);

    // activated, not currentIndexChanged: choosing the shown preset again
    // restores it after the points were edited.
    connect(presets, QOverload<int>::of(&QComboBox::activated), this, &ColourMapSelector::announce);
    connect(reverse, &QCheckBox::toggled, this, &ColourMapSelector::announce);
    connect(opaque, &QCheckBox::toggled, this, &ColourMapSelector::announce);
}

bool ColourMapSelector::choose(const QString &name, bool reversed, bool opaqueColours)
{
    // An unknown name returns before any control changes.
    const int index = presets->findText(name, Qt::MatchExactly);
    if (index < 0)
        return false;
    // One announcement for the whole choice.
    {
        const QSignalBlocker reverseBlocker(reverse);
        const QSignalBlocker opaqueBlocker(opaque);
        reverse->setChecked(reversed);
        opaque->setChecked(opaqueColours);
    }
    // setCurrentIndex does not emit activated, so announce has to be called explicitly.
    presets->setCurrentIndex(index);
    announce();
    return true;
}

void ColourMapSelector::announce()
{
    if (presets->currentIndex() < 0)
        return;
    emit colourMapChosen(presets->currentText(), reverse->isChecked(), opaque->isChecked());
}
