#pragma once

#include <QList>
#include <QPointF>
#include <QVector>

// Evenly spaced streamlines (after Jobard and Lefer, "Creating evenly-spaced
// streamlines of arbitrary density", 1997), placed over the vector texture.
// Needs no GL.
//
// Input: the vector texels, W x H records of three floats R, G, B, row-major
// with row stride W; R and G hold 0.5 + 0.5 x a unit direction, B the speed.
// W and H are the field's texel columns and rows (the view's texel raster,
// whatever order the grid file stores its nodes in). Texel (column c, row r)
// sits at the integer point (c, r) of texel space, x in [0, W), y in [0, H).
// The texels are spaced evenly over the world's bounding box, but a step
// along a row need not cover as much world as a step down a column (a 2 x 1
// domain of 64 x 64 nodes). Lines are therefore traced in placement space,
// which has the world's proportions: x is the texel column, y the texel row
// times rowScale (the world length of a row step over that of a column
// step). A placement unit is one texel along x, and as long in the world
// along y, so directions keep their true angles and DSep, DTest and the step
// size, given in texels along x, mean the same distance in every direction.
// With rowScale 1 placement space is texel space. The direction helpers, the
// distance tests and outsideTexture take placement coordinates; the seeds
// given to place() and the points of lines() and lineSeeds() are in texel
// units, as the view draws them.
//
// Placement starts from one seed and grows outwards: each accepted point
// queues two seed candidates, one on each side of the line at distance DSep,
// and candidates are traced first in, first out. When the queue runs dry the
// separation cells are visited in order (row by row): the centre of the next
// cell that holds no accepted point becomes a candidate and the queue starts
// again from it, so regions the lines cannot reach from the first seed (a
// first seed where the flow stands still, separate vortices, areas cut off by
// missing values) get lines too. A seed must be DSep away
// from every accepted point, a further point of a line DTest away. A half of
// a line ends at the texture border (the first outside point is kept), at a
// point too close to others, at a speed of 0.0005 or less, where no direction
// can be formed, or after halfPointLimit() points. Every candidate leaves one
// entry in lines(), empty when it was rejected.
//
// Missing data: a texel whose B is not a number has no velocity (the view
// writes NaN into R, G and B there). A
// point lies in the missing area when its nearest texel has none. No seed
// is taken there, and a line that steps into it ends at its edge (the last
// point lies on the edge, found by halving the step). The direction
// functions read missing texels as zero, so next to the edge the direction
// comes from the texels that have one.
//
// Closed orbits: a line also keeps half a step from its own earlier points
// (which only matters when DTest is smaller than that), so with a DTest near
// 0 a line on a closed orbit ends where it comes round to itself instead of
// circling on top of its own points.
//
// Usage: prepare(W, H) refuses when DTest is not below the step size; then
// place(texels, W, H, mode, firstSeed).
class EvenStreamlines
{
public:
    void setDSep(int value);        // texels; default 5
    void setDTest(int value);       // fraction value / 1000 of the DSep of this moment; default 2.5 texels
    void setStepSize(int value);    // value / 10 texels; default 3.0
    // All three at once, in texels.
    void setSpacing(int dSepTexels, float dTestTexels, float stepTexels);
    int getDSep() const { return dSep; }
    float getDTest() const { return dTest; }
    float getStepSize() const { return stepSize; }

    // Placement units per texel row (see above); 1 unless set. Takes effect
    // at the next prepare() or place(); a value that is not finite and
    // positive counts as 1.
    void setRowScale(double scale);
    double getRowScale() const { return rowScale; }
    // The row scale of a W x H raster over a world box worldWidth x
    // worldHeight: (worldHeight / (H - 1)) / (worldWidth / (W - 1)). Exactly 1
    // for a box whose rows and columns are spaced alike (to within rounding)
    // and for a raster of a single row or column.
    static double rowScaleFor(double worldWidth, double worldHeight, int width, int height);

    // Starts a calculation for a W x H texel field: empties the lines and the
    // seed queue and sizes the separation grid (W / DSep x H rowScale / DSep
    // cells, at least one of each). Returns false, keeping the separation cells, when
    // DTest is not below the step size: lines would then end after one step.
    bool prepare(int width, int height);

    // Runs prepare() and, when it agrees, places the lines from firstSeed
    // (texel coordinates) with the direction rule of mode: smoothedDirection
    // for Euler, heunDirection for RK2 and EulerRK2. Returns false without
    // lines when prepare() refuses or the field is missing or empty.
    bool place(const float *vectorTexels, int width, int height, int mode, QPointF firstSeed);

    // Removes the lines and the separation grid.
    void clear();

    // The field closes the circle of longitudes: its last column is its
    // first a turn on, so column c + W - 1 is column c. Lines cross that
    // seam and go on, their points beyond the field's left or right side
    // (texel x outside 0 ... W - 1); seeds start within it. Off unless set.
    void setPeriodic(bool value) { periodic = value; }

    // Finished lines, points in texel units, in placement order.
    const QList<QVector<QPointF>> &lines() const { return evenStreamlines; }
    // The candidate each entry of lines() was traced from.
    const QVector<QPointF> &lineSeeds() const { return seedOfLine; }
    int getCellColumns() const { return cellColumns; }
    int getCellRows() const { return cellRows; }

    // The field the direction functions read; place() sets it.
    void setField(const float *vectorTexels, int width, int height);

