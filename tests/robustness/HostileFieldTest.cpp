// Hostile datasets opened, drawn, traced and placed on a shown view. Each
// case runs in a child process (this test program re-invoked with
// --hostile-case NAME) that is killed at a deadline, so a case that hangs
// fails instead of stalling the suite.
#include "SelectedTests.h"
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"

#include "view/FlowWidget.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

#include "ConsoleCapture.h"
#include "HostileFields.h"

namespace {

// Far more than any case needs (about a second each, a few under the
// sanitizers); reaching it means the case hangs.
const int caseDeadlineSeconds = 120;

const QList<QPoint> clickPlaces = {QPoint(2, 2),     QPoint(200, 200), QPoint(397, 397), QPoint(2, 397),
                                   QPoint(397, 2),   QPoint(100, 300), QPoint(300, 100)};

bool insideUnitSquare(const Vector3 &p)
{
    return p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f;
}

bool isFinite(const Vector3 &p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

QString describe(const Vector3 &p)
{
    return QString("(%1, %2, %3)").arg(double(p.x)).arg(double(p.y)).arg(double(p.z));
}

// The last part of a child's console, where its failure report stands.
QString tail(const QByteArray &output)
{
    const int keep = 6000;
    return QString::fromLocal8Bit(output.size() > keep ? output.right(keep) : output);
}

} // namespace

// The parent: one child process per hostile field.
class HostileFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void openDrawTraceAndPlace_data();
    void openDrawTraceAndPlace();
    void gridsThatDoNotGrowAreRefused_data();
    void gridsThatDoNotGrowAreRefused();
};

void HostileFieldTest::openDrawTraceAndPlace_data()
{
    QTest::addColumn<QString>("name");
    for (const HostileField &field : hostileFields())
        QTest::newRow(qPrintable(field.name)) << field.name;
}

void HostileFieldTest::openDrawTraceAndPlace()
{
    QFETCH(QString, name);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Under the sanitizers the leak check belongs to this process, which runs
    // the readers: a view keeps its GL objects and texel arrays until exit,
    // and the GL driver's own allocations cannot be told apart once it has
    // been unloaded.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizerOptions = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", sanitizerOptions.isEmpty() ? "detect_leaks=0" : sanitizerOptions + ":detect_leaks=0");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--hostile-case", name});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    if (!child.waitForFinished(caseDeadlineSeconds * 1000)) {
        child.kill();
        child.waitForFinished();
        QFAIL(qPrintable(QString("'%1' did not end within %2 s:\n%3")
                             .arg(name).arg(caseDeadlineSeconds).arg(tail(child.readAll()))));
    }
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit,
             qPrintable(QString("'%1' crashed:\n%2").arg(name, tail(output))));
    QVERIFY2(child.exitCode() == 0, qPrintable(QString("'%1' failed:\n%2").arg(name, tail(output))));
    // The child ran the case and passed it, not merely exited.
    QVERIFY2(output.contains("PASS   : HostileFieldCase::run(" + name.toUtf8() + ")"), qPrintable(tail(output)));
}

void HostileFieldTest::gridsThatDoNotGrowAreRefused_data()
{
    QTest::addColumn<int>("index");
    const QVector<RefusedGrid> grids = refusedGrids();
    for (int k = 0; k < grids.size(); ++k)
        QTest::newRow(qPrintable(grids[k].name)) << k;
}

void HostileFieldTest::gridsThatDoNotGrowAreRefused()
{
    QFETCH(int, index);
    const RefusedGrid grid = refusedGrids().at(index);
    QTemporaryDir folder;
    const QString gridPath = grid.files.write(folder.filePath("field"));
    if (grid.patchGrid)
        grid.patchGrid(gridPath);

    Dataset dataset;
    ConsoleCapture console;
    const bool loaded = DatasetLoader::load(dataset, gridPath.toStdString(), false);
    console.stop();
    QVERIFY(!loaded);
    QCOMPARE(QString::fromStdString(console.err()), grid.errorLines.arg(gridPath));
    // Nothing of the refused grid stays behind.
    QCOMPARE(dataset.getNumChannels(), 0);
    QCOMPARE(dataset.getGrid()->getNodeCount(), 0);
    for (int slot = 0; slot < 16; ++slot)
        QVERIFY(dataset.getChannel(slot) == nullptr);
}

