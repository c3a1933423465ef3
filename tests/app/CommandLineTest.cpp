// The command line of the real program, run under the virtual display:
// exit status, console lines and the files written for every kind of
// argument list, the pictures a batch run writes, and interactive use after
// a failed option.

// FlowWidget.h brings in GLEW, which must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "SelectedTests.h"

#include "app/MainWindow.h"
#include "app/StartupRun.h"

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "NetcdfFixture.h"

namespace {

// An unset variable gives an empty string, not an error. initTestCase() notices a wrong folder by
// checking that the program and the three sample files built from it exist.
QString fromEnv(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// What one run of the program left behind. The defaults describe a program that could not be
// started, so a caller that compares status with 0, 1 or 2 fails without a separate check.
struct Run
{
    // Stands for every run without an exit code of its own: not started, crashed, or killed at the
    // deadline.
    int status = -1;
    bool finished = false;
    QString out;
    QString err;
};

// The read-out lines of --probe among a run's standard output.
QStringList readoutLines(const QString &out)
{
    // The lines keep their order, so callers can compare the whole list with the order of their
    // --probe options. The text must stand at the start of a line: a line prefixed with a
    // timestep, such as "1: x = 0.75", is not found here, nor is one that follows other text
    // without a line break.
    QStringList lines;
    for (const QString &line : out.split('\n'))
        if (line.startsWith("x = "))
            lines << line;
    return lines;
}

// A transfer function of one opaque colour over the whole range.
QByteArray uniformTransferFunction(int red, int green, int blue)
{
    QByteArray xml = "<?xml version=\"1.0\" ?>\n<TransferFunction>\n";
    // Two points of the same colour at the ends 0 and 512 leave nothing to blend between them, so
    // every value in the range gets that colour. The height y = 0 is full opacity, which keeps the
    // background from mixing into the colours that isRed() looks for.
    for (int x : {0, 512})
        xml += QString("  <ColorPoint><Position x=\"%1\" y=\"0\" />"
                       "<Color red=\"%2\" green=\"%3\" blue=\"%4\" alpha=\"255\" /></ColorPoint>\n")
                   .arg(x).arg(red).arg(green).arg(blue).toUtf8();
    return xml + "</TransferFunction>\n";
}

// Counts the pixels of region that satisfy matches. The region must lie inside the image. An image
// that failed to load has an empty rect() and counts 0, so a test that expects 0 needs another
// check showing that there is a picture at all.
int countPixels(const QImage &image, const QRect &region, const std::function<bool(const QColor &)> &matches)
{
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. For
    // legendCorner the rows run from 160 to 399.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (matches(image.pixelColor(x, y)))
                ++count;
    return count;
}

// The limits leave room for slight blending but keep red and white apart, since green must be
// below 40 here and above 200 in isWhite(). An edge pixel halfway between the two, such as (255,
// 128, 128), counts as neither.
bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 40 && c.blue() < 40;
}

bool isWhite(const QColor &c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// The legend sits in the top right corner of the field: the double gyre
// (2 x 1) is drawn in the rows 160 to 480 of the 640 x 640 picture.
const QRect legendCorner(440, 160, 200, 240);

} // namespace

// Most tests start the real program through run() or runWithoutDisplay() and judge it by exit
// status, console text and picture files; two build a MainWindow in this process instead. Qt Test
// calls initTestCase() once and init() before every test function and every data row. The tests
// share the temporary folder, of which init() resets only out.png and existing.png, so other files
// need names of their own.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void argumentLists_data();
    void argumentLists();
    void datasetOpensAsTheMenuWould();
    void screenshotShowsRequestedState();
    void seededPlacementIsReproducible();
    void interactiveUseStaysOpenAfterFailure();
    void allTimestepsWritesEveryTimestep();
    void sizeAndAxes();
    void batchRunWithoutWindowFails();
    void probePrintsTheReadoutWithoutWindow();
    void probeFollowsEveryTimestepOfABatch();
    void probeReadsANetcdfFileAsItHoldsIt();
    void probeSamplesTheFilesOwnMesh();
    void datasetWithoutVelocity_data();
    void datasetWithoutVelocity();

private:
    // A 5 x 4 grid in steps of 0.5 with two timesteps: velocity (1 + x + t, -y),
    // Data 1 = x + 2 y + 10 t, and node (3, 2) missing; returns the grid file.
    QString writeProbeDataset() const;
    // Fills in the {sample}, {out} and similar marks in the data rows. Expected console lines go
    // through it as well, so paths in messages match those passed as arguments.
    QStringList expand(const QStringList &arguments) const;
    Run run(const QStringList &arguments, int deadlineMs = 120000,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;
    // The program without a display: a window would fail at once.
    Run runWithoutDisplay(const QStringList &arguments) const;

    // Removed with its contents when the test object goes. What a test writes here stays for the
    // tests after it.
    QTemporaryDir folder;
    // Holds the program, and is also the working directory of every run.
    QString binDir;
    QString sample;         // a non-square sample: 384 x 192 nodes, two data channels
    QString gyre;           // the time-periodic sample: 200 x 100 nodes, 50 timesteps
    QString wind;           // the NetCDF sample: 360 x 181 nodes, 24 timesteps
    QString out;            // where a run writes its picture
};

// A failed check here makes Qt Test skip all test functions, so a missing program or sample shows
// up once and not as a failure in every row.
void CommandLineTest::initTestCase()
{
    QVERIFY(folder.isValid());
    binDir = fromEnv("ONDREVO_BIN_DIR");
    QVERIFY2(QFile::exists(QDir(binDir).filePath("ondrevo")), qPrintable(binDir));
    sample = QDir(fromEnv("ONDREVO_DAT_DIR")).filePath("double_gyre.gri");
    QVERIFY2(QFile::exists(sample), qPrintable(sample));
    gyre = QDir(fromEnv("ONDREVO_DAT_DIR")).filePath("periodic_gyre.gri");
    QVERIFY2(QFile::exists(gyre), qPrintable(gyre));
    wind = QDir(fromEnv("ONDREVO_DAT_DIR")).filePath("global_wind.nc");
    QVERIFY2(QFile::exists(wind), qPrintable(wind));
    QVERIFY(writeBytes(folder.filePath("red.xml"), uniformTransferFunction(255, 0, 0).toStdString()));
    // The elements are never closed, so the text is not well-formed XML and loading must fail in
    // the parser.
    QVERIFY(writeBytes(folder.filePath("broken.xml"), "<TransferFunction><ColorPoint>"));
    out = folder.filePath("out.png");
}

// Since out is deleted before each row, a picture found there afterwards comes from that row's
// run. existing.png gets plain text and not a picture: unchanged bytes show that it was left
// alone, and a readable picture that it was replaced.
void CommandLineTest::init()
{
    QFile::remove(out);
    QVERIFY(writeBytes(folder.filePath("existing.png"), "kept"));
}

QStringList CommandLineTest::expand(const QStringList &arguments) const
{
    // Each mark is replaced wherever it occurs, so one argument may hold a mark within a longer
    // text, such as "{folder}/red.xml". Arguments without marks pass through unchanged.
    QStringList expanded;
    for (QString argument : arguments) {
        argument.replace("{sample}", sample);
        argument.replace("{gyre}", gyre);
        argument.replace("{wind}", wind);
        argument.replace("{out}", out);
        argument.replace("{folder}", folder.path());
        // The same path that run() starts, because the usage line repeats the name the program was
        // called by.
        argument.replace("{program}", QDir(binDir).filePath("ondrevo"));
        argument.replace("{display}", fromEnv("DISPLAY"));
        expanded << argument;
    }
    return expanded;
}

Run CommandLineTest::runWithoutDisplay(const QStringList &arguments) const
{
    // A changed copy of this process's environment; the test's own stays as it is, so its windows
    // and later runs still find the display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Naming the platform also overrides an inherited setting such as "offscreen", under which a
    // window could open unnoticed. A run that ends with status 0 here has therefore managed
    // without a window.
    environment.insert("QT_QPA_PLATFORM", "xcb");   // a window would fail at once
    return run(arguments, 60000, environment);
}

// Runs the program to its end and collects what it printed. A run that passes the deadline is
// killed and comes back with finished false, but with the output up to then, so that the failure
// message can show how far it got.
Run CommandLineTest::run(const QStringList &arguments, int deadlineMs, const QProcessEnvironment &environment) const
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(binDir);
    process.start(QDir(binDir).filePath("ondrevo"), arguments);
    Run result;
    if (!process.waitForStarted())
        return result;
    result.finished = process.waitForFinished(deadlineMs);
    if (!result.finished) {
        // kill() only asks for the end. Waiting afterwards lets the process go before its output
        // is read and before the QProcess object is destroyed.
        process.kill();
        process.waitForFinished();
    }
    // exitCode() means something only after a normal exit. Mapping a crash to -1 keeps it from
    // passing for the expected status of a refused option.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void CommandLineTest::argumentLists_data()
{
    // The values of a row are given in the order of these columns and with exactly these types,
    // and argumentLists() fetches them by these names. A new column needs a value in every row
    // below.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("outLines");     // each appears in standard output as a whole line
    QTest::addColumn<QStringList>("errLines");     // the same for standard error
    QTest::addColumn<bool>("written");             // {out} holds a 640 x 640 picture afterwards

    // The usage names the program as it was started.
    const QString usage = "Usage: {program} [options] [FILE.gri]";
    QTest::newRow("help") << QStringList{"--help"} << 0
        << QStringList{usage, "  --screenshot <OUT.png>    Write one picture of the view to OUT.png and end"}
        << QStringList() << false;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringList{usage} << QStringList() << false;
    QTest::newRow("version") << QStringList{"--version"} << 0 << QStringList{"ondrevo 1.0.0"} << QStringList()
        << false;

    // Usage errors: the usage on standard error, status 2, no window.
    const struct { const char *name; QStringList arguments; QString line; } usageErrors[] = {
        {"unknown option", {"--bogus", "{sample}"}, "+ Unknown option 'bogus'."},
        {"missing value", {"{sample}", "--channel"}, "+ Missing value after '--channel'."},
        {"glyphs neither on nor off", {"--glyphs", "maybe"}, "+ --glyphs takes on or off, not 'maybe'."},
        {"streamlines not even", {"--streamlines", "seeded"}, "+ --streamlines takes even, not 'seeded'."},
        {"coastlines neither on nor off", {"--coastlines", "yes"}, "+ --coastlines takes on or off, not 'yes'."},
        {"borders not on", {"--borders", "off"}, "+ --borders takes on, not 'off'."},
        {"lon0 not a longitude", {"--lon0", "400"}, "+ --lon0 takes a longitude in degrees from -360 to 360, not '400'."},
        {"dsep out of range", {"--streamlines", "even", "--dsep", "31"},
         "+ --dsep takes a whole number of texels from 1 to 30, not '31'."},
        {"dsep not a number", {"--streamlines", "even", "--dsep", "five"},
         "+ --dsep takes a whole number of texels from 1 to 30, not 'five'."},
        {"seed of one number", {"--streamlines", "even", "--seed", "12"},
         "+ --seed takes two numbers X,Y in texels, not '12'."},
        {"seed without streamlines", {"--seed", "1,2"}, "+ --dsep and --seed go with --streamlines even."},
        {"overwrite without screenshot", {"--overwrite"}, "+ --overwrite goes with --screenshot or --all-timesteps."},
        {"timestep not a number", {"{gyre}", "--timestep", "2.5"}, "+ --timestep takes a whole number, not '2.5'."},
        {"all timesteps and screenshot", {"{gyre}", "--all-timesteps", "{folder}", "--screenshot", "{out}"},
         "+ --all-timesteps and --screenshot exclude each other."},
        {"all timesteps and timestep", {"{gyre}", "--all-timesteps", "{folder}", "--timestep", "3"},
         "+ --all-timesteps and --timestep exclude each other."},
        {"two datasets", {"a.gri", "b.gri"}, "+ Only one dataset can be opened, not 2: a.gri, b.gri."},
        {"size too small", {"{sample}", "--screenshot", "{out}", "--size", "10x10"},
         "+ --size takes the view's width and height in pixels as WxH, each from 64 to 8192, not '10x10'."},
        {"size malformed", {"{sample}", "--screenshot", "{out}", "--size", "800"},
         "+ --size takes the view's width and height in pixels as WxH, each from 64 to 8192, not '800'."},
        {"size without picture", {"--size", "800x600"}, "+ --size goes with --screenshot or --all-timesteps."},
        {"velocity of three names", {"--velocity", "u,v,w"}, "+ --velocity takes two variable names U,V or one array NAME, not 'u,v,w'."},
        {"level negative", {"--level", "-1"}, "+ --level takes a whole number from 0, not '-1'."},
        {"empty transfer function", {"--transfer-function=", "{sample}"}, "+ --transfer-function needs a file name."},
        {"empty channel", {"--channel=", "{sample}"}, "+ --channel needs a channel name."},
        {"seed not a number", {"--streamlines", "even", "--seed", "nan,3"},
         "+ --seed takes two numbers X,Y in texels, not 'nan,3'."},
        {"empty screenshot", {"{sample}", "--screenshot="}, "+ --screenshot needs a file name."},
        {"colour map unknown", {"{sample}", "--colormap", "jet"},
         "+ --colormap takes one of viridis, magma, cividis, coolwarm, gray, turbo (or NAME_r for the "
         "reversed map), not 'jet'."},
        {"keep opacity without colour map", {"{sample}", "--keep-opacity"},
         "+ --keep-opacity goes with --colormap."},
        {"keep opacity and opaque", {"{sample}", "--colormap", "magma", "--keep-opacity", "--opaque"},
         "+ --opaque and --keep-opacity exclude each other."},
        {"colour map and transfer function", {"--colormap", "magma", "--transfer-function", "{folder}/red.xml"},
         "+ --colormap and --transfer-function exclude each other."},
        {"probe of one number", {"{sample}", "--probe", "1"},
         "+ --probe takes two numbers X,Y in world coordinates, not '1'."},
        {"probe not a number", {"{sample}", "--probe", "0.5,0.5", "--probe", "x,1"},
         "+ --probe takes two numbers X,Y in world coordinates, not 'x,1'."},
        {"probe at infinity", {"{sample}", "--probe", "inf,1"},
         "+ --probe takes two numbers X,Y in world coordinates, not 'inf,1'."},
        {"probe without dataset", {"--probe", "1,1"}, "+ --probe needs a dataset to read."},
    };
    // The table holds only what differs between usage errors. Each one must end with status 2,
    // print its own line and the usage to standard error, and write no picture.
    for (const auto &error : usageErrors)
        QTest::newRow(error.name) << error.arguments << 2 << QStringList()
                                  << QStringList{error.line, usage} << false;

    QTest::newRow("screenshot") << QStringList{"{sample}", "--screenshot", "{out}"} << 0
        << QStringList{"- Loading grid file '{sample}' ... ", "- Saving screenshot to '{out}' ...",
                       "- Screenshot saved."}
        << QStringList() << true;
    // 24 timesteps are counted from 0, so the last one named is 23.
    QTest::newRow("NetCDF file") << QStringList{"{wind}", "--timestep", "5", "--screenshot", "{out}"} << 0
        << QStringList{"- Velocity: u, v.", "- Time: 'time', 24 timesteps.", "- Timestep 5 shown (timesteps 0 to 23).",
                       "- Screenshot saved."}
        << QStringList() << true;
    // The names are given in the opposite order to the file's usual pair, so the line shows that
    // the order asked for is kept and not the one the program finds by itself.
    QTest::newRow("NetCDF velocity named") << QStringList{"{wind}", "--velocity", "v,u", "--screenshot", "{out}"} << 0
        << QStringList{"- Velocity: v, u (chosen)."} << QStringList() << true;
    QTest::newRow("NetCDF velocity unknown") << QStringList{"{wind}", "--velocity", "a,b", "--screenshot", "{out}"}
        << 1 << QStringList()
        << QStringList{"+ Error reading NetCDF file:{wind}: it has no variables 'a' and 'b' that can hold a velocity; "
                       "candidates: u, v, land_mask."}
        << false;
    QTest::newRow("NetCDF level it does not have") << QStringList{"{wind}", "--level", "1", "--screenshot", "{out}"}
        << 1 << QStringList() << QStringList{"+ Error reading NetCDF file:{wind}: it has no level dimension for --level 1."}
        << false;
    // Both options are named in one line, and the run fails rather than ignoring them: a grid file
    // has neither levels nor variable names to choose from.
    QTest::newRow("grid file with NetCDF options")
        << QStringList{"{sample}", "--level", "5", "--velocity", "a,b", "--screenshot", "{out}"} << 1 << QStringList()
        << QStringList{"+ --level 5 and --velocity a,b do not apply to the grid file '{sample}'."} << false;
    QTest::newRow("screenshot without dataset") << QStringList{"--screenshot", "{out}"} << 0
        << QStringList{"- Screenshot saved."} << QStringList() << true;
    // The dataset comes last, after all options, and the seed has a fractional part. Since --seed
    // is given and status 0 expected, argumentLists() also demands that at least one streamline
    // was placed.
    QTest::newRow("every option") << QStringList{"--transfer-function", "{folder}/red.xml", "--channel", "Data 2",
                                                 "--glyphs", "off", "--streamlines", "even", "--dsep", "12",
                                                 "--seed", "40.5,20", "--legend", "--screenshot", "{out}",
                                                 "{sample}"}
        << 0 << QStringList{"- Screenshot saved."} << QStringList() << true;
    QTest::newRow("map without coastlines, with borders")
        << QStringList{"{wind}", "--coastlines", "off", "--borders", "on", "--screenshot", "{out}"}
        << 0 << QStringList{"- Screenshot saved."} << QStringList() << true;
    QTest::newRow("colour map") << QStringList{"{sample}", "--colormap", "turbo_r", "--opaque", "--symmetric",
                                               "--channel", "Data 1", "--screenshot", "{out}"}
        << 0 << QStringList{"- Screenshot saved."} << QStringList() << true;
    // 49 is the last of 50 timesteps; the row further down with 50 tests the first number that is
    // refused.
    QTest::newRow("timestep") << QStringList{"{gyre}", "--timestep", "49", "--screenshot", "{out}"} << 0
        << QStringList{"- Timestep 49 shown (timesteps 0 to 49).", "- Screenshot saved."} << QStringList() << true;
    // Qt's own options, as any Qt program takes them.
    QTest::newRow("Qt's display option") << QStringList{"-display", "{display}", "{sample}", "--screenshot", "{out}"}
        << 0 << QStringList{"- Screenshot saved."} << QStringList() << true;
    // The option stands after the dataset here and before it in the row above, so neither place
    // may make the program take it for an argument of its own.
    QTest::newRow("Qt's platform option") << QStringList{"{sample}", "-platform", "xcb", "--screenshot", "{out}"}
        << 0 << QStringList{"- Screenshot saved."} << QStringList() << true;
    // The row itself asks for the saved picture only. The number of lines is checked in
    // argumentLists(), for every row that has --seed and succeeds.
    QTest::newRow("seeded placement counts its lines")
        << QStringList{"{sample}", "--streamlines", "even", "--seed", "100,60", "--screenshot", "{out}"} << 0
        << QStringList{"- Screenshot saved."} << QStringList() << true;
    // The last value is false although a picture is written, because it refers to {out}. The
    // picture goes to existing.png, which argumentLists() examines by itself.
    QTest::newRow("overwrite") << QStringList{"{sample}", "--screenshot", "{folder}/existing.png", "--overwrite"}
        << 0 << QStringList{"- Screenshot saved."} << QStringList() << false;

    // Failures of a batch run: the usual error line, status 1, nothing written.
    QTest::newRow("dataset missing") << QStringList{"{folder}/absent.gri", "--screenshot", "{out}"} << 1
        << QStringList() << QStringList{"+ Error loading grid file:{folder}/absent.gri"} << false;
    // This message goes to standard output and not to standard error, so it stands in the first of
    // the two lists.
    QTest::newRow("transfer function broken")
        << QStringList{"{sample}", "--transfer-function", "{folder}/broken.xml", "--screenshot", "{out}"} << 1
        << QStringList{"ParseXML: Failed to load xml file \"{folder}/broken.xml\""} << QStringList() << false;
    QTest::newRow("channel unknown") << QStringList{"{sample}", "--channel", "Data 9", "--screenshot", "{out}"}
        << 1 << QStringList()
        << QStringList{"+ No channel named 'Data 9' in this dataset; it has Velocity, Data 1, Data 2."} << false;
    QTest::newRow("channel without dataset") << QStringList{"--channel", "Velocity", "--screenshot", "{out}"}
        << 1 << QStringList() << QStringList{"+ No channel named 'Velocity': no dataset is open."} << false;
    // The field is 384 texels wide, so x = 400 is outside while y = 10 is inside; one coordinate
    // out of range is enough.
    QTest::newRow("seed outside the field")
        << QStringList{"{sample}", "--streamlines", "even", "--seed", "400,10", "--screenshot", "{out}"} << 1
        << QStringList() << QStringList{"+ Seed 400,10 lies outside the field of 384 x 192 texels."} << false;
    // Texel space ends before W and H.
    QTest::newRow("seed on the far edge")
        << QStringList{"{sample}", "--streamlines", "even", "--seed", "384,192", "--screenshot", "{out}"} << 1
        << QStringList() << QStringList{"+ Seed 384,192 lies outside the field of 384 x 192 texels."} << false;
    QTest::newRow("timestep beyond the last")
        << QStringList{"{gyre}", "--timestep", "50", "--streamlines", "even", "--screenshot", "{out}"} << 1
        << QStringList() << QStringList{"+ No timestep 50: this dataset has timesteps 0 to 49."} << false;
    QTest::newRow("timestep negative") << QStringList{"{gyre}", "--timestep", "-1", "--screenshot", "{out}"} << 1
        << QStringList() << QStringList{"+ No timestep -1: this dataset has timesteps 0 to 49."} << false;
    QTest::newRow("timestep of a dataset without timesteps")
        << QStringList{"{sample}", "--timestep", "1", "--screenshot", "{out}"} << 1 << QStringList()
        << QStringList{"+ No timestep 1: this dataset has only timestep 0."} << false;
    QTest::newRow("timestep without dataset") << QStringList{"--timestep", "0", "--screenshot", "{out}"} << 1
        << QStringList() << QStringList{"+ No timestep 0: no dataset is open."} << false;
    QTest::newRow("all timesteps without dataset") << QStringList{"--all-timesteps", "{folder}/film"} << 1
        << QStringList() << QStringList{"+ No timesteps to write: no dataset is open."} << false;
    // existing.png is a file, so no folder of that name can be created. argumentLists() checks as
    // well that its content is still there afterwards.
    QTest::newRow("all timesteps into a file")
        << QStringList{"{sample}", "--all-timesteps", "{folder}/existing.png"} << 1 << QStringList()
        << QStringList{"+ Cannot create the folder for the pictures: {folder}/existing.png"} << false;
    // The saving line is expected together with the error: the run gets as far as announcing the
    // picture before the missing folder stops it.
    QTest::newRow("screenshot into a missing folder")
        << QStringList{"{sample}", "--screenshot", "{folder}/missing/x.png"} << 1
        << QStringList{"- Saving screenshot to '{folder}/missing/x.png' ..."}
        << QStringList{"+ Cannot write the screenshot '{folder}/missing/x.png': the folder '{folder}/missing' does "
                       "not exist."}
        << false;
    QTest::newRow("screenshot of no picture format") << QStringList{"{sample}", "--screenshot", "{folder}/x.unknown"}
        << 1 << QStringList()
        << QStringList{"+ Cannot write the screenshot '{folder}/x.unknown': its ending names no picture format the "
                       "picture library writes (such as .png)."}
        << false;
    QTest::newRow("screenshot file exists") << QStringList{"{sample}", "--screenshot", "{folder}/existing.png"}
        << 1 << QStringList()
        << QStringList{"+ Screenshot file exists: {folder}/existing.png (give --overwrite to replace it)"}
        << false;
}

// Runs one row. Expected lines are searched one by one, so their order and the lines between them
// do not matter. The files are checked in every row, also in those that fail, because a refused
// run must neither write out.png nor touch existing.png.
void CommandLineTest::argumentLists()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, outLines);
    QFETCH(QStringList, errLines);
    QFETCH(bool, written);

    const Run result = run(expand(arguments));
    QVERIFY2(result.finished, qPrintable(result.out + result.err));
    // The two texts go into one arg() call, which replaces both marks in a single pass. With
    // chained calls, a "%3" in the program's output would be taken for a mark.
    QVERIFY2(result.status == status, qPrintable(QString("status %1\n%2\n%3").arg(result.status)
                                                     .arg(result.out.right(2000), result.err)));
    // Lines may follow a progress counter that ends in a carriage return.
    auto hasLine = [](const QString &text, const QString &line) {
        // The newline put in front lets the first line match like any other. The expected text is
        // escaped because it holds dots, brackets and question marks. A line that goes on after
        // the expected text does not match, since a newline must follow it.
        return ("\n" + text).contains(QRegularExpression("[\n\r]" + QRegularExpression::escape(line) + "\n"));
    };
    for (const QString &line : expand(outLines))
        QVERIFY2(hasLine(result.out, line), qPrintable(line + "\n--- not in ---\n" + result.out.right(3000)));
    for (const QString &line : expand(errLines))
        QVERIFY2(hasLine(result.err, line), qPrintable(line + "\n--- not in ---\n" + result.err));
    // A wrong command line has to end the program before it starts to wait for the user.
    if (status == 2)
        QVERIFY2(!result.out.contains("- Entering main loop"), qPrintable(result.out));
    // The pattern wants a first digit from 1 to 9, so a run that reports 0 streamlines fails
    // although its status is 0.
    if (arguments.contains("--seed") && status == 0)
        QVERIFY2(result.out.contains(QRegularExpression("[\n\r]- [1-9][0-9]* evenly spaced streamlines placed\\.\n")),
                 qPrintable(result.out.right(2000)));

    QCOMPARE(QFile::exists(out), written);
    if (written)
        QCOMPARE(QImage(out).size(), QSize(640, 640));
    // An existing file is replaced only when asked.
    QFile existing(folder.filePath("existing.png"));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // The status counts too: "overwrite without screenshot" also gives --overwrite, but ends with
    // status 2 and must leave the file alone.
    const bool replaced = arguments.contains("--overwrite") && status == 0;
    QCOMPARE(existing.readAll() == "kept", !replaced);
    if (replaced)
        QCOMPARE(QImage(existing.fileName()).size(), QSize(640, 640));
}

