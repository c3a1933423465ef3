/*
 * Tests saving and loading of transfer functions as XML, and the nesting depth count for XML text.
 * Load tests write bytes into a temporary folder, load them while the console is captured, and
 * compare the result, the output vectors and the printed message. Failure rows must leave the
 * vectors untouched and print exactly one line; accepted rows must replace them and print nothing.
 * The depth tests compare xmlNestingDepth() with fixed cases and with trees that TinyXML builds
 * from random text.
 */
#include "SelectedTests.h"
#include "TransferTestSupport.h"

#include "ConsoleCapture.h"
#include "transfer/HoverPoints.h"
#include "transfer/TransferFuncWidget.h"
#include "transfer/TransferFunctionFile.h"
#include "transfer/XmlNestingDepth.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <tinyxml.h>

#include <algorithm>
#include <climits>

namespace {

// The exact bytes expected from saving the default, including indentation and line ends. Both
// alphas are 255 although the first point is fully transparent in the editor: opacity is stored as
// the y position. Load and depth tests reuse this text, so a change here affects them too.
const char *const defaultDocument =
    "<?xml version=\"1.0\" ?>\n"
    "<TransferFunction>\n"
    "    <ColorPoint>\n"
    "        <Position x=\"0\" y=\"100\" />\n"
    "        <Color red=\"0\" green=\"0\" blue=\"0\" alpha=\"255\" />\n"
    "    </ColorPoint>\n"
    "    <ColorPoint>\n"
    "        <Position x=\"512\" y=\"0\" />\n"
    "        <Color red=\"255\" green=\"255\" blue=\"255\" alpha=\"255\" />\n"
    "    </ColorPoint>\n"
    "</TransferFunction>\n";

// One well-formed point element with the given position and colour attributes.
QByteArray pointElement(const QByteArray &position, const QByteArray &color)
{
    // The attribute text is inserted as it is, so callers can pass broken numbers, odd names or no
    // attributes at all.
    return "<ColorPoint><Position " + position + " /><Color " + color + " /></ColorPoint>";
}

QByteArray document(const QByteArray &points)
{
    return "<?xml version=\"1.0\" ?>\n<TransferFunction>" + points + "</TransferFunction>\n";
}

QByteArray repeated(const QByteArray &text, int times)
{
    QByteArray result;
    // Reserving the full size avoids repeated reallocation; some rows ask for 200000 copies.
    result.reserve(text.size() * times);
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Levels of elements that hold any child node, as the parsed tree shows them.
int treeDepth(const TiXmlNode *node)
{
    int deepest = 0;
    for (const TiXmlNode *child = node->FirstChild(); child; child = child->NextSibling())
        deepest = std::max(deepest, child->ToElement() ? treeDepth(child) : 0);
    // An element counts only if it holds something, be it text or a comment: <a><b/></a> is 1 and
    // <a/> is 0. The document node is no element, so it passes on the depth of its children
    // without adding a level.
    return node->ToElement() && node->FirstChild() ? deepest + 1 : deepest;
}

// The six values all differ, so a reader that mixes up two fields is noticed.
const QByteArray goodPoint = pointElement("x=\"1\" y=\"2\"", "red=\"3\" green=\"4\" blue=\"5\" alpha=\"6\"");

} // namespace

class TransferFunctionFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees files left by
    // another.
    void init();
    void savesDefaultTransferFunction();
    void saveThenLoadRoundTrips();
    void saveReportsUnwritableFile_data();
    void saveReportsUnwritableFile();
    void loadFailures_data();
    void loadFailures();
    void loadAccepts_data();
    void loadAccepts();
    void loadedPointsAreSortedAndClampedByTheEditor();
    void nestingDepthFollowsTheParser_data();
    void nestingDepthFollowsTheParser();
    void nestingDepthNeverUnderestimatesParsedDocuments();

private:
    QString writeFile(const QByteArray &content);

    // Owns the folder of the current row; assigning a new one in init() removes the previous
    // folder with its contents.
    std::unique_ptr<QTemporaryDir> directory;
};

