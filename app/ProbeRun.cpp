/*
 * Answers the probe points of a command line on the console alone. A run loads the dataset,
 * settles the timestep, then the channel, and only then builds one probe that serves every point;
 * the first step that fails ends it with status 1 before any point is printed. The two static
 * message builders are shared with the windowed start-up, so both word a refusal alike.
 */
#include "app/ProbeRun.h"

#include <iostream>

#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "timeseries/TimeSeries.h"
#include "view/ChannelList.h"
#include "view/FieldProbe.h"

#include <QFile>

ProbeRun::ProbeRun(const StartupOptions &options)
    : options(options)
{
}

std::string ProbeRun::missingTimestepLine(int timestep, int count)
{
    // A count of 0 is taken as no open dataset; a count of 5 gives "timesteps 0 to 4".
    return "+ No timestep " + std::to_string(timestep) + ": "
         + (count == 0   ? std::string("no dataset is open.")
            : count == 1 ? std::string("this dataset has only timestep 0.")
                         : "this dataset has timesteps 0 to " + std::to_string(count - 1) + ".");
}

std::string ProbeRun::noVelocityLine(const std::string &option)
{
    return "+ " + option + " needs a velocity, and this dataset has none (name one with --velocity U,V).";
}

int ProbeRun::run()
{
    Dataset dataset;
    if (!DatasetLoader::load(dataset, QFile::encodeName(options.dataset).toStdString(), false, options.datasetOptions()))
        return 1;   // the loader has said why
    // Without a velocity the slot stays -1, and the channel list below is built with that.
    const int magnitudeSlot = dataset.hasVelocity() ? dataset.createMagnitudeChannel(0, 1, 2) : -1;
    // Stops at the first misfit: with both options given, only --glyphs on is named.
    if (!dataset.hasVelocity() && (options.glyphs == 1 || options.evenStreamlines)) {
        std::cerr << noVelocityLine(options.glyphs == 1 ? "--glyphs on" : "--streamlines even") << std::endl;
        return 1;
    }
    TimeSeries time;
    time.setDataset(&dataset);
    if (options.hasTimestep) {
        const int count = time.timestepCount();
        if (options.timestep < 0 || options.timestep >= count) {
            std::cerr << missingTimestepLine(options.timestep, count) << std::endl;
            return 1;
        }
        if (!time.showTimestep(options.timestep))
            return 1;   // the reader has said why
    }
    const ChannelList channels = ChannelList::of(dataset, magnitudeSlot);
    // No channel named means the first entry; an unknown name makes indexOf return -1, which is
    // refused below.
    const int entry = options.channel.isEmpty() ? 0 : channels.names.indexOf(options.channel);
    if (entry < 0) {
        std::cerr << ChannelList::notFoundLine(options.channel, channels.names).toStdString() << std::endl;
        return 1;
    }
    // Only the channel probed is read, as the view reads the one it shows.
    const int slot = channels.slotNumbers[entry];
    if (!time.showChannel(slot))
        return 1;   // the reader has said why
    // With a velocity, channels 0 and 1 go in as its components; otherwise the grid takes their
    // place.
    FieldProbe probe = dataset.hasVelocity()
        ? FieldProbe(*dataset.getChannel(0), *dataset.getChannel(1), dataset.getChannel(slot), channels.names[entry])
        : FieldProbe(*dataset.getGrid(), dataset.getChannel(slot), channels.names[entry]);
    probe.setNodeLocations(&dataset.getNodeLocations());
    probe.setLongitudes(dataset.isGeographic());
    // A mesh is probed as the file holds it, not on the raster it is shown on.
    if (dataset.getReader() && dataset.getReader()->hasMesh())
        probe.sampleMesh(dataset.getReader().get(), time.currentTimestep(), slot < dataset.getNumChannels() ? slot : -1);
    const QString shownTime = QString::fromStdString(time.timestepLabel(time.currentTimestep()));
    for (const QPointF &point : options.probes)
        std::cout << probe.textAtWorld(point.x(), point.y(), shownTime).toStdString() << std::endl;
    // Detaches the series while the local dataset still exists.
    time.setDataset(nullptr);
    return 0;
}