// The batch run prints the very lines an open through the menu prints.
void CommandLineTest::datasetOpensAsTheMenuWould()
{
    QString menuLines;
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Capturing starts once the window is on screen, so menuLines holds what opening the
        // dataset prints and nothing from the window's start.
        ConsoleCapture console;
        QVERIFY(window.openDataset(sample));
        console.stop();
        menuLines = QString::fromStdString(console.out());
    }
    // These two checks also rule out an empty capture. An empty text is contained in every other,
    // so the comparison at the end would then pass without saying anything.
    QVERIFY(menuLines.startsWith("- Loading grid file"));
    QVERIFY(menuLines.contains("- Data Texture generated."));
    const Run result = run({sample, "--screenshot", out});
    QCOMPARE(result.status, 0);
    // The lines must appear as one uninterrupted block in the same order. The grid file's path is
    // part of them, so both sides open the file by the same path.
    QVERIFY2(result.out.contains(menuLines), qPrintable(result.out.left(3000)));
}

// Compares a picture without legend with one that has it. In a 640 x 640 picture the 2 x 1 field
// covers about 640 x 320 = 204800 pixels, so the 100000 red ones asked for are roughly half of it,
// which leaves room for shading and for edges.
void CommandLineTest::screenshotShowsRequestedState()
{
    const QStringList common{sample, "--transfer-function", folder.filePath("red.xml"), "--glyphs", "off",
                             "--screenshot", out};
    QCOMPARE(run(common).status, 0);
    const QImage plain(out);
    // The program refuses to replace an existing picture without --overwrite, so the second run
    // would end with status 1 if the first picture were still there.
    QVERIFY(QFile::remove(out));
    QCOMPARE(run(common + QStringList{"--legend", "--channel", "Data 1"}).status, 0);
    const QImage withLegend(out);

    // The red transfer function colours the field; without glyphs and
    // without the legend nothing white is drawn.
    QVERIFY(countPixels(plain, plain.rect(), isRed) > 100000);
    // No white at all here means that the white pixels found in the second picture come from the
    // legend.
    QCOMPARE(countPixels(plain, plain.rect(), isWhite), 0);
    QVERIFY(countPixels(withLegend, legendCorner, isWhite) > 300);
    // The region starts at row 400, just below legendCorner (160 + 240), and spans the full width,
    // so white outside the legend's corner would show.
    QVERIFY(countPixels(withLegend, QRect(0, 400, 640, 240), isWhite) == 0);
}

