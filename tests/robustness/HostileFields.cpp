/*
 * Builds, by name, the datasets that try a loader and a view with extreme input: fields that must
 * load, and grids that must be refused with a given message. Each entry starts from lattice or
 * field, which set the size and a function giving the record of node (i, j). Coordinates are then
 * replaced through xs and ys where needed, and hostile or refused adds what is expected. Positions
 * that xs and ys cannot express come from patchGrid, which edits the grid file and so must run
 * after the file is written.
 */
#include "HostileFields.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
const float largest = std::numeric_limits<float>::max();

// Nodes along x and y of the ordinary hostile fields: enough room for
// several evenly spaced lines at the default separation of 5 texels.
const int columns = 24;
const int rows = 20;

using Record = std::function<std::vector<float>(int i, int j)>;

// dimX x dimY nodes one unit apart, one scalar channel, records from record.
DatasetFiles lattice(int dimX, int dimY, Record record, bool yFastest = false)
{
    DatasetFiles files = DatasetFiles::uniform(dimX, dimY, 1.0f);
    // The scalar follows the three velocity components, so record must return four values, with
    // the scalar at index 3.
    files.scalarChannels = 1;
    files.yFastest = yFastest;
    files.record = std::move(record);
    return files;
}

DatasetFiles field(Record record, bool yFastest = false)
{
    return lattice(columns, rows, std::move(record), yFastest);
}

// Velocity (vx, vy, 0) and the scalar s at every node.
Record everywhere(float vx, float vy, float s)
{
    return [=](int, int) { return std::vector<float>{vx, vy, 0.0f, s}; };
}

// A flow around the middle of the lattice, the node's distance from the
// middle as its scalar.
std::vector<float> vortexAt(int i, int j)
{
    // The middle is node (12, 10), where velocity and scalar are both zero. Node (15, 14) has x =
    // 3 and y = 4, which gives velocity (-4, 3, 0) and scalar 5.
    const float x = float(i) - columns / 2.0f;
    const float y = float(j) - rows / 2.0f;
    return {-y, x, 0.0f, std::sqrt(x * x + y * y)};
}

// Replaces the record of a few nodes spread over the lattice (none on its border).
Record withSomeNodes(Record base, std::vector<float> replacement)
{
    // Captures by value, because the returned function runs long after base and replacement have
    // gone out of scope.
    return [=](int i, int j) {
        // Picks columns 3, 9, 15, 21 and rows 2, 7, 12, 17: 16 of the 480 nodes, each with
        // ordinary neighbours on all sides.
        if (i % 6 == 3 && j % 5 == 2)
            return replacement;
        return base(i, j);
    };
}

// Coordinates 0, 1, 1, 2, 3, 3, 3, 4, ...: some columns or rows share one.
std::vector<float> withRepeats(int count)
{
    std::vector<float> coordinates;
    float value = 0.0f;
    for (int k = 0; k < count; ++k) {
        coordinates.push_back(value);
        // The value stays put after every index with remainder 1, so that one is stored twice: k =
        // 0 to 8 gives 0, 1, 1, 2, 3, 3, 4, 5, 5. The sequence never decreases, which a grid must
        // not do to be accepted.
        if (k % 3 != 1)
            value += 1.0f;
    }
    return coordinates;
}

// Evenly spaced values with first and last themselves at the ends. The count must be at least 2,
// since count - 1 is the divisor.
std::vector<float> spread(int count, float first, float last)
{
    std::vector<float> coordinates;
    for (int k = 0; k < count; ++k) {
        // Weighted so that a span beyond the float range does not overflow.
        const float t = float(k) / float(count - 1);
        coordinates.push_back(first * (1.0f - t) + last * t);
    }
    return coordinates;
}

// Writes position p over the record of node (i, j) in the grid file.
void patchNode(const QString &gridPath, const DatasetFiles &files, int i, int j, float x, float y)
{
    // The index must follow the node order the file was written in. On a 24 x 20 lattice node (6,
    // 7) is number 7 * 24 + 6 = 174 with x fastest, but 6 * 20 + 7 = 127 with y fastest.
    const int index = files.yFastest ? i * files.dimY + j : j * files.dimX + i;
    QFile file(gridPath);
    // ReadWrite keeps the existing contents, where WriteOnly alone would truncate the file. If
    // opening or seeking fails, the grid stays as it was written.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(40 + 12 * qint64(index)))
        return;
    // Only x and y are replaced; the last 4 of the node's 12 bytes keep their value.
    char bytes[8];
    std::memcpy(bytes, &x, 4);
    std::memcpy(bytes + 4, &y, 4);
    file.write(bytes, 8);
}

HostileField hostile(const QString &name, DatasetFiles files, int expectations = HostileField::NoSpecialExpectation)
{
    HostileField entry;
    entry.name = name;
    entry.files = std::move(files);
    entry.expectations = expectations;
    return entry;
}

