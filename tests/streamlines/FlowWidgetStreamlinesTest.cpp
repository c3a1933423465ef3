#include "SelectedTests.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"
#include "dataset/DataChannel.h"

#include "view/FlowWidget.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "StreamlineFixtures.h"

namespace {

// What the warning dialog showed before it was closed with Ok.
struct WarningSeen
{
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QWidget *parent = nullptr;
};

// Watches for the next message box while the code under test waits in it,
// records it and presses its Ok button.
class WarningAnswer : public QObject
{
public:
    WarningAnswer()
    {
        connect(&timer, &QTimer::timeout, this, &WarningAnswer::poll);
        timer.start(20);
    }
    const WarningSeen &seen() const { return record; }

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box == nullptr || !box->isVisible())
                continue;
            record.shown = true;
            record.title = box->windowTitle();
            record.text = box->text();
            record.buttons = box->standardButtons();
            record.parent = box->parentWidget();
            timer.stop();
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (ok != nullptr)
                ok->click();
            else
                box->reject();
            return;
        }
    }

    QTimer timer;
    WarningSeen record;
};

DatasetFiles unitSquareFlow(int nodes, std::function<Vector3(float, float)> velocity)
{
    return analyticField(nodes, nodes, 0.0f, 1.0f, 0.0f, 1.0f, velocity);
}

bool near(const Vector3 &p, float x, float y, float tolerance)
{
    return std::fabs(p.x - x) < tolerance && std::fabs(p.y - y) < tolerance;
}

bool containsNear(const QVector<Vector3> &points, float x, float y)
{
    for (const Vector3 &p : points) {
        if (near(p, x, y, 1e-4f))
            return true;
    }
    return false;
}

bool samePoints(const QVector<Vector3> &a, const QVector<Vector3> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    }
    return true;
}

} // namespace

class FlowWidgetStreamlinesTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withoutDatasetNothingHappens();
    void slotsForwardTheSettings();
    void clickSeedsAtThePointUnderTheCursor();
    void clickBesideTheDataSeedsOnTheBorder();
    void clickOnMirroredTallFieldSeedsUnderTheCursor();
    void calculateFillsTheFieldFromAnIntegerSeed();
    void stepNotAboveDTestShowsTheWarning();
    void anotherDatasetLeavesNoLineOfTheOld();
    void linesFollowNewValuesWithTheirOwnSettings();
    void refusedPlacementDoesNotComeBack();
    void placementCountsItsLines();
    void placementKeepsWorldAnglesAndSpacing_data();
    void placementKeepsWorldAnglesAndSpacing();
    void rangeChangeLeavesTheLinesAlone();

private:
    bool load(const DatasetFiles &files);

    std::unique_ptr<FlowWidget> view;
    std::vector<std::unique_ptr<Dataset>> datasets;
    QTemporaryDir folder;
};

void FlowWidgetStreamlinesTest::init()
{
    view.reset(new FlowWidget);
    view->resize(640, 640);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

void FlowWidgetStreamlinesTest::cleanup()
{
    ConsoleCapture quiet;
    view.reset();
    datasets.clear();
}

bool FlowWidgetStreamlinesTest::load(const DatasetFiles &files)
{
    ConsoleCapture quiet;
    std::unique_ptr<Dataset> dataset(new Dataset);
    const QString path = files.write(folder.filePath(QString("field%1").arg(datasets.size())));
    if (!DatasetLoader::load(*dataset, path.toStdString(), false))
        return false;
    view->makeCurrent();
    view->loadData(dataset.get());
    datasets.push_back(std::move(dataset));
    return true;
}

void FlowWidgetStreamlinesTest::withoutDatasetNothingHappens()
{
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 320));
    WarningAnswer answer;
    view->setStepSize(25);      // would warn with a dataset
    view->calculateStreamlines();
    QVERIFY(!answer.seen().shown);
    QVERIFY(view->seededStreamlines().eulerPoints().isEmpty());
    QVERIFY(view->evenStreamlines().lines().isEmpty());
}

