// NetCDF files in the window: the Level selector, the Velocity selector
// (and its dialog that names a pair), a file without velocity, the box that
// tells why an open failed, and the decoded time at the end of the status
// bar's read-out.

// FlowWidget.h brings in GLEW, which must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <memory>

#include "SelectedTests.h"

#include "app/LevelSelector.h"
#include "app/MainWindow.h"
#include "app/TimeControls.h"
#include "app/TimeGroup.h"
#include "app/VelocityPairDialog.h"
#include "app/VelocitySelector.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "DialogAnswer.h"
#include "NetcdfFixture.h"

namespace {

// Two timesteps six hours apart, three depths, 4 x 3 nodes; thetao at
// timestep 1, depth 250 m, starts with -5 at (lon 0, lat 10).
const char *const levelsCdl = R"(dimensions: time = UNLIMITED ; depth = 3 ; lat = 3 ; lon = 4 ;
variables:
  double time(time) ; time:units = "hours since 2024-01-01 00:00" ;
  float depth(depth) ; depth:units = "m" ;
  float lat(lat) ; lat:units = "degrees_north" ;
  float lon(lon) ; lon:units = "degrees_east" ;
  float uo(time, depth, lat, lon) ; float vo(time, depth, lat, lon) ;
  float thetao(time, depth, lat, lon) ; thetao:units = "degC" ;
data:
  time = 0, 6 ; depth = 0.5, 10, 250 ; lat = 10, 20, 30 ; lon = 0, 1, 3, 7 ;
  uo = 1,1,1,1, 1,1,1,1, 1,1,1,1,  2,2,2,2, 2,2,2,2, 2,2,2,2,  3,3,3,3, 3,3,3,3, 3,3,3,3,
       4,4,4,4, 4,4,4,4, 4,4,4,4,  5,5,5,5, 5,5,5,5, 5,5,5,5,  6,6,6,6, 6,6,6,6, 6,6,6,6 ;
  vo = 0,0,0,0, 0,0,0,0, 0,0,0,0,  0,0,0,0, 0,0,0,0, 0,0,0,0,  0,0,0,0, 0,0,0,0, 0,0,0,0,
       0,0,0,0, 0,0,0,0, 0,0,0,0,  0,0,0,0, 0,0,0,0, 0,0,0,0,  0,0,0,0, 0,0,0,0, 0,0,0,0 ;
  thetao = 20,21,22,23, 24,25,26,27, 28,29,30,31,  10,11,12,13, 14,15,16,17, 18,19,20,21,  1,2,3,4, 5,6,7,8, 9,10,11,12,
           20,21,22,23, 24,25,26,27, 28,29,30,31,  10,11,12,13, 14,15,16,17, 18,19,20,21,  -5,2,3,4, 5,6,7,8, 9,10,11,12 ;)";

// A velocity under names no rule knows, between two other variables.
const char *const oddNamesCdl = R"(dimensions: y = 3 ; x = 4 ;
variables:
  float y(y) ; y:axis = "Y" ;
  float x(x) ; x:axis = "X" ;
  float temp(y, x) ;
  float east_flow(y, x) ;
  float north_flow(y, x) ;
  float bounds(x) ;
data:
  y = 0, 1, 2 ; x = 0, 1, 2, 3 ; bounds = 0, 1, 2, 3 ;
  temp = 1,2,3,4, 5,6,7,8, 9,10,11,12 ;
  east_flow = -3,0,0,0, 0,0,0,0, 0,0,0,0 ;
  north_flow = 4,0,0,0, 0,0,0,0, 0,0,0,0 ;)";

// Gives the texts in index order, so comparing the result with a literal list checks the number,
// the order and the wording of the entries at once.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int k = 0; k < box->count(); ++k)
        items << box->itemText(k);
    return items;
}

} // namespace

// The dataset files are written once and shared by all tests, while each test, and each row of a
// data-driven one, builds its own MainWindow through shownWindow() and loses it in cleanup(). No
// test may count on window state left by another.
class NetcdfWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void levelSelectorOpensAnotherLevel();
    void readoutEndsWithTheTimestepsTime();
    void datasetWithoutVelocity_data();
    void datasetWithoutVelocity();
    void velocityChoiceKeepsWhatIsShown();
    void failedOpenTellsInABox_data();
    void failedOpenTellsInABox();

