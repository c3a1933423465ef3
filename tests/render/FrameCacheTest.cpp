// The view's frames while nothing changes and after a change: a tick of the
// repaint timer in which nothing changed draws nothing, a repaint restores the
// stored picture, every change of what the view shows brings a new frame that
// equals the one a fresh view draws in the same state, and the window on
// screen shows the picture throughout.
#include "reader/DatasetLoader.h"
#include "SelectedTests.h"
#include "RenderFixtures.h"

#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <utility>

#include "ConsoleCapture.h"

namespace {

// Cleared into the back buffer before a tick: where it is still found
// afterwards, the tick drew nothing.
const QColor marker(255, 0, 255);

// Loads the sample name.gri of the build's sample folder into view; the
// dataset joins samples, which must outlive the view.
bool showSample(FlowWidget &view, const QString &name, std::vector<std::unique_ptr<Dataset>> &samples)
{
    const QString folder = qEnvironmentVariable("ONDREVO_DAT_DIR");
    std::unique_ptr<Dataset> dataset(new Dataset);
    ConsoleCapture quiet;
    if (folder.isEmpty() || !DatasetLoader::load(*dataset, QDir(folder).filePath(name + ".gri").toStdString(), false))
        return false;
    view.makeCurrent();
    if (!view.loadData(dataset.get()))
        return false;
    samples.push_back(std::move(dataset));
    return true;
}

// What the X server shows in the view's window, rows bottom-up as in a Frame.
// Test programs run side by side on one X server, where a window mapped
// later covers this one: it is raised first (the view then repaints what
// was covered, from its stored picture).
Frame grabWindow(FlowWidget &view)
{
    view.raise();
    QCoreApplication::processEvents();
    const QImage image = view.windowHandle()->screen()->grabWindow(view.winId()).toImage();
    Frame frame;
    frame.width = image.width();
    frame.height = image.height();
    frame.rgba.reserve(size_t(frame.width) * size_t(frame.height) * 4);
    for (int y = frame.height - 1; y >= 0; --y) {
        for (int x = 0; x < frame.width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            frame.rgba.insert(frame.rgba.end(), {uchar(qRed(pixel)), uchar(qGreen(pixel)), uchar(qBlue(pixel)), 255});
        }
    }
    return frame;
}

// A shown view of a sample dataset whose repaint timer is stopped, so that
// the test alone decides when a tick comes.
class Scene
{
public:
    Scene()
    {
        if (QTimer *timer = view().findChild<QTimer *>())
            timer->stop();
    }

    FlowWidget &view() { return shown.view(); }
    ShownView &window() { return shown; }

    bool loadSample(const QString &name) { return showSample(view(), name, samples); }

    // The flow past a cylinder (256 x 192 nodes) through the ramp table, with
    // glyphs and one RK2 streamline clicked upstream of the cylinder.
    bool setUp()
    {
        if (!loadSample(QStringLiteral("cylinder")))
            return false;
        shown.uploadRampTable();
        view().setRK2Rendering();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 160));
        return true;
    }

    // One tick of the repaint timer, read back from the back buffer; its
    // console output is kept in tickOutput.
    Frame tick()
    {
        view().makeCurrent();
        glPushAttrib(GL_COLOR_BUFFER_BIT);
        glClearColor(float(marker.redF()), float(marker.greenF()), float(marker.blueF()), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glPopAttrib();
        ConsoleCapture console;
        view().IdleFunc();
        console.stop();
        tickOutput = console.out();
        return shown.readBack();
    }

    std::string tickOutput;

private:
    std::vector<std::unique_ptr<Dataset>> samples;  // outlive the view, which points into them
    ShownView shown;
};

// Pixels whose colours differ by more than tolerance in a channel; every
// pixel when the sizes differ.
int differingPixels(const Frame &a, const Frame &b, int tolerance = 0)
{
    if (a.width != b.width || a.height != b.height)
        return std::max(a.width * a.height, b.width * b.height);
    int count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!coloursClose(a.pixel(x, y), b.pixel(x, y), tolerance))
                ++count;
        }
    }
    return count;
}

int markerPixels(const Frame &frame)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (coloursClose(frame.pixel(x, y), marker, 0))
                ++count;
        }
    }
    return count;
}

// The ramp the other way round: entry k is (1 - k / 511, 0.25, k / 511, 1).
std::vector<float> reversedRampTable()
{
    std::vector<float> table = rampTransferTable();
    for (size_t entry = 0; entry < table.size(); entry += 4)
        std::swap(table[entry], table[entry + 2]);
    return table;
}