void FlowWidgetStreamlinesTest::slotsForwardTheSettings()
{
    QVERIFY(load(unitSquareFlow(11, [](float, float) { return Vector3(1.0f, 0.0f, 0.0f); })));
    view->setRK2Rendering();
    QCOMPARE(view->seededStreamlines().mode(), int(RK2));
    view->setEulerRK2Rendering();
    QCOMPARE(view->seededStreamlines().mode(), int(EulerRK2));
    view->setEulerRendering();
    QCOMPARE(view->seededStreamlines().mode(), int(Euler));
    view->setEulerStepSize(0.05);
    view->setRK2StepSize(0.0003);
    QCOMPARE(view->seededStreamlines().getEulerStepSize(), 0.05f);
    QCOMPARE(view->seededStreamlines().getRK2StepSize(), float(0.0003));

    // The placement settings wait for the next placement.
    const FieldLines::PlacementSettings &next = view->fieldLines().placementSettings();
    view->setDTest(500);
    QCOMPARE(next.dTest, 2.5f);
    view->setDSep(10);
    QCOMPARE(next.dSep, 10);
    QCOMPARE(next.dTest, 2.5f);
    view->setDTest(500);
    QCOMPARE(next.dTest, 5.0f);
    view->setStepSize(30);
    QCOMPARE(next.stepSize, 3.0f);

    // A new dataset resets the seeded settings, not the evenly spaced ones.
    QVERIFY(load(unitSquareFlow(11, [](float, float) { return Vector3(0.0f, 1.0f, 0.0f); })));
    QCOMPARE(view->seededStreamlines().getEulerStepSize(), 0.01f);
    QCOMPARE(next.dSep, 10);
}

void FlowWidgetStreamlinesTest::clickSeedsAtThePointUnderTheCursor()
{
    const Vector3 velocity(1.0f, 0.5f, 0.0f);
    QVERIFY(load(unitSquareFlow(21, [velocity](float, float) { return velocity; })));
    view->updateGL();

    // Pixel (330, 170)'s centre of the 640 x 640 view is view point
    // (0.5164, 0.7336), grid point (0.5164, 0.2664): the line runs through it.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(330, 170));
    const SeededStreamlines &seeded = view->seededStreamlines();
    QCOMPARE(seeded.eulerLineStarts().size(), 2);
    QVERIFY(seeded.rk2Points().isEmpty());
    QVERIFY(containsNear(seeded.eulerPoints(), 330.5f / 640.0f, 1.0f - 170.5f / 640.0f));

    // A second click seeds with the mode's integrator(s); the other buttons pan.
    view->setEulerRK2Rendering();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(330, 170));
    QCOMPARE(seeded.eulerLineStarts().size(), 3);
    QCOMPARE(seeded.rk2LineStarts().size(), 2);
    QVERIFY(containsNear(seeded.rk2Points(), 330.5f / 640.0f, 1.0f - 170.5f / 640.0f));

    view->clearStreamlines();
    QCOMPARE(seeded.eulerLineStarts(), QVector<int>({0}));
    QCOMPARE(seeded.rk2LineStarts(), QVector<int>({0}));
    QVERIFY(seeded.eulerPoints().isEmpty());
}

void FlowWidgetStreamlinesTest::clickBesideTheDataSeedsOnTheBorder()
{
    QVERIFY(load(unitSquareFlow(21, [](float, float) { return Vector3(1.0f, 0.0f, 0.0f); })));
    // One wheel step forward: the projection spans [-0.1, 1.1], a margin around the data.
    QWheelEvent wheel(QPointF(320, 320), QPointF(320, 320), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    QCOMPARE(view->getZoom(), 1.1f);
    view->updateGL();

    // Pixel x 3 lies left of the data; the picked x is clamped to 0, so the
    // trace starts on the left border at the pixel's height. (Pixel row 319's
    // centre lies just below the middle: grid y 0.4991.)
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 319));
    const SeededStreamlines &seeded = view->seededStreamlines();
    QCOMPARE(seeded.eulerLineStarts().size(), 2);
    QVERIFY(containsNear(seeded.eulerPoints(), 0.0f, 0.50094f));
    // The flow runs to the right: downstream the line crosses the field to
    // its right side, upstream it leaves at once, one step beyond the border.
    const QVector<Vector3> &line = seededLine(seeded.eulerPoints(), seeded.eulerLineStarts(), 0);
    QVERIFY(line.first().x > 1.0f);
    QVERIFY(line.last().x < 0.0f);
    QVERIFY(line.size() > 100);
    QVERIFY(near(line[line.size() - 2], 0.0f, 0.50094f, 1e-4f));
}