const QString badGrid = "+ Error reading grid file:%1: ";

RefusedGrid refused(const QString &name, DatasetFiles files, const QString &problem)
{
    RefusedGrid entry;
    entry.name = name;
    entry.files = std::move(files);
    // Joined with + instead of arg(), so that %1 survives: the path is not known until the files
    // are written.
    entry.errorLines = badGrid + problem + "\n\n";
    return entry;
}

} // namespace

// Names must be unique, because hostileField finds an entry by its name alone.
QVector<HostileField> hostileFields()
{
    const Record flow = everywhere(1.0f, 0.5f, 2.0f);
    const std::vector<float> notANumberRecord{notANumber, notANumber, notANumber, notANumber};
    QVector<HostileField> fields;

    // Values.
    fields << hostile("nan_everywhere", field(everywhere(notANumber, notANumber, notANumber)),
                      HostileField::NoSeededPoints | HostileField::NoEvenPoints);
    fields << hostile("nan_in_some_nodes", field(withSomeNodes(flow, notANumberRecord)));
    fields << hostile("nan_in_some_nodes_y_fastest", field(withSomeNodes(flow, notANumberRecord), true));
    // The left half, columns 0 to 11, loses its scalar while the velocity stays finite everywhere.
    fields << hostile("nan_in_the_scalar_only", field([](int i, int j) {
        std::vector<float> record = vortexAt(i, j);
        if (i < columns / 2)
            record[3] = notANumber;
        return record;
    }));
    // A line through the clicked point gets no farther than that point.
    fields << hostile("infinite_everywhere", field(everywhere(infinity, -infinity, -infinity)),
                      HostileField::SeededLinesStayPut);
    fields << hostile("infinite_in_some_nodes",
                      field(withSomeNodes(vortexAt, {infinity, -infinity, 0.0f, infinity})));
    // Signs alternate like a chessboard, so the difference between two direct neighbours overflows
    // to infinity, as does the square of any component.
    fields << hostile("enormous_everywhere", field([](int i, int j) {
        const float sign = (i + j) % 2 == 0 ? 1.0f : -1.0f;
        return std::vector<float>{sign * largest, -sign * largest, 0.0f, sign * largest};
    }), HostileField::UnitDirections);
    // 1e38 is itself a finite float, but its square is not, so a length computed naively in float
    // becomes infinite.
    fields << hostile("enormous_in_some_nodes", field(withSomeNodes(vortexAt, {1e38f, -1e38f, 0.0f, 1e38f})),
                      HostileField::UnitDirections);
    fields << hostile("zero_everywhere", field(everywhere(0.0f, 0.0f, 0.0f)),
                      HostileField::SeededLinesStayPut | HostileField::NoEvenPoints | HostileField::UnitDirections);
    // 1e-40 lies below the smallest normal float, about 1.2e-38, and its square underflows to
    // zero.
    fields << hostile("subnormal_everywhere", field(everywhere(1e-40f, -1e-40f, 1e-40f)),
                      HostileField::SeededLinesStayPut | HostileField::NoEvenPoints | HostileField::UnitDirections);
    // Just above the speed at which a trace stops: many tiny steps.
    fields << hostile("slow_everywhere", field(everywhere(1.5e-4f, 1.0e-4f, 1.0f)), HostileField::UnitDirections);

    // Grids.
    const int unitDirections = HostileField::UnitDirections;
    fields << hostile("one_row", lattice(32, 1, everywhere(1.0f, 0.0f, 1.0f)), unitDirections);
    fields << hostile("one_column", lattice(1, 32, everywhere(0.0f, 1.0f, 1.0f)), unitDirections);
    fields << hostile("one_node", lattice(1, 1, everywhere(1.0f, 1.0f, 1.0f)), unitDirections);
    // The vortex keeps its middle at (12, 10), outside these three columns: x runs from -12 to
    // -10, so no node stands still.
    fields << hostile("few_columns_y_fastest", lattice(3, 40, vortexAt, true), unitDirections);
    fields << hostile("two_by_two", lattice(2, 2, everywhere(1.0f, -1.0f, 1.0f)), unitDirections);

    DatasetFiles repeats = field(vortexAt);
    repeats.xs = withRepeats(columns);
    repeats.ys = withRepeats(rows);
    fields << hostile("repeated_coordinates", repeats, unitDirections);
    // hostile took a copy of the description, so this change does not reach the entry added above.
    repeats.yFastest = true;
    fields << hostile("repeated_coordinates_y_fastest", repeats, unitDirections);

    DatasetFiles point = field(vortexAt);
    // All nodes coincide, so both extents are zero, yet the records still differ because vortexAt
    // works from node indices.
    point.xs.assign(columns, 3.0f);
    point.ys.assign(rows, -2.0f);
    fields << hostile("every_node_in_one_place", point, unitDirections);

    DatasetFiles vast = field(vortexAt);
    // The span of 2e38 still fits in a float, whose largest value is about 3.4e38; the refused
    // grid of the same kind goes beyond it.
    vast.xs = spread(columns, -1e38f, 1e38f);
    vast.ys = spread(rows, -1e38f, 1e38f);
    fields << hostile("extent_near_the_float_range", vast);

    DatasetFiles minute = field(vortexAt);
    // The extent is a normal float, but one of its 23 column steps is about 4.3e-39, which is
    // subnormal.
    minute.xs = spread(columns, 0.0f, 1e-37f);
    minute.ys = spread(rows, 0.0f, 1e-37f);
    fields << hostile("minute_extent", minute, unitDirections);

    HostileField offLattice = hostile("interior_nodes_off_the_lattice", field(vortexAt));
    // The patch needs the dimensions and node order later, so it captures its own copy of the
    // description.
    const DatasetFiles offLatticeFiles = offLattice.files;
    offLattice.patchGrid = [offLatticeFiles](const QString &gridPath) {
        // Interior nodes only: one slightly moved, one carried past its neighbours, one not a
        // number and one infinite. Compare the refused grid whose very first node is not a number.
        patchNode(gridPath, offLatticeFiles, 5, 5, 5.3f, 4.8f);
        patchNode(gridPath, offLatticeFiles, 6, 7, 2.0f, 11.0f);
        patchNode(gridPath, offLatticeFiles, 10, 10, notANumber, notANumber);
        patchNode(gridPath, offLatticeFiles, 11, 12, infinity, -infinity);
    };
    fields << offLattice;
    return fields;
}

