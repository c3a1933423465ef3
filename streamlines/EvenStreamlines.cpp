#include "streamlines/EvenStreamlines.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "streamlines/StreamlineMode.h"

namespace {

const float minimumSpeed = 0.0005f;

// Asks the processor to start loading the cache line at address; a hint that
// changes no result. address must point into an existing object.
inline void prefetchForReading(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 0, 3);
#else
    (void)address;
#endif
}

QPointF noDirection()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return QPointF(nan, nan);
}

bool isFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// s / |s|, or no direction when s has no usable length.
QPointF unit(const QPointF &s)
{
    const double length = std::sqrt(s.x() * s.x() + s.y() * s.y());
    if (!(length > 0.0) || !std::isfinite(length))
        return noDirection();
    return s / length;
}

} // namespace

void EvenStreamlines::setDSep(int value)
{
    dSep = value;
}

void EvenStreamlines::setDTest(int value)
{
    dTest = float((value / 1000.0) * dSep);
}

void EvenStreamlines::setSpacing(int dSepTexels, float dTestTexels, float stepTexels)
{
    dSep = dSepTexels;
    dTest = dTestTexels;
    stepSize = stepTexels;
}

void EvenStreamlines::setStepSize(int value)
{
    stepSize = float(value / 10.0);
}

void EvenStreamlines::setRowScale(double scale)
{
    rowScale = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

double EvenStreamlines::rowScaleFor(double worldWidth, double worldHeight, int width, int height)
{
    if (width < 2 || height < 2)
        return 1.0;
    const double scale = (worldHeight / (height - 1)) / (worldWidth / (width - 1));
    if (!std::isfinite(scale) || !(scale > 0.0))
        return 1.0;
    // Spacings alike but for rounding (127 columns over 2, 64 rows over 1)
    // place exactly as on a grid whose spacings are equal.
    return std::fabs(scale - 1.0) < 1e-6 ? 1.0 : scale;
}

QPointF EvenStreamlines::toPlacement(const QPointF &texel) const
{
    return rowScale == 1.0 ? texel : QPointF(texel.x(), texel.y() * rowScale);
}

QPointF EvenStreamlines::toTexels(const QPointF &placement) const
{
    return rowScale == 1.0 ? placement : QPointF(placement.x(), placement.y() / rowScale);
}

void EvenStreamlines::clear()
{
    evenStreamlines.clear();
    seedOfLine.clear();
    separationCells.clear();
    separationCells.squeeze();
    seedQueue.clear();
    seedQueueHead = 0;
}

bool EvenStreamlines::prepare(int width, int height)
{
    seedQueue.clear();
    seedQueueHead = 0;
    evenStreamlines.clear();
    seedOfLine.clear();
    // A DSep beyond the field would leave no cell; one cell then spans the field.
    const int cellSize = std::max(dSep, 1);
    extentY = height * rowScale;
    cellColumns = std::max(width / cellSize, 1);
    cellRows = std::max(int(extentY / cellSize), 1);
    return dTest < stepSize;
}

bool EvenStreamlines::place(const float *vectorTexels, int width, int height, int mode,
                            QPointF firstSeed)
{
    if (!prepare(width, height) || vectorTexels == nullptr || width < 1 || height < 1)
        return false;
    setField(vectorTexels, width, height);
    directionRule = mode;
    separationCells = QVector<QVector<FiledPoint>>(cellColumns * cellRows);

    QVector<QPointF> line;
    traceCandidate(toPlacement(firstSeed), line);
    seedOfLine.last() = firstSeed;     // as given, not rounded through placement units
    traceQueuedCandidates(line);
    // The queue only reaches what grows from lines already placed: a first
    // seed without flow, separate vortices and regions cut off by missing
    // values stay empty. A cell of the separation grid that no line occupies
    // seeds again from its centre, in cell order, until every cell is either
    // occupied or refused its seed.
    const int cellCount = cellColumns * cellRows;
    for (int cell = 0; cell < cellCount; ++cell) {
        if (!separationCells[cell].isEmpty())
            continue;
        traceCandidate(cellCentre(cell), line);
        traceQueuedCandidates(line);
    }
    seedQueue.clear();
    seedQueueHead = 0;
    return true;
}

void EvenStreamlines::traceCandidate(const QPointF &candidate, QVector<QPointF> &line)
{
    line.clear();
    traceEvenStreamline(candidate, line);
    if (rowScale != 1.0) {
        for (QPointF &point : line)
            point = toTexels(point);
    }
    evenStreamlines.append(line);
    seedOfLine.append(toTexels(candidate));
}

void EvenStreamlines::traceQueuedCandidates(QVector<QPointF> &line)
{
    while (seedQueueHead < seedQueue.size()) {
        // traceCandidate appends to the queue; the candidate is copied first.
        const QPointF candidate = seedQueue[seedQueueHead];
        traceCandidate(candidate, line);
        ++seedQueueHead;
    }
    seedQueue.clear();
    seedQueueHead = 0;
}

QPointF EvenStreamlines::cellCentre(int cell) const
{
    const int cx = cell % cellColumns;
    const int cy = cell / cellColumns;
    return QPointF((cx + 0.5) * fieldWidth / cellColumns, (cy + 0.5) * extentY / cellRows);
}

void EvenStreamlines::setField(const float *vectorTexels, int width, int height)
{
    texels = vectorTexels;
    fieldWidth = width;
    fieldHeight = height;
    extentY = height * rowScale;
}

void EvenStreamlines::traceEvenStreamline(QPointF seed, QVector<QPointF> &line)
{
    seed.setX(inTurn(seed.x()));
    if (outsideTexture(seed))
        return;
    if (!(texelMagnitude(int(seed.x()), int(rowOf(seed.y()))) > minimumSpeed) || missingAt(seed))
        return;
    if (!farEnough(seed, cellColumn(seed.x()), cellRow(seed.y()), float(dSep)))
        return;
    currentLine = evenStreamlines.size();
    file(seed);
    line.append(seed);
    traceHalf(seed, 1.0, line);

    upstreamPoints.clear();
    traceHalf(seed, -1.0, upstreamPoints);
    if (!upstreamPoints.isEmpty()) {
        QVector<QPointF> joined;
        joined.reserve(upstreamPoints.size() + line.size());
        std::reverse_copy(upstreamPoints.begin(), upstreamPoints.end(), std::back_inserter(joined));
        joined += line;
        line.swap(joined);
    }
}

void EvenStreamlines::traceHalf(QPointF p, double direction, QVector<QPointF> &points)
{
    const int limit = halfPointLimit();
    for (int added = 0; added < limit; ++added) {
        const QPointF d = stepDirection(p, direction);
        queueCandidates(p, d);
        if (!isFinite(d))
            return;
        const QPointF q = p + d * (stepSize * direction);
        if (outsideTexture(q)) {
            points.append(q);
            return;
        }
        if (missingAt(q)) {
            // The line ends at the edge of the missing area, as at the border.
            const QPointF edge = edgeOfData(p, q);
            if (edge != p)
                points.append(edge);
            return;
        }
        const int cx = cellColumn(q.x());
        const int cy = cellRow(q.y());
        // On a large field q's texels and cells are far away in memory: their
        // loading starts now and overlaps the tests below.
        prefetchAround(q, cx, cy);
        if (!farEnough(q, cx, cy, dTest))
            return;
        if (dTest < 0.5f * stepSize && !clearOfOwnLine(q, cx, cy))
            return;
        // A missing texel below q is not a slow one: the nearest texel decided above.
        const float speed = texelMagnitude(int(q.x()), int(rowOf(q.y())));
        if (!(speed > minimumSpeed) && !std::isnan(speed))
            return;
        points.append(q);
        file(q);
        p = q;
    }
}

QPointF EvenStreamlines::stepDirection(const QPointF &p, double along) const
{
    const float x = float(p.x());
    const float y = float(p.y());
    return directionRule == Euler ? smoothedDirection(x, y) : heunDirection(x, y, float(along));
}

void EvenStreamlines::queueCandidates(const QPointF &p, const QPointF &d)
{
    // Without a direction the candidates are not numbers and are rejected when traced.
    seedQueue.append(QPointF(p.x() + d.y() * dSep, p.y() - d.x() * dSep));
    seedQueue.append(QPointF(p.x() - d.y() * dSep, p.y() + d.x() * dSep));
}

bool EvenStreamlines::outsideTexture(const QPointF &p) const
{
    // Around a globe a line leaves only at the poles.
    const bool across = periodic ? std::isfinite(p.x()) : p.x() >= 0.0 && p.x() < fieldWidth;
    return !(across && p.y() >= 0.0 && p.y() < extentY);
}

double EvenStreamlines::inTurn(double x) const
{
    const double turn = fieldWidth - 1;
    if (!periodic || !(turn > 0.0) || !std::isfinite(x) || (x >= 0.0 && x < turn))
        return x;
    return x - turn * std::floor(x / turn);
}

bool EvenStreamlines::farEnough(const QPointF &p, int cx, int cy, float d) const
{
    static const int order[9][2] = {
        {0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const auto &offset : order) {
        if (!cellClear(p, cx + offset[0], cy + offset[1], d))
            return false;
    }
    return true;
}

bool EvenStreamlines::cellClear(const QPointF &p, int cx, int cy, float d) const
{
    if (cx < 0 || cy < 0 || cx >= cellColumns || cy >= cellRows)
        return true;
    const float limit = d * d;
    for (const FiledPoint &filed : separationCells[cx + cy * cellColumns]) {
        const double dx = inTurn(p.x()) - inTurn(filed.point.x());
        const double dy = p.y() - filed.point.y();
        if (dx * dx + dy * dy < limit)
            return false;
    }
    return true;
}

bool EvenStreamlines::clearOfOwnLine(const QPointF &p, int cx, int cy) const
{
    const float halfStep = 0.5f * stepSize;
    const float limit = halfStep * halfStep;
    for (int y = cy - 1; y <= cy + 1; ++y) {
        for (int x = cx - 1; x <= cx + 1; ++x) {
            if (x < 0 || y < 0 || x >= cellColumns || y >= cellRows)
                continue;
            for (const FiledPoint &filed : separationCells[x + y * cellColumns]) {
                const double dx = inTurn(p.x()) - inTurn(filed.point.x());
                const double dy = p.y() - filed.point.y();
                if (filed.line == currentLine && dx * dx + dy * dy < limit)
                    return false;
            }
        }
    }
    return true;
}

int EvenStreamlines::cellColumn(double x) const
{
    return std::min(int(inTurn(x) * cellColumns / fieldWidth), cellColumns - 1);
}

int EvenStreamlines::cellRow(double y) const
{
    return std::min(int(y * cellRows / extentY), cellRows - 1);
}

void EvenStreamlines::file(const QPointF &p)
{
    separationCells[cellColumn(p.x()) + cellRow(p.y()) * cellColumns].append({p, currentLine});
}

void EvenStreamlines::prefetchAround(const QPointF &p, int cx, int cy) const
{
    // The 4 x 4 texels the smoothed direction at p reads, row by row.
    const int column = int(inTurn(p.x()));
    const int row = int(rowOf(p.y()));
    const int firstColumn = std::max(column - 1, 0);
    const int lastColumn = std::min(column + 2, fieldWidth - 1);
    for (int r = std::max(row - 1, 0); r <= std::min(row + 2, fieldHeight - 1); ++r) {
        const float *texelRow = texels + std::size_t(r) * std::size_t(fieldWidth) * 3;
        prefetchForReading(texelRow + firstColumn * 3);
        prefetchForReading(texelRow + lastColumn * 3 + 2);
    }
    // The 3 x 3 cells of the distance test around (cx, cy), the cell of p.
    const QVector<FiledPoint> *cells = separationCells.constData();
    for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, cellRows - 1); ++y) {
        prefetchForReading(cells + std::max(cx - 1, 0) + y * cellColumns);
        prefetchForReading(cells + std::min(cx + 1, cellColumns - 1) + y * cellColumns);
    }
}

