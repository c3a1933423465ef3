/*
 * Builds the channel selector's entries from a dataset as two parallel lists, slot numbers and
 * names, and words the error for a name that is not among them.
 */
#include "view/ChannelList.h"

#include "dataset/Dataset.h"

ChannelList ChannelList::of(const Dataset &dataset, int magnitudeSlot)
{
    ChannelList list;
    if (dataset.hasVelocity()) {
        list.slotNumbers.append(magnitudeSlot);
        list.names.append(QStringLiteral("Velocity"));
    }
    // An entry's position is not its slot: the first scalar entry stands for slot
    // velocityChannels, so slotNumbers must translate.
    for (int slot = Dataset::velocityChannels; slot < dataset.getNumChannels(); ++slot) {
        list.slotNumbers.append(slot);
        list.names.append(QString::fromStdString(dataset.getChannelName(slot)));
    }
    return list;
}

QString ChannelList::notFoundLine(const QString &name, const QStringList &names)
{
    return QStringLiteral("+ No channel named '") + name + QStringLiteral("'")
           + (names.isEmpty() ? QStringLiteral(": no dataset is open.")
                              : QStringLiteral(" in this dataset; it has ") + names.join(QStringLiteral(", "))
                                    + QStringLiteral("."));
}
