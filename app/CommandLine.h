#pragma once

#include <QList>
#include "dataset/DatasetOptions.h"

#include <QPointF>
#include <QSize>
#include <QFile>
#include <QString>
#include <QStringList>

class QCommandLineParser;

// What the command line asks for:
//   ondrevo [options] [FILE.gri]
// Every option is applied after start-up as the window's own controls would
// apply it; --screenshot turns the run into a batch run that writes one
// picture and ends, --all-timesteps into one that writes a picture of every
// timestep.
struct StartupOptions
{
    QString dataset;            // grid file to open; empty for none
    QString transferFunction;   // transfer-function XML file; empty for none
    QString colourMap;          // colour-map preset to set the transfer function from; empty for none
    bool colourMapReversed = false;
    bool opaque = false;        // opacity 1 everywhere in the transfer function
    bool keepOpacity = false;   // the colour map keeps the transfer function's opacity profile
    bool symmetric = false;     // the transfer function's axis centred on zero
    QString channel;            // selector text of the channel to show; empty: Velocity
    int glyphs = -1;            // 1 on, 0 off, -1 as the panel starts
    bool evenStreamlines = false;
    int dsep = 0;               // DSep in texels (1 ... 30); 0 keeps the panel's
    bool hasSeed = false;
    QPointF seed;               // first seed of the even placement, texel units
    bool legend = false;
    bool axes = false;          // axes with world coordinates around the field
    int coastlines = -1;        // 1 on, 0 off, -1 as the panel starts (on for maps)
    bool borders = false;       // national borders over maps
    bool hasCentreLongitude = false;
    double centreLongitude = 0.0;   // --lon0: degrees east put in the middle of a globe
    QSize viewSize = QSize(640, 640);   // the view's size in pixels for batch pictures
    bool hasTimestep = false;
    int timestep = 0;           // timestep to show after the dataset opens
    QString screenshot;         // picture to write in a batch run; empty: interactive
    QString allTimesteps;       // folder for a picture of every timestep; empty: none
    bool overwrite = false;     // the pictures may replace existing files
    QString velocityU;          // --velocity U,V: the variables of the velocity; empty: the file's own
    QString velocityV;
    int level = 0;              // --level K: index along a further dimension (depth, height, ...)
    QString gridFile;           // --grid FILE: the file holding the data file's grid; empty: none
    QList<QPointF> probes;      // world points whose read-out is printed before the run ends

    bool batch() const { return !screenshot.isEmpty() || !allTimesteps.isEmpty(); }
    // How the dataset's file becomes a dataset (--velocity, --level, --grid).
    DatasetOptions datasetOptions() const
    {
        DatasetOptions chosen;
        chosen.velocityU = velocityU.toStdString();
        chosen.velocityV = velocityV.toStdString();
        chosen.level = level;
        chosen.gridPath = QFile::encodeName(gridFile).toStdString();
        return chosen;
    }
};

// Parses the program's arguments with QCommandLineParser. --help (-h) and
// --version print to standard output and end the run with status 0; an
// unknown option, a missing or malformed value prints a "+ " line and the
// usage to standard error and ends it with status 2.
class CommandLine
{
public:
    static constexpr int usageError = 2;

    // arguments: as QCoreApplication::arguments(), the program first.
    // Returns true when the program should run with options().
    bool parse(const QStringList &arguments);
    // The same before the application object exists, so that --help and
    // usage errors need no display.
    bool parse(int &argc, char **argv);
    int exitStatus() const { return status; }
    const StartupOptions &options() const { return parsed; }

    static QString version();

private:
    // Checks and converts the option values; the failure text, or empty.
    QString takeValues(const QCommandLineParser &parser);

    StartupOptions parsed;
    int status = 0;
};
