/*
 * Fills a list with a dataset's velocity pairs followed by the two fixed entries, and turns a pick
 * into one of three signals. Entry k of the list is pairs[k], and inUse is the entry that matches
 * the velocity shown. Only showChoices changes these, so a pick leaves inUse alone until the
 * choices are shown again or showInUse puts the selection back.
 */
#include "app/VelocitySelector.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "dataset/Dataset.h"

VelocitySelector::VelocitySelector(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("velocitySelector"));
    label = new QLabel(tr("Velocity"), this);
    selector = new QComboBox(this);
    selector->setObjectName(QStringLiteral("velocityList"));
    // Long variable names show whole in the open list.
    selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    selector->setMinimumContentsLength(6);
    label->setBuddy(selector);
    QHBoxLayout *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(selector, 1);
    // activated comes only from the user, also when the same entry is picked again, which choose
    // filters out.
    connect(selector, QOverload<int>::of(&QComboBox::activated), this, &VelocitySelector::choose);
    showChoices(nullptr, std::string(), std::string());
}

void VelocitySelector::showChoices(const Dataset *dataset, const std::string &u, const std::string &v)
{
    const QSignalBlocker quiet(selector);
    selector->clear();
    pairs.clear();
    inUse = -1;
    if (dataset && dataset->isVelocityChoosable()) {
        pairs = dataset->getVelocityPairs();
        if (dataset->hasVelocity()) {
            // The pair in use: the one named, or the first the file gave.
            const std::pair<std::string, std::string> used
                = !u.empty() ? std::make_pair(u, v)
                  : pairs.empty() ? std::make_pair(dataset->getChannelName(0), dataset->getChannelName(1))
                                  : pairs.front();
            // The first match wins: with the pairs (u, v) and (u10, v10) and the second in use,
            // inUse becomes 1.
            for (std::size_t k = 0; k < pairs.size() && inUse < 0; ++k) {
                if (pairs[k] == used)
                    inUse = int(k);
            }
            // A pair in use that the dataset doesn't list is put in front, so it can be shown as
            // selected; this happens before the list is filled, which keeps both in the same
            // order.
            if (inUse < 0) {
                pairs.insert(pairs.begin(), used);
                inUse = 0;
            }
        }
        for (const auto &pair : pairs)
            selector->addItem(QString::fromStdString(pair.first + ", " + pair.second));
        selector->addItem(otherText());
        selector->addItem(noneText());
        // Without a velocity the last entry, None, is in use: index 3 after two pairs.
        if (inUse < 0)
            inUse = selector->count() - 1;
    }
    // For an empty list inUse is still -1, which selects nothing, and the widget is disabled
    // below.
    selector->setCurrentIndex(inUse);
    selector->setToolTip(selector->currentText());
    setEnabled(selector->count() > 0);
}

void VelocitySelector::showInUse()
{
    const QSignalBlocker quiet(selector);
    selector->setCurrentIndex(inUse);
}

void VelocitySelector::choose(int index)
{
    if (index == inUse)
        return;
    // With two pairs, 0 and 1 are pairs, 2 is Other… and 3 is None, the last two counted from the
    // end.
    if (index >= 0 && index < int(pairs.size()))
        emit pairChosen(QString::fromStdString(pairs[size_t(index)].first),
                        QString::fromStdString(pairs[size_t(index)].second));
    else if (index == selector->count() - 2)
        emit otherChosen();
    else if (index == selector->count() - 1)
        emit noneChosen();
}
