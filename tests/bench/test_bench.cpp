/*
 * Tests the benchmark's helpers with made-up input: option parsing, the text file of lines, the
 * bilinear yardstick, the cost table with its summary, and the peak memory reading. figure()
 * builds entries with round times, so that the expected costs can be worked out by hand. They go
 * into a BenchTable, and printed() catches the text of the table or of BenchSummary in a temporary
 * file, where the tests search for pieces of it. The line dump is read back from disk, and the
 * yardstick is held against a field whose interpolated values are known.
 */
#include "bench/BenchOptions.h"
#include "bench/BenchSummary.h"
#include "bench/BenchTable.h"
#include "bench/BilinearYardstick.h"
#include "bench/FieldBenchmark.h"
#include "bench/LineDump.h"
#include "bench/PeakMemory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ConsoleCapture.h"

// QTest keeps the columns of a data table by meta-type, and QFETCH reads them back by type. Types
// that Qt does not know must be declared to it first, outside of any namespace.
Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Collects what a print function writes to a FILE as a string. The function must leave the file
// position at the end of its output, because that position is taken as the length.
std::string printed(const std::function<void(std::FILE *)> &print)
{
    std::FILE *file = std::tmpfile();
    print(file);
    std::string text(size_t(std::ftell(file)), '\0');
    // Besides going back to the start, rewind is the positioning call that C demands between
    // writing to a stream and reading from it.
    std::rewind(file);
    const size_t read = std::fread(&text[0], 1, text.size(), file);
    std::fclose(file);
    text.resize(read);
    return text;
}

// A figure whose wall-clock time is twice its CPU time.
BenchFigure figure(const std::string &name, int size, double cpuMillis, double units, const std::string &unit)
{
    BenchFigure result;
    result.name = name;
    result.size = size;
    result.cpuMillis = cpuMillis;
    // Costs by wall-clock and by CPU time then differ by a factor of 2, so a test notices when the
    // wrong one is used: 2 ms over 4096 nodes are 488.28 ns/node of CPU time, but 976.56 of
    // wall-clock time.
    result.wallMillis = 2.0 * cpuMillis;
    result.units = units;
    result.costUnit = unit;
    return result;
}

} // namespace

class BenchTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs the private slots as tests. The slot ending in _data is no test itself: it fills
    // the rows for the slot it is named after, which then runs once per row.
    void optionsAreParsed_data();
    void optionsAreParsed();
    void lineDumpHoldsSizeTimeAndPointsOfEveryLine();
    void lineDumpReportsAFileItCannotWrite();
    void yardstickReproducesALinearField();
    void summaryHoldsFiguresAgainstTheirAims();
    void tableShowsCostPerUnitAndFramesPerSecond();
    void peakMemoryCanBeLowered();
};

void BenchTest::optionsAreParsed_data()
{
    QTest::addColumn<std::vector<std::string>>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<std::vector<int>>("sizes");
    QTest::addColumn<int>("reps");
    QTest::addColumn<std::vector<int>>("dSeps");

    const std::vector<int> defaultSizes{256, 512, 1024, 2048};
    const std::vector<int> defaultDSeps{5, 10};
    QTest::newRow("defaults") << std::vector<std::string>{} << true << defaultSizes << 5 << defaultDSeps;
    QTest::newRow("quick run") << std::vector<std::string>{"--sizes", "64,128", "--reps", "1", "--dseps", "7"}
                               << true << std::vector<int>{64, 128} << 1 << std::vector<int>{7};
    // Refused rows repeat the defaults just to fill their columns: the test compares these values
    // when the arguments are accepted, and not otherwise.
    QTest::newRow("no repetition") << std::vector<std::string>{"--reps", "0"} << false << defaultSizes << 5
                                   << defaultDSeps;
    QTest::newRow("empty size") << std::vector<std::string>{"--sizes", "64,,128"} << false << defaultSizes << 5
                                << defaultDSeps;
    QTest::newRow("size of one node") << std::vector<std::string>{"--sizes", "1"} << false << defaultSizes << 5
                                      << defaultDSeps;
    // The digit in front does not rescue the value: a number with text left over after it is
    // refused.
    QTest::newRow("not a number") << std::vector<std::string>{"--reps", "3x"} << false << defaultSizes << 5
                                  << defaultDSeps;
    QTest::newRow("missing value") << std::vector<std::string>{"--reps"} << false << defaultSizes << 5
                                   << defaultDSeps;
    QTest::newRow("unknown option") << std::vector<std::string>{"--fast"} << false << defaultSizes << 5
                                    << defaultDSeps;
}