private:
    // The pointer returned is borrowed: the window member owns the object, and cleanup() ends its
    // life.
    MainWindow *shownWindow();
    QString statusAtViewCentre();

    std::unique_ptr<MainWindow> window;
    // Holds the generated files below and is removed with them when the test object is destroyed,
    // so the paths are good for the whole run.
    QTemporaryDir files;
    // A plain uniform grid with neither a further dimension nor a time, the counterpart to the
    // levels file.
    QString grid;
    QString levels;
    QString oddNames;
    QString broken;
};

// Runs once before the tests; if a check here fails, Qt Test runs none of them, so they can take
// the paths as filled in.
void NetcdfWindowTest::initTestCase()
{
    QVERIFY(files.isValid());
    QDir::setCurrent(QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR")));
    DatasetFiles plain = DatasetFiles::uniform(5, 4, 1.0f);
    plain.scalarChannels = 1;
    // Each node's record is the velocity (1 + i, j, 0) followed by the one scalar channel, i * j;
    // the number of values must agree with scalarChannels.
    plain.record = [](int i, int j) { return std::vector<float>{1.0f + float(i), float(j), 0.0f, float(i * j)}; };
    grid = plain.write(files.filePath("plain"));
    levels = writeNetcdf(files.path(), "levels", levelsCdl);
    oddNames = writeNetcdf(files.path(), "odd_names", oddNamesCdl, "nc4");
    QVERIFY(!grid.isEmpty() && !levels.isEmpty() && !oddNames.isEmpty());
    broken = files.filePath("broken.nc");
    QFile cut(broken);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // The file starts with the signature of a classic NetCDF file but ends before a complete
    // header, so the failure comes from reading it and not from a missing file. QFile's destructor
    // closes it at the end of this function, before a test opens it.
    cut.write("CDF\x01\x00\x00");
}

// Qt Test calls this after each test and each data row, also after a failed one, so a QVERIFY that
// returns early still leaves no window behind.
void NetcdfWindowTest::cleanup()
{
    window.reset();
}

MainWindow *NetcdfWindowTest::shownWindow()
{
    window = std::make_unique<MainWindow>();
    window->setRecentListKept(false);
    window->show();
    // QVERIFY would not compile here, as it expands to a bare return and this function returns a
    // pointer; a window that is not exposed therefore only gives a warning.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("main window not exposed");
    return window.get();
}

// Sends a made-up mouse move straight to the view, without touching the real cursor. sendEvent()
// is synchronous, so the status bar can be read on the next line. (320, 320) is the middle of the
// 640 x 640 view.
QString NetcdfWindowTest::statusAtViewCentre()
{
    QMouseEvent move(QEvent::MouseMove, QPointF(320, 320), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->view(), &move);
    return window->statusBar()->currentMessage();
}

// Choosing a level reopens the file there with the console lines of
// --level K, keeping the timestep and the channel; a dataset without a
// further dimension leaves the selector disabled and empty.
void NetcdfWindowTest::levelSelectorOpensAnotherLevel()
{
    MainWindow *w = shownWindow();
    LevelSelector *selector = w->levels();
    QVERIFY(!selector->isEnabled());
    {
        // The capture is confined to these braces, so it is over before the next one begins.
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(grid));
    }
    QVERIFY(!selector->isEnabled());
    QCOMPARE(selector->selector->count(), 0);

    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(levels));
    }
    QVERIFY(selector->isEnabled());
    QCOMPARE(itemsOf(selector->selector), QStringList({"0.5 m", "10 m", "250 m"}));
    QCOMPARE(selector->selector->currentIndex(), 0);
    // Looked up by name because the position depends on whether a Velocity entry comes first. A
    // missing name gives -1 and an empty selection, which the comparison of currentText() below
    // would catch.
    w->ChannelSelector->setCurrentIndex(w->ChannelSelector->findText("thetao"));
    {
        ConsoleCapture quiet;
        QVERIFY(w->timeControls()->showTimestep(1));
    }

    // The expected text is not written out here: the same file is loaded directly with level 2,
    // and what that prints must turn up as one unbroken piece in what the window prints.
    std::string commandLineLines;
    {
        ConsoleCapture console;
        DatasetOptions options;
        options.level = 2;
        Dataset dataset;
        QVERIFY(DatasetLoader::load(dataset, QFile::encodeName(levels).toStdString(), false, options));
        commandLineLines = console.out();
    }
    ConsoleCapture console;
    selector->selector->setFocus();
    // A key press goes the way a user's choice does and emits activated(), which setCurrentIndex()
    // alone would not. End picks the last of the three depths, index 2.
    QTest::keyClick(selector->selector, Qt::Key_End);
    console.stop();
    QVERIFY2(console.out().find(commandLineLines) != std::string::npos, console.out().c_str());
    QVERIFY2(console.out().find("- Level: index 2 of 'depth' (0 to 2), 250 m; choose another with --level K.\n")
                 != std::string::npos,
             console.out().c_str());
    QVERIFY2(console.err().empty(), console.err().c_str());
    QCOMPARE(selector->selector->currentIndex(), 2);
    QCOMPARE(w->timeControls()->currentTimestep(), 1);
    QCOMPARE(w->ChannelSelector->currentText(), QString("thetao"));
    // -5 occurs only at timestep 1, depth index 2: the same node holds 1 at timestep 0, and 20 or
    // 10 at the other depths. This one value therefore proves that both the level and the timestep
    // are right.
    QVERIFY2(w->view()->probeWorldText(0, 10).contains("   thetao = -5   t = "),
             qPrintable(w->view()->probeWorldText(0, 10)));

    // Back to the first level: its values again.
    {
        ConsoleCapture quiet;
        QTest::keyClick(selector->selector, Qt::Key_Home);
    }
    QCOMPARE(selector->selector->currentIndex(), 0);
    // The first level holds 20 here at both timesteps, so this value tells the level alone.
    QVERIFY2(w->view()->probeWorldText(0, 10).contains("   thetao = 20   t = "),
             qPrintable(w->view()->probeWorldText(0, 10)));
}

