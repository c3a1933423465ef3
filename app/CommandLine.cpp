/*
 * Turns the program's arguments into a StartupOptions, or into printed text and an exit status
 * when the program should not run. Qt's own options are dropped first, QCommandLineParser splits
 * up the rest, and takeValues converts what it found, first value by value and then for
 * combinations that do not go together. The helpers report a refusal as a text and an acceptance
 * as an empty string, and parse alone prints. Callers read options() after true and exitStatus()
 * after false.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "transfer/ColourMaps.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

namespace {

// The lower end must stay above 0, because a dsep of 0 in StartupOptions means that the option was
// not given.
const int smallestDSep = 1;     // the DSep slider's range
const int largestDSep = 30;
// Pictures from --size: large enough for ticks and labels, small enough for
// any GL implementation's largest viewport.
const int smallestViewSide = 64;
const int largestViewSide = 8192;

// These constants are shared by setUp, which registers them, and takeValues, which looks them up,
// so an option's name is spelled in one place.
const QCommandLineOption transferFunctionOption(QStringLiteral("transfer-function"),
    QStringLiteral("Load the transfer function from the XML file TF, as the menu would."), QStringLiteral("TF"));
// The help text takes its list from ColourMaps::names(), as the refusal in takeValues does, so
// both follow the maps that exist.
const QCommandLineOption colourMapOption(QStringLiteral("colormap"),
    QStringLiteral("Set the transfer function from the colour map NAME (NAME_r reversed): ")
        + ColourMaps::names().join(QStringLiteral(", ")) + QLatin1Char('.'),
    QStringLiteral("NAME"));
const QCommandLineOption opaqueOption(QStringLiteral("opaque"),
    QStringLiteral("Make the transfer function opaque (opacity 1 everywhere)."));
const QCommandLineOption keepOpacityOption(QStringLiteral("keep-opacity"),
    QStringLiteral("With --colormap: keep the transfer function's opacity (the start-up ramp) instead of "
                   "showing the map's colours opaque."));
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
const QCommandLineOption axesOption(QStringLiteral("axes"),
    QStringLiteral("Draw axes with ticks and labels in world coordinates around the field."));
const QCommandLineOption coastlinesOption(QStringLiteral("coastlines"),
    QStringLiteral("Draw coastlines over maps (on, the default) or not (off)."), QStringLiteral("on|off"));
const QCommandLineOption bordersOption(QStringLiteral("borders"),
    QStringLiteral("Draw national borders over maps (on)."), QStringLiteral("on"));
const QCommandLineOption centreLongitudeOption(QStringLiteral("lon0"),
    QStringLiteral("Put longitude L (degrees east, -360 to 360) in the middle of a global map."), QStringLiteral("L"));
const QCommandLineOption sizeOption(QStringLiteral("size"),
    QStringLiteral("Size of the view in pixels for --screenshot and --all-timesteps (default 640x640)."),
    QStringLiteral("WxH"));
const QCommandLineOption timestepOption(QStringLiteral("timestep"),
    QStringLiteral("Show timestep K (0 is the first) of the dataset."), QStringLiteral("K"));
const QCommandLineOption allTimestepsOption(QStringLiteral("all-timesteps"),
    QStringLiteral("Write a picture of every timestep to DIR/Ondrevo0000.png, Ondrevo0001.png, ... "
                   "(DIR is created when missing) and end without waiting for input."),
    QStringLiteral("DIR"));
const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
    QStringLiteral("Write one picture of the view to OUT.png and end without waiting for input."),
    QStringLiteral("OUT.png"));
const QCommandLineOption velocityOption(QStringLiteral("velocity"),
    QStringLiteral("Take the NetCDF variables U and V, the scalar arrays U and V of a CFD result, or its "
                   "vector array NAME as the velocity."), QStringLiteral("U,V|NAME"));
const QCommandLineOption levelOption(QStringLiteral("level"),
    QStringLiteral("Show index K (0 is the first) of a NetCDF file's further dimension: depth, height, "
                   "pressure level or ensemble member; of a 3-D CFD result, its cutting plane K of 20."),
    QStringLiteral("K"));
const QCommandLineOption gridOption(QStringLiteral("grid"),
    QStringLiteral("Read the grid of a NetCDF file whose mesh lives in another file (ICON, NEMO, ROMS "
                   "grid files) from FILE."), QStringLiteral("FILE"));
const QCommandLineOption probeOption(QStringLiteral("probe"),
    QStringLiteral("Print the read-out at world position X,Y (repeatable) after every other option "
                   "and end; without --screenshot or --all-timesteps no window opens."),
    QStringLiteral("X,Y"));
const QCommandLineOption overwriteOption(QStringLiteral("overwrite"),
    QStringLiteral("Let --screenshot or --all-timesteps replace existing files."));

void setUp(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Viewer for two-dimensional flow simulations. Opens FILE.gri (and its data "
                       "file), FILE.nc, FILE.grib2 or a CFD result (VTK, OpenFOAM, Fluent, EnSight, CGNS) "
                       "when given; --screenshot writes a picture, --all-timesteps one of every timestep, instead "
                       "of staying open."));
    parser.addHelpOption();
    parser.addVersionOption();
    // An option defined above is recognised only once it is in this list; otherwise the parser
    // reports it as unknown.
    parser.addOptions({transferFunctionOption, colourMapOption, opaqueOption, keepOpacityOption, symmetricOption, channelOption, glyphsOption, streamlinesOption, dsepOption,
                       seedOption, legendOption, axesOption, coastlinesOption, bordersOption, centreLongitudeOption, timestepOption, screenshotOption, allTimestepsOption,
                       sizeOption, overwriteOption, probeOption, velocityOption, levelOption, gridOption});
    parser.addPositionalArgument(QStringLiteral("FILE.gri"),
                                 QStringLiteral("Grid file, NetCDF file, GRIB file or CFD result of the dataset to open."),
                                 QStringLiteral("[FILE.gri]"));
}

// WxH (or Wx H in any case), both whole numbers within the view's limits.
bool parseSize(const QString &text, QSize &size)
{
    // Lower-casing lets "800X600" split like "800x600", and trimming below accepts "800 x 600". A
    // text such as "800x600x2" gives three parts and is refused.
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts[0].trimmed().toInt(&widthOk);
    const int height = parts[1].trimmed().toInt(&heightOk);
    // Both sides must pass: 64x8192 is taken, 63x640 and 640x8193 are not. On refusal size keeps
    // what it held.
    if (!widthOk || !heightOk || width < smallestViewSide || height < smallestViewSide
        || width > largestViewSide || height > largestViewSide)
        return false;
    size = QSize(width, height);
    return true;
}

bool parseSeed(const QString &text, QPointF &seed)
{
    // The comma only separates the two numbers, so decimals need a point: "3.5,10" gives (3.5,
    // 10), while "3,5,10" has three parts and is refused.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool xOk = false;
    bool yOk = false;
    // QString::toDouble reads the C locale's numbers whatever the user's locale.
    const double x = parts[0].trimmed().toDouble(&xOk);
    const double y = parts[1].trimmed().toDouble(&yOk);
    if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y))
        return false;
    seed = QPointF(x, y);
    return true;
}

// Every option value is checked by one of these, so that each refusal reads
// the same: "--NAME needs WHAT." when the value is empty, "--NAME takes WHAT,
// not 'VALUE'." when it cannot mean anything. Each returns that text, or an
// empty string when the value was taken. A new option with a value adds one
// call in CommandLine::takeValues.
QString optionName(const QCommandLineOption &option)
{
    return QStringLiteral("--") + option.names().constFirst();
}

QString refused(const QCommandLineOption &option, const QString &takes, const QString &value)
{
    // The three texts go in with a single arg call, so a "%1" typed by the user inside value is
    // printed as it is and not replaced.
    return QStringLiteral("%1 takes %2, not '%3'.").arg(optionName(option), takes, value);
}

// A non-empty text: a file name, a channel name, a folder.
QString takeText(const QCommandLineParser &parser, const QCommandLineOption &option, const QString &needs,
                 QString &value)
{
    // An option that was not given is no refusal and leaves value alone, so the default in
    // StartupOptions survives. The other take helpers do the same.
    if (!parser.isSet(option))
        return QString();
    value = parser.value(option);
    if (value.isEmpty())
        return QStringLiteral("%1 needs %2.").arg(optionName(option), needs);
    return QString();
}

// One of a few words; index is its place in choices.
QString takeChoice(const QCommandLineParser &parser, const QCommandLineOption &option, const QStringList &choices,
                   int &index)
{
    if (!parser.isSet(option))
        return QString();
    const QString value = parser.value(option);
    // The match is exact and case-sensitive: "on" is found, "On" is refused.
    const int found = choices.indexOf(value);
    if (found < 0) {
        // Builds the list of words for the message: on and off become "on or off", and a single
        // choice stands alone.
        QString takes = choices.constLast();
        if (choices.size() > 1)
            takes = QStringList(choices.mid(0, choices.size() - 1)).join(QStringLiteral(", ")) + " or " + takes;
        return refused(option, takes, value);
    }
    index = found;
    return QString();
}

// A whole number from lowest to highest; takes describes the range.
QString takeWholeNumber(const QCommandLineParser &parser, const QCommandLineOption &option, int lowest,
                        int highest, const QString &takes, int &value)
{
    if (!parser.isSet(option))
        return QString();
    bool ok = false;
    // toInt also fails on "2.5" and on numbers too large for an int, so ok covers both malformed
    // and overflowing text. The limits themselves are allowed values.
    const int number = parser.value(option).toInt(&ok);
    if (!ok || number < lowest || number > highest)
        return refused(option, takes, parser.value(option));
    value = number;
    return QString();
}


// The options every Qt program takes (QGuiApplication's, QApplication's and
// the X11 platform's), with one dash or two, and with a value after a space or
// an equals sign. The application object reads them from the arguments; the
// parser of the program's own options skips them.
const char *const qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "display", "geometry", "title", "name", "visual",
    "ncols", "cmap", "im", "inputstyle", "fn", "font", "bg", "background", "fg", "foreground", "btn",
    "button", "dialogs", "qmljsdebugger"};
const char *const qtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// Returns the arguments without Qt's options and their values. From "ondrevo -style fusion
// --legend a.nc" it keeps "ondrevo --legend a.nc"; left in, -style would be refused as unknown.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The program name, plain arguments and the "--" that ends the options are kept untouched.
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            kept << argument;
            continue;
        }
        // Strips one dash or two and cuts off an attached value, so "-style", "--style" and
        // "--style=fusion" are all looked up as "style".
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const int equals = name.indexOf(QLatin1Char('='));
        const bool valueAttached = equals >= 0;
        if (valueAttached)
            name.truncate(equals);
        bool qtOption = false;
        for (const char *withValue : qtOptionsWithValue) {
            if (name == QLatin1String(withValue)) {
                qtOption = true;
                // Skipping the value matters: left behind, "fusion" would count as a positional
                // argument and be taken for the dataset. With "=" the value is already part of
                // this argument, and at the end of the list there is nothing to skip.
                if (!valueAttached && i + 1 < arguments.size())
                    ++i;   // the value follows
            }
        }
        // Flags take no value, so one written with "=" does not match and stays in the list for
        // the parser to judge.
        for (const char *flag : qtFlagOptions)
            qtOption = qtOption || (name == QLatin1String(flag) && !valueAttached);
        if (!qtOption)
            kept << argument;
    }
    return kept;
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
    // A process can have one application object at a time. An existing one is used as it is;
    // otherwise a console one stands in and is destroyed on return, which leaves the caller free
    // to create the real one.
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
    // QCommandLineParser::parse only reports problems, where process() would print and end the
    // program itself. That leaves the wording, the output stream and the exit status to this
    // method.
    if (!parser.parse(withoutQtOptions(arguments)))
        failure = parser.errorText();
    else if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        // Help and version are answered before takeValues runs, so a bad option value beside
        // --help does not hide the help. With both given, help is printed.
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
    // Errors and the usage go to standard error, so standard output stays free for what the user
    // asked for.
    std::cerr << "+ " << failure.toStdString() << std::endl;
    std::cerr << parser.helpText().toStdString() << std::flush;
    status = usageError;
    return false;
}

QString CommandLine::takeValues(const QCommandLineParser &parser)
{
    const QStringList files = parser.positionalArguments();
    // The parser accepts any number of positional arguments, so the limit of one is set here. With
    // none, value(0) below yields an empty string, which means no dataset.
    if (files.size() > 1)
        return QStringLiteral("Only one dataset can be opened, not %1: %2.")
            .arg(files.size()).arg(files.join(QStringLiteral(", ")));
    parsed.dataset = files.value(0);
    QString failure;
    // The checks in the order of the options' help text; the first refusal ends the parse.
    auto check = [&failure](const QString &refusal) {
        // Keeps the first refusal and ignores later ones. The helper in a call's argument still
        // runs after a failure, which does no harm because parse then returns false.
        if (failure.isEmpty())
            failure = refusal;
        return failure.isEmpty();
    };
    check(takeText(parser, transferFunctionOption, QStringLiteral("a file name"), parsed.transferFunction));
    // Blocks that do not go through a take helper test failure themselves, so they are skipped
    // once something has been refused.
    if (parser.isSet(colourMapOption) && failure.isEmpty()) {
        const QString name = parser.value(colourMapOption);
        if (!ColourMaps::parse(name, &parsed.colourMap, &parsed.colourMapReversed))
            check(refused(colourMapOption,
                          QStringLiteral("one of %1 (or NAME_r for the reversed map)")
                              .arg(ColourMaps::names().join(QStringLiteral(", "))),
                          name));
    }
    parsed.opaque = parser.isSet(opaqueOption);
    parsed.keepOpacity = parser.isSet(keepOpacityOption);
    parsed.symmetric = parser.isSet(symmetricOption);
    check(takeText(parser, channelOption, QStringLiteral("a channel name"), parsed.channel));
    int glyphs = -1;
    check(takeChoice(parser, glyphsOption, {QStringLiteral("on"), QStringLiteral("off")}, glyphs));
    // Turns the index in the choice list into the field's code: "on" is index 0 and becomes 1,
    // "off" is index 1 and becomes 0, and -1 stays -1 when the option is absent.
    parsed.glyphs = glyphs < 0 ? -1 : glyphs == 0 ? 1 : 0;
    // The field itself receives the index here. Its default of -1 survives when the option is
    // absent, and the next line converts the index as for the glyphs.
    check(takeChoice(parser, coastlinesOption, {QStringLiteral("on"), QStringLiteral("off")}, parsed.coastlines));
    parsed.coastlines = parsed.coastlines < 0 ? -1 : parsed.coastlines == 0 ? 1 : 0;
    int borders = -1;
    check(takeChoice(parser, bordersOption, {QStringLiteral("on")}, borders));
    // The list has one word, so index 0 means that "on" was given, and -1, the option's absence,
    // gives false.
    parsed.borders = borders == 0;
    if (parser.isSet(centreLongitudeOption) && failure.isEmpty()) {
        bool ok = false;
        parsed.centreLongitude = parser.value(centreLongitudeOption).trimmed().toDouble(&ok);
        // Both ends are allowed. A "nan" converts with ok set but fails both comparisons, so it is
        // refused like 361.
        parsed.hasCentreLongitude = ok && parsed.centreLongitude >= -360.0 && parsed.centreLongitude <= 360.0;
        if (!parsed.hasCentreLongitude)
            check(refused(centreLongitudeOption, QStringLiteral("a longitude in degrees from -360 to 360"),
                          parser.value(centreLongitudeOption)));
    }
    int even = -1;
    check(takeChoice(parser, streamlinesOption, {QStringLiteral("even")}, even));
    parsed.evenStreamlines = even == 0;
    // Without the option dsep stays 0, which keeps the panel's setting. A typed 0 is below the
    // range and refused, so the two cannot be confused.
    check(takeWholeNumber(parser, dsepOption, smallestDSep, largestDSep,
                          QStringLiteral("a whole number of texels from %1 to %2").arg(smallestDSep).arg(largestDSep),
                          parsed.dsep));
    if (parser.isSet(seedOption) && failure.isEmpty()) {
        parsed.hasSeed = parseSeed(parser.value(seedOption), parsed.seed);
        if (!parsed.hasSeed)
            check(refused(seedOption, QStringLiteral("two numbers X,Y in texels"), parser.value(seedOption)));
    }
    // Any whole number: whether the dataset has timestep K is known once it is open.
    check(takeWholeNumber(parser, timestepOption, std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max(), QStringLiteral("a whole number"), parsed.timestep));
    // Tells "--timestep 0" from no option at all, since timestep is 0 in both cases.
    parsed.hasTimestep = parser.isSet(timestepOption);
    check(takeText(parser, screenshotOption, QStringLiteral("a file name"), parsed.screenshot));
    check(takeText(parser, allTimestepsOption, QStringLiteral("a folder"), parsed.allTimesteps));
    // The checks below compare options with each other and rely on the values being valid, so a
    // refused value ends the method first. From here on each refusal returns directly.
    if (!failure.isEmpty())
        return failure;

    // Options that only mean something together.
    if (parser.isSet(colourMapOption) && parser.isSet(transferFunctionOption))
        return QStringLiteral("--colormap and --transfer-function exclude each other.");
    if (parsed.keepOpacity && parsed.colourMap.isEmpty())
        return QStringLiteral("--keep-opacity goes with --colormap.");
    if (parsed.keepOpacity && parsed.opaque)
        return QStringLiteral("--opaque and --keep-opacity exclude each other.");
    // Asks the parser for both options, so that even a valid --dsep 5 is refused when no even
    // placement would use it.
    if ((parser.isSet(dsepOption) || parser.isSet(seedOption)) && !parsed.evenStreamlines)
        return QStringLiteral("--dsep and --seed go with --streamlines even.");
    parsed.legend = parser.isSet(legendOption);
    // One kind of picture per run; a film starts at timestep 0.
    if (!parsed.allTimesteps.isEmpty() && !parsed.screenshot.isEmpty())
        return QStringLiteral("--all-timesteps and --screenshot exclude each other.");
    if (!parsed.allTimesteps.isEmpty() && parsed.hasTimestep)
        return QStringLiteral("--all-timesteps and --timestep exclude each other.");
    parsed.axes = parser.isSet(axesOption);
    if (parser.isSet(sizeOption)) {
        // parseSize writes viewSize only on success, so without --size the default of 640 by 640
        // stays.
        if (!parseSize(parser.value(sizeOption), parsed.viewSize))
            return refused(sizeOption,
                           QStringLiteral("the view's width and height in pixels as WxH, each from %1 to %2")
                               .arg(smallestViewSide).arg(largestViewSide),
                           parser.value(sizeOption));
        // batch() reads screenshot and allTimesteps, so this test has to come after both have been
        // taken.
        if (!parsed.batch())
            return QStringLiteral("--size goes with --screenshot or --all-timesteps.");
    }
    if (parser.isSet(velocityOption)) {
        const QStringList names = parser.value(velocityOption).split(QLatin1Char(','));
        // Splitting always gives at least one part, so names[0] exists even for an empty value.
        // "U,V" and "NAME" pass; "U,", ",V" and "U,V,W" are refused.
        if (names.size() > 2 || names[0].trimmed().isEmpty() || (names.size() == 2 && names[1].trimmed().isEmpty()))
            return refused(velocityOption, QStringLiteral("two variable names U,V or one array NAME"),
                           parser.value(velocityOption));
        parsed.velocityU = names[0].trimmed();
        // An empty second name is what marks a single vector array: "U,V" fills both fields,
        // "NAME" only velocityU.
        parsed.velocityV = names.size() == 2 ? names[1].trimmed() : QString();
    }
    // The upper limit is that of int, because how many levels there are depends on the dataset,
    // which is not open yet.
    const QString levelRefusal = takeWholeNumber(parser, levelOption, 0, std::numeric_limits<int>::max(),
                                                 QStringLiteral("a whole number from 0"), parsed.level);
    if (!levelRefusal.isEmpty())
        return levelRefusal;
    // value() returns an empty string when the option is absent, which gridFile defines as no
    // separate grid.
    parsed.gridFile = parser.value(gridOption);
    // values() returns every occurrence in the order given, so the probes keep the command line's
    // order. parseSeed serves here too, as both options take a finite X,Y pair; the refusal names
    // world coordinates instead of texels.
    for (const QString &text : parser.values(probeOption)) {
        QPointF point;
        if (!parseSeed(text, point))
            return refused(probeOption, QStringLiteral("two numbers X,Y in world coordinates"), text);
        parsed.probes.append(point);
    }
    if (!parsed.probes.isEmpty() && parsed.dataset.isEmpty())
        return QStringLiteral("--probe needs a dataset to read.");
    parsed.overwrite = parser.isSet(overwriteOption);
    // Interactive runs write no picture at start-up, so --overwrite without a batch option is
    // refused instead of being ignored.
    if (parsed.overwrite && !parsed.batch())
        return QStringLiteral("--overwrite goes with --screenshot or --all-timesteps.");
    return QString();
}
