// The timesteps in the window: the Time group, the view's time keys,
// playback, colour ranges, streamlines that follow the field, files that are
// missing, and another dataset opened during playback.
#include "view/FlowWidget.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/ChannelRangePanel.h"
#include "app/MainWindow.h"
#include "app/TimeControls.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "app/TimeGroup.h"
#include "streamlines/EvenStreamlines.h"
#include "view/FieldTexels.h"
#include "timeseries/Playback.h"
#include "timeseries/TimeSeries.h"
#include "transfer/TransferFuncWidget.h"

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "DialogAnswer.h"
#include "NetcdfFixture.h"
#include "SameBits.h"
#include "ScopedVariable.h"
#include "SelectedTests.h"

namespace {

// Nodes 0 to 39 along both axes, so i + j is at most 78 and one scalar texture holds 1600 texels.
// The expected ranges in the tests below are worked out from this number.
const int fieldSize = 40;
// This value must stay inside the range of Data 2 at timesteps 0 and 1, which are 2 to 78 and 4 to
// 156, for the lookups in rangeOverAllTimestepsKeepsColours to hold.
const float constantColumnValue = 5.0f;

// A swirl whose centre moves right by two nodes per timestep. Data 1 varies
// over the field and in time; Data 2 holds 5 along the first two columns in every
// timestep while its range grows with the timestep.
std::vector<float> swirlRecord(int i, int j, int t)
{
    // The centre starts at column 12 and reaches column 20 at timestep 4, so it stays inside the
    // 40 node field for the whole series.
    const float cx = 12.0f + 2.0f * t;
    const float cy = 20.0f;
    // Outside the first two columns the smallest value is at i = 2, j = 0 and the largest at i = j
    // = 39. Timestep 0 thus spans 2 to 78, and timestep 4 has its largest value at 5 x 78 = 390.
    const float data2 = i <= 1 ? constantColumnValue : float((t + 1) * (i + j));
    // The order is the vector's three components, then Data 1 and Data 2. The first component does
    // not depend on t; the moving centre shows in the second one.
    return {-(j - cy), i - cx, 0.0f, float(i + t * j), data2};
}

// The number of timesteps written in the header and the timestep whose values are computed are
// separate arguments. That lets a test declare more files than it writes, or store a later
// timestep as a dataset of its own.
DatasetFiles swirlFiles(int declared, int t)
{
    DatasetFiles files = DatasetFiles::uniform(fieldSize, fieldSize, 1.0f);
    files.scalarChannels = 2;
    files.timesteps = declared;
    // t is captured by value because the function object is returned with the files and called
    // after this function has ended.
    files.record = [t](int i, int j) { return swirlRecord(i, j, t); };
    return files;
}

// Builds the console line expected for a shown timestep, so shownLine(1, 4) gives "- Timestep 1
// shown (timesteps 0 to 4)." with its line end. The second argument is the last index, not the
// count.
QString shownLine(int k, int last)
{
    return QStringLiteral("- Timestep %1 shown (timesteps 0 to %2).\n").arg(k).arg(last);
}

// Points of streamlines as plain floats, x y z after each other.
QVector<float> coordinates(const QVector<Vector3> &points)
{
    // Three floats per point, in order, so comparing two results checks the number of points as
    // well as their positions.
    QVector<float> values;
    for (const Vector3 &p : points)
        values << p.x << p.y << p.z;
    return values;
}

// count is a number of floats, so callers pass three times the texel count for vector texels. A
// null pointer on either side counts as different, which makes a texture that was not built fail
// the check.
bool sameTexels(const float *a, const float *b, int count)
{
    return a && b && sameBits(a, b, size_t(count));
}

} // namespace

class TestTimeControls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test; the files it writes are shared by the tests
    // and must not be changed by them.
    void initTestCase();
    // Qt Test runs this after each test function and after each data row, also when a check failed
    // and the test returned early.
    void cleanup();

    void groupInTheFreeArea();
    void groupDisabledWithoutTimesteps();
    void keysStepAndKeepSettings();
    void timestepReadAheadShowsItsOwnTexels();
    void keysActWhereverTheFocusIs_data();
    void keysActWhereverTheFocusIs();
    void playbackStopsAtTheEndAndLoops();
    void rangeOverAllTimestepsKeepsColours();
    void rangeLabelsFollowTimestepAndMode();
    void streamlinesFollowTheField();
    void unreadableTimestepKeepsThePicture();
    void readerProcessFailuresKeepThePicture();
    void newDatasetDuringPlayback();

private:
    // The holder owns the window; the returned pointer is for convenience and dangles once the
    // holder is reset.
    MainWindow *newWindow(std::unique_ptr<MainWindow> &holder);
    void open(MainWindow *w, const QString &path);
    // The view belongs to the window, so the pointer must not be used after the window is reset.
    static FlowWidget *viewOf(MainWindow *w) { return w->findChild<FlowWidget *>(); }
    // A dataset whose timestep 0 is timestep t of the series.
    QString referenceOf(int t);

    // Declared before the windows so that it is destroyed after them: members go in reverse order,
    // and the directory is deleted with this object.
    QTemporaryDir files;
    QString binDir;
    QString series;         // five timesteps
    QString gappy;          // header says 6, files 0 to 3 exist
    QString single;         // header says 1
    std::unique_ptr<MainWindow> window;
    // A second window that opens one timestep as a dataset of its own, to compare with what the
    // first window reached by stepping.
    std::unique_ptr<MainWindow> reference;
};

