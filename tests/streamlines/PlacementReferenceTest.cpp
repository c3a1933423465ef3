// The evenly spaced placement against a straightforward placement written
// here from the algorithm itself: a plain FIFO of candidates, then the centres
// of the cells left empty, plain lists of points per separation cell, every
// distance test spelled out. Whatever the
// placement does to go faster (prefetching, its own bookkeeping), its lines
// must come out bit for bit the same. The direction functions are taken from
// EvenStreamlines: they are checked on their own elsewhere.

#include <QtTest>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "SelectedTests.h"
#include "StreamlineFixtures.h"
#include "streamlines/EvenStreamlines.h"
#include "streamlines/StreamlineMode.h"

namespace {

// Traces the same field from the same first seed twice, with EvenStreamlines and with a slow
// model, and demands equal lists of lines. In the model a seed grows a line downstream, then
// upstream; its points inside the field enter a coarse grid that later distance tests read, and
// each step queues two new seeds beside the line. The order of tracing decides the result, since a
// line limits those after it. A rejected seed still adds an empty line, so the lists also show
// which candidates failed.
const float minimumSpeed = 0.0005f;

// Serves one call of place(): the cells are not cleared afterwards, so a second call would find
// its space taken. width and height must stay declared before columns, rows and cells, whose
// initialisers read them.
class ReferencePlacement
{
public:
    ReferencePlacement(const TexelField &field, int mode, int dSep, float dTest, float stepSize)
        : width(field.width), height(field.height), mode(mode), dSep(dSep), dTest(dTest), stepSize(stepSize),
          columns(std::max(width / dSep, 1)), rows(std::max(height / dSep, 1)),
          cells(std::size_t(columns) * std::size_t(rows))
    {
        directions.setField(field.texels.data(), width, height);
        directions.setDSep(dSep);
        // The setter takes tenths of a texel: 3.0 becomes 30, the value the test gives to the
        // placement itself.
        directions.setStepSize(int(std::lround(stepSize * 10.0f)));
    }

    QList<QVector<QPointF>> place(QPointF firstSeed)
    {
        QList<QVector<QPointF>> lines;
        lines.append(trace(firstSeed));
        drain(lines);
        // Then every cell still empty, row by row, seeds from its centre.
        for (int cy = 0; cy < rows; ++cy) {
            for (int cx = 0; cx < columns; ++cx) {
                // Looked up only now, because lines drained for earlier cells may have filled this
                // one.
                if (!cells[std::size_t(cx + cy * columns)].empty())
                    continue;
                lines.append(trace(QPointF((cx + 0.5) * width / columns, (cy + 0.5) * height / rows)));
                drain(lines);
            }
        }
        return lines;
    }

private:
    void drain(QList<QVector<QPointF>> &lines)
    {
        while (!queue.empty()) {
            const QPointF candidate = queue.front();
            queue.pop_front();
            lines.append(trace(candidate));
        }
    }

    bool outside(const QPointF &p) const
    {
        // Written as a negation so that NaN coordinates, which fail every comparison, count as
        // outside.
        return !(p.x() >= 0.0 && p.y() >= 0.0 && p.x() < width && p.y() < height);
    }
    // For width 96 and DSep 5 there are 19 columns of about 5.05 texels: x = 50 gives 9.9, so
    // column 9. int() rounds towards zero, so callers rule out points outside the field first; the
    // minimum keeps rounding at the far border within the last column.
    int cellColumn(double x) const { return std::min(int(x * columns / width), columns - 1); }
    int cellRow(double y) const { return std::min(int(y * rows / height), rows - 1); }
    bool fastEnough(const QPointF &p) const
    {
        return directions.texelMagnitude(int(p.x()), int(p.y())) > minimumSpeed;
    }