void BenchTest::optionsAreParsed()
{
    QFETCH(std::vector<std::string>, arguments);
    QFETCH(bool, accepted);
    QFETCH(std::vector<int>, sizes);
    QFETCH(int, reps);
    QFETCH(std::vector<int>, dSeps);

    BenchOptions options;
    std::string error;
    QCOMPARE(options.parse(arguments, error), accepted);
    // Result and message must agree: a refusal explains itself, and an accepted command line
    // leaves the error empty.
    QCOMPARE(error.empty(), accepted);
    if (accepted) {
        QCOMPARE(options.sizes, sizes);
        QCOMPARE(options.reps, reps);
        QCOMPARE(options.dSeps, dSeps);
    }
}

void BenchTest::lineDumpHoldsSizeTimeAndPointsOfEveryLine()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("lines.txt"));
    QList<QVector<QPointF>> lines;
    lines.append({QPointF(1.0, 2.0), QPointF(3.5, 4.25)});
    lines.append(QVector<QPointF>());       // a rejected candidate
    // Neither 0.1 nor 1/3 has a finite binary form, so they read back equal only if the dump
    // writes enough digits.
    lines.append({QPointF(0.1, 1.0 / 3.0)});
    QVERIFY(LineDump::write(path.toStdString(), lines, 640, 480, 12.5));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Splitting at the line ends gives six pieces: the header, two points, the blank separator,
    // one point, and an empty piece after the last line end.
    const QList<QByteArray> text = file.readAll().split('\n');
    // The rejected candidate leaves no trace: one blank line between the two lines.
    QCOMPARE(text.size(), 6);
    QCOMPARE(text[0], QByteArray("# 640 480 12.500"));
    QCOMPARE(text[1], QByteArray("1 2"));
    QCOMPARE(text[2], QByteArray("3.5 4.25"));
    QCOMPARE(text[3], QByteArray());
    // The points read back exactly.
    const QList<QByteArray> last = text[4].split(' ');
    QCOMPARE(last.size(), 2);
    QCOMPARE(last[0].toDouble(), 0.1);
    QCOMPARE(last[1].toDouble(), 1.0 / 3.0);
    QCOMPARE(text[5], QByteArray());
}

void BenchTest::lineDumpReportsAFileItCannotWrite()
{
    ConsoleCapture console;
    QVERIFY(!LineDump::write("/nonexistent-folder/lines.txt", {}, 4, 4, 1.0));
    console.stop();
    QCOMPARE(console.err(), std::string("+ Cannot write the lines to '/nonexistent-folder/lines.txt'.\n"));
}