void TransferFunctionFileTest::init()
{
    directory = std::make_unique<QTemporaryDir>();
    QVERIFY(directory->isValid());
}

QString TransferFunctionFileTest::writeFile(const QByteArray &content)
{
    const QString name = directory->filePath("transfer.xml");
    QFile file(name);
    // A short write counts as a failure too. The null string returned then makes the callers'
    // isEmpty() check fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    // The file is closed when it goes out of scope here, so the content is completely written
    // before the caller loads it.
    return name;
}

void TransferFunctionFileTest::savesDefaultTransferFunction()
{
    TransferFuncWidget editor;
    QSignalSpy changed(&editor, &TransferFuncWidget::colorsChanged);
    // The default is set from the event loop, so the test has to wait for the notification before
    // saving.
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 5000);
    const QString name = directory->filePath("default.xml");

    QVERIFY(TransferFunctionFile::save(QFile::encodeName(name), editor.pointEditor()->pointList(),
                                       *editor.pointEditor()->colorList()));

    QFile file(name);
    // Opened without text mode, so line ends are compared as they were written.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(file.readAll()), QString::fromLatin1(defaultDocument));
}

void TransferFunctionFileTest::saveThenLoadRoundTrips()
{
    // The space and the accented letter check that the encoded file name is usable for both saving
    // and loading.
    const QString name = directory->filePath("round trip é.xml");
    const QPolygonF saved = pointsOf({{0, 100}, {100.75, 40.9}, {300, 0.5}, {512, 0}});
    const QVector<QColor> colors{QColor(0, 0, 0, 255), QColor(10, 20, 30, 40), QColor(255, 0, 128, 0),
                                 QColor(255, 255, 255, 255)};
    QVERIFY(TransferFunctionFile::save(QFile::encodeName(name), saved, colors));

    QPolygonF points;
    QVector<QColor> loadedColors;
    ConsoleCapture console;
    QVERIFY(TransferFunctionFile::load(QFile::encodeName(name), name, &points, &loadedColors));
    console.stop();

    // Positions come back as whole numbers with the fraction cut off, not rounded: 100.75 becomes
    // 100 and 40.9 becomes 40. Colours survive unchanged, alpha included.
    QCOMPARE(points, (pointsOf({{0, 100}, {100, 40}, {300, 0}, {512, 0}})));
    QCOMPARE(loadedColors, colors);
    QCOMPARE(QString::fromStdString(console.out()), QString());
}

void TransferFunctionFileTest::saveReportsUnwritableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << QString("/nonexistent-folder/transfer.xml");
    // On Linux this device can be opened, but writing to it fails for lack of space. The row
    // therefore covers errors that show up only after a successful open. Systems without the
    // device skip it.
    if (QFile::exists("/dev/full"))
        QTest::newRow("full device") << QString("/dev/full");
}

void TransferFunctionFileTest::saveReportsUnwritableFile()
{
    QFETCH(QString, name);
    QVERIFY(!TransferFunctionFile::save(QFile::encodeName(name), pointsOf({{0, 100}, {512, 0}}), {Qt::black, Qt::white}));
}

