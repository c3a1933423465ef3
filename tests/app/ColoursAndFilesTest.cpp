// The window's colour-map options as the command line sets them, files
// dropped on the window, and Datei -> Zuletzt geöffnet across restarts.
// QSettings points into a temporary folder for the whole test program (see
// main.cpp), so the user's own list is never touched.

// FlowWidget.h brings in GLEW, which must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <system_error>
#include <thread>

#include "SelectedTests.h"

#include "app/ChannelRangePanel.h"
#include "app/DatasetOpening.h"
#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/RecentDatasets.h"
#include "app/StartupRun.h"
#include "transfer/ColourMapSelector.h"
#include "transfer/HoverPoints.h"
#include "transfer/TransferFuncWidget.h"

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "NetcdfFixture.h"
#include "ScopedVariable.h"

namespace {

// 6 x 4 nodes, velocity (1, 0); Data 1 = i - 2 spans -2 ... 3.
DatasetFiles signedFiles()
{
    DatasetFiles files = DatasetFiles::uniform(6, 4, 1.0f);
    files.scalarChannels = 1;
    files.record = [](int i, int) { return std::vector<float>{1.0f, 0.0f, 0.0f, float(i) - 2.0f}; };
    return files;
}

// Entry texts of the recent menu as a user sees it (the menu refills as it opens).
QStringList recentEntries(MainWindow &window, QList<bool> *enabled = nullptr)
{
    emit window.recentMenu()->aboutToShow();
    QStringList texts;
    for (QAction *action : window.recentMenu()->actions()) {
        texts << action->data().toString();
        if (enabled)
            *enabled << action->isEnabled();
    }
    return texts;
}

// A drag entering target and dropped there, as the window system delivers it.
void dropUrls(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

class ColoursAndFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void colourMapRowLeavesEditorVisible();
    void colourMapOptionsSetTheWindow();
    void presetChosenInTheWindowIsOpaque();
    void opaqueAppliesToLoadedTransferFunction();
    void droppedDatasetOpens();
    void cancelledOpenKeepsTheShownDataset_data();
    void cancelledOpenKeepsTheShownDataset();
    void openWithoutAThreadIsRefused();
    void cancelledNetcdfOpenEndsAHangingReader_data();
    void cancelledNetcdfOpenEndsAHangingReader();
    void rejectedDropsSayWhy_data();
    void rejectedDropsSayWhy();
    void recentListSurvivesRestart();
    void recentListKeepsEightNewestFirst();
    void batchRunsStayOffTheList();

private:
    MainWindow *shownWindow();
    bool startWith(const QStringList &arguments);

    std::unique_ptr<MainWindow> window;
    QTemporaryDir files;
    QString signedGrid;
};

void ColoursAndFilesTest::initTestCase()
{
    QVERIFY(files.isValid());
    QDir::setCurrent(QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR")));
    signedGrid = signedFiles().write(files.filePath("signed"));
}

void ColoursAndFilesTest::init()
{
    QSettings(QStringLiteral("ondrevo"), QStringLiteral("ondrevo")).clear();
}

void ColoursAndFilesTest::cleanup()
{
    window.reset();
}

MainWindow *ColoursAndFilesTest::shownWindow()
{
    window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("main window not exposed");
    return window.get();
}

// The options applied to a fresh window as the program applies them.
bool ColoursAndFilesTest::startWith(const QStringList &arguments)
{
    CommandLine commandLine;
    if (!commandLine.parse(QStringList{"ondrevo"} + arguments))
        return false;
    shownWindow();
    ConsoleCapture quiet;
    StartupRun(*window, commandLine.options()).startInteractive();
    return true;
}

// The row above the preview must not push the editor's lowest pixels (the
// opacity 0 line) below what the window shows.
void ColoursAndFilesTest::colourMapRowLeavesEditorVisible()
{
    MainWindow *w = shownWindow();
    TransferFuncWidget *editor = w->findChild<TransferFuncWidget *>();
    const QRect editorInWindow(editor->mapTo(w, QPoint(0, 0)), editor->size());
    const QRect selectorInWindow(w->colourMaps()->mapTo(w, QPoint(0, 0)), w->colourMaps()->size());
    QVERIFY2(w->centralwidget->geometry().contains(editorInWindow),
             qPrintable(QString("editor bottom %1, centre bottom %2")
                            .arg(editorInWindow.bottom()).arg(w->centralwidget->geometry().bottom())));
    QVERIFY(selectorInWindow.bottom() < editorInWindow.top());
    QVERIFY(w->colourMaps()->presetList()->isVisible());
}

void ColoursAndFilesTest::colourMapOptionsSetTheWindow()
{
    QVERIFY(startWith({signedGrid, "--colormap", "coolwarm_r", "--opaque", "--symmetric", "--channel", "Data 1"}));
    ColourMapSelector *selector = window->colourMaps();
    QCOMPARE(selector->presetList()->currentText(), QString("coolwarm"));
    QVERIFY(selector->reverseBox()->isChecked());
    QVERIFY(selector->opaqueBox()->isChecked());
    TransferFuncWidget *editor = window->findChild<TransferFuncWidget *>();
    const QPolygonF points = editor->controlPoints();
    QVERIFY(points.size() > 10);
    for (const QPointF &point : points)
        QCOMPARE(point.y(), 0.0);
    // Reversed: the warm end on the left.
    const QColor left = editor->pointEditor()->colorList()->first();
    QVERIFY2(left.red() > 150 && left.blue() < 60, qPrintable(left.name()));
    QVERIFY(window->rangePanel()->centreOnZeroBox()->isChecked());
    QCOMPARE(window->rangePanel()->rangeTexts(), QStringList({"min -3", "mid 0", "max 3"}));

    // A preset is opaque without --opaque too; --keep-opacity keeps the start-up ramp.
    QVERIFY(startWith({signedGrid, "--colormap", "viridis"}));
    for (const QPointF &point : window->findChild<TransferFuncWidget *>()->controlPoints())
        QCOMPARE(point.y(), 0.0);
    QVERIFY(window->colourMaps()->opaqueBox()->isChecked());
    QVERIFY(!window->colourMaps()->reverseBox()->isChecked());
    QVERIFY(!window->rangePanel()->centreOnZeroBox()->isChecked());
    QVERIFY(startWith({signedGrid, "--colormap", "viridis", "--keep-opacity"}));
    const QPolygonF ramp = window->findChild<TransferFuncWidget *>()->controlPoints();
    QCOMPARE(ramp.first().y(), double(TransferFuncWidget::kHeight));
    QCOMPARE(ramp.last().y(), 0.0);
    QVERIFY(!window->colourMaps()->opaqueBox()->isChecked());
}

// A preset chosen in the window shows every colour of its map, the low end
// too, in the field and in the legend; unticking opaque brings back the
// editor's opacity profile; the default transfer function keeps its ramp.
void ColoursAndFilesTest::presetChosenInTheWindowIsOpaque()
{
    QVERIFY(startWith({signedGrid}));
    TransferFuncWidget *editor = window->findChild<TransferFuncWidget *>();
    const QPolygonF startUp = editor->controlPoints();
    QCOMPARE(startUp.first().y(), double(TransferFuncWidget::kHeight));
    QComboBox *list = window->colourMaps()->presetList();
    list->setCurrentIndex(list->findText("viridis"));
    emit list->activated(list->currentIndex());
    const float *sampled = editor->sampleColorTable();
    const std::vector<float> table(sampled, sampled + 4 * TransferFuncWidget::kWidth);
    for (int entry : {0, 100, 255, 511})
        QCOMPARE(table[size_t(4 * entry + 3)], 1.0f);
    // Viridis starts in dark violet, not in the black of the background.
    QVERIFY2(table[2] > 0.25f, qPrintable(QString::number(table[2])));

    window->colourMaps()->opaqueBox()->setChecked(false);
    sampled = editor->sampleColorTable();
    const std::vector<float> kept(sampled, sampled + 4 * TransferFuncWidget::kWidth);
    QCOMPARE(kept[3], 0.0f);
    QCOMPARE(kept[4 * 511 + 3] > 0.99f, true);
    editor->setDefault();
    QCOMPARE(editor->controlPoints(), startUp);
}

void ColoursAndFilesTest::opaqueAppliesToLoadedTransferFunction()
{
    const QString xml = files.filePath("half.xml");
    QVERIFY(writeBytes(xml, "<TransferFunction>"
                            "<ColorPoint><Position x=\"0\" y=\"50\" /><Color red=\"0\" green=\"0\" blue=\"255\" alpha=\"255\" /></ColorPoint>"
                            "<ColorPoint><Position x=\"512\" y=\"80\" /><Color red=\"255\" green=\"0\" blue=\"0\" alpha=\"255\" /></ColorPoint>"
                            "</TransferFunction>"));
    QVERIFY(startWith({signedGrid, "--transfer-function", xml, "--opaque"}));
    TransferFuncWidget *editor = window->findChild<TransferFuncWidget *>();
    QCOMPARE(editor->controlPoints(), QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(512, 0)}));
    QCOMPARE(editor->pointEditor()->colorList()->last(), QColor(255, 0, 0));