int EvenStreamlines::halfPointLimit() const
{
    const double path = 4.0 * (double(fieldWidth) + extentY) * std::max(double(fieldWidth), extentY);
    const double limit = std::ceil(path / stepSize);
    if (!(limit >= 1.0))
        return 1;
    return int(std::min(limit, double(std::numeric_limits<int>::max())));
}

const float *EvenStreamlines::texelAt(int column, int row) const
{
    if (periodic && fieldWidth > 1 && (column < 0 || column >= fieldWidth - 1)) {
        const int turn = fieldWidth - 1;
        column = ((column % turn) + turn) % turn;
    }
    if (column < 0 || row < 0 || column >= fieldWidth || row >= fieldHeight || !texels)
        return nullptr;
    return texels + (std::size_t(row) * fieldWidth + column) * 3;
}

bool EvenStreamlines::missingAt(const QPointF &p) const
{
    // The texel nearest to p, as the picture's no-data area follows the texels.
    const int column = std::max(0, std::min(fieldWidth - 1, int(std::lround(inTurn(p.x())))));
    const int row = std::max(0, std::min(fieldHeight - 1, int(std::lround(rowOf(p.y())))));
    const float *texel = texelAt(column, row);
    return texel != nullptr && missingTexel(texel);
}

QPointF EvenStreamlines::edgeOfData(QPointF present, QPointF missing) const
{
    // Halving the step 12 times puts the end within step / 4096 of the edge.
    for (int k = 0; k < 12; ++k) {
        const QPointF middle = (present + missing) * 0.5;
        if (missingAt(middle))
            missing = middle;
        else
            present = middle;
    }
    return present;
}