void TransferFunctionFileTest::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content");   // null: no file at all
    QTest::addColumn<QString>("problem");

    const QString load = "Failed to load xml file";
    QTest::newRow("missing file") << QByteArray() << load;
    // An empty but non-null array: the file is created with no content, unlike the row above,
    // where no file exists.
    QTest::newRow("empty file") << QByteArray("") << load;
    QTest::newRow("not xml") << QByteArray("just some words") << load;
    QTest::newRow("mismatched tags") << QByteArray("<TransferFunction><a></b></TransferFunction>") << load;
    // The declaration line, root tag and point tag take 23 + 18 + 12 = 53 characters, so the cut
    // at 60 falls inside the Position tag.
    QTest::newRow("unclosed root") << document(goodPoint).left(60) << load;
    QTest::newRow("unterminated attribute") << QByteArray("<T><P><Position x=\"1 y=\"2\"/></P></T>") << load;
    // Well-formed, yet it must be refused. TinyXML parses nested elements recursively, so this
    // many levels could exhaust the stack.
    QTest::newRow("deep nesting") << (repeated("<a>", 200000) + repeated("</a>", 200000)) << load;
    QTest::newRow("deep unclosed nesting") << repeated("<a x='1'>", 200000) << load;
    // End tags the parser never sees as such must not hide real nesting.
    QTest::newRow("nesting behind hidden end tags")
        << repeated("<a><!--</a>--><b x=\"</b>\"><![CDATA[</b>]]>", 100000) << load;

    // From here on the text parses without error but contains no element that could serve as the
    // root.
    const QString root = "Failed to find root in file";
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\" ?>\n") << root;
    QTest::newRow("comment only") << QByteArray("<!-- <TransferFunction/> -->") << root;

    const QByteArray color = "red=\"3\" green=\"4\" blue=\"5\" alpha=\"6\"";
    // The text child makes this point non-empty, so it is not skipped as <ColorPoint/> would be,
    // and it has no attributes to read x from.
    QTest::newRow("text-only point") << document("<ColorPoint>text</ColorPoint>") << QString("No x for point in");
    QTest::newRow("position without attributes")
        << document(pointElement("", color)) << QString("No x for point in");
    QTest::newRow("x not a number") << document(pointElement("x=\"left\" y=\"2\"", color)) << QString("No x for point in");
    QTest::newRow("x only a sign") << document(pointElement("x=\"-\" y=\"2\"", color)) << QString("No x for point in");
    QTest::newRow("y not a number") << document(pointElement("x=\"1\" y=\"top\"", color)) << QString("No y for point in");
    // One bad point rejects the whole file. As loadFailures() compares the output vectors, the
    // good point before it must not show up in them either.
    QTest::newRow("bad point after a good one")
        << document(goodPoint + pointElement("x=\"1\" y=\"\"", color)) << QString("No y for point in");
    // The colour is expected in the node right after the position. Here that node is text, so the
    // first colour value, red, is reported missing.
    QTest::newRow("text after the position")
        << document("<ColorPoint><Position x=\"1\" y=\"2\" />tail</ColorPoint>") << QString("No red for point in");
    QTest::newRow("colour without attributes")
        << document(pointElement("x=\"1\" y=\"2\"", "")) << QString("No red for point in");
    QTest::newRow("red not a number")
        << document(pointElement("x=\"1\" y=\"2\"", "red=\"#ff\" green=\"4\" blue=\"5\" alpha=\"6\""))
        << QString("No red for point in");
    // Colour values are taken in order, so the message names the first one missing. A position
    // differs: its single attribute would serve as both x and y.
    QTest::newRow("one colour attribute")
        << document(pointElement("x=\"1\" y=\"2\"", "red=\"3\"")) << QString("No green for point in");
    QTest::newRow("two colour attributes")
        << document(pointElement("x=\"1\" y=\"2\"", "red=\"3\" green=\"4\"")) << QString("No blue for point in");
    QTest::newRow("three colour attributes")
        << document(pointElement("x=\"1\" y=\"2\"", "red=\"3\" green=\"4\" blue=\"5\"")) << QString("No alpha for point in");
    QTest::newRow("alpha not a number")
        << document(pointElement("x=\"1\" y=\"2\"", "red=\"3\" green=\"4\" blue=\"5\" alpha=\"x6\""))
        << QString("No alpha for point in");
    // Deep nesting inside a comment and inside a value does not count: the
    // file is parsed, and the x value starting with '<' is no number.
    QTest::newRow("nesting inside comments and values does not count")
        << ("<!--" + repeated("<a>", 100000) + "-->"
            + document("<ColorPoint><Position x=\"" + repeated("<a>", 1000) + "\" y=\"1\"/>"
                       "<Color red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\"/></ColorPoint>"))
        << QString("No x for point in");
}