    // A loaded transfer function is no preset: the list shows none.
    window->colourMaps()->choose("magma", false, false);
    QCOMPARE(window->colourMaps()->presetList()->currentText(), QString("magma"));
    {
        ConsoleCapture quiet;
        QVERIFY(window->openTransferFunction(xml));
    }
    QCOMPARE(window->colourMaps()->presetList()->currentIndex(), -1);
}

void ColoursAndFilesTest::droppedDatasetOpens()
{
    MainWindow *w = shownWindow();
    ConsoleCapture console;
    dropUrls(w, {QUrl::fromLocalFile(signedGrid)});
    console.stop();
    QVERIFY(w->view()->hasDataset());
    QCOMPARE(w->ChannelSelector->count(), 2);
    QVERIFY2(QString::fromStdString(console.out()).startsWith("- Loading grid file"),
             qPrintable(QString::fromStdString(console.out())));
    QCOMPARE(console.err(), std::string());
    QCOMPARE(recentEntries(*w), QStringList({signedGrid}));

    // Over the view, the drop reaches the window all the same.
    MainWindow *second = shownWindow();
    dropUrls(second->view(), {QUrl::fromLocalFile(signedGrid)});
    QVERIFY(second->view()->hasDataset());
}

void ColoursAndFilesTest::cancelledOpenKeepsTheShownDataset_data()
{
    // Cancel at the first progress report at or past this share of the open.
    QTest::addColumn<double>("cancelAt");
    QTest::newRow("reading the grid") << 0.0;
    QTest::newRow("reading the data") << 0.5;
}