// The same seed places the same lines; no seed or another seed places others.
void CommandLineTest::seededPlacementIsReproducible()
{
    auto picture = [this](const QStringList &streamlineOptions) {
        // Each picture goes to the same path, and the program refuses a path that is taken.
        QFile::remove(out);
        const Run result = run(QStringList{sample, "--glyphs", "off", "--transfer-function",
                                           folder.filePath("red.xml"), "--screenshot", out}
                               + streamlineOptions);
        // A failed run gives a null image. The callers check for that before comparing, because
        // two null images are equal and would pass for a reproduced placement.
        return result.status == 0 ? QImage(out) : QImage();
    };
    const QStringList seeded{"--streamlines", "even", "--dsep", "10", "--seed", "100,60"};
    const QImage first = picture(seeded);
    const QImage second = picture(seeded);
    const QImage elsewhere = picture({"--streamlines", "even", "--dsep", "10", "--seed", "300,150"});
    // The same picture without streamlines. That it has no white pixel shows that the white ones
    // counted in first are the lines.
    const QImage none = picture({});
    QVERIFY(!first.isNull() && !second.isNull() && !elsewhere.isNull() && !none.isNull());
    QVERIFY(countPixels(first, first.rect(), isWhite) > 2000);
    QCOMPARE(countPixels(none, none.rect(), isWhite), 0);
    // Compares pixel by pixel, so both the choice of seeds and the drawing must repeat exactly
    // from one process to the next.
    QVERIFY(first == second);
    QVERIFY(first != elsewhere);
}