void FlowWidgetStreamlinesTest::clickOnMirroredTallFieldSeedsUnderTheCursor()
{
    // 11 x 21 nodes on the unit square: drawn square, its x running from 1
    // on the left to 0 on the right once X mirrors it.
    QVERIFY(load(analyticField(11, 21, 0.0f, 1.0f, 0.0f, 1.0f, [](float, float) { return Vector3(1.0f, 0.5f, 0.0f); })));
    QTest::keyClick(view.get(), Qt::Key_X);
    view->updateGL();

    // Pixel (400, 170)'s centre is view point (0.3742, 0.7336), grid point
    // (0.3742, 0.2664): the line runs through it.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 170));
    const SeededStreamlines &seeded = view->seededStreamlines();
    QCOMPARE(seeded.eulerLineStarts().size(), 2);
    QVERIFY(containsNear(seeded.eulerPoints(), 1.0f - 400.5f / 640.0f, 1.0f - 170.5f / 640.0f));
}

void FlowWidgetStreamlinesTest::calculateFillsTheFieldFromAnIntegerSeed()
{
    QVERIFY(load(rotationField(48, 40)));
    WarningAnswer answer;
    view->calculateStreamlines();
    QVERIFY(!answer.seen().shown);
    const EvenStreamlines &even = view->evenStreamlines();
    QVERIFY(!even.lines().isEmpty());
    QCOMPARE(even.lineSeeds().size(), even.lines().size());
    // The first seed is (r2 x W / 32768, r1 x H / 32768) in integer
    // arithmetic, inside the texels.
    const QPointF seed = even.lineSeeds().first();
    QCOMPARE(seed.x(), std::floor(seed.x()));
    QCOMPARE(seed.y(), std::floor(seed.y()));
    QVERIFY(seed.x() >= 0 && seed.x() < 48 && seed.y() >= 0 && seed.y() < 40);
    QCOMPARE(even.getCellColumns(), 48 / 5);
    // The square box is 47 column steps wide and as high: its 40 rows are
    // 47 / 39 placement units apart, 48.2 units in all, nine cells of 5.
    QCOMPARE(even.getCellRows(), 9);
    // The flow stands still only at the centre texel (24, 20); any other
    // seed starts a line, and the lines grown from it fill the field.
    int points = 0;
    for (const auto &line : even.lines())
        points += line.size();
    const bool seedStarts = seed != QPointF(24, 20);
    const QString seen = QString("seed %1,%2: %3 points in %4 lines")
                             .arg(seed.x()).arg(seed.y()).arg(points).arg(even.lines().size());
    if (seedStarts) {
        QVERIFY2(even.lines().first().size() > 1, qPrintable(seen));
        QVERIFY2(points > 100, qPrintable(seen));
    } else {
        QVERIFY2(even.lines().size() == 1 && even.lines().first().isEmpty(), qPrintable(seen));
    }

    view->clearStreamlines();
    QVERIFY(even.lines().isEmpty());
}