void ColoursAndFilesTest::cancelledOpenKeepsTheShownDataset()
{
    QFETCH(double, cancelAt);
    DatasetFiles twoChannels = DatasetFiles::uniform(9, 5, 0.5f);
    twoChannels.scalarChannels = 2;
    twoChannels.record = [](int i, int j) { return std::vector<float>{0.0f, 1.0f, 0.0f, float(i), float(j)}; };
    const QString other = twoChannels.write(files.filePath("other"));

    MainWindow *w = shownWindow();
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(signedGrid));
    }
    QCOMPARE(w->ChannelSelector->count(), 2);

    // The cancel comes from the reading thread itself at a fixed report, as
    // a click would between two blocks.
    DatasetOpening *opening = w->datasetOpening();
    QList<double> reports;
    opening->setWorkerObserver([&](double fraction) {
        reports << fraction;
        if (fraction >= cancelAt)
            opening->cancel();
    });
    ConsoleCapture console;
    QVERIFY(!w->openDataset(other));
    console.stop();
    QVERIFY(!reports.isEmpty());
    QVERIFY(opening->wasCancelled());
    QCOMPARE(console.err(), std::string());
    QVERIFY2(QString::fromStdString(console.out()).endsWith("- Opening '" + other + "' was cancelled; the dataset shown stays.\n"),
             qPrintable(QString::fromStdString(console.out())));
    // The dataset shown before stays, in the view and in the window's lists.
    QVERIFY(w->view()->hasDataset());
    QCOMPARE(w->ChannelSelector->count(), 2);
    QCOMPARE(w->view()->channelNames(), QStringList({"Velocity", "Data 1"}));
    QCOMPARE(recentEntries(*w), QStringList({signedGrid}));
    QVERIFY(!w->findChild<QProgressBar *>("openingProgressBar")->isVisible());
    QVERIFY(!w->findChild<QPushButton *>("openingCancelButton")->isVisible());

    // Cancelling ends that open only: the next one opens.
    opening->setWorkerObserver(nullptr);
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(other));
    }
    QVERIFY(!opening->wasCancelled());
    QCOMPARE(w->ChannelSelector->count(), 3);
}