// Without --screenshot a failing option leaves the window open, as a failed
// open through the menu does.
// A window that never appears ends a batch run with status 1 and its
// reason, without a picture.
void CommandLineTest::batchRunWithoutWindowFails()
{
    MainWindow window;   // never shown
    StartupOptions options;
    options.screenshot = out;
    // The last argument is the time to wait for the window in milliseconds; the message gives it
    // in seconds, hence 0.05 s for 50. It is short because the window is never shown and the whole
    // time runs out.
    StartupRun startup(window, options, 50);
    ConsoleCapture console;
    const int status = startup.runBatch();
    console.stop();
    QCOMPARE(status, 1);
    QCOMPARE(QString::fromStdString(console.err()),
             QString("+ The window did not appear within 0.05 s: no picture written.\n"));
    QVERIFY(!QFile::exists(out));
}

// Gives two options that fail one after the other: the grid file is absent, and so the channel
// cannot be chosen. Both errors must appear, which shows that the first does not stop the second
// from being tried, and the program must then keep running.
void CommandLineTest::interactiveUseStaysOpenAfterFailure()
{
    QProcess process;
    process.setWorkingDirectory(binDir);
    process.start(QDir(binDir).filePath("ondrevo"), {folder.filePath("absent.gri"), "--channel", "Data 1"});
    QVERIFY(process.waitForStarted());
    QByteArray err;
    QByteArray outText;
    // The later of the two errors. Once it has arrived, the one about the grid file must be in err
    // too.
    const QByteArray expected = "+ No channel named 'Data 1': no dataset is open.\n";
    QDeadlineTimer deadline(60000);
    while (!err.contains(expected) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        // This waits for standard output, the channel QProcess reads by default, so text on
        // standard error alone need not wake it. The limit of 200 ms makes the loop look at
        // standard error regularly all the same.
        process.waitForReadyRead(200);
        err += process.readAllStandardError();
        outText += process.readAllStandardOutput();
    }
    // The program's output is kept as raw bytes here, so the path is turned into the bytes that
    // file names have on this system.
    QVERIFY2(err.contains("+ Error loading grid file:" + QFile::encodeName(folder.filePath("absent.gri")) + "\n"),
             err.constData());
    QVERIFY2(err.contains(expected), err.constData());
    // Still running a while later: it waits for the user.
    QVERIFY(!process.waitForFinished(1000));
    // waitForFinished() also returns false for a process that has already ended, so the state must
    // be checked as well.
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(outText.contains("- Entering main loop ..."));
    // Nobody will close the window, so the test has to end the program itself.
    process.kill();
    process.waitForFinished();
}