void BenchTest::yardstickReproducesALinearField()
{
    // Bilinear interpolation is exact on a linear field, on the top row
    // (the grid's last row) and in the first column as well.
    const int dimX = 5;
    const int dimY = 4;
    std::vector<float> values;
    for (int j = 0; j < dimY; ++j) {
        for (int i = 0; i < dimX; ++i)
            values.push_back(2.0f * i + 3.0f * j + 1.0f);
    }
    const int width = 8;
    const int height = 6;
    // The field's smallest value is 1, so a texel that resample leaves unwritten keeps its -1 and
    // fails the comparison.
    std::vector<float> texels(size_t(width * height), -1.0f);
    BilinearYardstick::resample(values.data(), dimX, dimY, width, height, texels.data());
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Texel c = 4, r = 3 lies at u = 4/8 * 4 = 2 and v = (1 - 3/6) * 3 = 1.5, where the
            // field is 4 + 4.5 + 1 = 9.5. Texel rows run against the grid rows: r = 0 gives v = 3,
            // the last one.
            const double u = double(c) / width * (dimX - 1);
            const double v = (1.0 - double(r) / height) * (dimY - 1);
            // The texels reach 17, where neighbouring floats are about 2e-6 apart, so the
            // tolerance leaves room for a few rounding steps.
            QVERIFY2(std::fabs(texels[size_t(r * width + c)] - (2.0 * u + 3.0 * v + 1.0)) < 1e-5,
                     qPrintable(QStringLiteral("texel %1, %2").arg(c).arg(r)));
        }
    }
}

void BenchTest::summaryHoldsFiguresAgainstTheirAims()
{
    BenchTable table;
    // 10 ns per texel of CPU time on the small field, 25 on the large one.
    table.add(figure(FieldBenchmark::allTexels, 256, 10.0, 1.0e6, "ns/texel"));
    table.add(figure(FieldBenchmark::allTexels, 1024, 400.0, 16.0e6, "ns/texel"));
    // 1000 ns per step, then 1900.
    table.add(figure(FieldBenchmark::eulerTrace, 256, 10.0, 1.0e4, "ns/step"));
    table.add(figure(FieldBenchmark::eulerTrace, 1024, 19.0, 1.0e4, "ns/step"));
    table.add(figure(FieldBenchmark::opening, 1024, 600.0, 1.0e6, "ns/node"));     // 1200 ms wall
    // Here the two figures of one field size are compared: 0.5 ms against the yardstick's 0.25 is
    // x 2.00 on the small field, 10 against 2.5 is x 4.00 on the large one.
    table.add(figure(FieldBenchmark::oneChannelTexels, 256, 0.5, 1.0, "ns/texel"));
    table.add(figure(FieldBenchmark::yardstick, 256, 0.25, 1.0, "ns/texel"));
    table.add(figure(FieldBenchmark::oneChannelTexels, 1024, 10.0, 1.0, "ns/texel"));
    table.add(figure(FieldBenchmark::yardstick, 1024, 2.5, 1.0, "ns/texel"));
    // Idle spans: the wall-clock time is twice the CPU time unless set here.
    table.add(figure(FieldBenchmark::idleWithoutDataset, 0, 300.0, 0.0, BenchFigure::percentOfCore));
    BenchFigure quiet = figure(FieldBenchmark::idleWithDataset, 256, 90.0, 0.0, BenchFigure::percentOfCore);
    // 90 ms of CPU time in 3000 ms are 3 % of a core. The doubled time from figure() would make it
    // 50 %, like the other idle spans.
    quiet.wallMillis = 3000.0;
    table.add(quiet);
    table.add(figure(FieldBenchmark::idleWithDataset, 1024, 1500.0, 0.0, BenchFigure::percentOfCore));

    const std::string summary = printed([&](std::FILE *out) {
        BenchSummary::print(table, {256, 1024}, {5}, out);
    });
    // Gives the output from the first match of start to the end of that line. Without a match the
    // result is empty, and a search for expected text in it fails. The blanks and the word "shown"
    // in the arguments matter, since several lines name the same field size.
    auto lineOf = [&](const std::string &start) {
        const size_t at = summary.find(start);
        return at == std::string::npos ? std::string() : summary.substr(at, summary.find('\n', at) - at);
    };
    const std::string texels = lineOf("  " + std::string(FieldBenchmark::allTexels));
    // 400 ms over 16 million texels are 25 ns, 2.5 times the 10 ns of the small field. CPU time
    // counts here; wall-clock time would give 20 and 50.
    QVERIFY2(texels.find("10.00 ->     25.00 ns/texel   x 2.50  MISSED") != std::string::npos, texels.c_str());
    QVERIFY(lineOf("  " + std::string(FieldBenchmark::eulerTrace)).find("x 1.90  ok") != std::string::npos);
    QVERIFY(lineOf("Opening 1024x1024").find("1200.0 ms wall") != std::string::npos);
    QVERIFY(lineOf("Opening 1024x1024").find("MISSED") != std::string::npos);
    QVERIFY(lineOf("    256x256").find("x 2.00  ok") != std::string::npos);
    QVERIFY(lineOf("   1024x1024").find("x 4.00  MISSED") != std::string::npos);
    // The even placement was not measured: no line for it.
    QVERIFY(summary.find(FieldBenchmark::evenPlacement(5)) == std::string::npos);
    const std::string withoutDataset = lineOf("  no dataset");
    QVERIFY2(withoutDataset.find("50.0 % of a core over 0.6 s") != std::string::npos, withoutDataset.c_str());
    // This span gets no verdict. An absent line would pass here too, so the check above, which
    // needs the line's text, has to come first.
    QVERIFY(withoutDataset.find("ok") == std::string::npos && withoutDataset.find("MISSED") == std::string::npos);
    QVERIFY(lineOf("  256x256 shown").find("3.0 % of a core over 3.0 s  ok") != std::string::npos);
    QVERIFY(lineOf("  1024x1024 shown").find("50.0 % of a core over 3.0 s  MISSED") != std::string::npos);
}