void FlowWidgetStreamlinesTest::stepNotAboveDTestShowsTheWarning()
{
    QVERIFY(load(rotationField(32, 32)));
    view->calculateStreamlines();
    view->setStepSize(25);      // 2.5 texels, not below DTest 2.5
    WarningAnswer answer;
    view->calculateStreamlines();
    QVERIFY(answer.seen().shown);
    QCOMPARE(answer.seen().title, QString("Step Size too small!"));
    QCOMPARE(answer.seen().text, QString("If Step Size is smaller than DSep*DTest no Streamlines will be generated!"));
    QCOMPARE(answer.seen().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(answer.seen().parent, static_cast<QWidget *>(view.get()));
    // The previous lines are gone.
    QVERIFY(view->evenStreamlines().lines().isEmpty());
}

// Opening a dataset leaves nothing of the one shown before: neither its lines
// nor what they were made from, so new values bring none of them back.
void FlowWidgetStreamlinesTest::anotherDatasetLeavesNoLineOfTheOld()
{
    QVERIFY(load(rotationField(48, 40)));
    QVERIFY(view->placeEvenStreamlines(QPointF(30.5, 20.5)) > 0);
    view->seedStreamline(0.3f, 0.5f);
    QVERIFY(!view->evenStreamlines().lines().isEmpty());
    QVERIFY(!view->seededStreamlines().eulerPoints().isEmpty());

    QVERIFY(load(analyticField(64, 32, 0.0f, 2.0f, 0.0f, 1.0f, [](float, float) { return Vector3(1, 0, 0); })));
    QVERIFY(view->evenStreamlines().lines().isEmpty());
    QVERIFY(view->seededStreamlines().eulerPoints().isEmpty());
    view->channelsChanged();
    QVERIFY(view->evenStreamlines().lines().isEmpty());
    QVERIFY(view->seededStreamlines().eulerPoints().isEmpty());
}

// New values of the same dataset place the lines again with the settings
// they were made with, not with what the sliders show since.
void FlowWidgetStreamlinesTest::linesFollowNewValuesWithTheirOwnSettings()
{
    QVERIFY(load(rotationField(64, 64)));
    view->setDSep(8);
    QVERIFY(view->placeEvenStreamlines(QPointF(40.5, 32.5)) > 0);
    const QList<QVector<QPointF>> placed = view->evenStreamlines().lines();
    // A step the placement would refuse, and another spacing: nothing changes on screen.
    view->setStepSize(1);
    view->setDSep(3);
    view->channelsChanged();
    QCOMPARE(view->evenStreamlines().lines(), placed);
    QCOMPARE(view->evenStreamlines().getDSep(), 8);
}

void FlowWidgetStreamlinesTest::refusedPlacementDoesNotComeBack()
{
    QVERIFY(load(rotationField(48, 40)));
    QVERIFY(view->placeEvenStreamlines(QPointF(30.5, 20.5)) > 0);
    view->setStepSize(25);      // not below DTest 2.5: refused
    {
        WarningAnswer answer;
        view->calculateStreamlines();
        QVERIFY(answer.seen().shown);
    }
    QVERIFY(view->evenStreamlines().lines().isEmpty());
    view->setStepSize(30);
    view->channelsChanged();
    QVERIFY(view->evenStreamlines().lines().isEmpty());
}

// Every placement says on the console how many lines it placed, and a field
// without flow says that none could be.
void FlowWidgetStreamlinesTest::placementCountsItsLines()
{
    QVERIFY(load(rotationField(48, 40)));
    {
        ConsoleCapture console;
        QVERIFY(view->placeEvenStreamlines(QPointF(30.5, 20.5)) > 0);
        console.stop();
        int drawable = 0;
        for (const QVector<QPointF> &line : view->evenStreamlines().lines())
            drawable += line.size() >= 2 ? 1 : 0;
        QVERIFY(drawable > 1);
        QCOMPARE(QString::fromStdString(console.out()),
                 QString("- %1 evenly spaced streamlines placed.\n").arg(drawable));
        QVERIFY(console.err().empty());
    }
    QVERIFY(load(analyticField(16, 16, 0.0f, 1.0f, 0.0f, 1.0f, [](float, float) { return Vector3(0, 0, 0); })));
    ConsoleCapture console;
    QCOMPARE(view->placeEvenStreamlines(QPointF(8, 8)), 0);
    console.stop();
    QCOMPARE(QString::fromStdString(console.out()), QString("- 0 evenly spaced streamlines placed.\n"));
    QCOMPARE(QString::fromStdString(console.err()),
             QString("+ No evenly spaced streamline could be placed from 8,8: the flow there is too slow or "
                     "has no direction.\n"));
}

void FlowWidgetStreamlinesTest::placementKeepsWorldAnglesAndSpacing_data()
{
    QTest::addColumn<QSize>("nodes");
    QTest::addColumn<QRectF>("world");      // x, y, width, height
    QTest::addColumn<bool>("graded");       // nodes denser towards the walls
    QTest::newRow("2 x 1, 64 x 64 nodes") << QSize(64, 64) << QRectF(0, 0, 2, 1) << false;
    QTest::newRow("2 x 1, 128 x 64 nodes") << QSize(128, 64) << QRectF(0, 0, 2, 1) << false;
    QTest::newRow("1 x 1, 40 x 80 nodes") << QSize(40, 80) << QRectF(0, 0, 1, 1) << false;
    // The texels are spaced evenly over the box whatever the nodes' spacing.
    QTest::newRow("1 x 1, graded 80 x 96 nodes") << QSize(80, 96) << QRectF(0, 0, 1, 1) << true;
}

// Circles about the world box's centre, placed where a texel step along x
// and one along y cover different world lengths: every segment runs along
// the flow in the world, and the circles are as far apart along x as along
// y, DSep texels along x.
void FlowWidgetStreamlinesTest::placementKeepsWorldAnglesAndSpacing()
{
    QFETCH(QSize, nodes);
    QFETCH(QRectF, world);
    QFETCH(bool, graded);
    const QPointF centre = world.center();
    auto circling = [centre](float x, float y) {
        return Vector3(float(centre.y() - y), float(x - centre.x()), 0.0f);
    };
    DatasetFiles files = analyticField(nodes.width(), nodes.height(), float(world.left()), float(world.right()),
                                       float(world.top()), float(world.bottom()), circling);
    if (graded) {
        auto grade = [](std::vector<float> &coordinates) {
            const float low = coordinates.front();
            const float high = coordinates.back();
            for (float &c : coordinates)
                c = low + (high - low) * float(0.5 - 0.5 * std::cos(M_PI * (c - low) / (high - low)));
        };
        grade(files.xs);
        grade(files.ys);
        const std::vector<float> xs = files.xs;
        const std::vector<float> ys = files.ys;
        files.record = [xs, ys, circling](int i, int j) {
            const Vector3 v = circling(xs[size_t(i)], ys[size_t(j)]);
            return std::vector<float>{v.x, v.y, 0.0f};
        };
    }
    QVERIFY(load(files));
    view->setRK2Rendering();        // Heun's chords follow the circles closely
    // Lines two texels apart (along x), traced in steps of 1.5: several
    // circles within the box, each of many segments.
    view->setDSep(2);
    view->setDTest(500);
    view->setStepSize(15);
    {
        ConsoleCapture quiet;
        QVERIFY(view->placeEvenStreamlines(QPointF(nodes.width() * 0.8, nodes.height() * 0.5)) > 5);
    }
    // Texel (c, r) lies at world (x0 + c dx, y1 - r dy).
    const double dx = world.width() / (nodes.width() - 1);
    const double dy = world.height() / (nodes.height() - 1);
    auto toWorld = [&](const QPointF &texel) {
        return QPointF(world.left() + texel.x() * dx, world.bottom() - texel.y() * dy);
    };
    const double dSepWorld = view->evenStreamlines().getDSep() * dx;
    QVector<double> alongX;     // radii where the lines cross the ray from the centre to +x
    QVector<double> alongY;     // and the ray to +y
    int segments = 0;
    for (const QVector<QPointF> &line : view->evenStreamlines().lines()) {
        for (int k = 1; k < line.size(); ++k) {
            const QPointF a = toWorld(line[k - 1]) - centre;
            const QPointF b = toWorld(line[k]) - centre;
            const QPointF middle = (a + b) / 2.0;
            const double radius = std::hypot(middle.x(), middle.y());
            const QPointF chord = b - a;
            const double length = std::hypot(chord.x(), chord.y());
            // A line's last point may lie beyond the border, where the flow is not sampled.
            const QRectF inside(-world.width() / 2, -world.height() / 2, world.width(), world.height());
            if (radius > 0.15 && length > 0.0 && inside.contains(a) && inside.contains(b)) {
                // The flow at the middle runs along (-y, x); a chord of a
                // circle is parallel to the tangent at its middle. Sampling
                // the texels bends a segment by 2 or 3 degrees at most.
                const double sine = (chord.x() * middle.x() + chord.y() * middle.y()) / (length * radius);
                QVERIFY2(std::fabs(sine) < 0.07, qPrintable(QString("segment at %1,%2: %3 degrees off")
                                                                  .arg(middle.x()).arg(middle.y())
                                                                  .arg(std::asin(sine) * 180.0 / M_PI)));
                ++segments;
            }
            if ((a.y() < 0.0) != (b.y() < 0.0) && a.x() > 0.0 && b.x() > 0.0) {
                const double x = a.x() - a.y() * chord.x() / chord.y();
                if (x < 0.45)
                    alongX.append(x);
            }
            if ((a.x() < 0.0) != (b.x() < 0.0) && a.y() > 0.0 && b.y() > 0.0) {
                const double y = a.y() - a.x() * chord.y() / chord.x();
                if (y < 0.45)
                    alongY.append(y);
            }
        }
    }
    QVERIFY(segments > 100);
    auto medianGap = [](QVector<double> radii) {
        std::sort(radii.begin(), radii.end());
        QVector<double> gaps;
        for (int k = 1; k < radii.size(); ++k)
            gaps.append(radii[k] - radii[k - 1]);
        std::sort(gaps.begin(), gaps.end());
        return gaps.isEmpty() ? 0.0 : gaps[gaps.size() / 2];
    };
    QVERIFY(alongX.size() >= 4 && alongY.size() >= 4);
    const double gapX = medianGap(alongX);
    const double gapY = medianGap(alongY);
    const QString seen = QString("gaps %1 along x, %2 along y, DSep %3").arg(gapX).arg(gapY).arg(dSepWorld);
    QVERIFY2(std::fabs(gapX - gapY) < 0.2 * dSepWorld, qPrintable(seen));
    QVERIFY2(gapX > 0.8 * dSepWorld && gapX < 1.6 * dSepWorld, qPrintable(seen));
}

// A new colour range (a finished range scan, another range mode) recolours
// the picture only: the lines stay those of the values they were made from
// until new values arrive.
void FlowWidgetStreamlinesTest::rangeChangeLeavesTheLinesAlone()
{
    QVERIFY(load(rotationField(48, 40)));
    QVERIFY(view->placeEvenStreamlines(QPointF(30.5, 20.5)) > 0);
    view->seedStreamline(0.3f, 0.5f);
    const QList<QVector<QPointF>> placed = view->evenStreamlines().lines();
    const QVector<Vector3> clicked = view->seededStreamlines().eulerPoints();
    QVERIFY(!clicked.isEmpty());

    // Other values behind the view's back: only a values change may show them.
    DataChannel *u = datasets.back()->getChannel(0);
    DataChannel *v = datasets.back()->getChannel(1);
    for (int node = 0; node < 48 * 40; ++node) {
        u->setValue(node, 1.0f);
        v->setValue(node, 0.0f);
    }
    view->channelRangesChanged();
    QCOMPARE(view->evenStreamlines().lines(), placed);
    QVERIFY(samePoints(view->seededStreamlines().eulerPoints(), clicked));

    view->channelsChanged();
    QVERIFY(view->evenStreamlines().lines() != placed);
    QVERIFY(!samePoints(view->seededStreamlines().eulerPoints(), clicked));
}

int runFlowWidgetStreamlinesTests(int argc, char **argv)
{
    FlowWidgetStreamlinesTest tests;
    return execSelectedTests(&tests, argc, argv);
}

#include "FlowWidgetStreamlinesTest.moc"