void TransferFunctionFileTest::loadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const QString name = content.isNull() ? directory->filePath("missing.xml") : writeFile(content);
    QVERIFY(!name.isEmpty());
    // Differs from the real file name, so the message is seen to use the display name. The
    // non-ASCII letter also checks its encoding on the console.
    const QString displayName = "shown näme.xml";
    // Marker values; a failed load must leave both vectors exactly like this.
    QPolygonF points = pointsOf({{7, 7}});
    QVector<QColor> colors{Qt::cyan};

    ConsoleCapture console;
    const bool loaded = TransferFunctionFile::load(QFile::encodeName(name), displayName, &points, &colors);
    // The capture ends before the checks, so output from a failing check does not mix with the
    // text being compared.
    console.stop();

    QVERIFY(!loaded);
    QCOMPARE(QString::fromStdString(console.out()), QString("ParseXML: %1 \"%2\"\n").arg(problem, displayName));
    QCOMPARE(points, (pointsOf({{7, 7}})));
    QCOMPARE(colors, (QVector<QColor>{Qt::cyan}));
}

void TransferFunctionFileTest::loadAccepts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QVector<QColor>>("colors");

    QTest::newRow("root without points") << QByteArray("<TransferFunction/>") << QPolygonF() << QVector<QColor>();
    // Names do not matter, only order. The first and last position attributes give x = 5 and y =
    // 7, skipping b; the first four colour attributes give the colour and the fifth is ignored, as
    // is the second top-level element.
    QTest::newRow("by position, not by name")
        << QByteArray("<?xml version=\"1.0\"?><!-- saved by hand --><Any><Point><P a=\"5\" b=\"6\" c=\"7\"/>"
                      "<C r=\"1\" g=\"2\" b=\"3\" a=\"4\" extra=\"99\"/></Point></Any><Second/>")
        << pointsOf({{5, 7}}) << QVector<QColor>{QColor(1, 2, 3, 4)};
    // With only one attribute, the first and the last are the same, so 30 is used for both
    // coordinates.
    QTest::newRow("single position attribute is x and y")
        << document(pointElement("v=\"30\"", "red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\""))
        << pointsOf({{30, 30}}) << QVector<QColor>{QColor(1, 2, 3, 4)};
    QTest::newRow("empty point skipped, text and comments ignored")
        << document("<ColorPoint/>text<!-- note --><ColorPoint></ColorPoint>" + goodPoint)
        << pointsOf({{1, 2}}) << QVector<QColor>{QColor(3, 4, 5, 6)};
    // Each value is read up to the first character that cannot continue an integer, after optional
    // blanks and a sign: "+40px" gives 40, "10.9" gives 10 and "40e3" gives 40, not 40000.
    QTest::newRow("integer prefix of each value")
        << document(pointElement("x=\" 100.75\" y=\"+40px\"", "red=\"10.9\" green=\"20 \" blue=\"\t30\" alpha=\"40e3\""))
        << pointsOf({{100, 40}}) << QVector<QColor>{QColor(10, 20, 30, 40)};
    // Loading neither sorts nor limits positions; loadedPointsAreSortedAndClampedByTheEditor()
    // shows where that happens.
    QTest::newRow("unsorted and out of range as in the file")
        << document(pointElement("x=\"300\" y=\"20\"", "red=\"255\" green=\"0\" blue=\"0\" alpha=\"255\"")
                    + pointElement("x=\"-50\" y=\"150\"", "red=\"0\" green=\"255\" blue=\"0\" alpha=\"255\""))
        << pointsOf({{300, 20}, {-50, 150}}) << QVector<QColor>{Qt::red, Qt::green};
    // Values beyond the int range stop at INT_MAX or INT_MIN instead of wrapping around.
    QTest::newRow("huge numbers saturate")
        << document(pointElement("x=\"99999999999999999999\" y=\"-99999999999999999999\"",
                                 "red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\""))
        << pointsOf({{double(INT_MAX), double(INT_MIN)}}) << QVector<QColor>{QColor(1, 2, 3, 4)};
    QTest::newRow("windows line ends and byte-order mark")
        << ("\xEF\xBB\xBF" + QByteArray(defaultDocument).replace("\n", "\r\n"))
        << pointsOf({{0, 100}, {512, 0}}) << QVector<QColor>{Qt::black, Qt::white};
    // Many points are siblings, not levels: the nesting stays at 2, so the refusal of deep files
    // must not apply.
    QTest::newRow("thousands of points")
        << document(repeated(goodPoint, 5000)) << QPolygonF(QVector<QPointF>(5000, QPointF(1, 2)))
        << QVector<QColor>(5000, QColor(3, 4, 5, 6));
}