void TestTimeControls::initTestCase()
{
    QVERIFY(files.isValid());
    // The tests need this variable; without it the whole run stops here, since Qt Test skips the
    // test functions when initTestCase fails.
    binDir = QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR"));
    QVERIFY2(!binDir.isEmpty(), "ONDREVO_BIN_DIR not set");
    QDir::setCurrent(binDir);
    // write gives the path that the tests later hand to the file dialog, and the loop adds the
    // files of timesteps 1 to 4 beside it.
    series = swirlFiles(5, 0).write(files.filePath("series"));
    for (int t = 1; t < 5; ++t)
        swirlFiles(5, t).writeTimestep(files.filePath("series"), t);
    // Files 4 and 5 are left out on purpose although the header declares six timesteps. Playback
    // runs into file 4 and the End key asks for file 5.
    gappy = swirlFiles(6, 0).write(files.filePath("gappy"));
    for (int t = 1; t < 4; ++t)
        swirlFiles(6, t).writeTimestep(files.filePath("gappy"), t);
    // A file for timestep 1 lies beside this dataset too, but its header declares one timestep.
    // This checks that the header decides the count, not the files found on disk.
    single = swirlFiles(1, 0).write(files.filePath("single"));
    swirlFiles(1, 1).writeTimestep(files.filePath("single"), 1);
}

void TestTimeControls::cleanup()
{
    // Windows are destroyed between tests so that playback or a range scan left over from one test
    // cannot reach into the next.
    window.reset();
    reference.reset();
    // The working directory is set again in case a test left it changed.
    QDir::setCurrent(binDir);
}

QString TestTimeControls::referenceOf(int t)
{
    // The header declares one timestep while the values are those of timestep t, so timestep 2 of
    // the series becomes timestep 0 here. Calling it again with the same t writes the same content
    // to the same name.
    return swirlFiles(1, t).write(files.filePath(QStringLiteral("reference%1").arg(t)));
}

// Creates and shows a window, and returns once the transfer function has had its start-up reset,
// so that this reset does not arrive in the middle of a test. Problems are warnings because
// QVERIFY contains a plain return and cannot be used in a function that returns a value.
MainWindow *TestTimeControls::newWindow(std::unique_ptr<MainWindow> &holder)
{
    holder = std::make_unique<MainWindow>();
    TransferFuncWidget *editor = holder->findChild<TransferFuncWidget *>();
    // The spy is connected before the window is shown, otherwise a reset sent during showing would
    // be missed.
    QSignalSpy firstReset(editor, SIGNAL(colorsChanged(const QPolygonF &, QVector<QColor> *)));
    holder->show();
    if (!QTest::qWaitForWindowExposed(holder.get()))
        qWarning("main window not exposed");
    // wait reports emissions that come after it is called. The reset may already have come while
    // the window was being exposed, so an empty spy is what decides about the warning.
    if (!firstReset.wait(5000) && firstReset.isEmpty())
        qWarning("no start-up reset of the transfer function");
    return holder.get();
}

// Opens a dataset the way a user does, through the menu action and its file dialog. The tests look
// at the result directly after this call, so opening must be finished when trigger returns.
void TestTimeControls::open(MainWindow *w, const QString &path)
{
    ConsoleCapture quiet;
    // The answer has to be in place before the action is triggered, because the dialog runs inside
    // trigger.
    FileDialogAnswer answer(path);
    w->action_Oeffnen->trigger();
}

void TestTimeControls::groupInTheFreeArea()
{
    MainWindow *w = newWindow(window);
    TimeGroup *group = w->timeControls()->group();
    QCOMPARE(group->parent(), static_cast<QObject *>(w->centralwidget));
    QCOMPARE(group->title(), QString("Time"));
    QCOMPARE(group->geometry(), QRect(580, 660, 430, 112));
    // Right of the dock, clear of the view and of the strip below it.
    QVERIFY(group->geometry().left() > w->dockWidget->geometry().right());
    QVERIFY(group->geometry().top() > viewOf(w)->geometry().bottom());
    QVERIFY(group->geometry().bottom() < w->rangePanel()->geometry().top());
    // A child's geometry is in its parent's coordinates, hence the comparison with rect(), which
    // starts at 0, 0, and not with the group's own geometry.
    for (QWidget *control : group->findChildren<QWidget *>())
        QVERIFY2(group->rect().contains(control->geometry()), qPrintable(control->objectName()));
    QCOMPARE(group->playbackRateSpinBox->value(), 10);
    QVERIFY(!group->loopCheckBox->isChecked());
    QCOMPARE(group->colourRangeSelector->count(), 2);
    QCOMPARE(group->colourRangeSelector->itemText(0), QString("this timestep"));
    QCOMPARE(group->colourRangeSelector->itemText(1), QString("all timesteps"));
    QCOMPARE(group->playButton->text(), QString("Play"));
    // Before a dataset is open there is nothing to step through.
    QVERIFY(!group->isEnabled());

    open(w, series);
    QVERIFY(group->isEnabled());
    // Five timesteps are numbered 0 to 4, so the controls end at the count minus one.
    QCOMPARE(group->timeSlider->maximum(), 4);
    QCOMPARE(group->timestepSpinBox->maximum(), 4);
    QCOMPARE(w->timeControls()->timestepCount(), 5);
    // The range reads as the console gives it, not as a count.
    QCOMPARE(group->timestepSpinBox->text(), QString("0 (0 to 4)"));
}

