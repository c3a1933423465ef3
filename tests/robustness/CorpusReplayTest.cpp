// Replays the fuzz targets' seed corpora and every crash or hang reproducer
// through the real readers, the same way the fuzz targets run them.
#include "SelectedTests.h"
#include "fuzz/ReaderInputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ConsoleCapture.h"
#include "Watchdog.h"

namespace {

// A reader that loops on an input fails the test after this long.
const int replayDeadlineSeconds = 60;

QString fuzzFolder(const QString &relative)
{
    return qEnvironmentVariable("ONDREVO_SOURCE_DIR") + "/fuzz/" + relative;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// One row per file of the folder; a single row with an empty path when it has none.
void addFileRows(const QString &relative)
{
    QTest::addColumn<QString>("path");
    const QString folder = fuzzFolder(relative);
    const QStringList files = filesIn(folder);
    for (const QString &name : files)
        QTest::newRow(qPrintable(name)) << folder + "/" + name;
    if (files.isEmpty())
        QTest::newRow("no files") << QString();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

struct Replay
{
    ReaderOutcome outcome;
    std::string out;
    std::string err;
};

Replay replayDataset(const QByteArray &bytes, const QString &folder)
{
    Watchdog watchdog(replayDeadlineSeconds, "loading a dataset input");
    ConsoleCapture console;
    Replay replay;
    replay.outcome = runDatasetInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     std::size_t(bytes.size()), folder.toStdString());
    console.stop();
    replay.out = console.out();
    replay.err = console.err();
    return replay;
}

Replay replayTransfer(const QByteArray &bytes, const QString &folder)
{
    Watchdog watchdog(replayDeadlineSeconds, "loading a transfer-function input");
    ConsoleCapture console;
    Replay replay;
    replay.outcome = runTransferInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                      std::size_t(bytes.size()), folder.toStdString());
    console.stop();
    replay.out = console.out();
    replay.err = console.err();
    return replay;
}

bool hasLineStartingWith(const std::string &text, const std::string &start)
{
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, start.size(), start) == 0)
            return true;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

} // namespace

class CorpusReplayTest : public QObject
{
    Q_OBJECT

private slots:
    void seedCorporaArePresent();
    void datasetSeedsLoad_data() { addFileRows("corpus/dataset"); }
    void datasetSeedsLoad();
    void transferSeedsLoad_data() { addFileRows("corpus/transfer"); }
    void transferSeedsLoad();
    void datasetRegressionsEndCleanly_data() { addFileRows("regressions/dataset"); }
    void datasetRegressionsEndCleanly();
    void transferRegressionsEndCleanly_data() { addFileRows("regressions/transfer"); }
    void transferRegressionsEndCleanly();
    void inputSplitKeepsBothFiles();

private:
    QTemporaryDir folder;
};

void CorpusReplayTest::seedCorporaArePresent()
{
    QVERIFY2(!filesIn(fuzzFolder("corpus/dataset")).isEmpty(), qPrintable(fuzzFolder("corpus/dataset")));
    QVERIFY2(!filesIn(fuzzFolder("corpus/transfer")).isEmpty(), qPrintable(fuzzFolder("corpus/transfer")));
}

void CorpusReplayTest::datasetSeedsLoad()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    const Replay replay = replayDataset(readFile(path), folder.path());
    QVERIFY2(replay.outcome.accepted, replay.err.c_str());
    QVERIFY(replay.outcome.nodes > 0);
    QVERIFY(replay.outcome.channels >= 3);
}

void CorpusReplayTest::transferSeedsLoad()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    const Replay replay = replayTransfer(readFile(path), folder.path());
    QVERIFY2(replay.outcome.accepted, replay.out.c_str());
}

void CorpusReplayTest::datasetRegressionsEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no dataset reproducers");
    const Replay replay = replayDataset(readFile(path), folder.path());
    // Either loaded whole, or refused with an error line saying why.
    if (replay.outcome.accepted) {
        QVERIFY(replay.outcome.nodes > 0);
        QVERIFY(replay.outcome.channels >= 3);
    } else {
        QVERIFY2(!replay.err.empty(), replay.out.c_str());
    }
}

void CorpusReplayTest::transferRegressionsEndCleanly()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("no transfer-function reproducers");
    const Replay replay = replayTransfer(readFile(path), folder.path());
    if (!replay.outcome.accepted)
        QVERIFY2(hasLineStartingWith(replay.out, "ParseXML: "), replay.out.c_str());
}

void CorpusReplayTest::inputSplitKeepsBothFiles()
{
    DatasetInput input;
    input.grid = "SN4DB 1 1 1 0 1 0.5";
    input.data = std::string("\0\0\x80\x3f", 4);
    input.swap = true;
    const std::string bytes = input.join();
    const DatasetInput back = DatasetInput::split(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    QCOMPARE(back.grid, input.grid);
    QCOMPARE(back.data, input.data);
    QVERIFY(back.swap);
    QVERIFY(back.hasDataFile);

    // A length beyond the input takes all of it as the grid file; fewer bytes
    // than the length word are a grid file without data file.
    const std::uint8_t longWord[] = {0xff, 0xff, 0x00, 0x00, 'S', 'N'};
    const DatasetInput cut = DatasetInput::split(longWord, sizeof longWord);
    QCOMPARE(cut.grid, std::string("SN"));
    QVERIFY(cut.data.empty());
    QVERIFY(!cut.swap);
    const DatasetInput stub = DatasetInput::split(longWord, 3);
    QVERIFY(!stub.hasDataFile);
    QCOMPARE(stub.grid.size(), size_t(3));
}

int runCorpusReplayTests(int argc, char **argv)
{
    CorpusReplayTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "CorpusReplayTest.moc"