// Writes a table into the view's transfer texture without telling the view.
void overwriteTransferTexture(FlowWidget &view, const std::vector<float> &table)
{
    view.makeCurrent();
    glBindTexture(GL_TEXTURE_1D, view.getTransferTexture());
    glTexSubImage1D(GL_TEXTURE_1D, 0, 0, GLsizei(table.size() / 4), GL_RGBA, GL_FLOAT, table.data());
    glBindTexture(GL_TEXTURE_1D, 0);
}

// Each change of what the view shows, as a user or the main window makes it.
struct Change
{
    const char *name;
    std::function<bool(Scene &)> apply;     // false when the change could not be made
};

const std::vector<Change> &changes()
{
    auto slot = [](std::function<void(FlowWidget &)> call) {
        return [call](Scene &scene) {
            call(scene.view());
            return true;
        };
    };
    static const std::vector<Change> all = {
        {"glyph spacing", slot([](FlowWidget &v) { v.setGlyphSpacing(50); })},
        {"glyph size", slot([](FlowWidget &v) { v.setGlyphSize(50); })},
        {"glyph opacity", slot([](FlowWidget &v) { v.setGlyphAlpha(40); })},
        {"glyphs off", slot([](FlowWidget &v) { v.setGlyphActive(0); })},
        {"glyph colour coding", slot([](FlowWidget &v) { v.setGlyphColorCoding(2); })},
        {"glyph scaling", slot([](FlowWidget &v) { v.setGlyphScaling(2); })},
        {"channel chosen", slot([](FlowWidget &v) { v.setCurrentChannelTexture(1); })},
        {"channel off", slot([](FlowWidget &v) { v.setDataChannelActive(0); })},
        {"dataset loaded", [](Scene &s) { return s.loadSample(QStringLiteral("double_gyre")); }},
        {"transfer function uploaded", slot([](FlowWidget &v) {
             const std::vector<float> table = reversedRampTable();
             v.makeCurrent();
             v.loadTransferTexture(table.data());
         })},
        {"streamline clicked",
         slot([](FlowWidget &v) { QTest::mouseClick(&v, Qt::LeftButton, Qt::NoModifier, QPoint(200, 480)); })},
        {"streamlines calculated", slot([](FlowWidget &v) { v.calculateStreamlines(); })},
        {"streamlines cleared", slot([](FlowWidget &v) { v.clearStreamlines(); })},
        {"zoom, wheel away", slot([](FlowWidget &v) { turnWheel(v, 120); })},
        {"zoom, wheel towards", slot([](FlowWidget &v) { turnWheel(v, -120); })},
        {"mirror x", slot([](FlowWidget &v) { QTest::keyClick(&v, Qt::Key_X); })},
        {"mirror y", slot([](FlowWidget &v) { QTest::keyClick(&v, Qt::Key_Y); })},
        {"window resized", slot([](FlowWidget &v) { v.resize(560, 600); })},
    };
    return all;
}

} // namespace

class FrameCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void tickAfterChangeDrawsNewPicture_data();
    void tickAfterChangeDrawsNewPicture();
    void stillPictureIsNotDrawnAgain();
    void screenshotDrawsEveryPass();
    void windowShowsPictureWhileIdle();
};

void FrameCacheTest::tickAfterChangeDrawsNewPicture_data()
{
    QTest::addColumn<int>("change");
    for (size_t k = 0; k < changes().size(); ++k)
        QTest::newRow(changes()[k].name) << int(k);
}

void FrameCacheTest::tickAfterChangeDrawsNewPicture()
{
    QFETCH(int, change);
    const Change &made = changes()[size_t(change)];

    Scene scene;
    QVERIFY(scene.setUp());
    const Frame before = scene.tick();
    QCOMPARE(markerPixels(before), 0);
    QCOMPARE(markerPixels(scene.tick()), before.width * before.height);

    QVERIFY(made.apply(scene));
    const Frame after = scene.tick();

    // A new view in the same state draws its first frame with every pass.
    Scene fresh;
    QVERIFY(fresh.setUp());
    QVERIFY(made.apply(fresh));
    // The evenly spaced lines start from a random seed: the fresh view places
    // them from the tested view's seed.
    if (scene.view().fieldLines().hasPlacement()) {
        ConsoleCapture quiet;
        fresh.view().placeEvenStreamlines(scene.view().fieldLines().placementSeed());
    }
    const Frame expected = fresh.window().render();

    QVERIFY2(differingPixels(after, before) > 0, "the frame after the change is the one before it");
    const int wrong = differingPixels(after, expected);
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels differ from a freshly drawn frame").arg(wrong)));
}

