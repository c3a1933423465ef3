// What the view redoes when the field's values change and forgets when
// another dataset opens, without a view.
#include "SelectedTests.h"
#include "view/FieldLines.h"

#include <QtTest>

#include "dataset/Dataset.h"
#include "streamlines/StreamlineMode.h"

#include "DatasetFiles.h"
#include "StreamlineFixtures.h"

namespace {

// Hands out the x and y velocity channels of the loaded dataset without copying them, so field
// must outlive their use.
FieldLines::Channels channelsOf(LoadedField &field)
{
    Dataset &data = field.data();
    return {data.getChannel(0), data.getChannel(1)};
}

// Points into the texels of field, which must therefore stay alive during the call that reads
// them.
FieldLines::Texels texelsOf(const TexelField &field)
{
    return {field.texels.data(), field.width, field.height};
}

} // namespace

// Each case loads its own field and makes its own FieldLines, so no case depends on another.
// Channels feed the clicked lines and texels feed the placement, which lets a case change one
// without the other.
class FieldLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void everyChangeOfTheLinesIsReported();
    void newDatasetForgetsEverything();
    void placementIsRedoneWithItsOwnSettings();
    void refusedPlacementLeavesNothingToRedo();
    void clickedLinesAreRetracedWithTheirOwnIntegrator();
};

// The lines change only through the unit's operations, each of which reports;
// settings for what comes next report nothing.
void FieldLinesTest::everyChangeOfTheLinesIsReported()
{
    LoadedField field(rotationField(40, 40));
    QVERIFY(field.isLoaded());
    const TexelField texels = TexelField::circles(40, 40, 20.0, 20.0);
    int changes = 0;
    // Every report raises the counter, so the checks below catch a missing report as well as a
    // doubled one.
    FieldLines lines([&changes] { ++changes; });
    lines.newDataset(channelsOf(field));
    QCOMPARE(changes, 1);
    lines.setDSep(8);
    // DTest is worked out from the DSep in force when it is set, so DSep comes first: 400
    // thousandths of 8 are 3.2 texels. The step of 40 tenths, 4.0, is above that, as a placement
    // requires.
    lines.setDTest(400);
    lines.setStepSize(40);
    lines.setMode(RK2);
    lines.setEulerStepSize(0.02f);
    QCOMPARE(changes, 1);
    lines.trace(0.3f, 0.5f);
    QCOMPARE(changes, 2);
    QVERIFY(lines.place(texelsOf(texels), QPointF(30.5, 20.5)) > 0);
    QCOMPARE(changes, 3);
    // A clicked line and a placement are both redone here, yet this counts as one change.
    lines.valuesChanged(channelsOf(field), texelsOf(texels));
    QCOMPARE(changes, 4);
    lines.clear();
    QCOMPARE(changes, 5);
    // Nothing to redo: new values change nothing.
    lines.valuesChanged(channelsOf(field), texelsOf(texels));
    QCOMPARE(changes, 5);
}

void FieldLinesTest::newDatasetForgetsEverything()
{
    LoadedField field(rotationField(40, 40));
    QVERIFY(field.isLoaded());
    const TexelField texels = TexelField::circles(40, 40, 20.0, 20.0);
    FieldLines lines;
    lines.newDataset(channelsOf(field));
    // With both integrators on, one click fills the Euler and the RK2 points, so finding both
    // empty later proves something.
    lines.setMode(EulerRK2);
    lines.trace(0.3f, 0.5f);
    QVERIFY(lines.place(texelsOf(texels), QPointF(30.5, 20.5)) > 0);
    QVERIFY(lines.hasPlacement());

    // Node count and extent both differ from the first field, so nothing made for that one would
    // fit here.
    LoadedField other(analyticField(20, 10, 0.0f, 2.0f, 0.0f, 1.0f, [](float, float) { return Vector3(1, 0, 0); }));
    QVERIFY(other.isLoaded());
    lines.newDataset(channelsOf(other));
    QVERIFY(lines.even().lines().isEmpty());
    QVERIFY(lines.seeded().eulerPoints().isEmpty() && lines.seeded().rk2Points().isEmpty());
    QVERIFY(!lines.hasPlacement());
    QCOMPARE(lines.mode(), int(Euler));
    const TexelField otherTexels = TexelField::make(20, 10, [](double, double) { return QPointF(1, 0); },
                                                    [](double, double) { return 1.0f; });
    // Empty lists alone do not show that the seeds are forgotten; new values would bring the lines
    // back if they were still remembered.
    lines.valuesChanged(channelsOf(other), texelsOf(otherTexels));
    QVERIFY(lines.even().lines().isEmpty());
    QVERIFY(lines.seeded().eulerPoints().isEmpty());
}