void TestTimeControls::groupDisabledWithoutTimesteps()
{
    MainWindow *w = newWindow(window);
    // The series is opened first so that the group is enabled and the second open has to disable
    // it again.
    open(w, series);
    open(w, single);
    TimeGroup *group = w->timeControls()->group();
    QVERIFY(!group->isEnabled());
    QCOMPARE(w->timeControls()->timestepCount(), 1);
    FlowWidget *view = viewOf(w);
    // A copy of the texels, because the view may write new values into its own buffer when a
    // timestep is shown.
    const std::vector<float> before(view->getDataTexels()[0], view->getDataTexels()[0] + fieldSize * fieldSize);
    ConsoleCapture console;
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_Space})
        QTest::keyClick(view, key);
    console.stop();
    // A key that did show a timestep would print a line, so empty output is a second sign that the
    // keys did nothing.
    QCOMPARE(QString::fromStdString(console.out()), QString());
    QVERIFY(!w->timeControls()->playback()->isPlaying());
    QVERIFY(sameTexels(before.data(), view->getDataTexels()[0], fieldSize * fieldSize));
}

void TestTimeControls::keysStepAndKeepSettings()
{
    MainWindow *w = newWindow(window);
    open(w, series);
    FlowWidget *view = viewOf(w);
    TimeGroup *group = w->timeControls()->group();
    w->ChannelSelector->setCurrentIndex(2);
    // The slider counts in thousandths: 40 is the spacing 0.04 checked further down.
    w->glyphSpacingSlider->setValue(40);
    view->setFocus();
    // X mirrors the view, which is one of the settings that must survive the steps.
    QTest::keyClick(view, Qt::Key_X);
    // One wheel notch, as an angle delta of 120. The zoom it leads to is read back instead of
    // being written down here, since the test is about it staying the same.
    QWheelEvent wheel(QPointF(100, 100), QPointF(view->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    const float zoom = view->getZoom();

    struct Press
    {
        Qt::Key key;
        int expected;
    };
    // The second Right at timestep 4 must stay there, as the keys do not wrap. The six presses
    // therefore give five lines: 1, 2, 1, 4 and 0.
    const Press presses[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Left, 1},
                             {Qt::Key_End, 4},   {Qt::Key_Right, 4}, {Qt::Key_Home, 0}};
    QString expectedLines;
    ConsoleCapture console;
    int before = 0;
    for (const Press &press : presses) {
        QTest::keyClick(view, press.key);
        QCOMPARE(w->timeControls()->currentTimestep(), press.expected);
        QCOMPARE(group->timeSlider->value(), press.expected);
        QCOMPARE(group->timestepSpinBox->value(), press.expected);
        // A press that leaves the timestep as it was must not print a line.
        if (press.expected != before)
            expectedLines += shownLine(press.expected, 4);
        before = press.expected;
    }
    console.stop();
    // One line per timestep shown, and no texture progress lines.
    QCOMPARE(QString::fromStdString(console.out()), expectedLines);

    // The slider and the spin box choose timesteps too, once the event
    // loop runs: the latest value wins.
    group->timeSlider->setValue(3);
    // A retrying check, because the slider's change is handled from the event loop; the keys above
    // act before keyClick returns.
    QTRY_COMPARE(w->timeControls()->currentTimestep(), 3);
    group->timestepSpinBox->setValue(1);
    group->timestepSpinBox->setValue(2);
    QTRY_COMPARE(w->timeControls()->currentTimestep(), 2);

    // Settings stay, and the textures are those of timestep 2's file opened directly.
    QCOMPARE(w->ChannelSelector->currentIndex(), 2);
    // The view must still draw the texture of the chosen channel after the steps, and not fall
    // back to entry 0 while the selector shows Data 2.
    QCOMPARE(view->getCurrentDataTexture(), view->getDataTextures()[2]);
    QCOMPARE(view->getGlyphSpacing(), 0.04f);
    QVERIFY(view->getMirrorX());
    QCOMPARE(view->getZoom(), zoom);
    MainWindow *r = newWindow(reference);
    open(r, referenceOf(2));
    FlowWidget *referenceView = viewOf(r);
    const int texels = fieldSize * fieldSize;
    // Three floats per texel, so 4800 values are compared.
    QVERIFY(sameTexels(view->getVectorTexels(), referenceView->getVectorTexels(), texels * 3));
    // The shown channel first, then the others as they are built when chosen.
    for (int entry : {2, 0, 1}) {
        view->setCurrentChannelTexture(entry);
        referenceView->setCurrentChannelTexture(entry);
        QVERIFY2(sameTexels(view->getDataTexels()[entry], referenceView->getDataTexels()[entry], texels),
                 qPrintable(QString("entry %1").arg(entry)));
    }
}

void TestTimeControls::timestepReadAheadShowsItsOwnTexels()
{
    // Timestep 1 is read ahead at the open and its texels computed on the
    // worker; showing it must give exactly what opening its file gives.
    MainWindow *w = newWindow(window);
    open(w, series);
    FlowWidget *view = viewOf(w);
    const TimestepLoader &loader = w->timeControls()->series()->loader();
    // The counter is read after the open, so the check below depends on the key press alone and
    // not on what opening may have counted.
    const int hitsBefore = loader.prefetchHits();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(w->timeControls()->currentTimestep(), 1);
    // Exactly one more hit shows that the timestep came from the read-ahead; without this check
    // the test would also pass if the file were simply read again.
    QCOMPARE(loader.prefetchHits(), hitsBefore + 1);

    MainWindow *r = newWindow(reference);
    open(r, referenceOf(1));
    FlowWidget *referenceView = viewOf(r);
    const int texels = fieldSize * fieldSize;
    QVERIFY(sameTexels(view->getVectorTexels(), referenceView->getVectorTexels(), texels * 3));
    // Equal sizes are checked before the loop, which uses the same index for both views.
    QCOMPARE(view->getDataTexels().size(), referenceView->getDataTexels().size());
    // Entry 0, shown, from the worker's texels; the others as they are built when chosen.
    for (int entry = 0; entry < view->getDataTexels().size(); ++entry) {
        view->setCurrentChannelTexture(entry);
        referenceView->setCurrentChannelTexture(entry);
        QVERIFY2(sameTexels(view->getDataTexels()[entry], referenceView->getDataTexels()[entry], texels),
                 qPrintable(QString("entry %1").arg(entry)));
    }
}

void TestTimeControls::keysActWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("control");   // object name of the control with the focus
    // The key is stored as an int, and QFETCH must name the same type as the column, so it is
    // turned back into a Qt::Key when it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("reachesView");

    // In the first four rows the control has no use for the key, so the view gets it.
    QTest::newRow("Right on a button") << "clearSLButton" << int(Qt::Key_Right) << true;
    QTest::newRow("End on a check box") << "GlyphActive" << int(Qt::Key_End) << true;
    QTest::newRow("X on a slider") << "glyphSpacingSlider" << int(Qt::Key_X) << true;
    QTest::newRow("Space on a slider") << "glyphSpacingSlider" << int(Qt::Key_Space) << true;
    // In the remaining rows the control uses the key itself: a slider moves, a spin box moves its
    // cursor, a button is pressed, a combo box changes its entry and a text field takes the
    // letter.
    QTest::newRow("Right on a slider") << "glyphSpacingSlider" << int(Qt::Key_Right) << false;
    QTest::newRow("Right in a spin box") << "timestepSpinBox" << int(Qt::Key_Right) << false;
    QTest::newRow("Space on a button") << "clearSLButton" << int(Qt::Key_Space) << false;
    QTest::newRow("Home in a combo box") << "ChannelSelector" << int(Qt::Key_Home) << false;
    QTest::newRow("X in a text field") << "DSepTB" << int(Qt::Key_X) << false;
}