// The read-out ends with the time the Time group's title shows, and follows
// the timestep; a dataset whose file tells no time has no such part.
void NetcdfWindowTest::readoutEndsWithTheTimestepsTime()
{
    MainWindow *w = shownWindow();
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(levels));
    }
    QString text = statusAtViewCentre();
    // The file's first time value is 0 hours since 2024-01-01 00:00; the second is 6, hence 06:00
    // after the step below.
    QVERIFY2(text.endsWith("   t = 2024-01-01 00:00"), qPrintable(text));
    QCOMPARE(w->timeControls()->group()->title(), QString("Time: 2024-01-01 00:00"));
    {
        ConsoleCapture quiet;
        QVERIFY(w->timeControls()->showTimestep(1));
    }
    text = statusAtViewCentre();
    QVERIFY2(text.endsWith("   t = 2024-01-01 06:00"), qPrintable(text));
    QCOMPARE(w->timeControls()->group()->title(), QString("Time: 2024-01-01 06:00"));

    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(grid));
    }
    text = statusAtViewCentre();
    // The check for "x = " makes sure there is a read-out at all; an empty message would also lack
    // a time.
    QVERIFY2(text.startsWith("x = ") && !text.contains("t = "), qPrintable(text));
}

// Both rows run the whole test in a window of their own; the column's value picks the dialog
// button.
void NetcdfWindowTest::datasetWithoutVelocity_data()
{
    QTest::addColumn<QString>("answer");    // how the Other… dialog is answered
    QTest::newRow("a pair named") << "OK";
    QTest::newRow("dialog cancelled") << "Cancel";
}