// A film of the time-periodic sample: one picture per timestep in a folder
// created for it, evenly spaced streamlines placed again in every timestep,
// and no picture written or replaced when one of the names is taken.
void CommandLineTest::allTimestepsWritesEveryTimestep()
{
    // Neither of the two folder levels is made by this test, so the run has to create both.
    const QString film = folder.filePath("film/frames");
    // The first three entries name the dataset and the film, the rest the drawing. The single
    // picture further down takes the rest with mid(3), so the order of the first three must stay.
    const QStringList arguments{gyre, "--all-timesteps", film, "--glyphs", "off", "--transfer-function",
                                folder.filePath("red.xml"), "--streamlines", "even", "--dsep", "8",
                                "--seed", "100,50"};
    auto frame = [&film](int timestep) {
        // The number is padded with zeros to four digits: timestep 12 gives Ondrevo0012.png. This
        // makes the order of names the order of timesteps, which the first and last name checked
        // below rely on.
        return QDir(film).filePath(QString("Ondrevo%1.png").arg(timestep, 4, 10, QChar('0')));
    };
    auto frameNames = [&film]() { return QDir(film).entryList(QDir::Files, QDir::Name); };

    // Fifty pictures, each with streamlines to place, take longer than a single one, hence ten
    // minutes in place of the usual two.
    Run result = run(arguments, 600000);
    QVERIFY2(result.finished && result.status == 0, qPrintable(result.out.right(2000) + result.err));
    QCOMPARE(frameNames().size(), 50);
    QCOMPARE(frameNames().first(), QString("Ondrevo0000.png"));
    QCOMPARE(frameNames().last(), QString("Ondrevo0049.png"));
    QVERIFY(result.out.contains("- Timestep 49 shown (timesteps 0 to 49).\n"));
    QCOMPARE(result.out.count("- Screenshot saved.\n"), 50);

    // Frame k is the picture of timestep k, its streamlines placed in that field.
    const QImage first(frame(0));
    const QImage quarter(frame(12));
    QCOMPARE(quarter.size(), QSize(640, 640));
    QVERIFY(countPixels(first, first.rect(), isWhite) > 2000);
    QVERIFY(first != quarter);
    QFile::remove(out);
    // A separate run that shows only timestep 12 must give the very same picture. Streamlines
    // carried over from an earlier timestep of the film would differ from it.
    QCOMPARE(run(arguments.mid(3) + QStringList{gyre, "--timestep", "12", "--screenshot", out}).status, 0);
    QVERIFY(QImage(out) == quarter);

    // Every name is checked before anything is written.
    for (int timestep = 0; timestep < 49; ++timestep)
        QVERIFY(QFile::remove(frame(timestep)));
    // Only the last of the 50 names is taken. A run that checked each name just before writing it
    // would leave 49 pictures before it failed; the folder must hold this one file afterwards.
    QVERIFY(writeBytes(frame(49), "kept"));
    result = run(arguments);
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains("+ Picture file exists: " + frame(49) + " (give --overwrite to replace it)\n"),
             qPrintable(result.err));
    QCOMPARE(frameNames(), QStringList{"Ondrevo0049.png"});

    // Pictures of an earlier, longer run stay, and the run says so.
    for (int timestep : {50, 51, 77})
        QVERIFY(writeBytes(frame(timestep), "kept"));
    result = run(arguments + QStringList{"--overwrite"}, 600000);
    QCOMPARE(result.status, 0);
    // The 50 pictures of this run and the three leftovers 50, 51 and 77. The gap before 77 shows
    // that leftovers are found beyond the first missing number too.
    QCOMPARE(frameNames().size(), 53);
    QCOMPARE(QImage(frame(49)).size(), QSize(640, 640));
    QVERIFY2(result.err.contains("+ 3 pictures of an earlier run stay beyond this run's last, from " + frame(50)
                                 + "; a film made of every picture in the folder would show them.\n"),
             qPrintable(result.err));
    // Even --overwrite may replace only the names that this run writes itself.
    for (int timestep : {50, 51, 77}) {
        QFile kept(frame(timestep));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
    }
}