// The view's keys need no click into the view: they act from any control
// that does not use the key itself.
void TestTimeControls::keysActWhereverTheFocusIs()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(bool, reachesView);
    MainWindow *w = newWindow(window);
    open(w, series);
    w->activateWindow();
    // Without an active window there is no application-wide focus widget, and the focus check
    // below would fail.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QWidget *focus = w->findChild<QWidget *>(control);
    QVERIFY2(focus != nullptr, qPrintable(control));
    focus->setFocus();
    QCOMPARE(QApplication::focusWidget(), focus);
    FlowWidget *view = viewOf(w);
    QCOMPARE(w->timeControls()->currentTimestep(), 0);

    ConsoleCapture quiet;
    QTest::keyClick(focus, Qt::Key(key));
    quiet.stop();
    bool reached = false;
    // Each key is recognised by what it changes in the view or the time controls, starting from
    // timestep 0, not mirrored and not playing.
    switch (key) {
    case Qt::Key_Right: reached = w->timeControls()->currentTimestep() == 1; break;
    case Qt::Key_End: reached = w->timeControls()->currentTimestep() == 4; break;
    case Qt::Key_X: reached = view->getMirrorX(); break;
    case Qt::Key_Space: reached = w->timeControls()->playback()->isPlaying(); break;
    }
    if (key == Qt::Key_Home) {
        // Home on the first timestep shows nothing new; a combo box moving
        // to its first entry is what tells.
        w->ChannelSelector->setCurrentIndex(2);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Home);
        // The entry still being 2 means the combo box did not take the key. The row expects false,
        // as Home moves the box from entry 2 to entry 0.
        reached = w->ChannelSelector->currentIndex() == 2;
    }
    QCOMPARE(reached, reachesView);
    QCOMPARE(QApplication::focusWidget(), focus);   // the focus stays where it was
    // The row with Space on a slider has started playback, which is stopped here before the window
    // goes.
    w->timeControls()->playback()->pause();
}