void TransferFunctionFileTest::loadAccepts()
{
    QFETCH(QByteArray, content);
    QFETCH(QPolygonF, points);
    QFETCH(QVector<QColor>, colors);
    const QString name = writeFile(content);
    QVERIFY(!name.isEmpty());
    // Markers again, but here they must disappear: a successful load replaces the old content
    // instead of appending to it, even when the file has no points.
    QPolygonF loadedPoints = pointsOf({{7, 7}});
    QVector<QColor> loadedColors{Qt::cyan};

    ConsoleCapture console;
    const bool loaded = TransferFunctionFile::load(QFile::encodeName(name), name, &loadedPoints, &loadedColors);
    console.stop();

    // Shows the message printed by the loader if the row fails unexpectedly.
    QVERIFY2(loaded, console.out().c_str());
    QCOMPARE(QString::fromStdString(console.out()), QString());
    QCOMPARE(loadedPoints, points);
    QCOMPARE(loadedColors, colors);
}

void TransferFunctionFileTest::loadedPointsAreSortedAndClampedByTheEditor()
{
    const QString name = writeFile(document(
        pointElement("x=\"300\" y=\"20\"", "red=\"255\" green=\"0\" blue=\"0\" alpha=\"255\"")
        + pointElement("x=\"-50\" y=\"150\"", "red=\"0\" green=\"255\" blue=\"0\" alpha=\"255\"")
        + pointElement("x=\"600\" y=\"50\"", "red=\"0\" green=\"0\" blue=\"255\" alpha=\"255\"")));
    TransferFuncWidget editor;
    QSignalSpy changed(&editor, &TransferFuncWidget::colorsChanged);
    editor.show();
    QTRY_VERIFY_WITH_TIMEOUT(changed.count() > 0, 5000);
    // Drops the notification of the initial reset, so the count below covers only the loaded
    // points.
    changed.clear();

    QPolygonF points;
    QVector<QColor> colors;
    ConsoleCapture console;
    QVERIFY(TransferFunctionFile::load(QFile::encodeName(name), name, &points, &colors));
    console.stop();
    HoverPoints *pointEditor = editor.pointEditor();
    pointEditor->replacePointsAndColors(points, colors);
    pointEditor->publishPoints();

    // Replacing and publishing together notify once. Of the loaded positions, (-50, 150) is
    // limited to (0, 100) and (600, 50) to (512, 50).
    QCOMPARE(changed.count(), 1);
    // Sorted by x and clamped; the colours stay in file order by index.
    QCOMPARE(editor.controlPoints(), (pointsOf({{0, 100}, {300, 20}, {512, 50}})));
    QCOMPARE(*pointEditor->colorList(), (QVector<QColor>{Qt::red, Qt::green, Qt::blue}));
    // Replacing the points also drops the left and right pins that the default had set.
    QCOMPARE(pointEditor->pointPins(), (QVector<unsigned>{0u, 0u, 0u}));

    // Unpinned now: the end point leaves the edge and can be removed.
    QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(2, 98));
    sendMouse(&editor, QEvent::MouseMove, QPoint(40, 90), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(40, 90));
    // The drag now changes x as well; a pinned point would have ended at (0, 90).
    QCOMPARE(editor.controlPoints().at(0), QPointF(40, 90));
    QTest::mousePress(&editor, Qt::RightButton, Qt::NoModifier, QPoint(40, 90));
    QCOMPARE(editor.controlPoints(), (pointsOf({{300, 20}, {512, 50}})));
}

