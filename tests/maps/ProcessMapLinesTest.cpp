// Coastlines through the reader process: the same lines as read in this
// process, and a reader that crashes costs that load only.
#include "formats/gshhg/GshhgFiles.h"
#include "reader/ProcessMapLines.h"

#include <QtTest>

#include "ScopedVariable.h"

class ProcessMapLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void sameLinesAsReadHere_data();
    void sameLinesAsReadHere();
    void crashCostsOneLoad();
};

void ProcessMapLinesTest::sameLinesAsReadHere_data()
{
    // Kind and detail travel as plain ints, which need no metatype declaration, and are cast back
    // in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("detail");
    QTest::newRow("crude coastlines") << 0 << int(MapLineSource::Crude);
    QTest::newRow("intermediate coastlines") << 0 << int(MapLineSource::Intermediate);
    QTest::newRow("low borders") << 1 << int(MapLineSource::Low);
}

void ProcessMapLinesTest::sameLinesAsReadHere()
{
    QFETCH(int, kind);
    QFETCH(int, detail);
    // Bit d of the mask stands for detail d: with 0x7 installed, detail 3 gives 0 and the case is
    // skipped, not failed.
    if (!(GshhgFiles().installedDetails(MapLineSource::Kind(kind)) & (1u << detail)))
        QSKIP("not installed");
    MapLines here;
    MapLines there;
    std::string error;
    QVERIFY(GshhgFiles().load(MapLineSource::Kind(kind), MapLineSource::Detail(detail), here, error));
    ProcessMapLines process;
    QCOMPARE(process.installedDetails(MapLineSource::Kind(kind)), GshhgFiles().installedDetails(MapLineSource::Kind(kind)));
    QVERIFY2(process.load(MapLineSource::Kind(kind), MapLineSource::Detail(detail), there, error), error.c_str());
    QCOMPARE(there.binDegrees(), here.binDegrees());
    QCOMPARE(there.lineCount(), here.lineCount());
    // Exact equality without tolerance, so coordinates rounded on the way between the processes
    // would fail.
    QVERIFY(there.points() == here.points());
    // Runs one past the last bin, since the start found there closes that bin's range of lines.
    for (int bin = 0; bin <= here.binCount(); ++bin)
        QCOMPARE(there.firstLine(bin), here.firstLine(bin));
    // The line counts were compared above, and a failed QCOMPARE returns, so these indices exist
    // on both sides.
    for (int line = 0; line < here.lineCount(); ++line) {
        QCOMPARE(there.firstPoint(line), here.firstPoint(line));
        QCOMPARE(there.level(line), here.level(line));
    }
}

void ProcessMapLinesTest::crashCostsOneLoad()
{
    if (!(GshhgFiles().installedDetails(MapLineSource::Kind::Coastlines) & 1u))
        QSKIP("not installed");
    ProcessMapLines process;
    MapLines lines;
    std::string error;
    {
        // The fault lasts for this block only; the second load below must start without it.
        ScopedVariable fault("ONDREVO_READER_FAULT", "crash-map-lines");
        QVERIFY(!process.load(MapLineSource::Kind::Coastlines, MapLineSource::Crude, lines, error));
    }
    // The error has to name the crash, so a load that failed for some other reason does not pass.
    QVERIFY2(error.find("crashed") != std::string::npos, error.c_str());
    QVERIFY(lines.empty());
    // Uses the same object again: a crash must not leave it unable to load.
    QVERIFY2(process.load(MapLineSource::Kind::Coastlines, MapLineSource::Crude, lines, error), error.c_str());
    // Guards against a load that reports success but brings back next to nothing.
    QVERIFY(lines.lineCount() > 100);
}

int runProcessMapLinesTests(int argc, char **argv)
{
    ProcessMapLinesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ProcessMapLinesTest.moc"