// A file whose names form no pair opens without velocity: its variables are
// the channels, arrows and streamlines are off and the panel says why, the
// read-out holds the channel alone. Other… names a pair in the dialog (the
// channel shown stays), Cancel changes nothing.
void NetcdfWindowTest::datasetWithoutVelocity()
{
    QFETCH(QString, answer);
    MainWindow *w = shownWindow();
    ConsoleCapture console;
    QVERIFY(w->openDataset(oddNames));
    console.stop();
    QVERIFY2(console.out().find("- The dataset has no velocity") != std::string::npos, console.out().c_str());
    // The variables keep the file's order. bounds depends on x alone and is not offered as a
    // channel.
    QCOMPARE(itemsOf(w->ChannelSelector), QStringList({"temp", "east_flow", "north_flow"}));
    QVERIFY(!w->view()->hasVelocity());
    QVERIFY(!w->GlyphActive->isEnabled());
    QVERIFY(!w->calcStreamLinesBtn->isEnabled());
    // isVisibleTo() asks whether the note would show if the window did, so the result does not
    // depend on the window really being on the screen.
    QVERIFY(w->velocityNote()->isVisibleTo(w));
    // The text must fit the label's width on one line, or part of the reason would be cut off.
    QVERIFY(w->velocityNote()->fontMetrics().horizontalAdvance(w->velocityNote()->text())
            <= w->velocityNote()->width());
    QComboBox *velocity = w->velocityChoice()->selector;
    // Without a pair the list has just its two fixed entries, so Other… is index 0 here; once a
    // pair is named it moves to index 1.
    QCOMPARE(itemsOf(velocity), QStringList({VelocitySelector::otherText(), VelocitySelector::noneText()}));
    QCOMPARE(velocity->currentText(), VelocitySelector::noneText());
    QCOMPARE(w->view()->probeWorldText(0, 0), QString("x = 0  y = 0   temp = 1"));
    {
        // A click seeds nothing to follow.
        ConsoleCapture quiet;
        w->view()->seedStreamline(0.5f, 0.5f);
    }
    QVERIFY(w->view()->seededStreamlines().eulerPoints().isEmpty());
    QVERIFY(w->view()->seededStreamlines().rk2Points().isEmpty());
    // With no Velocity entry in front, index 1 is east_flow, which is -3 at the first node.
    w->ChannelSelector->setCurrentIndex(1);
    QCOMPARE(w->view()->probeWorldText(0, 0), QString("x = 0  y = 0   east_flow = -3"));

    QStringList offered;
    // Must exist before the selector is activated: the dialog blocks inside that call, and only
    // the polling timer, running in the dialog's own event loop, can answer it. The callback
    // refers to offered and answer, which are declared earlier and so outlive it.
    DialogAnswer dialogAnswer([](QWidget *widget) { return qobject_cast<VelocityPairDialog *>(widget) != nullptr; },
                              [&](QWidget *widget) {
                                  auto *dialog = static_cast<VelocityPairDialog *>(widget);
                                  offered = itemsOf(dialog->uSelector);
                                  // The pair is filled in for the Cancel row too, so that row
                                  // shows that choices already made in the dialog are dropped.
                                  dialog->uSelector->setCurrentText("east_flow");
                                  dialog->vSelector->setCurrentText("north_flow");
                                  dialog->buttons->button(answer == "OK" ? QDialogButtonBox::Ok
                                                                         : QDialogButtonBox::Cancel)->click();
                              });
    {
        ConsoleCapture quiet;
        velocity->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
        // signal is sent by hand. The call comes back only after the dialog has been answered.
        emit velocity->activated(0);
    }
    // Checked first, since without a dialog the Cancel row's other checks could pass with nothing
    // having been tried.
    QVERIFY(dialogAnswer.answered());
    QCOMPARE(offered, QStringList({"temp", "east_flow", "north_flow"}));
    if (answer == "Cancel") {
        // The selector was moved to Other… above, so it has to be put back to the entry that still
        // holds.
        QCOMPARE(velocity->currentText(), VelocitySelector::noneText());
        QVERIFY(!w->view()->hasVelocity());
        QCOMPARE(w->ChannelSelector->currentText(), QString("east_flow"));
        return;
    }
    QVERIFY(w->view()->hasVelocity());
    QCOMPARE(itemsOf(w->ChannelSelector), QStringList({"Velocity", "temp", "east_flow", "north_flow"}));
    // The new Velocity entry moves east_flow from index 1 to index 2, so the shown channel has to
    // be kept by name and not by position.
    QCOMPARE(w->ChannelSelector->currentText(), QString("east_flow"));
    QCOMPARE(itemsOf(velocity), QStringList({"east_flow, north_flow", VelocitySelector::otherText(),
                                             VelocitySelector::noneText()}));
    QCOMPARE(velocity->currentIndex(), 0);
    QVERIFY(w->GlyphActive->isEnabled());
    QVERIFY(w->calcStreamLinesBtn->isEnabled());
    QVERIFY(!w->velocityNote()->isVisibleTo(w));
    // The components at this node are -3 and 4, so |v| is the square root of 9 + 16, which is 5.
    QCOMPARE(w->view()->probeWorldText(0, 0), QString("x = 0  y = 0   velocity (-3, 4)  |v| = 5   east_flow = -3"));
}