void TestTimeControls::playbackStopsAtTheEndAndLoops()
{
    MainWindow *w = newWindow(window);
    open(w, series);
    TimeGroup *group = w->timeControls()->group();
    Playback *playback = w->timeControls()->playback();
    group->playbackRateSpinBox->setValue(50);
    // The rate is in timesteps per second and the interval in milliseconds: 1000 / 50 = 20.
    QCOMPARE(playback->interval(), 20);
    // Connected after the open, so it records what playback shows and not what opening did.
    QSignalSpy shown(w->timeControls(), &TimeControls::timestepShown);

    ConsoleCapture console;
    QTest::mouseClick(group->playButton, Qt::LeftButton);
    QVERIFY(playback->isPlaying());
    QCOMPARE(group->playButton->text(), QString("Pause"));
    QTRY_VERIFY_WITH_TIMEOUT(!playback->isPlaying(), 10000);
    console.stop();
    QCOMPARE(group->playButton->text(), QString("Play"));
    // Timestep 0 was on screen before Play, so a run to the end shows the four timesteps 1 to 4.
    QCOMPARE(QString::fromStdString(console.out()).count("- Timestep "), 4);
    QVERIFY(QString::fromStdString(console.out()).contains(shownLine(4, 4)));
    QCOMPARE(shown.size(), 4);

    // With Loop it wraps to timestep 0 and goes on; Space in the view pauses.
    shown.clear();
    QTest::mouseClick(group->loopCheckBox, Qt::LeftButton);
    QVERIFY(playback->loops());
    ConsoleCapture quiet;
    QTest::keyClick(viewOf(w), Qt::Key_Space);
    // At least seven, because the timer can fire again before the condition is checked; the order
    // is taken from the first seven.
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 7, 10000);
    QTest::keyClick(viewOf(w), Qt::Key_Space);
    QVERIFY(!playback->isPlaying());
    QList<int> order;
    for (int k = 0; k < 7; ++k)
        order << shown[k].at(0).toInt();
    // The first run ended on timestep 4, so this one begins by wrapping to 0, and wraps once more
    // after showing 4.
    QCOMPARE(order, QList<int>({0, 1, 2, 3, 4, 0, 1}));
}

void TestTimeControls::rangeOverAllTimestepsKeepsColours()
{
    MainWindow *w = newWindow(window);
    open(w, series);
    FlowWidget *view = viewOf(w);
    TimeGroup *group = w->timeControls()->group();
    QSignalSpy rangesChanged(w->timeControls(), &TimeControls::rangesChanged);
    // Data 2's texel column 1 lies between the two columns of nodes holding 5.
    w->ChannelSelector->setCurrentIndex(2);
    // Row 7, column 1 of the texels, index 281. The node value there is 5 in every timestep, so a
    // change in the texel comes from the range it is scaled with.
    auto constantTexel = [view]() { return view->getDataTexels()[2][fieldSize * 7 + 1]; };

    ConsoleCapture console;
    // With its own range of 2 to 78, timestep 0 maps 5 to 3 / 76, about 0.039.
    const float own0 = constantTexel();
    QTest::keyClick(view, Qt::Key_Right);
    // Timestep 1 spans 4 to 156, which maps the same 5 to 1 / 152, about 0.007: equal data in
    // different colours.
    const float own1 = constantTexel();
    QVERIFY(own0 != own1);

    group->colourRangeSelector->setCurrentIndex(1);
    QCOMPARE(w->timeControls()->rangeMode(), int(TimeSeries::AllTimesteps));
    // The scan runs in the background, so the common range is in use some time after the mode was
    // chosen.
    QTRY_VERIFY_WITH_TIMEOUT(w->timeControls()->series()->allTimestepRangeApplied(), 10000);
    QVERIFY(!group->rangeScanProgress->isVisible());
    QTRY_VERIFY(!rangesChanged.isEmpty());
    QList<float> lookups;
    // Looked up before each key and once after the loop, this covers timesteps 1, 2, 4 and 0.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_End, Qt::Key_Home}) {
        lookups << constantTexel();
        QTest::keyClick(view, key);
    }
    lookups << constantTexel();
    console.stop();
    QVERIFY(QString::fromStdString(console.out()).contains("- Value ranges over timesteps 0 to 4 gathered.\n"));
    for (float lookup : lookups)
        QCOMPARE(lookup, lookups.first());
    // The smallest value over all timesteps is 2, the largest 5 x 78.
    QVERIFY(qAbs(lookups.first() - 3.0f / 388.0f) < 1e-6f);

    // Home has brought the view back to timestep 0, so its own range must give exactly the first
    // lookup again.
    group->colourRangeSelector->setCurrentIndex(0);
    QCOMPARE(constantTexel(), own0);
}