void FrameCacheTest::stillPictureIsNotDrawnAgain()
{
    Scene scene;
    QVERIFY(scene.setUp());
    const Frame drawn = scene.tick();
    QCOMPARE(markerPixels(drawn), 0);

    // Ticks in which nothing changed draw nothing, but each writes the
    // frame-rate line.
    for (int tick = 0; tick < 3; ++tick) {
        const Frame idle = scene.tick();
        QCOMPARE(markerPixels(idle), idle.width * idle.height);
        QCOMPARE(countMatches(scene.tickOutput, QStringLiteral("^- \\d{3,}\\.\\d{2} frames/second \\r$")), 1);
    }

    // A repaint asked for by the window system restores the stored picture:
    // a transfer table slipped in behind the view's back does not show.
    overwriteTransferTexture(scene.view(), reversedRampTable());
    const Frame repainted = scene.window().render();
    QCOMPARE(differingPixels(repainted, drawn), 0);

    // Told of the new table, the view draws with it.
    const std::vector<float> table = reversedRampTable();
    scene.view().makeCurrent();
    scene.view().loadTransferTexture(table.data());
    const Frame redrawn = scene.tick();
    QVERIFY(differingPixels(redrawn, drawn) > 0);
    QCOMPARE(markerPixels(redrawn), 0);
}

void FrameCacheTest::screenshotDrawsEveryPass()
{
    Scene scene;
    QVERIFY(scene.setUp());
    const Frame stored = scene.tick();
    overwriteTransferTexture(scene.view(), reversedRampTable());

    Scene fresh;
    QVERIFY(fresh.setUp());
    const std::vector<float> table = reversedRampTable();
    fresh.view().makeCurrent();
    fresh.view().loadTransferTexture(table.data());
    const Frame expected = fresh.window().render();
    QVERIFY(differingPixels(expected, stored) > 0);

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    {
        ConsoleCapture quiet;
        scene.view().takeScreenshot();
    }
    QVERIFY(QDir::setCurrent(previous));
    const QImage image(work.filePath(QStringLiteral("Ondrevo0000.png")), "PNG");
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), expected.width);
    QCOMPARE(image.height(), expected.height);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The file's rows run top-down, the frame's bottom-up.
            if (!coloursClose(QColor(image.pixel(x, image.height() - 1 - y)), expected.pixel(x, y), 0))
                ++wrong;
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels of the screenshot differ").arg(wrong)));
}

void FrameCacheTest::windowShowsPictureWhileIdle()
{
    // The pictures before and after the change, from a view that is gone
    // before the tested one is shown: no other window may cover it.
    Frame expected;
    Frame changed;
    {
        Scene reference;
        QVERIFY(reference.loadSample(QStringLiteral("cylinder")));
        reference.window().uploadRampTable();
        expected = reference.window().render();
        reference.view().setCurrentChannelTexture(1);
        changed = reference.window().render();
    }
    QVERIFY(differingPixels(changed, expected) > 0);

    // The view as the program shows it: its own timer, buffer swaps, and the
    // window's content read from the X server.
    std::vector<std::unique_ptr<Dataset>> samples;
    FlowWidget view;
    view.resize(640, 640);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(showSample(view, QStringLiteral("cylinder"), samples));
    const std::vector<float> table = rampTransferTable();
    view.makeCurrent();
    view.loadTransferTexture(table.data());
    QTRY_COMPARE(differingPixels(grabWindow(view), expected), 0);

    // Ticks with nothing to draw leave the picture on screen.
    QSignalSpy ticks(view.findChild<QTimer *>(), &QTimer::timeout);
    QTRY_VERIFY(ticks.count() >= 20);
    QTRY_COMPARE(differingPixels(grabWindow(view), expected), 0);

    // A change reaches the screen with the timer's next ticks.
    view.setCurrentChannelTexture(1);
    QTRY_COMPARE(differingPixels(grabWindow(view), changed), 0);
    ticks.clear();
    QTRY_VERIFY(ticks.count() >= 20);
    QTRY_COMPARE(differingPixels(grabWindow(view), changed), 0);
}

int runFrameCacheTests(int argc, char **argv)
{
    FrameCacheTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "FrameCacheTest.moc"