// A process at its thread limit: the open is refused with a line, the
// program goes on, and the dataset shown stays.
void ColoursAndFilesTest::openWithoutAThreadIsRefused()
{
    const QString other = signedFiles().write(files.filePath("unthreaded"));
    MainWindow *w = shownWindow();
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(signedGrid));
    }
    DatasetOpening *opening = w->datasetOpening();
    opening->setThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    ConsoleCapture console;
    QVERIFY(!w->openDataset(other));
    console.stop();
    QCOMPARE(QString::fromStdString(console.err()),
             "+ Cannot open '" + other + "': the system refused the thread that would read it (too many threads "
             "or processes); the dataset shown stays.\n");
    QVERIFY(!QString::fromStdString(console.out()).contains("Loading grid file"));
    QVERIFY(w->view()->hasDataset());
    QCOMPARE(recentEntries(*w), QStringList({signedGrid}));
    QVERIFY(!w->findChild<QProgressBar *>("openingProgressBar")->isVisible());

    opening->setThreadStarter(nullptr);
    ConsoleCapture quiet;
    QVERIFY(w->openDataset(other));
}

// A NetCDF open whose reader hangs (at the file's description or at timestep
// 0) ends at Cancel, whatever the reader's time limit: the reader process
// goes, the dataset shown before stays, and the console says so.
void ColoursAndFilesTest::cancelledNetcdfOpenEndsAHangingReader_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<double>("from");       // cancel at the count-th report of this share or more
    QTest::addColumn<int>("count");
    QTest::newRow("hanging at open") << QByteArray("hang-open") << 0.0 << 1;
    QTest::newRow("hanging at timestep 0") << QByteArray("hang-timestep:0") << 0.4 << 2;
}

void ColoursAndFilesTest::cancelledNetcdfOpenEndsAHangingReader()
{
    QFETCH(QByteArray, fault);
    QFETCH(double, from);
    QFETCH(int, count);
    const QString netcdf = writeNetcdf(files.path(), QStringLiteral("hanging"),
                                       "dimensions: lat = 2 ; lon = 3 ;\nvariables:\n"
                                       "  float lat(lat) ; float lon(lon) ; float u(lat, lon) ; float v(lat, lon) ;\n"
                                       "data:\n  lat = 0, 1 ;\n  lon = 0, 1, 2 ;\n  u = 1, 2, 3, 4, 5, 6 ;\n"
                                       "  v = 0, 0, 0, 0, 0, 0 ;\n");
    QVERIFY(!netcdf.isEmpty());
    MainWindow *w = shownWindow();
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(signedGrid));
    }
    ScopedVariable faulty("ONDREVO_READER_FAULT", fault);
    ScopedVariable patient("ONDREVO_READER_TIMEOUT", "3600");
    DatasetOpening *opening = w->datasetOpening();
    int seen = 0;
    opening->setWorkerObserver([&](double fraction) {
        if (fraction >= from && ++seen == count)
            opening->cancel();
    });
    ConsoleCapture console;
    QVERIFY(!w->openDataset(netcdf));
    console.stop();
    opening->setWorkerObserver(nullptr);
    QVERIFY(opening->wasCancelled());
    QCOMPARE(console.err(), std::string());
    QVERIFY2(QString::fromStdString(console.out()).endsWith("- Opening '" + netcdf + "' was cancelled; the dataset shown stays.\n"),
             qPrintable(QString::fromStdString(console.out())));
    QVERIFY(w->view()->hasDataset());
    QCOMPARE(w->view()->channelNames(), QStringList({"Velocity", "Data 1"}));
    QCOMPARE(recentEntries(*w), QStringList({signedGrid}));
}