// --size sets the picture's size, the field fitted into it in its world
// proportions; --axes frames it with white ticks and labels.
void CommandLineTest::sizeAndAxes()
{
    // The view is 3 to 1 and the field 2 to 1, so a field that keeps its proportions is at most
    // 600 x 300 pixels and leaves space beside it.
    const QStringList common{sample, "--glyphs", "off", "--transfer-function", folder.filePath("red.xml"),
                             "--size", "900x300", "--screenshot", out};
    Run result = run(common);
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const QImage plain(out);
    QCOMPARE(plain.size(), QSize(900, 300));
    // Without --overwrite the second run would refuse the name.
    QVERIFY(QFile::remove(out));
    result = run(common + QStringList{"--axes"});
    QVERIFY2(result.status == 0, qPrintable(result.err));
    const QImage withAxes(out);
    QCOMPARE(withAxes.size(), QSize(900, 300));
    // Nothing is white without --axes, so the white pixels counted next are ticks and labels.
    QCOMPARE(countPixels(plain, plain.rect(), isWhite), 0);
    QVERIFY(countPixels(withAxes, withAxes.rect(), isWhite) > 200);
}

QString CommandLineTest::writeProbeDataset() const
{
    DatasetFiles files = DatasetFiles::uniform(5, 4, 0.5f);
    files.scalarChannels = 1;
    files.timesteps = 2;
    const QString base = folder.filePath("probed");
    // The last pass is for timestep 0, so its record function is the one in place when write()
    // runs after the loop. Timestep 1 is written within the loop, while its own function is set.
    for (int timestep : {1, 0}) {
        files.record = [timestep](int i, int j) {
            // All four values are missing, in both timesteps. With a spacing of 0.5 the node lies
            // at x = 1.5, y = 1.
            if (i == 3 && j == 2)
                return std::vector<float>(4, std::nanf(""));
            const float x = 0.5f * float(i);
            const float y = 0.5f * float(j);
            // Velocity and Data 1 are linear in x and y, so expected values between the nodes can
            // be worked out by hand. Node (2, 1) at timestep 0 has x = 1 and y = 0.5, which gives
            // velocity (2, -0.5) and Data 1 = 1 + 2 * 0.5 = 2; at timestep 1 it is (3, -0.5) and
            // 12.
            return std::vector<float>{1.0f + x + float(timestep), -y, 0.0f, x + 2.0f * y + 10.0f * float(timestep)};
        };
        if (timestep == 1)
            files.writeTimestep(base, 1);
    }
    return files.write(base);
}

// Without --screenshot no window opens: the run needs no display. The lines
// are the status bar's, at nodes the file's own values, between them the
// cell's interpolation, at the missing node "no data".
void CommandLineTest::probePrintsTheReadoutWithoutWindow()
{
    const QString grid = writeProbeDataset();
    Run result = runWithoutDisplay({grid, "--channel", "Data 1", "--probe", "0.75,0.25", "--probe", "1,0.5", "--probe",
                        "1.5,1", "--probe", "1.6,1", "--probe", "3,1", "--probe", "2,1.5"});
    QVERIFY2(result.finished && result.status == 0, qPrintable(result.out + result.err));
    // The grid spans x from 0 to 2 and y from 0 to 1.5, so (3, 1) lies outside and (2, 1.5) is the
    // last corner, still inside. The length in the first line is the root of 1.75 * 1.75 + 0.25 *
    // 0.25 = 3.125, that is 1.76777.
    const QStringList expected{
        // A cell centre weighs its corners alike: the linear fields come out as the file holds them.
        "x = 0.75  y = 0.25   velocity (1.75, -0.25)  |v| = 1.76777   Data 1 = 1.25",
        // Node (2, 1): its own values, as the file holds them.
        "x = 1  y = 0.5   velocity (2, -0.5)  |v| = 2.06155   Data 1 = 2",
        // The missing node and a point nearer to it than to any other node.
        "x = 1.5  y = 1   no data",
        "x = 1.6  y = 1   no data",
        "x = 3  y = 1   outside the data",
        // Node (4, 3), diagonal to the missing one, which weighs nothing there.
        "x = 2  y = 1.5   velocity (3, -1.5)  |v| = 3.3541   Data 1 = 5",
    };
    const QStringList lines = readoutLines(result.out);
    // Comparing whole lists also checks that each probe gives exactly one line, in the order of
    // the options.
    QCOMPARE(lines, expected);

    // Nearer to a present node than to the missing one: the present corners alone.
    result = runWithoutDisplay({grid, "--channel", "Data 1", "--probe", "1.1,1"});
    QVERIFY2(result.out.contains("\nx = 1.1  y = 1   velocity ("), qPrintable(result.out));
    QVERIFY2(!result.out.contains("no data"), qPrintable(result.out));

    // Without --channel the line ends with the channel Velocity. It differs from |v| because it is
    // the mean of the corners' lengths, (2.5 + 3 + 2.54951 + 3.04138) / 4 = 2.77272, whereas |v|
    // is the length of the mean vector (2.75, -0.25), 2.76134.
    result = runWithoutDisplay({grid, "--timestep", "1", "--probe", "0.75,0.25"});
    QCOMPARE(result.status, 0);
    QVERIFY2(result.out.contains("\nx = 0.75  y = 0.25   velocity (2.75, -0.25)  |v| = 2.76134   Velocity = 2.77272\n"),
             qPrintable(result.out));

    // A dataset, channel or timestep that cannot be had ends a run without pictures as it ends one
    // with them: status 1 and the usual error line.
    result = runWithoutDisplay({folder.filePath("absent.gri"), "--probe", "1,0.5"});
    QCOMPARE(result.status, 1);
    QVERIFY(!result.out.contains("x = 1"));
    result = runWithoutDisplay({grid, "--channel", "Data 7", "--probe", "1,0.5"});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains("+ No channel named 'Data 7' in this dataset; it has Velocity, Data 1.\n"),
             qPrintable(result.err));
    result = runWithoutDisplay({grid, "--timestep", "2", "--probe", "1,0.5"});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains("+ No timestep 2: this dataset has timesteps 0 to 1.\n"), qPrintable(result.err));
}

