#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "transfer/ColourMaps.h"

#include <iostream>
#include <memory>

namespace {

const int smallestDSep = 1;     // the DSep slider's range
const int largestDSep = 30;

const QCommandLineOption transferFunctionOption(QStringLiteral("transfer-function"),
    QStringLiteral("Load the transfer function from the XML file TF, as the menu would."), QStringLiteral("TF"));
const QCommandLineOption colourMapOption(QStringLiteral("colormap"),
    QStringLiteral("Set the transfer function from the colour map NAME (NAME_r reversed): ")
        + ColourMaps::names().join(QStringLiteral(", ")) + QLatin1Char('.'),
    QStringLiteral("NAME"));
const QCommandLineOption opaqueOption(QStringLiteral("opaque"),
    QStringLiteral("Make the transfer function opaque (opacity 1 everywhere)."));
const QCommandLineOption symmetricOption(QStringLiteral("symmetric"),
    QStringLiteral("Centre the transfer function's axis on zero, as Centre on 0."));
const QCommandLineOption channelOption(QStringLiteral("channel"),
    QStringLiteral("Show the channel NAME as the selector names it: Velocity, Data 1, ..."), QStringLiteral("NAME"));
const QCommandLineOption glyphsOption(QStringLiteral("glyphs"),
    QStringLiteral("Show the arrow glyphs (on) or not (off)."), QStringLiteral("on|off"));
const QCommandLineOption streamlinesOption(QStringLiteral("streamlines"),
    QStringLiteral("Place evenly spaced streamlines (even) with the panel's settings."), QStringLiteral("even"));
const QCommandLineOption dsepOption(QStringLiteral("dsep"),
    QStringLiteral("Separation of the evenly spaced streamlines, N texels from 1 to 30."), QStringLiteral("N"));
const QCommandLineOption seedOption(QStringLiteral("seed"),
    QStringLiteral("First seed of the evenly spaced streamlines in texel units (column, row), "
                   "for a placement that is the same on every run."), QStringLiteral("X,Y"));
const QCommandLineOption legendOption(QStringLiteral("legend"),
    QStringLiteral("Show the colour legend in the view."));
const QCommandLineOption timestepOption(QStringLiteral("timestep"),
    QStringLiteral("Show timestep K (0 is the first) of the dataset."), QStringLiteral("K"));
const QCommandLineOption allTimestepsOption(QStringLiteral("all-timesteps"),
    QStringLiteral("Write a picture of every timestep to DIR/Ondrevo0000.png, Ondrevo0001.png, ... "
                   "(DIR is created when missing) and end without waiting for input."),
    QStringLiteral("DIR"));
const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
    QStringLiteral("Write one picture of the view to OUT.png and end without waiting for input."),
    QStringLiteral("OUT.png"));
const QCommandLineOption overwriteOption(QStringLiteral("overwrite"),
    QStringLiteral("Let --screenshot or --all-timesteps replace existing files."));

void setUp(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Viewer for two-dimensional flow simulations. Opens FILE.gri (and its data "
                       "file) when given; --screenshot writes a picture, --all-timesteps one of every "
                       "timestep, instead of staying open."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({transferFunctionOption, colourMapOption, opaqueOption, symmetricOption, channelOption, glyphsOption, streamlinesOption, dsepOption,
                       seedOption, legendOption, timestepOption, screenshotOption, allTimestepsOption,
                       overwriteOption});
    parser.addPositionalArgument(QStringLiteral("FILE.gri"), QStringLiteral("Grid file of the dataset to open."),
                                 QStringLiteral("[FILE.gri]"));
}

bool parseSeed(const QString &text, QPointF &seed)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool xOk = false;
    bool yOk = false;
    // QString::toDouble reads the C locale's numbers whatever the user's locale.
    const double x = parts[0].trimmed().toDouble(&xOk);
    const double y = parts[1].trimmed().toDouble(&yOk);
    if (!xOk || !yOk)
        return false;
    seed = QPointF(x, y);
    return true;
}

} // namespace

QString CommandLine::version()
{
    return QStringLiteral("1.0.0");
}

bool CommandLine::parse(int &argc, char **argv)
{
    // The parser's usage text names the program from the application object.
    std::unique_ptr<QCoreApplication> console;
    if (QCoreApplication::instance() == nullptr)
        console = std::make_unique<QCoreApplication>(argc, argv);
    return parse(QCoreApplication::arguments());
}