void ColoursAndFilesTest::rejectedDropsSayWhy_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("line");    // the error stream's line, {folder} for the test's folder
    const QString folder = files.path();
    QTest::newRow("other file") << QList<QUrl>{QUrl::fromLocalFile(folder + "/signed.00000.dat")}
                                << "+ Nothing opened: {folder}/signed.00000.dat is not a dataset file (.gri, .nc or .grib).";
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(signedGrid), QUrl::fromLocalFile(signedGrid)}
                               << "+ Nothing opened: 2 files were dropped; drop one dataset file (.gri, .nc or .grib).";
    QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.org/flow.gri")}
                                 << "+ Nothing opened: https://example.org/flow.gri is not a local file.";
    QTest::newRow("missing grid file") << QList<QUrl>{QUrl::fromLocalFile(folder + "/absent.gri")}
                                       << "+ Error loading grid file:{folder}/absent.gri";
    // What the NetCDF reader cannot read fails with the usual error line.
    QTest::newRow("not a NetCDF file") << QList<QUrl>{QUrl::fromLocalFile(folder + "/plain.nc")} << "+ ";
}

void ColoursAndFilesTest::rejectedDropsSayWhy()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, line);
    QVERIFY(writeBytes(files.filePath("plain.nc"), "plain text, not a NetCDF file\n"));
    MainWindow *w = shownWindow();
    ConsoleCapture console;
    dropUrls(w, urls);
    console.stop();
    QVERIFY(!w->view()->hasDataset());
    const QString err = QString::fromStdString(console.err());
    QVERIFY2(err.startsWith(QString(line).replace("{folder}", files.path())), qPrintable("[" + err + "]"));
    QCOMPARE(recentEntries(*w), QStringList({QString()}));   // only the "(keine)" placeholder
}

// The list outlives the window; a file deleted since is shown disabled and
// the menu never opens it.
void ColoursAndFilesTest::recentListSurvivesRestart()
{
    const QString first = signedFiles().write(files.filePath("first"));
    const QString second = signedFiles().write(files.filePath("second"));
    {
        MainWindow *w = shownWindow();
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(first));
        QVERIFY(w->openDataset(second));
        QVERIFY(w->openDataset(first));
    }
    window.reset();

    MainWindow *restarted = shownWindow();
    QCOMPARE(recentEntries(*restarted), QStringList({first, second}));
    QVERIFY(QFile::remove(second));
    QList<bool> enabled;
    QCOMPARE(recentEntries(*restarted, &enabled), QStringList({first, second}));
    QCOMPARE(enabled, QList<bool>({true, false}));
    QAction *gone = restarted->recentMenu()->actions().at(1);
    gone->trigger();
    QVERIFY(!restarted->view()->hasDataset());

    ConsoleCapture console;
    restarted->recentMenu()->actions().at(0)->trigger();
    console.stop();
    QVERIFY(restarted->view()->hasDataset());
}

void ColoursAndFilesTest::recentListKeepsEightNewestFirst()
{
    QStringList opened;
    for (int k = 0; k < 10; ++k)
        opened.prepend(files.filePath(QString("set%1.gri").arg(k)));
    for (int k = 9; k >= 0; --k)
        RecentDatasets::add(opened[k]);
    RecentDatasets::add(opened[3]);    // again: moves to the front, not in twice
    QStringList expected = opened.mid(0, RecentDatasets::capacity);
    expected.removeAll(opened[3]);
    expected.prepend(opened[3]);
    QCOMPARE(RecentDatasets::files(), expected);
}

void ColoursAndFilesTest::batchRunsStayOffTheList()
{
    MainWindow *w = shownWindow();
    w->setRecentListKept(false);
    {
        ConsoleCapture quiet;
        QVERIFY(w->openDataset(signedGrid));
    }
    QCOMPARE(RecentDatasets::files(), QStringList());

    // The program inherits this test's settings folder.
    const QString binDir = QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR"));
    QProcess program;
    program.setWorkingDirectory(binDir);
    program.start(QDir(binDir).filePath("ondrevo"), {signedGrid, "--screenshot", files.filePath("batch.png")});
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(files.filePath("batch.png")));
    QCOMPARE(RecentDatasets::files(), QStringList());
}

int runColoursAndFilesTests(int argc, char **argv)
{
    ColoursAndFilesTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "ColoursAndFilesTest.moc"