    // Direction decoded from the texel at (column, row): x = (0.5 - G) * 2,
    // y = (0.5 - R) * (-2); magnitude B. All 0 outside the field.
    float texelDirectionX(int column, int row) const;
    float texelDirectionY(int column, int row) const;
    float texelMagnitude(int column, int row) const;
    // Texel x of a periodic field taken into its turn [0, W - 1); x itself otherwise.
    double inTurn(double x) const;
    // Bilinear mix of the four texel directions around placement point
    // (x, y); not normalised.
    QPointF sampleDirection(float x, float y) const;
    // Unit sum of the direction over the 3 x 3 positions one texel column and
    // one texel row apart around (x, y) that lie inside the field.
    QPointF smoothedDirection(float x, float y) const;
    // Unit sum of the direction at (x, y) and at one step along it, taken
    // the way the line travels: along = 1 downstream, -1 upstream (one step
    // against the direction). The sum is formed at the point the step reaches,
    // so that the chord follows the curve on either side of the seed.
    QPointF heunDirection(float x, float y, float along = 1.0f) const;
    // Both direction functions give (NaN, NaN) where the sum is zero or not finite.

    // x < 0, y < 0, x >= W or y >= H rowScale, or a coordinate that is not a number.
    bool outsideTexture(const QPointF &p) const;
    // The texel nearest to p (within the field) has no velocity.
    bool missingAt(const QPointF &p) const;
    // The point nearest to the missing area on the segment from present
    // (not missing) towards missing, to within 1/4096 of the segment.
    QPointF edgeOfData(QPointF present, QPointF missing) const;
    // True when no accepted point in the 3 x 3 cells around (cx, cy) is closer
    // to p than d.
    bool farEnough(const QPointF &p, int cx, int cy, float d) const;
    // True when no accepted point in cell (cx, cy) is closer to p than d
    // (a cell outside the grid is clear).
    bool cellClear(const QPointF &p, int cx, int cy, float d) const;
    // True when no point of the line being traced in the 3 x 3 cells around
    // (cx, cy) is closer to p than half a step.
    bool clearOfOwnLine(const QPointF &p, int cx, int cy) const;

    // Most points one half of a line may add: enough for a path of
    // 4 x (W + Y) x max(W, Y) texels, Y = H rowScale. A backstop: the distance tests end every
    // line long before.
    int halfPointLimit() const;

private:
    struct FiledPoint
    {
        QPointF point;
        int line;       // index in lines() of the line it belongs to
    };

    // Traces candidate into line and appends it to lines() and lineSeeds().
    void traceCandidate(const QPointF &candidate, QVector<QPointF> &line);
    // Traces the queued candidates first in, first out until the queue is empty.
    void traceQueuedCandidates(QVector<QPointF> &line);
    // Middle of separation cell cx + cy * cellColumns, placement coordinates.
    QPointF cellCentre(int cell) const;
    void traceEvenStreamline(QPointF seed, QVector<QPointF> &line);
    // Extends the line from p0 downstream (direction +1) or upstream (-1);
    // upstream points are gathered in reverse order.
    void traceHalf(QPointF p0, double direction, QVector<QPointF> &points);
    // The direction of the rule at p, for a step downstream (along = 1) or upstream (-1).
    QPointF stepDirection(const QPointF &p, double along) const;
    void queueCandidates(const QPointF &p, const QPointF &direction);
    int cellColumn(double x) const;
    int cellRow(double y) const;
    void file(const QPointF &p);
    // Starts loading the texels and separation cells that the tests of a
    // point at p and the direction there read; changes nothing.
    void prefetchAround(const QPointF &p, int cx, int cy) const;
    // Bilinear mix of the four texel directions around texel position (column, row).
    QPointF sampleTexelDirection(float column, float row) const;
    // Texel units to placement units and back.
    QPointF toPlacement(const QPointF &texel) const;
    QPointF toTexels(const QPointF &placement) const;
    // The texel row of placement y.
    double rowOf(double y) const { return y / rowScale; }
    // The R, G, B record of texel (column, row); null outside the field.
    const float *texelAt(int column, int row) const;
    static bool missingTexel(const float *texel);
    static float directionX(const float *texel);
    static float directionY(const float *texel);

    int dSep = 5;                   // texels
    float dTest = 2.5f;             // texels
    float stepSize = 3.0f;          // texels
    int cellColumns = 0;
    int cellRows = 0;
    double rowScale = 1.0;          // placement units per texel row
    double extentY = 0.0;           // H rowScale: the field's height in placement units
    // Cell cx + cy * cellColumns holds the accepted points that fall in it, in
    // acceptance order; a cell is at least DSep placement units wide and high.
    QVector<QVector<FiledPoint>> separationCells;
    int currentLine = 0;            // index in lines() of the line being traced
    QVector<QPointF> seedQueue;     // candidates; entries before seedQueueHead are done
    int seedQueueHead = 0;
    QList<QVector<QPointF>> evenStreamlines;
    QVector<QPointF> seedOfLine;
    QVector<QPointF> upstreamPoints;    // scratch of traceEvenStreamline

    const float *texels = nullptr;  // not owned
    int fieldWidth = 0;             // W, texels
    bool periodic = false;
    int fieldHeight = 0;            // H, texels
    int directionRule = 0;          // StreamlineMode
};