bool EvenStreamlines::missingTexel(const float *texel)
{
    // Only a missing velocity makes B, its length, not a number.
    return std::isnan(texel[2]);
}

// The decoders narrow to float; a texel outside the field, or one without a
// velocity, reads as zero, so directions next to missing data come from the
// texels that hold one.
float EvenStreamlines::directionX(const float *texel)
{
    return texel && !missingTexel(texel) ? float((0.5 - texel[1]) * 2) : 0.0f;
}

float EvenStreamlines::directionY(const float *texel)
{
    return texel && !missingTexel(texel) ? float((0.5 - texel[0]) * (-2)) : 0.0f;
}

float EvenStreamlines::texelDirectionX(int column, int row) const
{
    return directionX(texelAt(column, row));
}

float EvenStreamlines::texelDirectionY(int column, int row) const
{
    return directionY(texelAt(column, row));
}

float EvenStreamlines::texelMagnitude(int column, int row) const
{
    const float *texel = texelAt(column, row);
    return texel ? texel[2] : 0.0f;
}

QPointF EvenStreamlines::sampleDirection(float x, float y) const
{
    return sampleTexelDirection(x, float(rowOf(y)));
}

QPointF EvenStreamlines::sampleTexelDirection(float across, float y) const
{
    const float x = float(inTurn(across));
    const float fi = std::floor(x);
    const float fj = std::floor(y);
    // Far outside the field every texel reads as zero; keep the index in range of int.
    if (!(fi >= -2.0f && fj >= -2.0f && fi <= fieldWidth && fj <= fieldHeight))
        return QPointF(0.0, 0.0);
    const int i = int(fi);
    const int j = int(fj);
    const float fx = x - fi;
    const float fy = y - fj;
    auto texel = [this](int c, int r) {
        const float *rgb = texelAt(c, r);
        return QPointF(directionX(rgb), directionY(rgb));
    };
    return texel(i, j) * ((1 - fx) * (1 - fy)) + texel(i + 1, j) * (fx * (1 - fy))
         + texel(i, j + 1) * ((1 - fx) * fy) + texel(i + 1, j + 1) * (fx * fy);
}