// The child: one hostile field, run in this process.
class HostileFieldCase : public QObject
{
    Q_OBJECT

private slots:
    void run_data();
    void run();

private:
    void load(const HostileField &field);
    void checkTexels(int expectations);
    void clickEverywhere();
    void clickWithStepSizes();
    void checkSeededFamily(const QVector<Vector3> &points, const QVector<int> &starts, const char *family);
    void checkSeeded(int expectations);
    void place(int expectations);
    void checkEvenLines(int expectations);

    QTemporaryDir folder;
    std::unique_ptr<Dataset> dataset;
    std::unique_ptr<FlowWidget> view;
};

void HostileFieldCase::run_data()
{
    QTest::addColumn<QString>("name");
    for (const HostileField &field : hostileFields())
        QTest::newRow(qPrintable(field.name)) << field.name;
}

void HostileFieldCase::run()
{
    QFETCH(QString, name);
    const HostileField field = hostileField(name);
    QCOMPARE(field.name, name);

    load(field);
    if (QTest::currentTestFailed())
        return;
    view->updateGL();
    checkTexels(field.expectations);

    clickEverywhere();
    clickWithStepSizes();
    checkSeeded(field.expectations);

    place(field.expectations);
    view->updateGL();
}

void HostileFieldCase::load(const HostileField &field)
{
    const QString gridPath = field.files.write(folder.filePath("field"));
    if (field.patchGrid)
        field.patchGrid(gridPath);
    dataset.reset(new Dataset);
    ConsoleCapture console;
    const bool loaded = DatasetLoader::load(*dataset, gridPath.toStdString(), false);
    console.stop();
    QVERIFY2(loaded, console.err().c_str());
    // A single row or column reads the same in either storage order.
    const GridGeometry &grid = *dataset->getGrid();
    if (grid.getDimX() > 1 && grid.getDimY() > 1)
        QCOMPARE(grid.isFlipped(), field.files.yFastest);

    view.reset(new FlowWidget);
    view->resize(400, 400);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->makeCurrent();
    view->loadData(dataset.get());
    QVERIFY(view->hasDataset());
    QVERIFY(!view->channelNames().isEmpty());
    QCOMPARE(view->getFieldWidth(), dataset->getGrid()->getDimX());
    QCOMPARE(view->getFieldHeight(), dataset->getGrid()->getDimY());
}

// Texels that are numbers lie in what the textures can hold: directions and
// normalised values in 0 ... 1, speeds not negative. The one exception is
// specified: a sample on the grid's left or lower border weighs no corner and
// comes out 0, which normalises below 0 when the channel's minimum is above 0.
void HostileFieldCase::checkTexels(int expectations)
{
    const int texels = view->getFieldWidth() * view->getFieldHeight();
    const float *vector = view->getVectorTexels();
    QVERIFY(vector != nullptr);
    for (int t = 0; t < texels; ++t) {
        const float *rgb = vector + 3 * t;
        for (int k = 0; k < 2; ++k) {
            if (std::isfinite(rgb[k]))
                QVERIFY2(rgb[k] >= 0.0f && rgb[k] <= 1.0f, qPrintable(QString("vector texel %1: %2").arg(t).arg(rgb[k])));
        }
        QVERIFY2(!(rgb[2] < 0.0f), qPrintable(QString("vector texel %1 speed %2").arg(t).arg(rgb[2])));
        if (expectations & HostileField::UnitDirections) {
            const double length = std::hypot(1.0 - 2.0 * rgb[1], 2.0 * rgb[0] - 1.0);
            QVERIFY2(std::fabs(length - 1.0) < 1e-3,
                     qPrintable(QString("vector texel %1 direction (%2, %3)").arg(t).arg(rgb[0]).arg(rgb[1])));
        }
    }
    const QList<float *> &data = view->getDataTexels();
    QCOMPARE(data.size(), view->channelNames().size());
    for (int entry = 0; entry < data.size(); ++entry) {
        // A channel's texture is built when it is chosen.
        view->setCurrentChannelTexture(entry);
        QVERIFY(data[entry] != nullptr);
        // Entry 0 shows the velocity magnitude, created after the two
        // node-position channels; entry i the data file's slot i + 2.
        const int slot = entry == 0 ? dataset->getNumChannels() + 2 : entry + 2;
        const DataChannel *channel = dataset->getChannel(slot);
        QVERIFY(channel != nullptr);
        const float borderSample = channel->normalise(0.0f);
        for (int t = 0; t < texels; ++t) {
            const float value = data[entry][t];
            if (std::isfinite(value) && value != borderSample)
                QVERIFY2(value >= 0.0f && value <= 1.0f,
                         qPrintable(QString("data texture %1 texel %2: %3").arg(entry).arg(t).arg(value)));
        }
    }
}