// Another velocity, or none, opens the file again keeping the level, the
// timestep and the channel shown.
void NetcdfWindowTest::velocityChoiceKeepsWhatIsShown()
{
    MainWindow *w = shownWindow();
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(levels));
    }
    QComboBox *velocity = w->velocityChoice()->selector;
    QCOMPARE(itemsOf(velocity), QStringList({"uo, vo", VelocitySelector::otherText(), VelocitySelector::noneText()}));
    QCOMPARE(velocity->currentIndex(), 0);
    {
        ConsoleCapture quiet;
        // Index and signal are again set together to stand for a user's choice; the channel
        // selector further down needs only the index, as it reacts to the change itself.
        w->levels()->selector->setCurrentIndex(2);
        emit w->levels()->selector->activated(2);
        QVERIFY(w->timeControls()->showTimestep(1));
    }
    w->ChannelSelector->setCurrentIndex(w->ChannelSelector->findText("thetao"));
    // Kept whole for the last check. It also holds the velocity part, which must vanish with the
    // velocity and come back with the pair.
    const QString shown = w->view()->probeWorldText(0, 10);
    QVERIFY2(shown.contains("   thetao = -5   t = "), qPrintable(shown));

    ConsoleCapture console;
    // The entries are the pair, Other… and none, so index 2 is none and opens no dialog.
    velocity->setCurrentIndex(2);
    emit velocity->activated(2);
    console.stop();
    QVERIFY2(console.out().find("- Velocity: none (chosen).") != std::string::npos, console.out().c_str());
    QVERIFY(!w->view()->hasVelocity());
    QCOMPARE(velocity->currentText(), VelocitySelector::noneText());
    QCOMPARE(w->levels()->selector->currentIndex(), 2);
    QCOMPARE(w->timeControls()->currentTimestep(), 1);
    QCOMPARE(w->ChannelSelector->currentText(), QString("thetao"));
    // The Velocity entry is gone, while uo and vo remain as ordinary channels.
    QCOMPARE(itemsOf(w->ChannelSelector), QStringList({"uo", "vo", "thetao"}));
    QCOMPARE(w->view()->probeWorldText(0, 10), QString("x = 0  y = 10   thetao = -5   t = 2024-01-01 06:00"));

    // And back to the pair.
    {
        ConsoleCapture quiet;
        velocity->setCurrentIndex(0);
        emit velocity->activated(0);
    }
    QVERIFY(w->view()->hasVelocity());
    // Comparing the full text covers the velocity, level, timestep, channel and time in one go.
    QCOMPARE(w->view()->probeWorldText(0, 10), shown);
}

// The two ways in differ in what they report: the menu's call returns false, while the result of a
// drop can only be seen in the box and on the console.
void NetcdfWindowTest::failedOpenTellsInABox_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a NetCDF file the library refuses") << "menu";
    QTest::newRow("a drop of no dataset") << "drop";
}

// An open that fails in the window shows its "+ " lines in a box as well as
// on the console; the dataset shown stays.
void NetcdfWindowTest::failedOpenTellsInABox()
{
    QFETCH(QString, how);
    MainWindow *w = shownWindow();
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(levels));
    }
    w->setRecentListKept(true);
    // Taken before the attempt, so the checks at the end can tell that the failed open left the
    // channels and the values as they were.
    const QStringList channelsBefore = itemsOf(w->ChannelSelector);
    const QString readoutBefore = w->view()->probeWorldText(0, 10);
    ConsoleCapture console;
    if (how == "menu")
        QVERIFY(!w->openDatasetAsking(broken));
    else
        w->openDroppedFiles({QUrl::fromLocalFile(files.filePath("notes.txt"))});
    console.stop();
    w->setRecentListKept(false);
    QMessageBox *box = w->openFailureBox();
    QVERIFY(box);
    // The box is still open after the call has returned, so it does not block and needs no
    // DialogAnswer to close it.
    QVERIFY(box->isVisible());
    QStringList errorLines;
    // Only lines that begin with "+ " count, in their printed order; other output and the empty
    // piece after the last newline fall away.
    for (const QString &line : QString::fromStdString(console.err()).split('\n')) {
        if (line.startsWith("+ "))
            errorLines << line;
    }
    // Without this, a box with no text and a console with no error lines would compare as equal.
    QVERIFY2(!errorLines.isEmpty(), console.err().c_str());
    QCOMPARE(box->informativeText(), errorLines.join('\n'));
    QCOMPARE(itemsOf(w->ChannelSelector), channelsBefore);
    QCOMPARE(w->view()->probeWorldText(0, 10), readoutBefore);
    box->accept();
}

// The test object lives for this one call, so its temporary folder is deleted before the result is
// handed back.
int runNetcdfWindowTests(int argc, char **argv)
{
    NetcdfWindowTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "NetcdfWindowTest.moc"