void TransferFunctionFileTest::nestingDepthFollowsTheParser_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("depth");
    // The expected depth counts elements opened with a start tag, whether or not they are closed;
    // a self-closing element adds nothing.
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("empty element") << QByteArray("<a/>") << 0;
    // TransferFunction and ColorPoint make two levels; Position and Color close themselves.
    QTest::newRow("transfer function") << QByteArray(defaultDocument) << 2;
    QTest::newRow("open and closed") << QByteArray("<a><b></b><c><d/></c></a>") << 2;
    QTest::newRow("comment") << QByteArray("<a><!-- <b><c><d> --></a>") << 1;
    QTest::newRow("cdata") << QByteArray("<a><![CDATA[<b><c>]]></a>") << 1;
    QTest::newRow("quoted values") << QByteArray("<a x=\"<b><c>\" y='<d>'><e/></a>") << 1;
    // The unquoted value runs to the next '>', so "<b" belongs to it and opens nothing. Only a and
    // c count.
    QTest::newRow("unquoted value holds '<'") << QByteArray("<a x=<b><c></c></a>") << 2;
    // Both end tags are hidden, one in a comment and one in a quoted value, so a and b are still
    // open when c starts.
    QTest::newRow("hidden end tags") << QByteArray("<a><!--</a>--><b x=\"</b>\"><c>") << 3;
    // The unknown tag ends at the first '>', which swallows "<b"; c is then the second level
    // inside a.
    QTest::newRow("unknown tag") << QByteArray("<a><!DOCTYPE <b> <c></c></a>") << 2;
    QTest::newRow("declaration value") << QByteArray("<?xml version=\"<a>\" ?><b></b>") << 1;
    QTest::newRow("text outside elements stops the parser") << QByteArray("words <a><b>") << 0;
    QTest::newRow("unclosed") << QByteArray("<a><b><c>") << 3;
}

void TransferFunctionFileTest::nestingDepthFollowsTheParser()
{
    QFETCH(QByteArray, text);
    QFETCH(int, depth);
    QCOMPARE(int(xmlNestingDepth(text.constData())), depth);
}

void TransferFunctionFileTest::nestingDepthNeverUnderestimatesParsedDocuments()
{
    // Random documents built from the pieces where the parser skips a '<'.
    const char *const pieces[] = {"<a>", "</a>", "<b>", "</b>", "<c/>", "<!--", "-->", "<![CDATA[", "]]>",
                                  "<d x=\"", "<d x='", "<d x=", "\"", "'", ">", "/>", "<!", "<?xml v ",
                                  "<?xml version='", "text", " ", "&#x3c;", "&lt;", "<", "</"};
    // Computed from the array, so pieces can be added without touching the loop.
    const int pieceCount = int(sizeof pieces / sizeof pieces[0]);
    // The fixed seed produces the same documents on every run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    int parsed = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray text;
        // The upper bound is exclusive: a document has 1 to 29 pieces.
        const int length = random.bounded(1, 30);
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(pieceCount)];
        TiXmlDocument document;
        document.Parse(text.constData(), nullptr, TIXML_ENCODING_LEGACY);
        // Text that TinyXML rejects has no complete tree to compare with, so it is skipped.
        if (document.Error())
            continue;
        ++parsed;
        // The count may exceed the tree depth but must not fall below it. For <b></b> the text
        // count is 1, while the tree shows an element without children and gives 0.
        QVERIFY2(int(xmlNestingDepth(text.constData())) >= treeDepth(&document), text.constData());
    }
    // Guards against a test that passes because nearly every random text was rejected and hardly
    // anything was compared.
    QVERIFY(parsed > 500);
}

int runTransferFunctionFileTests(int argc, char **argv)
{
    TransferFunctionFileTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "TransferFunctionFileTest.moc"