// The labels beside the editor and the editor's hover value show the range
// the colours span: the timestep's own, or the one over all timesteps.
void TestTimeControls::rangeLabelsFollowTimestepAndMode()
{
    MainWindow *w = newWindow(window);
    open(w, series);
    FlowWidget *view = viewOf(w);
    ChannelRangePanel *panel = w->rangePanel();
    TransferFuncWidget *editor = w->findChild<TransferFuncWidget *>();
    // Moves the mouse, with no button held, to the right end of the editor and gives the text this
    // leaves in the status bar. That end stands for the largest value of the range in use.
    auto hoverRightEdge = [w, editor]() {
        QMouseEvent move(QEvent::MouseMove, QPointF(511, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor, &move);
        return w->statusBar()->currentMessage();
    };
    w->ChannelSelector->setCurrentIndex(1);   // Data 1 = i + t j: 0 ... 39 (1 + t)
    QCOMPARE(panel->rangeTexts(), QStringList({"min 0", "mid 19.5", "max 39"}));

    ConsoleCapture quiet;
    QTest::keyClick(view, Qt::Key_Right);
    // Timestep 1 has its largest value at 39 + 39 = 78.
    QCOMPARE(panel->rangeTexts(), QStringList({"min 0", "mid 39", "max 78"}));
    QCOMPARE(hoverRightEdge(), QString("Data 1 = 78   opacity = 1"));

    w->timeControls()->group()->colourRangeSelector->setCurrentIndex(1);
    // The largest value over the series is in timestep 4: 39 + 4 x 39 = 195, with 97.5 halfway.
    // The labels change when the scan has finished, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(panel->rangeTexts(), QStringList({"min 0", "mid 97.5", "max 195"}), 10000);
    QCOMPARE(hoverRightEdge(), QString("Data 1 = 195   opacity = 1"));
    QTest::keyClick(view, Qt::Key_Home);
    // Timestep 0 itself ends at 39, but the labels keep the common range while that mode is
    // chosen.
    QCOMPARE(panel->rangeTexts(), QStringList({"min 0", "mid 97.5", "max 195"}));
    QCOMPARE(view->shownChannelScale().maximum, 195.0f);

    // The mode is set by a call here and not through the combo box; the labels must follow at
    // once.
    w->timeControls()->setRangeMode(TimeSeries::ThisTimestep);
    QCOMPARE(panel->rangeTexts(), QStringList({"min 0", "mid 19.5", "max 39"}));
    QTest::keyClick(view, Qt::Key_End);
    // Timestep 4 holds the largest value of the series, so its own range equals the common one
    // although the mode is now the timestep's own.
    QCOMPARE(panel->rangeTexts(), QStringList({"min 0", "mid 97.5", "max 195"}));
}

void TestTimeControls::streamlinesFollowTheField()
{
    MainWindow *w = newWindow(window);
    open(w, series);
    FlowWidget *view = viewOf(w);
    // Two places inside the view, in widget pixels. The reference window gets clicks at the same
    // two, so the seeds match.
    const QPoint place(250, 330);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, place);
    // The second click traces its line with both methods, after which Euler alone is chosen again
    // for the evenly spaced lines.
    QTest::mouseClick(w->euler_RK2Button, Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, place + QPoint(60, -40));
    QTest::mouseClick(w->eulerRadioButton, Qt::LeftButton);
    {
        ConsoleCapture quiet;
        w->calcStreamLinesBtn->click();
    }
    QVERIFY(!view->evenStreamlines().lines().isEmpty());
    // The seed is kept from before the steps: the lines must change with the field while the place
    // they start from stays.
    const QPointF firstSeed = view->evenStreamlines().lineSeeds().first();
    // Copies, because the steps replace the lines held by the view.
    const QVector<Vector3> before = view->seededStreamlines().eulerPoints();
    const QList<QVector<QPointF>> evenBefore = view->evenStreamlines().lines();

    ConsoleCapture quiet;
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QVERIFY(coordinates(view->seededStreamlines().eulerPoints()) != coordinates(before));
    QVERIFY(view->evenStreamlines().lines() != evenBefore);
    // Two Euler lines and one RK2 line, each list holding one entry more than there are lines.
    // Following the field must not add or drop a line.
    QCOMPARE(view->seededStreamlines().eulerLineStarts().size(), 3);
    QCOMPARE(view->seededStreamlines().rk2LineStarts().size(), 2);

    // The same clicks on timestep 2's file opened directly trace the same lines.
    MainWindow *r = newWindow(reference);
    open(r, referenceOf(2));
    FlowWidget *referenceView = viewOf(r);
    QTest::mouseClick(referenceView, Qt::LeftButton, Qt::NoModifier, place);
    QTest::mouseClick(r->euler_RK2Button, Qt::LeftButton);
    QTest::mouseClick(referenceView, Qt::LeftButton, Qt::NoModifier, place + QPoint(60, -40));
    QCOMPARE(coordinates(view->seededStreamlines().eulerPoints()),
             coordinates(referenceView->seededStreamlines().eulerPoints()));
    QCOMPARE(coordinates(view->seededStreamlines().rk2Points()),
             coordinates(referenceView->seededStreamlines().rk2Points()));
    QCOMPARE(view->evenStreamlines().lineSeeds().first(), firstSeed);
    // The evenly spaced lines follow the new field as placing them on its
    // file's vector texels does.
    Dataset referenceData;
    QVERIFY(DatasetLoader::load(referenceData, referenceOf(2).toStdString(), false));
    std::vector<float> referenceTexels(size_t(fieldSize) * size_t(fieldSize) * 3);
    // Channels 0 and 1 are the first two components of the vector. The texels are computed here
    // without a window, so the comparison does not depend on a second view.
    FieldTexels(*referenceData.getGrid())
        .computeVectorTexels(*referenceData.getChannel(0), *referenceData.getChannel(1), referenceTexels.data());
    EvenStreamlines placed;
    // Placement starts from the first seed, so it has to be the same seed and the same method as
    // in the window for the lines to match.
    QVERIFY(placed.place(referenceTexels.data(), fieldSize, fieldSize, Euler, firstSeed));
    QCOMPARE(view->evenStreamlines().lines(), placed.lines());

    // Clear forgets the seeds: the next timestep shows no lines.
    w->clearSLButton->click();
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->seededStreamlines().eulerPoints().size(), 0);
    QVERIFY(view->evenStreamlines().lines().isEmpty());
}