void HostileFieldCase::clickEverywhere()
{
    const QList<void (FlowWidget::*)()> modes = {&FlowWidget::setEulerRendering, &FlowWidget::setRK2Rendering,
                                                 &FlowWidget::setEulerRK2Rendering};
    for (auto setMode : modes) {
        (view.get()->*setMode)();
        for (const QPoint &place : clickPlaces)
            QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, place);
        view->updateGL();
    }
}

// Step sizes the panel's boxes allow or the slots accept: zero, negative, tiny, huge.
void HostileFieldCase::clickWithStepSizes()
{
    view->setEulerRK2Rendering();
    for (double step : {0.0, -0.01, 1e-30, 1e30}) {
        view->setEulerStepSize(step);
        view->setRK2StepSize(step);
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 340));
    }
    view->setEulerStepSize(0.01);
    view->setRK2StepSize(0.01);
    view->updateGL();
}

// Every stored point is a number; a point outside the unit square only ends
// a half, so it is the first (the reversed downstream end) or the last point
// of its line.
void HostileFieldCase::checkSeededFamily(const QVector<Vector3> &points, const QVector<int> &starts,
                                         const char *family)
{
    QVERIFY2(!starts.isEmpty() && starts.first() == 0, family);
    QCOMPARE(starts.last(), points.size());
    for (int line = 0; line + 1 < starts.size(); ++line) {
        const int first = starts[line];
        const int end = starts[line + 1];
        QVERIFY2(first <= end, family);
        for (int k = first; k < end; ++k) {
            const Vector3 &p = points[k];
            QVERIFY2(isFinite(p), qPrintable(QString("%1 line %2 point %3 %4").arg(family).arg(line).arg(k - first).arg(describe(p))));
            if (!insideUnitSquare(p))
                QVERIFY2(k == first || k == end - 1,
                         qPrintable(QString("%1 line %2 point %3 of %4 outside: %5")
                                        .arg(family).arg(line).arg(k - first).arg(end - first).arg(describe(p))));
        }
    }
}