    bool farEnough(const QPointF &p, float d) const
    {
        const float limit = d * d;
        // A cell is at least DSep wide and high unless a single one spans the field, so the 3 x 3
        // block holds every point nearer than d as long as d does not exceed DSep.
        for (int cy = cellRow(p.y()) - 1; cy <= cellRow(p.y()) + 1; ++cy) {
            for (int cx = cellColumn(p.x()) - 1; cx <= cellColumn(p.x()) + 1; ++cx) {
                if (cx < 0 || cy < 0 || cx >= columns || cy >= rows)
                    continue;
                for (const QPointF &q : cells[std::size_t(cx + cy * columns)]) {
                    const double dx = p.x() - q.x();
                    const double dy = p.y() - q.y();
                    // Strictly less: a point at exactly distance d passes.
                    if (dx * dx + dy * dy < limit)
                        return false;
                }
            }
        }
        return true;
    }

    void file(const QPointF &p) { cells[std::size_t(cellColumn(p.x()) + cellRow(p.y()) * columns)].push_back(p); }

    QPointF direction(const QPointF &p, double sign) const
    {
        // Every mode but Euler takes the Heun direction, which is told the sense of tracing;
        // half() applies the sign to the step in both cases.
        return mode == Euler ? directions.smoothedDirection(float(p.x()), float(p.y()))
                             : directions.heunDirection(float(p.x()), float(p.y()), float(sign));
    }

    // Points of one half in tracing order.
    QVector<QPointF> half(QPointF p, double sign)
    {
        QVector<QPointF> points;
        for (int added = 0; added < directions.halfPointLimit(); ++added) {
            const QPointF d = direction(p, sign);
            // At right angles to the flow, DSep away: direction (1, 0) at (10, 10) with DSep 5
            // gives (10, 5) and then (10, 15). Both are queued before any test, even for a
            // direction that is not finite; trace() later turns such seeds into empty lines, which
            // count in the comparison.
            queue.push_back(QPointF(p.x() + d.y() * dSep, p.y() - d.x() * dSep));
            queue.push_back(QPointF(p.x() - d.y() * dSep, p.y() + d.x() * dSep));
            if (!std::isfinite(d.x()) || !std::isfinite(d.y()))
                break;
            const QPointF q = p + d * (stepSize * sign);
            if (outside(q)) {
                // Kept as the end of the line but not filed, as it has no cell.
                points.append(q);
                break;
            }
            // The test also sees the line's own points, so a line that circles back stops at
            // itself. A full step of 3 texels clears the previous point at DTest 2.5: 9 against
            // 6.25.
            if (!farEnough(q, dTest) || !fastEnough(q))
                break;
            points.append(q);
            file(q);
            p = q;
        }
        return points;
    }

    QVector<QPointF> trace(const QPointF &seed)
    {
        // outside() comes first, since the other two tests index texels and cells by the position.
        if (outside(seed) || !fastEnough(seed) || !farEnough(seed, float(dSep)))
            return QVector<QPointF>();
        file(seed);
        // Downstream must run first: its filed points and queued candidates precede those of the
        // upstream half.
        const QVector<QPointF> downstream = half(seed, 1.0);
        const QVector<QPointF> upstream = half(seed, -1.0);
        // Upstream points u1, u2 and downstream points q1, q2 join as u2, u1, seed, q1, q2.
        QVector<QPointF> line(upstream.rbegin(), upstream.rend());
        line.append(seed);
        line += downstream;
        return line;
    }