void TestTimeControls::unreadableTimestepKeepsThePicture()
{
    MainWindow *w = newWindow(window);
    open(w, gappy);
    FlowWidget *view = viewOf(w);
    TimeGroup *group = w->timeControls()->group();
    // Data 1 differs between timesteps, so showing a wrong timestep would change the texels
    // compared below.
    w->ChannelSelector->setCurrentIndex(1);
    {
        ConsoleCapture quiet;
        // Moves to timestep 1 first, so that keeping the picture can be told from falling back to
        // timestep 0.
        QTest::keyClick(view, Qt::Key_Right);
    }
    const int texels = fieldSize * fieldSize;
    const std::vector<float> before(view->getDataTexels()[1], view->getDataTexels()[1] + texels);

    ConsoleCapture console;
    QTest::keyClick(view, Qt::Key_End);
    console.stop();
    const QString missing = files.filePath("gappy.00005.dat");
    // The whole error output is compared, so a second message about the same file would fail the
    // test.
    QCOMPARE(QString::fromStdString(console.err()), "+ Error reading dat file:" + missing + "\n\n");
    QCOMPARE(w->timeControls()->currentTimestep(), 1);
    // The controls must return to the timestep that is still shown, not stay on the one asked for.
    QCOMPARE(group->timeSlider->value(), 1);
    QVERIFY(sameTexels(before.data(), view->getDataTexels()[1], texels));

    // Playback reaching the first missing file stops there.
    ConsoleCapture playing;
    // Playback goes on from timestep 1, shows 2 and 3, and stops at the missing file 4.
    QTest::keyClick(view, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!w->timeControls()->playback()->isPlaying(), 10000);
    playing.stop();
    QCOMPARE(w->timeControls()->currentTimestep(), 3);
    QCOMPARE(group->timestepSpinBox->value(), 3);
    // One message about file 4 and none about file 5: playback must not try to jump over the gap.
    QCOMPARE(QString::fromStdString(playing.err()),
             "+ Error reading dat file:" + files.filePath("gappy.00004.dat") + "\n\n");
    QCOMPARE(group->playButton->text(), QString("Play"));
}

void TestTimeControls::readerProcessFailuresKeepThePicture()
{
    // A 3 x 2 grid with three timesteps in which u is 1, 2 and 3 throughout. The first value of
    // channel 0 therefore tells which timestep is loaded.
    const QString path = writeNetcdf(files.path(), "winds",
                                     "dimensions: time = UNLIMITED ; y = 2 ; x = 3 ;\nvariables:\n"
                                     "  double time(time) ; time:units = \"hours since 2000-01-01\" ;\n"
                                     "  float y(y) ; float x(x) ; float u(time, y, x) ; float v(time, y, x) ;\n"
                                     "data:\n  time = 0, 1, 2 ;\n  y = 0, 1 ;\n  x = 0, 1, 2 ;\n"
                                     "  u = 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3 ;\n"
                                     "  v = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ;\n");
    QVERIFY(!path.isEmpty());
    MainWindow *w = newWindow(window);
    open(w, series);
    FlowWidget *view = viewOf(w);
    // The address serves as identity: a failed open must leave the same dataset object in place.
    const Dataset *shown = w->timeControls()->series()->getDataset();
    QVERIFY(shown);
    w->ChannelSelector->setCurrentIndex(1);
    const int texels = fieldSize * fieldSize;
    const std::vector<float> before(view->getDataTexels()[1], view->getDataTexels()[1] + texels);
    const int channels = w->ChannelSelector->count();
    const QString failed = "+ Error reading NetCDF file:" + path;

    // The library crashing or hanging while it opens the file: one line, and
    // the window keeps what it showed.
    const struct
    {
        const char *fault;
        QString line;
    } opening[] = {
        {"crash-open", failed + ": the reader process crashed (signal 11, segmentation fault).\n\n"},
        {"hang-open", failed + ": the reader process did not answer within 2 s and was stopped.\n\n"},
    };
    {
        // Shortens the wait for the reader process to the 2 s that the expected message names.
        const ScopedVariable timeLimit("ONDREVO_READER_TIMEOUT", "2");
        for (const auto &c : opening) {
            // Set for one round of the loop and put back at its end, so that the faults do not
            // mix.
            const ScopedVariable faulty("ONDREVO_READER_FAULT", c.fault);
            ConsoleCapture console;
            // The dialog is answered here and not through open, whose own capture would take the
            // error text this test needs.
            FileDialogAnswer answer(path);
            w->action_Oeffnen->trigger();
            console.stop();
            QCOMPARE(QString::fromStdString(console.err()), c.line);
            QCOMPARE(w->timeControls()->series()->getDataset(), shown);
            QCOMPARE(w->ChannelSelector->count(), channels);
            // The fault's name is the failure message, which tells the two rounds apart.
            QVERIFY2(sameTexels(before.data(), view->getDataTexels()[1], texels), c.fault);
        }

        // The library crashing on a timestep: that timestep is unreadable, and
        // the next one is read by a new reader process.
        const ScopedVariable faulty("ONDREVO_READER_FAULT", "crash-timestep:1");
        open(w, path);
    }
    // Just the addresses are compared, as the earlier dataset may no longer exist after a
    // successful open.
    QVERIFY(w->timeControls()->series()->getDataset() != shown);
    const Dataset *winds = w->timeControls()->series()->getDataset();
    QCOMPARE(winds->getChannel(0)->getValue(0), 1.0f);
    ConsoleCapture console;
    QTest::keyClick(view, Qt::Key_Right);
    console.stop();
    // The message names the timestep, unlike the ones for a failed open, since the file itself
    // could be opened.
    QCOMPARE(QString::fromStdString(console.err()),
             failed + " (timestep 1): the reader process crashed (signal 11, segmentation fault).\n\n");
    QCOMPARE(w->timeControls()->currentTimestep(), 0);
    // The failed read must not leave parts of timestep 1 in the dataset: u is still 1, the value
    // of timestep 0.
    QCOMPARE(winds->getChannel(0)->getValue(0), 1.0f);
    ConsoleCapture later;
    QTest::keyClick(view, Qt::Key_End);
    later.stop();
    QCOMPARE(QString::fromStdString(later.err()), QString());
    QCOMPARE(QString::fromStdString(later.out()), shownLine(2, 2));
    QCOMPARE(w->timeControls()->currentTimestep(), 2);
    // Read through the pointer taken before the steps, so the dataset object must stay the same
    // while its values are replaced; 3 is u in timestep 2.
    QCOMPARE(winds->getChannel(0)->getValue(0), 3.0f);
}

