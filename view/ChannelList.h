#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

// The channels the view offers in its selector, in the selector's order:
// "Velocity" (the velocity magnitude) first when the dataset has a velocity, then the data file's scalar
// channels under the names the dataset gives them ("Data 1", "Data 2", ...
// for grid files). Needs no GL, so the read-out of a run
// without a window names channels as the window does.
struct ChannelList
{
    QList<int> slotNumbers;      // dataset slot of each entry
    QStringList names;      // selector text of each entry

    // magnitudeSlot: the slot of the dataset's velocity magnitude channel.
    static ChannelList of(const Dataset &dataset, int magnitudeSlot);
    // The error line for a channel name that names none of names (the
    // selector's entries; empty when no dataset is open).
    static QString notFoundLine(const QString &name, const QStringList &names);
};