// The placement remembers its seed, DSep, DTest, step and direction rule;
// the panel's later settings wait for the next placement.
void FieldLinesTest::placementIsRedoneWithItsOwnSettings()
{
    LoadedField field(rotationField(40, 40));
    QVERIFY(field.isLoaded());
    FieldLines lines;
    lines.newDataset(channelsOf(field));
    lines.setDSep(7);
    lines.setDTest(300);
    // 2.5 texels, above the DTest of 7 x 0.3 = 2.1.
    lines.setStepSize(25);
    lines.setMode(RK2);
    const TexelField before = TexelField::circles(40, 40, 20.0, 20.0);
    QVERIFY(lines.place(texelsOf(before), QPointF(31.5, 22.5)) > 0);
    // A copy, so that the later comparison is not of the settings with themselves.
    const FieldLines::PlacementSettings made = lines.placementMadeWith();

    // Settings that would refuse, another integrator, and new values.
    lines.setDSep(2);
    // A step of 0.1 is below the remembered DTest of 2.1: had the redo picked it up, it would be
    // refused and leave no lines.
    lines.setStepSize(1);
    lines.setMode(Euler);
    // The centre of the circles moves, so keeping the old lines would not pass. The channels can
    // stay the same because the placement follows the texels.
    const TexelField after = TexelField::circles(40, 40, 14.0, 24.0);
    lines.valuesChanged(channelsOf(field), texelsOf(after));
    QCOMPARE(lines.placementMadeWith(), made);
    QCOMPARE(lines.placementSeed(), QPointF(31.5, 22.5));

    // An independent placement on the new texels with the original settings gives the lines that
    // the redo must match exactly.
    EvenStreamlines reference;
    reference.setDSep(7);
    reference.setDTest(300);
    reference.setStepSize(25);
    QVERIFY(reference.place(after.texels.data(), after.width, after.height, RK2, QPointF(31.5, 22.5)));
    QVERIFY(!reference.lines().isEmpty());
    QCOMPARE(lines.even().lines(), reference.lines());
    QCOMPARE(lines.placementSettings().dSep, 2);   // kept for the next placement
}

void FieldLinesTest::refusedPlacementLeavesNothingToRedo()
{
    LoadedField field(rotationField(40, 40));
    QVERIFY(field.isLoaded());
    const TexelField texels = TexelField::circles(40, 40, 20.0, 20.0);
    FieldLines lines;
    lines.newDataset(channelsOf(field));
    QVERIFY(lines.place(texelsOf(texels), QPointF(30.5, 20.5)) > 0);
    lines.setStepSize(25);    // not below DTest 2.5
    // -1 means refused, as opposed to a count of lines; the earlier placement is dropped as well.
    QCOMPARE(lines.place(texelsOf(texels), QPointF(30.5, 20.5)), -1);
    QVERIFY(lines.even().lines().isEmpty());
    QVERIFY(!lines.hasPlacement());
    // 3.0 texels would be accepted again, so if no lines appear, it is because the placement was
    // forgotten and not because it was refused a second time.
    lines.setStepSize(30);
    lines.valuesChanged(channelsOf(field), texelsOf(texels));
    QVERIFY(lines.even().lines().isEmpty());
}

void FieldLinesTest::clickedLinesAreRetracedWithTheirOwnIntegrator()
{
    LoadedField field(rotationField(40, 40));
    QVERIFY(field.isLoaded());
    FieldLines lines;
    lines.newDataset(channelsOf(field));
    // One line is traced with each integrator, and the mode is left at Euler, so a redo that used
    // the current mode would turn the RK2 line into an Euler line.
    lines.setMode(RK2);
    lines.setRK2StepSize(0.05f);
    lines.trace(0.3f, 0.5f);
    lines.setMode(Euler);
    lines.trace(0.7f, 0.5f);
    const QVector<int> rk2Starts = lines.seeded().rk2LineStarts();
    const QVector<int> eulerStarts = lines.seeded().eulerLineStarts();
    // The list starts with 0 and gains an entry with each line, so one line makes two entries.
    QCOMPARE(rk2Starts.size(), 2);
    QCOMPARE(eulerStarts.size(), 2);
    const QVector<Vector3> rk2Points = lines.seeded().rk2Points();

    lines.setRK2StepSize(0.2f);
    // Empty texels will do, since no placement was made that would need them.
    lines.valuesChanged(channelsOf(field), {});
    QCOMPARE(lines.seeded().rk2LineStarts(), rk2Starts);
    QCOMPARE(lines.seeded().eulerLineStarts(), eulerStarts);
    QCOMPARE(lines.seeded().rk2Points().size(), rk2Points.size());
    // The field itself has not changed, so a retrace with the remembered step of 0.05 must repeat
    // each coordinate exactly. The size check above ends the test on a mismatch and so keeps the
    // index in range.
    for (int k = 0; k < rk2Points.size(); ++k)
        QVERIFY(lines.seeded().rk2Points()[k].x == rk2Points[k].x && lines.seeded().rk2Points()[k].y == rk2Points[k].y);
    QCOMPARE(lines.mode(), int(Euler));
    // The retrace must not put its old step back into the setting for the next click.
    QCOMPARE(lines.seeded().getRK2StepSize(), 0.2f);
}

int runFieldLinesTests(int argc, char **argv)
{
    FieldLinesTest tests;
    return execSelectedTests(&tests, argc, argv);
}

#include "FieldLinesTest.moc"