bool CommandLine::parse(const QStringList &arguments)
{
    QCoreApplication::setApplicationName(QStringLiteral("ondrevo"));
    QCoreApplication::setApplicationVersion(version());
    QCommandLineParser parser;
    setUp(parser);

    QString failure;
    if (!parser.parse(arguments))
        failure = parser.errorText();
    else if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        if (parser.isSet(QStringLiteral("help")))
            std::cout << parser.helpText().toStdString() << std::flush;
        else
            std::cout << "ondrevo " << version().toStdString() << std::endl;
        status = 0;
        return false;
    } else {
        failure = takeValues(parser);
    }
    if (failure.isEmpty())
        return true;
    std::cerr << "+ " << failure.toStdString() << std::endl;
    std::cerr << parser.helpText().toStdString() << std::flush;
    status = usageError;
    return false;
}

QString CommandLine::takeValues(const QCommandLineParser &parser)
{
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return QStringLiteral("Only one dataset can be opened, not %1: %2.")
            .arg(files.size()).arg(files.join(QStringLiteral(", ")));
    parsed.dataset = files.value(0);
    parsed.transferFunction = parser.value(transferFunctionOption);
    if (parser.isSet(colourMapOption)) {
        const QString name = parser.value(colourMapOption);
        if (!ColourMaps::parse(name, &parsed.colourMap, &parsed.colourMapReversed))
            return QStringLiteral("--colormap takes one of %1 (or NAME_r for the reversed map), not '%2'.")
                .arg(ColourMaps::names().join(QStringLiteral(", ")), name);
        if (parser.isSet(transferFunctionOption))
            return QStringLiteral("--colormap and --transfer-function exclude each other.");
    }
    parsed.opaque = parser.isSet(opaqueOption);
    parsed.symmetric = parser.isSet(symmetricOption);
    parsed.channel = parser.value(channelOption);
    if (parser.isSet(channelOption) && parsed.channel.isEmpty())
        return QStringLiteral("--channel needs a channel name.");

    if (parser.isSet(glyphsOption)) {
        const QString glyphs = parser.value(glyphsOption);
        if (glyphs != QLatin1String("on") && glyphs != QLatin1String("off"))
            return QStringLiteral("--glyphs takes on or off, not '%1'.").arg(glyphs);
        parsed.glyphs = glyphs == QLatin1String("on") ? 1 : 0;
    }
    if (parser.isSet(streamlinesOption)) {
        const QString kind = parser.value(streamlinesOption);
        if (kind != QLatin1String("even"))
            return QStringLiteral("--streamlines takes even, not '%1'.").arg(kind);
        parsed.evenStreamlines = true;
    }
    if (parser.isSet(dsepOption)) {
        bool ok = false;
        parsed.dsep = parser.value(dsepOption).toInt(&ok);
        if (!ok || parsed.dsep < smallestDSep || parsed.dsep > largestDSep)
            return QStringLiteral("--dsep takes a whole number of texels from %1 to %2, not '%3'.")
                .arg(smallestDSep).arg(largestDSep).arg(parser.value(dsepOption));
    }
    if (parser.isSet(seedOption)) {
        parsed.hasSeed = parseSeed(parser.value(seedOption), parsed.seed);
        if (!parsed.hasSeed)
            return QStringLiteral("--seed takes two numbers X,Y in texels, not '%1'.").arg(parser.value(seedOption));
    }
    if ((parser.isSet(dsepOption) || parser.isSet(seedOption)) && !parsed.evenStreamlines)
        return QStringLiteral("--dsep and --seed go with --streamlines even.");
    parsed.legend = parser.isSet(legendOption);
    if (parser.isSet(timestepOption)) {
        // Any whole number: whether the dataset has timestep K is known once it is open.
        parsed.timestep = parser.value(timestepOption).toInt(&parsed.hasTimestep);
        if (!parsed.hasTimestep)
            return QStringLiteral("--timestep takes a whole number, not '%1'.").arg(parser.value(timestepOption));
    }
    parsed.screenshot = parser.value(screenshotOption);
    if (parser.isSet(screenshotOption) && parsed.screenshot.isEmpty())
        return QStringLiteral("--screenshot needs a file name.");
    parsed.allTimesteps = parser.value(allTimestepsOption);
    if (parser.isSet(allTimestepsOption) && parsed.allTimesteps.isEmpty())
        return QStringLiteral("--all-timesteps needs a folder.");
    // One kind of picture per run; a film starts at timestep 0.
    if (!parsed.allTimesteps.isEmpty() && !parsed.screenshot.isEmpty())
        return QStringLiteral("--all-timesteps and --screenshot exclude each other.");
    if (!parsed.allTimesteps.isEmpty() && parsed.hasTimestep)
        return QStringLiteral("--all-timesteps and --timestep exclude each other.");
    parsed.overwrite = parser.isSet(overwriteOption);
    if (parsed.overwrite && !parsed.batch())
        return QStringLiteral("--overwrite goes with --screenshot or --all-timesteps.");
    return QString();
}