void BenchTest::tableShowsCostPerUnitAndFramesPerSecond()
{
    BenchTable table;
    table.add(figure(FieldBenchmark::datasetLoad, 64, 2.0, 4096.0, "ns/node"));
    table.add(figure(FieldBenchmark::defaultFrame, 64, 10.0, 0.0, "frames/s"));
    table.add(figure(FieldBenchmark::idleWithoutDataset, 0, 750.0, 0.0, BenchFigure::percentOfCore));
    // Idle cost is CPU time over wall-clock time, 750 of 1500 ms. The frame below is rated by its
    // wall-clock time: 1000 / 20 ms = 50 per second.
    QCOMPARE(table.find(FieldBenchmark::idleWithoutDataset, 0)->cost(), 50.0);
    QCOMPARE(table.find(FieldBenchmark::datasetLoad, 64)->cost(), 4.0e6 / 4096.0);
    QCOMPARE(table.find(FieldBenchmark::datasetLoad, 64)->cpuCost(), 2.0e6 / 4096.0);
    QCOMPARE(table.find(FieldBenchmark::defaultFrame, 64)->cost(), 50.0);
    QVERIFY(table.find(FieldBenchmark::datasetLoad, 128) == nullptr);
    const std::string text = printed([&](std::FILE *out) { table.print(out); });
    // If the first text were missing, find would give npos, the largest size_t, and the comparison
    // would fail as well.
    QVERIFY(text.find("dataset load") < text.find("frame 640x640"));
    QVERIFY(text.find("976.56 ns/node") != std::string::npos);
    QVERIFY(text.find("50.00 frames/s") != std::string::npos);
    // A span measured without a field has no node count.
    QVERIFY2(text.find("idle, no dataset                             -   1500.000    750.000       50.00 % core")
                 != std::string::npos, text.c_str());
}

void BenchTest::peakMemoryCanBeLowered()
{
    const size_t bytes = size_t(256) << 20;
    {
        std::vector<char> block(bytes);
        // Writing to the whole block makes the system back it with real memory. It is freed at the
        // end of this scope, before the peak is read, so the reading must cover memory no longer
        // held.
        std::memset(block.data(), 1, block.size());
    }
    const double before = PeakMemory::peakMiB();
    QVERIFY(before >= 256.0);
    PeakMemory::reset();
    // The peak need not fall by the full 256 MiB: half of it shows the drop and leaves room for
    // other changes in the process's memory.
    QVERIFY(PeakMemory::peakMiB() < before - 128.0);
}

// Makes a main without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(BenchTest)
#include "test_bench.moc"