void TestTimeControls::newDatasetDuringPlayback()
{
    // Enough timesteps that playback and the range scan are likely to be still busy when the next
    // dataset is opened.
    const int many = 200;
    const QString big = swirlFiles(many, 0).write(files.filePath("big"));
    // The fields repeat after seven timesteps, which keeps the swirl's centre within columns 12 to
    // 24 and so inside the field.
    for (int t = 1; t < many; ++t)
        swirlFiles(many, t % 7).writeTimestep(files.filePath("big"), t);
    MainWindow *w = newWindow(window);
    open(w, big);
    TimeControls *time = w->timeControls();
    // With Loop on, playback does not end by itself, so it is the open that has to stop it.
    time->group()->loopCheckBox->setChecked(true);
    time->group()->playbackRateSpinBox->setValue(100);
    QSignalSpy shown(time, &TimeControls::timestepShown);
    ConsoleCapture console;
    // Starts the scan over all timesteps just before Play, so both are under way when the dataset
    // changes.
    time->group()->colourRangeSelector->setCurrentIndex(1);
    QTest::mouseClick(time->group()->playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, 10000);
    QVERIFY(time->playback()->isPlaying());

    open(w, series);
    QVERIFY(!time->playback()->isPlaying());
    QCOMPARE(time->group()->playButton->text(), QString("Play"));
    QCOMPARE(time->currentTimestep(), 0);
    QCOMPARE(time->group()->timeSlider->maximum(), 4);
    // From here on, a timestep recorded before Right is pressed would have come from the old
    // dataset's playback.
    shown.clear();
    // The new dataset's scan runs to its end; nothing of the old one arrives meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(time->series()->allTimestepRangeApplied(), 10000);
    // The range mode was not chosen again, so it carries over to the new dataset. Five timesteps,
    // not 200, shows that the result belongs to the new scan.
    QCOMPARE(time->series()->rangeScan().result().timesteps(), 5);
    QVERIFY(shown.isEmpty());
    QCOMPARE(time->group()->rangeScanProgress->maximum(), 5);
    QTest::keyClick(viewOf(w), Qt::Key_Right);
    // The one key press gives one signal, so playback of the old dataset is not running on unseen.
    QCOMPARE(shown.size(), 1);
    console.stop();
    QVERIFY(QString::fromStdString(console.out()).contains(shownLine(1, 4)));

    // Closing the window while playing and scanning stops and joins the
    // workers (the sanitized build checks that nothing is used after it).
    ConsoleCapture closing;
    open(w, big);
    // The scan may have finished already on a fast machine, so both states are accepted.
    QVERIFY(time->series()->rangeScan().isRunning() || time->series()->rangeScan().isComplete());
    QTest::mouseClick(time->group()->playButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, 10000);
    QVERIFY(time->playback()->isPlaying());
    // Destroys the window in the middle of playback. The pointer to its time controls dangles from
    // here on and must not be used below this point.
    window.reset();
    QVERIFY(window == nullptr);
}

int runTimeControlsTests(int argc, char **argv)
{
    // The test object lives for this call, so its temporary directory and any window still open
    // are gone when the function returns.
    TestTimeControls test;
    return execSelectedTests(&test, argc, argv);
}

#include "TimeControlsTest.moc"
