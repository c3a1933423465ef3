#include "app/LevelSelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

#include "dataset/Dataset.h"

namespace {

// A header may declare any length: beyond this many entries the list stops
// (--level still reaches the others).
const int mostListed = 10000;

} // namespace

LevelSelector::LevelSelector(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("levelSelector"));
    label = new QLabel(tr("Level"), this);
    selector = new QComboBox(this);
    selector->setObjectName(QStringLiteral("levelList"));
    // Labels longer than the box ("-4500 m below sea level") show whole in the open list.
    selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selector->setMinimumContentsLength(8);
    label->setBuddy(selector);
    QHBoxLayout *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(selector, 1);
    connect(selector, QOverload<int>::of(&QComboBox::activated), this, &LevelSelector::levelChosen);
    showLevels(nullptr);
}

void LevelSelector::showLevels(const Dataset *dataset)
{
    const QSignalBlocker quiet(selector);
    selector->clear();
    const int count = dataset ? std::min(dataset->getLevelCount(), mostListed) : 0;
    for (int level = 0; level < count; ++level)
        selector->addItem(QString::fromStdString(dataset->getLevelLabel(level)));
    if (count > 0)
        selector->setCurrentIndex(dataset->getShownLevel() < count ? dataset->getShownLevel() : -1);
    selector->setToolTip(selector->currentText());
    setEnabled(count > 0);
}