// Builds the whole list anew for each lookup and returns the first match.
HostileField hostileField(const QString &name)
{
    for (const HostileField &field : hostileFields()) {
        if (field.name == name)
            return field;
    }
    return HostileField();
}

// Each grid is paired with the one message expected for it, so where several steps go back, the
// text names the first.
QVector<RefusedGrid> refusedGrids()
{
    const Record flow = everywhere(1.0f, 0.0f, 1.0f);
    QVector<RefusedGrid> grids;

    DatasetFiles lastColumnBack = lattice(5, 4, flow);
    lastColumnBack.xs = {0.0f, 1.0f, 2.0f, 3.0f, 2.5f};
    grids << refused("last_column_steps_back", lastColumnBack,
                     "x of column 4 is less than x of column 3; x must grow along the columns.");

    DatasetFiles repeatThenBack = lattice(4, 6, flow);
    // Rows 1 and 2 share y = 1, which is allowed; the error has to name row 3, where 0.5 follows
    // 1.
    repeatThenBack.ys = {0.0f, 1.0f, 1.0f, 0.5f, 2.0f, 3.0f};
    grids << refused("row_repeats_then_steps_back", repeatThenBack,
                     "y of row 3 is less than y of row 2; y must grow along the rows.");

    // The node order in the file changes, but the message must still speak of y and rows.
    DatasetFiles yFastestBack = lattice(4, 5, flow, true);
    yFastestBack.ys = {0.0f, 1.0f, 2.0f, 1.5f, 3.0f};
    grids << refused("y_fastest_row_steps_back", yFastestBack,
                     "y of row 3 is less than y of row 2; y must grow along the rows.");

    DatasetFiles xReversed = lattice(4, 3, flow);
    xReversed.xs = {3.0f, 2.0f, 1.0f, 0.0f};
    grids << refused("x_reversed", xReversed,
                     "x of column 1 is less than x of column 0; x must grow along the columns.");

    DatasetFiles bothReversed = lattice(4, 3, flow);
    // Both axes are wrong, but only the x error is expected, so x has to be reported before y.
    bothReversed.xs = {3.0f, 2.0f, 1.0f, 0.0f};
    bothReversed.ys = {2.0f, 1.0f, 0.0f};
    grids << refused("both_axes_reversed", bothReversed,
                     "x of column 1 is less than x of column 0; x must grow along the columns.");

    DatasetFiles vast = lattice(6, 5, flow);
    // Every coordinate is finite and they grow, but largest - (-largest) overflows to infinity.
    vast.xs = spread(6, -largest, largest);
    grids << refused("extent_beyond_the_float_range", vast,
                     "the grid spans more than the float range; its extent is not a finite number.");

    RefusedGrid nanCorner = refused("first_node_not_a_number", lattice(3, 3, flow),
                                    "node 0 of the first row has a coordinate that is not a finite number.");
    const DatasetFiles nanCornerFiles = nanCorner.files;
    // Comparisons with a NaN are false, so a test for x stepping back would not notice this node
    // by itself.
    nanCorner.patchGrid = [nanCornerFiles](const QString &gridPath) {
        patchNode(gridPath, nanCornerFiles, 0, 0, notANumber, 0.0f);
    };
    grids << nanCorner;
    return grids;
}
