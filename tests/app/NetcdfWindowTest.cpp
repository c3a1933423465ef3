// NetCDF files in the window: the Level selector, the dialog that names a
// velocity pair the reader did not find, and the decoded time at the end of
// the status bar's read-out.

// FlowWidget.h brings in GLEW, which must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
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

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int k = 0; k < box->count(); ++k)
        items << box->itemText(k);
    return items;
}

} // namespace

class NetcdfWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void levelSelectorOpensAnotherLevel();
    void readoutEndsWithTheTimestepsTime();
    void velocityPairDialog_data();
    void velocityPairDialog();

private:
    MainWindow *shownWindow();
    QString statusAtViewCentre();

    std::unique_ptr<MainWindow> window;
    QTemporaryDir files;
    QString grid;
    QString levels;
    QString oddNames;
};

void NetcdfWindowTest::initTestCase()
{
    QVERIFY(files.isValid());
    QDir::setCurrent(QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR")));
    DatasetFiles plain = DatasetFiles::uniform(5, 4, 1.0f);
    plain.scalarChannels = 1;
    plain.record = [](int i, int j) { return std::vector<float>{1.0f + float(i), float(j), 0.0f, float(i * j)}; };
    grid = plain.write(files.filePath("plain"));
    levels = writeNetcdf(files.path(), "levels", levelsCdl);
    oddNames = writeNetcdf(files.path(), "odd_names", oddNamesCdl, "nc4");
    QVERIFY(!grid.isEmpty() && !levels.isEmpty() && !oddNames.isEmpty());
}

void NetcdfWindowTest::cleanup()
{
    window.reset();
}

MainWindow *NetcdfWindowTest::shownWindow()
{
    window = std::make_unique<MainWindow>();
    window->setRecentListKept(false);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("main window not exposed");
    return window.get();
}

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
    w->ChannelSelector->setCurrentIndex(w->ChannelSelector->findText("thetao"));
    {
        ConsoleCapture quiet;
        QVERIFY(w->timeControls()->showTimestep(1));
    }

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
    QVERIFY2(w->view()->probeWorldText(0, 10).contains("   thetao = -5   t = "),
             qPrintable(w->view()->probeWorldText(0, 10)));

    // Back to the first level: its values again.
    {
        ConsoleCapture quiet;
        QTest::keyClick(selector->selector, Qt::Key_Home);
    }
    QCOMPARE(selector->selector->currentIndex(), 0);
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
    QVERIFY2(text.startsWith("x = ") && !text.contains("t = "), qPrintable(text));
}

void NetcdfWindowTest::velocityPairDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// A dropped file whose velocity has names no rule knows asks for the pair:
// both lists hold the variables that could be a component; OK opens the file
// with the pair chosen as --velocity U,V would, Cancel leaves the dataset
// shown before as it was.
void NetcdfWindowTest::velocityPairDialog()
{
    QFETCH(bool, accept);
    MainWindow *w = shownWindow();
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(grid));
    }
    const QStringList channelsBefore = itemsOf(w->ChannelSelector);
    const QString readoutBefore = w->view()->probeWorldText(1, 1);

    QStringList uItems;
    QStringList vItems;
    bool okWithOneVariable = true;
    DialogAnswer answer([](QWidget *widget) { return qobject_cast<VelocityPairDialog *>(widget) != nullptr; },
                        [&](QWidget *widget) {
                            auto *dialog = static_cast<VelocityPairDialog *>(widget);
                            uItems = itemsOf(dialog->uSelector);
                            vItems = itemsOf(dialog->vSelector);
                            dialog->uSelector->setCurrentText("east_flow");
                            dialog->vSelector->setCurrentText("east_flow");
                            okWithOneVariable = dialog->buttons->button(QDialogButtonBox::Ok)->isEnabled();
                            dialog->vSelector->setCurrentText("north_flow");
                            dialog->buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
                        });
    ConsoleCapture console;
    w->openDroppedFiles({QUrl::fromLocalFile(oddNames)});
    console.stop();
    QVERIFY(answer.answered());
    const QStringList candidates{"temp", "east_flow", "north_flow"};
    QCOMPARE(uItems, candidates);
    QCOMPARE(vItems, candidates);
    QVERIFY(!okWithOneVariable);
    QVERIFY2(console.err().find("no velocity pair found") != std::string::npos, console.err().c_str());

    if (accept) {
        QVERIFY2(console.out().find("- Velocity: east_flow, north_flow (chosen).\n") != std::string::npos,
                 console.out().c_str());
        QCOMPARE(itemsOf(w->ChannelSelector), QStringList({"Velocity", "temp"}));
        QCOMPARE(w->view()->probeWorldText(0, 0), QString("x = 0  y = 0   velocity (-3, 4)  |v| = 5   Velocity = 5"));
    } else {
        QVERIFY2(console.out().find("- Velocity:") == std::string::npos, console.out().c_str());
        QCOMPARE(itemsOf(w->ChannelSelector), channelsBefore);
        QCOMPARE(w->view()->probeWorldText(1, 1), readoutBefore);
        QVERIFY(!w->levels()->isEnabled());
    }
}

int runNetcdfWindowTests(int argc, char **argv)
{
    NetcdfWindowTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "NetcdfWindowTest.moc"