// With pictures the lines come after them, one set per timestep prefixed "K: ".
void CommandLineTest::probeFollowsEveryTimestepOfABatch()
{
    const QString grid = writeProbeDataset();
    const QString film = folder.filePath("probed_film");
    Run result = run({grid, "--all-timesteps", film, "--channel", "Data 1", "--probe", "0.75,0.25", "--probe", "1.5,1"});
    QVERIFY2(result.finished && result.status == 0, qPrintable(result.out.right(2000) + result.err));
    QCOMPARE(QDir(film).entryList(QDir::Files).size(), 2);
    // The prefix keeps readoutLines() from finding these lines, so they are searched in the whole
    // output. Between the timesteps, velocity x grows by 1 and Data 1 by 10, while the missing
    // node stays missing.
    for (const QString &line : {QString("0: x = 0.75  y = 0.25   velocity (1.75, -0.25)  |v| = 1.76777   Data 1 = 1.25"),
                                QString("0: x = 1.5  y = 1   no data"),
                                QString("1: x = 0.75  y = 0.25   velocity (2.75, -0.25)  |v| = 2.76134   Data 1 = 11.25"),
                                QString("1: x = 1.5  y = 1   no data")})
        QVERIFY2(result.out.contains(line + "\n"), qPrintable(line + "\n--- not in ---\n" + result.out.right(3000)));

    // A single picture without --channel: the last value is the mean of the corners' lengths at
    // timestep 0, (1.5 + 2 + 1.58114 + 2.06155) / 4 = 1.78567.
    result = run({grid, "--screenshot", out, "--probe", "0.75,0.25"});
    QCOMPARE(result.status, 0);
    QVERIFY(QFile::exists(out));
    QVERIFY2(result.out.contains("x = 0.75  y = 0.25   velocity (1.75, -0.25)  |v| = 1.76777   Velocity = 1.78567\n"),
             qPrintable(result.out.right(2000)));
}

// A graded NetCDF grid stored with latitudes decreasing, values no
// interpolation reproduces: every node reads exactly what the file holds,
// a cell centre the mean of its corners; the line ends with the timestep's
// decoded time, and a window's probes print the same lines.
void CommandLineTest::probeReadsANetcdfFileAsItHoldsIt()
{
    // Each variable has 2 * 3 * 4 = 24 values, the first twelve for timestep 0. The probes read
    // the second twelve, where the first row belongs to latitude 30. At timestep 0, v and sst are
    // zero throughout, so a read from the wrong timestep would show at once.
    const QString file = writeNetcdf(folder.path(), "graded", R"(dimensions: time = UNLIMITED ; lat = 3 ; lon = 4 ;
variables:
  double time(time) ; time:units = "hours since 2024-01-01" ;
  double lat(lat) ; lat:units = "degrees_north" ;
  double lon(lon) ; lon:units = "degrees_east" ;
  float u(time, lat, lon) ; float v(time, lat, lon) ;
  float sst(time, lat, lon) ; sst:units = "K" ;
data:
  time = 0, 6 ;
  lat = 30, 20, 5 ;
  lon = 0, 0.7, 1.9, 4 ;
  u = 1, 2, 3, 4,  5, 6, 7, 8,  9, 10, 11, 12,  -5, -5.25, 3.125, 0.1,  2, -7.5, 8, 1,  0, 4, -1, 6 ;
  v = 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  1.5, 0, -2, 3,  7, 0.3, 0, -1,  2, 2, 9, 4 ;
  sst = 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  280.1, 281.7, 279, 283.3,  290, 288.6, 286.2, 285,  300.5, 299, 297.25, 301 ;)");
    QVERIFY(!file.isEmpty());
    // The last two: longitudes a turn away from those the file holds.
    const QStringList points{"0,30", "0.7,20", "4,5", "1.9,30", "0.35,25", "360,30", "-359.3,20"};
    // The longitudes held run from 0 to 4. Probe 360 is read at 360 - 360 = 0 and -359.3 at -359.3
    // + 360 = 0.7, so these two give the values of the first and second probe, while the line
    // repeats the x that was asked for.
    QStringList arguments{file, "--timestep", "1", "--channel", "sst"};
    for (const QString &point : points)
        arguments << "--probe" << point;
    const Run plain = runWithoutDisplay(arguments);
    QVERIFY2(plain.finished && plain.status == 0, qPrintable(plain.out + plain.err));
    const QStringList lines = readoutLines(plain.out);
    const QStringList expected{
        "x = 0  y = 30   velocity (-5, 1.5)  |v| = 5.22015   sst = 280.1   t = 2024-01-01 06:00",
        "x = 0.7  y = 20   velocity (-7.5, 0.3)  |v| = 7.506   sst = 288.6   t = 2024-01-01 06:00",
        "x = 4  y = 5   velocity (6, 4)  |v| = 7.2111   sst = 301   t = 2024-01-01 06:00",
        "x = 1.9  y = 30   velocity (3.125, -2)  |v| = 3.71021   sst = 279   t = 2024-01-01 06:00",
        // The centre of the cell between lon 0 ... 0.7 and lat 20 ... 30:
        // u (-5 - 5.25 + 2 - 7.5) / 4, v (1.5 + 0 + 7 + 0.3) / 4, sst (280.1 + 281.7 + 290 + 288.6) / 4.
        "x = 0.35  y = 25   velocity (-3.9375, 2.2)  |v| = 4.51042   sst = 285.1   t = 2024-01-01 06:00",
        "x = 360  y = 30   velocity (-5, 1.5)  |v| = 5.22015   sst = 280.1   t = 2024-01-01 06:00",
        "x = -359.3  y = 20   velocity (-7.5, 0.3)  |v| = 7.506   sst = 288.6   t = 2024-01-01 06:00",
    };
    QCOMPARE(lines, expected);

    // Adds a picture to the same arguments, so this run opens a window but has the same points to
    // read.
    arguments << "--screenshot" << out;
    const Run windowed = run(arguments);
    QVERIFY2(windowed.finished && windowed.status == 0, qPrintable(windowed.out.right(2000) + windowed.err));
    for (const QString &line : expected)
        QVERIFY2(windowed.out.contains("\n" + line + "\n"), qPrintable(line + "\n--- not in ---\n" + windowed.out.right(2000)));
}