QPointF EvenStreamlines::smoothedDirection(float x, float placementY) const
{
    // One texel row apart along y: the 3 x 3 texels around the point.
    const float y = float(rowOf(placementY));
    const bool rowBelow = y < fieldHeight - 1;     // row y + 1
    const bool rowAbove = y > 0;                   // row y - 1
    const bool columnLeft = periodic || x > 0;
    const bool columnRight = periodic || x < fieldWidth - 1;
    QPointF sum(0.0, 0.0);
    for (int b = 1; b >= -1; --b) {
        if ((b == 1 && !rowBelow) || (b == -1 && !rowAbove))
            continue;
        for (int a = -1; a <= 1; ++a) {
            if ((a == -1 && !columnLeft) || (a == 1 && !columnRight))
                continue;
            sum += sampleTexelDirection(x + a, y + b);
        }
    }
    return unit(sum);
}

QPointF EvenStreamlines::heunDirection(float x, float y, float along) const
{
    // Upstream the predictor must step against the flow: the direction one
    // step downstream belongs to the chord on the other side of (x, y), and
    // averaging with it leaves an error of the order of Euler's.
    const QPointF u = sampleDirection(x, y);
    const double reach = double(stepSize) * along;
    const QPointF w = sampleDirection(float(x + u.x() * reach), float(y + u.y() * reach));
    return unit(u + w);
}