void HostileFieldCase::checkSeeded(int expectations)
{
    const SeededStreamlines &seeded = view->seededStreamlines();
    // 7 clicks in each of three modes, one of them tracing both families;
    // the step-size clicks trace only where the step is not zero.
    QVERIFY(seeded.eulerLineStarts().size() > 2 * clickPlaces.size());
    QVERIFY(seeded.rk2LineStarts().size() > 2 * clickPlaces.size());
    checkSeededFamily(seeded.eulerPoints(), seeded.eulerLineStarts(), "Euler");
    checkSeededFamily(seeded.rk2Points(), seeded.rk2LineStarts(), "RK2");
    if (QTest::currentTestFailed())
        return;

    if (expectations & HostileField::NoSeededPoints) {
        QCOMPARE(seeded.eulerPoints().size(), 0);
        QCOMPARE(seeded.rk2Points().size(), 0);
    }
    if (expectations & HostileField::SeededLinesStayPut) {
        for (int family = 0; family < 2; ++family) {
            const QVector<Vector3> &points = family == 0 ? seeded.eulerPoints() : seeded.rk2Points();
            const QVector<int> &starts = family == 0 ? seeded.eulerLineStarts() : seeded.rk2LineStarts();
            for (int line = 0; line + 1 < starts.size(); ++line) {
                // The clicked point P1, once per half.
                const int first = starts[line];
                const int count = starts[line + 1] - first;
                QVERIFY2(count <= 2, qPrintable(QString("line %1 has %2 points").arg(line).arg(count)));
                for (int k = first + 1; k < first + count; ++k)
                    QVERIFY2(points[k].x == points[first].x && points[k].y == points[first].y,
                             qPrintable(describe(points[first]) + " " + describe(points[k])));
            }
        }
    }
}

// Fixed seeds with both direction rules, DTest 0 (lines then end at their
// point limit), a DSep beyond the field, and the panel's own calculation.
void HostileFieldCase::place(int expectations)
{
    const int width = view->getFieldWidth();
    const int height = view->getFieldHeight();
    // The direction rule follows the clicks' integrator.
    auto place = [this](int mode, const QPointF &seed) {
        if (mode == Euler)
            view->setEulerRendering();
        else
            view->setRK2Rendering();
        return view->placeEvenStreamlines(seed) >= 0;
    };
    const QList<QPointF> seeds = {QPointF(0, 0), QPointF(width / 2, height / 2), QPointF(width - 1, height - 1),
                                  QPointF(1.5, height / 3.0)};
    for (int mode : {int(Euler), int(RK2)}) {
        for (const QPointF &seed : seeds) {
            QVERIFY(place(mode, seed));
            checkEvenLines(expectations);
        }
    }
    view->setDTest(0);
    QVERIFY(place(Euler, QPointF(width / 2, height / 2)));
    checkEvenLines(expectations);
    view->setDTest(500);
    view->setDSep(30);
    QVERIFY(place(RK2, QPointF(width / 2, height / 2)));
    checkEvenLines(expectations);
    view->setDSep(5);
    view->setDTest(500);
    view->calculateStreamlines();
    checkEvenLines(expectations);
}

// Every point is a number; a point outside the field only ends a line.
void HostileFieldCase::checkEvenLines(int expectations)
{
    const double width = view->getFieldWidth();
    const double height = view->getFieldHeight();
    const QList<QVector<QPointF>> &lines = view->evenStreamlines().lines();
    for (int line = 0; line < lines.size(); ++line) {
        const QVector<QPointF> &points = lines[line];
        if (expectations & HostileField::NoEvenPoints)
            QVERIFY2(points.isEmpty(), qPrintable(QString("line %1 has %2 points").arg(line).arg(points.size())));
        for (int k = 0; k < points.size(); ++k) {
            const QPointF &p = points[k];
            QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()), qPrintable(QString("line %1 point %2").arg(line).arg(k)));
            const bool inside = p.x() >= 0.0 && p.y() >= 0.0 && p.x() < width && p.y() < height;
            if (!inside)
                QVERIFY2(k == 0 || k == points.size() - 1,
                         qPrintable(QString("line %1 point %2 of %3 outside: (%4, %5)")
                                        .arg(line).arg(k).arg(points.size()).arg(p.x()).arg(p.y())));
        }
    }
}

int runHostileFieldTests(int argc, char **argv)
{
    HostileFieldTest test;
    return execSelectedTests(&test, argc, argv);
}

int runHostileFieldCase(const char *program, const QString &name)
{
    HostileFieldCase test;
    return QTest::qExec(&test, QStringList{QString::fromLocal8Bit(program), "run:" + name});
}

#include "HostileFieldTest.moc"