void CommandLineTest::datasetWithoutVelocity_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("window");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("outLines");  // read-out lines, in order
    QTest::addColumn<QString>("errLine");       // in standard error; empty: nothing there

    // Both refusals name the option that would supply a velocity. The rows below expect them word
    // for word.
    const QString noGlyphs = "+ --glyphs on needs a velocity, and this dataset has none (name one with --velocity U,V).";
    const QString noLines
        = "+ --streamlines even needs a velocity, and this dataset has none (name one with --velocity U,V).";
    // The dataset is written in datasetWithoutVelocity(). Point (1, 20) is the second value in the
    // second latitude row of timestep 1, whose precip values are 7 to 12: that is 11. A point
    // outside the data still gets the time.
    QTest::newRow("probe")
        << QStringList{"--timestep", "1", "--probe", "1,20", "--probe", "5,5"} << false << 0
        << QStringList{"x = 1  y = 20   precip = 11   t = 2024-01-01 06:00",
                       "x = 5  y = 5   outside the data   t = 2024-01-01 06:00"} << QString();
    QTest::newRow("probe of another channel")
        << QStringList{"--channel", "east", "--probe", "0,10"} << false << 0
        << QStringList{"x = 0  y = 10   east = -3   t = 2024-01-01 00:00"} << QString();
    QTest::newRow("probe in a picture's run")
        << QStringList{"--channel", "east", "--probe", "0,10", "--screenshot", "{out}"} << true << 0
        << QStringList{"x = 0  y = 10   east = -3   t = 2024-01-01 00:00"} << QString();
    // Once named, east and north act as the velocity: (-3, 4) has length 5. At a node nothing is
    // interpolated, so the channel Velocity has the same value as |v|.
    QTest::newRow("a pair named")
        << QStringList{"--velocity", "east,north", "--probe", "0,10"} << false << 0
        << QStringList{"x = 0  y = 10   velocity (-3, 4)  |v| = 5   Velocity = 5   t = 2024-01-01 00:00"} << QString();
    // This run opens no window and would draw no glyphs, yet it is refused like the one that
    // writes a picture.
    QTest::newRow("glyphs, probe") << QStringList{"--glyphs", "on", "--probe", "0,10"} << false << 1 << QStringList()
                                   << noGlyphs;
    QTest::newRow("glyphs, picture") << QStringList{"--glyphs", "on", "--screenshot", "{out}"} << true << 1
                                     << QStringList() << noGlyphs;
    // Only switching glyphs on needs a velocity; switching them off must go through.
    QTest::newRow("glyphs off, picture") << QStringList{"--glyphs", "off", "--screenshot", "{out}"} << true << 0
                                         << QStringList() << QString();
    QTest::newRow("even streamlines")
        << QStringList{"--streamlines", "even", "--seed", "1,1", "--screenshot", "{out}"} << true << 1
        << QStringList() << noLines;
}

// A file without velocity pair opens from the command line: the read-out
// leaves the velocity out, and what needs a velocity is refused.
void CommandLineTest::datasetWithoutVelocity()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, window);
    QFETCH(int, status);
    QFETCH(QStringList, outLines);
    QFETCH(QString, errLine);
    const QString file = writeNetcdf(folder.path(), "rain", R"(dimensions: time = UNLIMITED ; lat = 2 ; lon = 3 ;
variables:
  double time(time) ; time:units = "hours since 2024-01-01" ;
  double lat(lat) ; lat:units = "degrees_north" ;
  double lon(lon) ; lon:units = "degrees_east" ;
  float precip(time, lat, lon) ; precip:units = "mm" ;
  float east(time, lat, lon) ; float north(time, lat, lon) ;
data:
  time = 0, 6 ; lat = 10, 20 ; lon = 0, 1, 2 ;
  precip = 1, 2, 3, 4, 5, 6,  7, 8, 9, 10, 11, 12 ;
  east = -3, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0 ;
  north = 4, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0 ;)");
    QVERIFY(!file.isEmpty());
    const QStringList all = QStringList{file} + expand(arguments);
    // Rows that write a picture need the display. The others run without one, so their status also
    // tells that no window was tried.
    const Run result = window ? run(all) : runWithoutDisplay(all);
    QVERIFY2(result.finished, qPrintable(result.out + result.err));
    QVERIFY2(result.status == status, qPrintable(QString("status %1\n%2").arg(result.status).arg(result.err)));
    // The notice is required unless the row names a velocity pair itself.
    QVERIFY2(result.out.contains("\n- The dataset has no velocity") || arguments.contains("--velocity"),
             qPrintable(result.out.right(2000)));
    if (window) {
        // Frame-rate lines may run into the first of them.
        for (const QString &line : outLines)
            QVERIFY2(result.out.contains(line + "\n"), qPrintable(line + "\n--- not in ---\n" + result.out.right(2000)));
    } else {
        // An exact comparison is possible without a window. For a refused run the expected list is
        // empty, so it must print no read-out line at all.
        QCOMPARE(readoutLines(result.out), outLines);
    }
    // The program's own error lines begin with "+ ". Other text on standard error, such as a
    // library's warning, does not fail the row.
    if (errLine.isEmpty())
        QVERIFY2(!result.err.contains("+ "), qPrintable(result.err));
    else
        QVERIFY2(("\n" + result.err).contains("\n" + errLine + "\n"), qPrintable(result.err));
    // A refused run must leave no picture behind, even if it had a window.
    QCOMPARE(QFile::exists(out), window && status == 0);
}

// A triangle mesh shown on a raster: probes read the file's mesh, not the
// raster, so a node gives its own values, a triangle's centroid the mean of
// its corners, in the window as without one.
void CommandLineTest::probeSamplesTheFilesOwnMesh()
{
    // nv lists corners by column and counts nodes from 1: the first triangle has the nodes 1, 2
    // and 5, and all four triangles meet at node 5 in the middle of the rectangle. The first one's
    // centroid is ((0 + 4 + 2) / 3, (0 + 0 + 1.5) / 3) = (2, 0.5), the third point probed.
    const QString file = writeNetcdf(folder.path(), "triangles", R"(dimensions: node = 5 ; nele = 4 ; three = 3 ;
variables:
  float lon(node) ; lon:units = "degrees_east" ;
  float lat(node) ; lat:units = "degrees_north" ;
  int nv(three, nele) ;
  float u(node) ; float v(node) ; float depth(node) ;
data:
  lon = 0, 4, 4, 0, 2 ;
  lat = 0, 0, 3, 3, 1.5 ;
  nv = 1, 2, 3, 4,  2, 3, 4, 1,  5, 5, 5, 5 ;
  u = 1.25, -3.5, 7, 0.5, 10 ;
  v = 0, 2, -1, 4, 0.25 ;
  depth = 5, 6, 7, 8, 9.5 ;)");
    QVERIFY(!file.isEmpty());
    QStringList arguments{file, "--channel", "depth", "--probe", "2,1.5", "--probe", "4,0", "--probe", "2,0.5",
                          "--probe", "6,1"};
    const Run plain = runWithoutDisplay(arguments);
    QVERIFY2(plain.finished && plain.status == 0, qPrintable(plain.out + plain.err));
    const QStringList lines = readoutLines(plain.out);
    QCOMPARE(lines.size(), 4);
    // The centre node, a corner node, the centroid of the first triangle
    // ((1.25 - 3.5 + 10) / 3, (0 + 2 + 0.25) / 3, (5 + 6 + 9.5) / 3), and a point beyond the mesh.
    QVERIFY2(lines[0].contains("velocity (10, 0.25)") && lines[0].contains("depth = 9.5"), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains("velocity (-3.5, 2)") && lines[1].contains("depth = 6"), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains("velocity (2.58333, 0.75)") && lines[2].contains("depth = 6.83333"), qPrintable(lines[2]));
    // The point lies two degrees beyond the mesh's eastern edge. Either wording will do, as long
    // as no values are given.
    QVERIFY2(lines[3].contains("outside the data") || lines[3].contains("no data"), qPrintable(lines[3]));

    arguments << "--screenshot" << out;
    const Run windowed = run(arguments);
    QVERIFY2(windowed.finished && windowed.status == 0, qPrintable(windowed.out.right(2000) + windowed.err));
    // The expected text is what the run without a window printed, so both ways of reading must
    // agree in every digit and not only in the values checked above.
    for (const QString &line : lines)
        QVERIFY2(windowed.out.contains("\n" + line + "\n"), qPrintable(line + "\n--- not in ---\n" + windowed.out.right(2000)));
}

// Gives this class to the common test program and returns the outcome of its tests. The object
// lives until the return, and its temporary folder goes with it.
int runCommandLineTests(int argc, char **argv)
{
    CommandLineTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "CommandLineTest.moc"