    EvenStreamlines directions;     // only its direction and texel functions are used
    int width;
    int height;
    int mode;
    int dSep;
    float dTest;
    float stepSize;
    int columns;
    int rows;
    std::vector<std::vector<QPointF>> cells;
    std::deque<QPointF> queue;
};

// Several vortices of both senses in a drift along x: lines circle, spiral,
// crowd against each other and leave the field.
TexelField vortexField(int width, int height)
{
    // Centre as fractions of the field, then the sense of rotation. At 96 x 72 the first lies at
    // (28.8, 25.2); ten texels to its right it adds about (0, 7) to the drift of (14.4, 0).
    const double centres[3][3] = {{0.3, 0.35, 1.0}, {0.7, 0.4, -1.0}, {0.45, 0.75, 1.0}};
    auto velocity = [=](double x, double y) {
        QPointF v(0.15 * width, 0.0);
        for (const auto &c : centres) {
            const double dx = x - c[0] * width;
            const double dy = y - c[1] * height;
            const double fall = std::exp(-(dx * dx + dy * dy) / (0.04 * width * height));
            v += QPointF(-dy, dx) * (c[2] * fall);
        }
        return v;
    };
    return TexelField::make(width, height, velocity,
                            [=](double x, double y) { return float(std::hypot(velocity(x, y).x(), velocity(x, y).y())); });
}

bool sameBits(const QList<QVector<QPointF>> &a, const QList<QVector<QPointF>> &b, QString &difference)
{
    if (a.size() != b.size()) {
        difference = QStringLiteral("%1 lines, expected %2").arg(a.size()).arg(b.size());
        return false;
    }
    for (int k = 0; k < a.size(); ++k) {
        // Sizes are compared first so that memcmp stays within both lines. Bytes are compared
        // because QPointF's own == tolerates small differences.
        if (a[k].size() != b[k].size()
            || std::memcmp(a[k].constData(), b[k].constData(), std::size_t(a[k].size()) * sizeof(QPointF)) != 0) {
            difference = QStringLiteral("line %1 differs (%2 points, expected %3)").arg(k).arg(a[k].size()).arg(b[k].size());
            return false;
        }
    }
    return true;
}

} // namespace

class PlacementReferenceTest : public QObject
{
    Q_OBJECT

private slots:
    void placementEqualsTheStraightforwardPlacement_data();
    void placementEqualsTheStraightforwardPlacement();
};

void PlacementReferenceTest::placementEqualsTheStraightforwardPlacement_data()
{
    QTest::addColumn<bool>("vortices");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dSep");
    QTest::addColumn<QPointF>("firstSeed");

    QTest::newRow("vortices, Euler, DSep 5") << true << int(Euler) << 5 << QPointF(40, 30);
    QTest::newRow("vortices, RK2, DSep 5") << true << int(RK2) << 5 << QPointF(40, 30);
    // The reference traces this mode exactly as RK2.
    QTest::newRow("vortices, Euler and RK2, DSep 10") << true << int(EulerRK2) << 10 << QPointF(11, 52);
    QTest::newRow("circles, Euler, DSep 5") << false << int(Euler) << 5 << QPointF(60, 20);
    QTest::newRow("circles, RK2, DSep 7") << false << int(RK2) << 7 << QPointF(5, 5);
}

void PlacementReferenceTest::placementEqualsTheStraightforwardPlacement()
{
    QFETCH(bool, vortices);
    QFETCH(int, mode);
    QFETCH(int, dSep);
    QFETCH(QPointF, firstSeed);

    const int width = 96;
    const int height = 72;
    const TexelField field = vortices ? vortexField(width, height) : TexelField::circles(width, height, 47.5, 33.0);
    // DTest 2.5 texels (the panel's default fraction of DSep 5), step 3 texels.
    EvenStreamlines placement;
    placement.setDSep(5);
    placement.setDTest(500);
    // DTest was set while DSep was 5; the row's own DSep follows, and the reference expects 2.5
    // texels in every row, also at DSep 7 and 10.
    placement.setDSep(dSep);
    placement.setStepSize(30);
    QVERIFY(placement.place(field.texels.data(), width, height, mode, firstSeed));

    ReferencePlacement reference(field, mode, dSep, 2.5f, 3.0f);
    const QList<QVector<QPointF>> expected = reference.place(firstSeed);
    int points = 0;
    for (const QVector<QPointF> &line : expected)
        points += line.size();
    // Without this, two nearly empty placements could agree and prove little.
    QVERIFY2(points > 200, "the field must hold a real placement");

    QString difference;
    QVERIFY2(sameBits(placement.lines(), expected, difference), qPrintable(difference));
}

int runPlacementReferenceTests(int argc, char **argv)
{
    PlacementReferenceTest tests;
    return execSelectedTests(&tests, argc, argv);
}

#include "PlacementReferenceTest.moc"
