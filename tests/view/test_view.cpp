// The view's lifecycle, settings, GL set-up, projection, wheel and keys, and
// screenshots; the start-up of the real program with good and broken files.
#include "dataset/Dataset.h"
#include "reader/DatasetLoader.h"

#include <GL/glew.h>

#include "view/FlowWidget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "view/AxesLayout.h"
#include "view/ScreenshotName.h"
#include "view/Stopwatch.h"

// Makes QMargins usable in a QVariant, which addColumn<QMargins>() and QFETCH need in the framing
// tests. The macro specialises a template, so it must stand at global scope and before the first
// use.
Q_DECLARE_METATYPE(QMargins)

namespace {

// Width and height differ on purpose of the checks: a screenshot with its sides swapped would not
// match view->size() in screenshotShowsTheFrame().
const int viewWidth = 200;
const int viewHeight = 160;

// A view whose frame is a known picture: a red top-left quadrant of the unit
// square on black, drawn with the view's own projection. Counts its frames.
class PatternView : public FlowWidget
{
public:
    // Raised once at the end of paintGL(). Tests wait for it to leave zero, since a frame can only
    // have been drawn after the GL set-up has run.
    int frames = 0;

protected:
    // Replaces the view's own painting altogether but leaves its projection matrix alone, so the
    // place of the red quad on the screen depends on the view's framing.
    void paintGL() override
    {
        // The pushed groups hold the enable flags, the current colour, the clear colour and the
        // blend function. glStateAfterSetUp() reads GL_BLEND and GL_TEXTURE_2D after a frame;
        // without the push and the matching pop it would find the values disabled below.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
        // Fixed-function drawing for the plain red quad. The bound program belongs to none of the
        // pushed attribute groups, so it is still 0 after glPopAttrib().
        glUseProgramObjectARB(0);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        // The quad spans x from 0 to 0.5 and y from 0.5 to 1. With the unmirrored projection, y
        // grows upwards on the screen, which makes this the top left quarter.
        glVertex3f(0.0f, 0.5f, 0.0f);
        glVertex3f(0.5f, 0.5f, 0.0f);
        glVertex3f(0.5f, 1.0f, 0.0f);
        glVertex3f(0.0f, 1.0f, 0.0f);
        glEnd();
        glPopAttrib();
        ++frames;
    }
};

// The parent of the view: sees the key presses the view leaves alone.
class KeyRecorder : public QWidget
{
public:
    // Key codes in order of arrival. Qt passes a key press on to the parent when the focused child
    // ignores it, so a key the view accepts does not show up here.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// The values are kept as signed ends, not sorted: left greater than right stands for a view
// mirrored in x, and bottom greater than top for one mirrored in y.
struct Extents
{
    double left, right, bottom, top;
};

// The orthographic extents held in the projection matrix.
Extents projectionExtents(FlowWidget &view)
{
    // glGetDoublev() reads from whichever context is current. The context stays current on return,
    // and projection() relies on that when it reads the viewport afterwards.
    view.makeCurrent();
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // An orthographic matrix maps x to m[0] * x + m[12], with the offsets in m[12] and m[13]
    // because GL stores columns first. Solving for -1 and 1 gives the two edges. For m[0] = 2 and
    // m[12] = -1 these are 0 and 1; for the mirrored m[0] = -2 and m[12] = 1 they are 1 and 0.
    return { (-1.0 - m[12]) / m[0], (1.0 - m[12]) / m[0],
             (-1.0 - m[13]) / m[5], (1.0 - m[13]) / m[5] };
}

// At the view's centre: the pixel the wheel turns about is the one whose
// centre lies half a pixel on from the pointer's position.
void sendWheel(QWidget &widget, int delta)
{
    // In a view 640 pixels wide this is 319.5, and the half pixel added by the view brings it to
    // 320, the exact middle. That is why the expected extents in projection_data() lie
    // symmetrically about 0.5.
    const QPointF centre(widget.width() / 2.0 - 0.5, widget.height() / 2.0 - 0.5);
    // The delta goes into the vertical angle, where 120 is one notch of a common wheel. The pixel
    // delta stays null, as with a plain mouse.
    QWheelEvent event(centre, widget.mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent() delivers before it returns and leaves ownership with the caller, so the event
    // can live on the stack and the caller can read the new zoom at once, even for a widget that
    // was not shown.
    QApplication::sendEvent(&widget, &event);
}

// Folder of the built program and its data files, from the environment. When the variable is unset
// the result is empty, the path in startUp() becomes "/ondrevo", and the test is skipped unless
// such a file exists.
QString binDirectory()
{
    return QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR"));
}

// The shaders startUp() copies beside the program. A shader the program comes to need must be
// added here, or the row with everything present will fail; a row's "removed" name takes effect
// only if it is in the copied list.
const QStringList shaderFiles = { "glyphs_vert.glsl", "glyphs_frag.glsl",
                                  "asfixedfunction_vert.glsl", "colorcoding_frag.glsl" };

// WriteOnly creates the file or empties an existing one, and the destructor closes it. The zero
// length matters: screenshotNames() later takes a size of 0 as proof that the file was not
// overwritten.
bool touch(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly);
}

// Sorted by name, so the result can be compared directly with a sorted list of expected names. For
// a working directory that no longer exists the list is empty.
QStringList screenshotFiles()
{
    return QDir::current().entryList({ "Ondrevo*.png" }, QDir::Files, QDir::Name);
}

} // namespace

// QtTest runs each private slot as a test, once per row of the slot with the same name plus
// "_data". The tests share the working directory, the highest screenshot number and the members
// below; cleanup() puts the first two back, so a test may change them but must not count on what
// an earlier one left.
class ViewTest : public QObject
{
    Q_OBJECT

private:
    // The folder the program was started in. Views read their shader and texture files relative to
    // it, so it has to be the current one again before the next view is set up.
    QString startDirectory;
    std::unique_ptr<QTemporaryDir> dataDirectory;
    std::vector<std::unique_ptr<Dataset>> datasets;     // views keep pointers to them

    // A shown view inside a parent that records keys; GL is set up.
    template <typename View>
    std::unique_ptr<KeyRecorder> showView(View *&view)
    {
        // The window becomes the Qt parent of the view and deletes it. A caller must keep the
        // returned pointer for as long as it uses view; this is why the tests hold it in a local
        // named window even where they do not otherwise need it.
        std::unique_ptr<KeyRecorder> window(new KeyRecorder);
        view = new View;
        // Done before window->show(), which shows the children it has at that moment. A view
        // attached later would stay hidden until shown on its own.
        view->setParent(window.get());
        view->resize(viewWidth, viewHeight);
        window->resize(viewWidth, viewHeight);
        window->show();
        // On a time-out the window is destroyed here, and the view with it, so view then points to
        // a deleted object. Callers check the returned window before touching view.
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        view->setFocus();
        return window;
    }

    // Hands the view a dataset of dimX x dimY nodes.
    bool loadField(FlowWidget &view, int dimX, int dimY)
    {
        const DatasetFiles files = DatasetFiles::uniform(dimX, dimY);
        // The size is part of the name, so fields of different dimensions do not share files in
        // the common data folder.
        const QString name = dataDirectory->filePath(QString("field_%1_%2").arg(dimX).arg(dimY));
        const QString grid = files.write(name);
        std::unique_ptr<Dataset> dataset(new Dataset);
        ConsoleCapture quiet;
        // On failure the dataset is freed here, before the view has been given a pointer to it.
        if (!DatasetLoader::load(*dataset, grid.toStdString(), false))
            return false;
        // Makes this view's context the current one, so that any GL call made while loading acts
        // on it and not on the context of another view.
        view.makeCurrent();
        view.loadData(dataset.get());
        // Moving the unique_ptr does not move the Dataset, so the address the view was given stays
        // valid. The list is not emptied between tests; the datasets therefore outlive the views,
        // which are local to a test.
        datasets.push_back(std::move(dataset));
        return true;
    }

private slots:
    // QtTest calls this once before the first test, and a failed check here stops the whole run.
    // The start directory must be recorded now, before a screenshot test changes it.
    void initTestCase()
    {
        startDirectory = QDir::currentPath();
        dataDirectory.reset(new QTemporaryDir);
        QVERIFY(dataDirectory->isValid());
        // The in-process views read their GLSL files and arrow from bin/.
        QVERIFY(QFile::exists("textures/arrow.tex"));
    }

    // QtTest calls this after each test and each data row, failed ones too. The resets belong here
    // because a failing QVERIFY returns from the test at once and would jump over any restoring
    // code at its end.
    void cleanup()
    {
        // A screenshot test's temporary folder is a local, already deleted when this runs, so the
        // process may be standing in a folder that is gone. The recorded path is absolute and
        // works from there as well.
        QDir::setCurrent(startDirectory);
        ScreenshotName::setHighestNumber(ScreenshotName::defaultHighestNumber);
    }

    // --- the program's start-up -------------------------------------------

    void startUp_data()
    {
        QTest::addColumn<QString>("removed");         // file left out of the program's folder
        QTest::addColumn<QByteArray>("replacement");  // content of colorcoding_frag.glsl, when set
        QTest::addColumn<QString>("errorLine");       // start of the standard error text; empty: runs

        // An empty "removed" matches no file name, so everything is copied, and an empty
        // "errorLine" selects the branch that expects a running program.
        QTest::newRow("everything present") << QString() << QByteArray() << QString();
        QTest::newRow("no arrow texture") << "textures/arrow.tex" << QByteArray()
                                          << "Error loading Arrow texture.\n";
        // The assignment without a right-hand side is a syntax error for any GLSL compiler.
        // "{folder}" is filled in by startUp(), since the temporary folder does not exist yet when
        // the rows are built.
        QTest::newRow("broken colour-coding shader")
            << QString() << QByteArray("void main()\n{\n    gl_FragColor = ;\n}\n")
            << "+ Error while compiling Shaders: Error compiling shader '{folder}/colorcoding_frag.glsl'\n\n";
        QTest::newRow("no glyph vertex shader") << "glyphs_vert.glsl" << QByteArray()
            << "+ Error while compiling Shaders: Unable to load 'glyphs_vert.glsl'\n";
    }

    void startUp()
    {
        QFETCH(QString, removed);
        QFETCH(QByteArray, replacement);
        QFETCH(QString, errorLine);

        const QString program = binDirectory() + "/ondrevo";
        if (!QFile::exists(program))
            QSKIP("the ondrevo program is not built");

        // The program in a folder of its own with its files, started from
        // another working directory: it finds them beside itself.
        QTemporaryDir work;
        QTemporaryDir elsewhere;
        QVERIFY(work.isValid() && elsewhere.isValid());
        errorLine.replace("{folder}", work.path());
        // QFile::copy() does not create folders, so copying "textures/arrow.tex" would fail
        // without this.
        QDir(work.path()).mkpath("textures");
        for (const QString &name : shaderFiles + QStringList{ "textures/arrow.tex", "ondrevo" }) {
            if (name != removed)
                QVERIFY(QFile::copy(binDirectory() + "/" + name, work.filePath(name)));
        }
        // Overwrites the good copy made above. It has to follow the copying, because QFile::copy()
        // refuses an existing target. The file object ends with this block, which flushes the
        // broken shader to disk before the program starts.
        if (!replacement.isEmpty()) {
            QFile broken(work.filePath("colorcoding_frag.glsl"));
            QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write(replacement);
        }

        QProcess process;
        process.setWorkingDirectory(elsewhere.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Asks Mesa for its software renderer, so the outcome does not hang on the machine's
        // graphics hardware.
        environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
        process.setProcessEnvironment(environment);
        QByteArray out;
        QByteArray err;
        // Output arrives in pieces whenever the event loop runs, and reading takes it out of the
        // process's buffer. The pieces are joined here, and the checks below look at the joined
        // text, not at the process.
        connect(&process, &QProcess::readyReadStandardOutput, [&] { out += process.readAllStandardOutput(); });
        connect(&process, &QProcess::readyReadStandardError, [&] { err += process.readAllStandardError(); });
        process.start(work.filePath("ondrevo"), QStringList());
        QVERIFY(process.waitForStarted(30000));

        // The progress text in the order it must appear on standard output. It is looked up for
        // the successful start; the failing rows check standard error.
        const QStringList setUpLines = { "- Initializing GLEW ...\n", "- GLEW initialized.\n\n",
                                         "- Initializing DevIL ...\n", "- DevIL initialized.\n\n",
                                         "- loading Textures...\n", "- Textures loaded.\n\n",
                                         "- Initializing Shaders...\n", "- Shaders initialized.\n\n" };
        // A good start has no end of its own: the program draws until it is killed. The first
        // frame-rate text proves that it got past set-up and is drawing. The QTRY macro keeps the
        // event loop running, without which no output would be collected.
        if (errorLine.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(out.contains("frames/second"), 60000);
            process.kill();
            process.waitForFinished(30000);
            // Each search begins behind the previous find, so a line printed too early counts as
            // missing, while other text in between is allowed. Adding line.size() to a byte
            // position is right because these lines are plain ASCII.
            int position = 0;
            for (const QString &line : setUpLines) {
                const int found = out.indexOf(line.toUtf8(), position);
                QVERIFY2(found >= 0, qPrintable("missing or out of order: " + line));
                position = found + line.size();
            }
            // Not a demand for an empty stream: a driver's warning may stand there as long as it
            // does not contain "Error".
            QVERIFY2(!err.contains("Error"), err.constData());
            return;
        }

        // With a file missing or broken the program must end by itself, normally and not by a
        // crash. The 255 expected below is also what an exit status of -1 becomes on Unix, where
        // the low eight bits are passed on.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 255);
        // The message may stand anywhere in the stream, so that other output around it does not
        // fail the row.
        const int at = err.indexOf(errorLine.toUtf8());
        QVERIFY2(at >= 0, err.constData());
        // The compile case carries the driver's log after the two line feeds.
        if (errorLine.endsWith("\n\n"))
            QVERIFY(err.size() > at + errorLine.toUtf8().size());
        // Set-up must have stopped before the shaders were reported ready, and no frame rate may
        // have been printed.
        QVERIFY(!out.contains("- Shaders initialized."));
        QVERIFY(!out.contains("frames/second"));
    }

    // --- lifecycle and settings --------------------------------------------

    void constructionAndRepaintTimer()
    {
        // Not shown, so the sizes, the focus policy and the running timer checked here are there
        // from construction on.
        FlowWidget fresh;
        QCOMPARE(fresh.sizeHint(), QSize(640, 640));
        QCOMPARE(fresh.minimumSizeHint(), QSize(320, 320));
        QCOMPARE(fresh.focusPolicy(), Qt::WheelFocus);
        // The null name matches any timer, and the search stays with direct children so that
        // timers deeper down are not counted. Exactly one is expected, firing every 10 ms.
        const QList<QTimer *> timers = fresh.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(timers.size(), 1);
        QCOMPARE(timers.front()->interval(), 10);
        QVERIFY(timers.front()->isActive());

        // Shown, the view draws frames on its own, with nothing asking for them.
        PatternView *view = nullptr;
        const auto window = showView(view);
        QVERIFY(window);
        // Showing the window already causes frames, so the count starts from here. Five more need
        // a source that keeps on asking for repaints.
        const int framesBefore = view->frames;
        QTRY_VERIFY(view->frames >= framesBefore + 5);
    }

    void glStateAfterSetUp()
    {
        PatternView *view = nullptr;
        const auto window = showView(view);
        QVERIFY(window);
        // The state queried below is set while GL is initialised; a counted frame shows that this
        // has happened.
        QTRY_VERIFY(view->frames > 0);
        view->makeCurrent();
        QVERIFY(glIsEnabled(GL_BLEND));
        QVERIFY(glIsEnabled(GL_TEXTURE_2D));
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        QCOMPARE(value, GLint(GL_SRC_ALPHA));
        glGetIntegerv(GL_BLEND_DST, &value);
        QCOMPARE(value, GLint(GL_ONE_MINUS_SRC_ALPHA));
        glGetIntegerv(GL_SHADE_MODEL, &value);
        QCOMPARE(value, GLint(GL_SMOOTH));
        glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
        QCOMPARE(value, GLint(GL_NICEST));
        // The arrow texture, still bound from loading, clamps at its edges.
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        QCOMPARE(value, GLint(GL_CLAMP));
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        QCOMPARE(value, GLint(GL_CLAMP));
    }

    void settingSlots_data()
    {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("before");      // value given first, so the change is visible
        QTest::addColumn<int>("val");
        QTest::addColumn<double>("expected");

        // Spacing arrives in thousandths, so 100 becomes 0.1 and 1 becomes 0.001. Alpha arrives in
        // hundredths, so 33 becomes 0.33. The size is passed through unscaled.
        QTest::newRow("spacing 100") << QByteArray("setGlyphSpacing") << 350 << 100 << 0.1;
        QTest::newRow("spacing 1") << QByteArray("setGlyphSpacing") << 350 << 1 << 0.001;
        QTest::newRow("spacing 350") << QByteArray("setGlyphSpacing") << 100 << 350 << 0.35;
        QTest::newRow("alpha 50") << QByteArray("setGlyphAlpha") << 100 << 50 << 0.5;
        QTest::newRow("alpha 33") << QByteArray("setGlyphAlpha") << 100 << 33 << 0.33;
        QTest::newRow("alpha 0") << QByteArray("setGlyphAlpha") << 100 << 0 << 0.0;
        QTest::newRow("size 45") << QByteArray("setGlyphSize") << 30 << 45 << 45.0;
        // These four slots take a Qt::CheckState: 0 unchecked, 1 partly checked, 2 checked.
        for (const char *slot : { "setGlyphActive", "setDataChannelActive", "setGlyphColorCoding",
                                  "setGlyphScaling" }) {
            QTest::newRow(qPrintable(QString(slot) + " checked")) << QByteArray(slot) << 0 << 2 << 1.0;
            // The partly checked state counts as off. A slot that merely turned the number into a
            // bool would fail this row, as 1 would switch the setting on.
            QTest::newRow(qPrintable(QString(slot) + " partly checked")) << QByteArray(slot) << 2 << 1 << 0.0;
            QTest::newRow(qPrintable(QString(slot) + " unchecked")) << QByteArray(slot) << 2 << 0 << 0.0;
        }
    }

    void settingSlots()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, before);
        QFETCH(int, val);
        QFETCH(double, expected);

        FlowWidget view;
        // Ties each slot name to the getter that shows its effect, with double as the common type
        // for numbers and flags. The lambdas refer to view, which is declared first and so
        // outlives them.
        const QMap<QByteArray, std::function<double()>> field = {
            { "setGlyphSpacing", [&] { return double(view.getGlyphSpacing()); } },
            { "setGlyphAlpha", [&] { return double(view.getGlyphAlpha()); } },
            { "setGlyphSize", [&] { return double(view.getGlyphSize()); } },
            { "setGlyphActive", [&] { return double(view.getShowGlyphs()); } },
            { "setDataChannelActive", [&] { return double(view.getShowDataChannel()); } },
            { "setGlyphColorCoding", [&] { return double(view.getGlyphColorCoding()); } },
            { "setGlyphScaling", [&] { return double(view.getGlyphScaling()); } },
        };
        // The slot is found by name at run time. A renamed slot, or one that no longer takes an
        // int, compiles here and makes invokeMethod() return false. Within one thread the call is
        // direct, so the value is set before the next line.
        QVERIFY(QMetaObject::invokeMethod(&view, slot.constData(), Q_ARG(int, before)));
        QVERIFY(QMetaObject::invokeMethod(&view, slot.constData(), Q_ARG(int, val)));
        // Fractions are divided in double precision and kept as float.
        QCOMPARE(float(field[slot]()), float(expected));
    }

    // --- projection, wheel and keys ------------------------------------------

    void projection_data()
    {
        QTest::addColumn<int>("dimX");        // 0: no dataset, the 1 x 1 field of a new view
        QTest::addColumn<int>("dimY");
        QTest::addColumn<QString>("input");   // + wheel forward, - wheel back, x, y and f keys
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");

        // Zoom scales both extents about the pointer (here the view's centre);
        // the field keeps its world proportions: the uniform grids below are
        // 3 x 7 and 7 x 3 world units, fitted into the 640 x 640 view.
        const double z = 0.4782969;     // seven steps back
        // In a square view a field 3 wide and 7 high leaves room for 7 units across, which is 7/3
        // of the field's width. Half of that is 7/6, so "tall" runs from about -0.667 to 1.667 in
        // x and from 0 to 1 in y.
        const double t = 7.0 / 6.0;     // half the long extent, in view units
        QTest::newRow("square") << 0 << 0 << "" << 0.0 << 1.0 << 0.0 << 1.0;
        // One step forward enlarges the visible extent to 1.1 about the middle: 0.5 - 0.55 = -0.05
        // and 0.5 + 0.55 = 1.05. Turning the wheel forward therefore shows more of the plane, with
        // the field smaller.
        QTest::newRow("square, zoom 1.1") << 0 << 0 << "+" << -0.05 << 1.05 << -0.05 << 1.05;
        QTest::newRow("square, seven steps back") << 0 << 0 << "-------"
            << 0.5 - z / 2 << 0.5 + z / 2 << 0.5 - z / 2 << 0.5 + z / 2;
        QTest::newRow("square, mirror x") << 0 << 0 << "x" << 1.0 << 0.0 << 0.0 << 1.0;
        // Here the wheel comes before the mirror key and in the next row after it, so that the two
        // must give the same kind of result in either order.
        QTest::newRow("square, mirror x zoomed") << 0 << 0 << "+x" << 1.05 << -0.05 << -0.05 << 1.05;
        QTest::newRow("square, mirror y zoomed") << 0 << 0 << "y+" << -0.05 << 1.05 << 1.05 << -0.05;
        QTest::newRow("square, both mirrors") << 0 << 0 << "yx" << 1.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("square, both mirrors, seven steps back") << 0 << 0 << "xy-------"
            << 0.5 + z / 2 << 0.5 - z / 2 << 0.5 + z / 2 << 0.5 - z / 2;
        QTest::newRow("tall") << 4 << 8 << "" << 0.5 - t << 0.5 + t << 0.0 << 1.0;
        QTest::newRow("tall, zoom 1.1") << 4 << 8 << "+" << 0.5 - 1.1 * t << 0.5 + 1.1 * t << -0.05 << 1.05;
        QTest::newRow("tall, mirror x") << 4 << 8 << "x" << 0.5 + t << 0.5 - t << 0.0 << 1.0;
        QTest::newRow("tall, mirror x zoomed") << 4 << 8 << "x+" << 0.5 + 1.1 * t << 0.5 - 1.1 * t << -0.05 << 1.05;
        QTest::newRow("tall, mirror y") << 4 << 8 << "y" << 0.5 - t << 0.5 + t << 1.0 << 0.0;
        QTest::newRow("wide") << 8 << 4 << "" << 0.0 << 1.0 << 0.5 - t << 0.5 + t;
        QTest::newRow("wide, mirror x") << 8 << 4 << "x" << 1.0 << 0.0 << 0.5 - t << 0.5 + t;
        QTest::newRow("wide, both mirrors zoomed") << 8 << 4 << "xy+" << 1.05 << -0.05 << 0.5 + 1.1 * t
            << 0.5 - 1.1 * t;
        // Fitting takes back the three zoom steps but not the mirror: the x extents are still
        // swapped.
        QTest::newRow("wide, fit after zoom") << 8 << 4 << "x+++f" << 1.0 << 0.0 << 0.5 - t << 0.5 + t;
    }

    void projection()
    {
        QFETCH(int, dimX);
        QFETCH(int, dimY);
        QFETCH(QString, input);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, bottom);
        QFETCH(double, top);

        FlowWidget *view = nullptr;
        const auto window = showView(view);
        QVERIFY(window);
        // A square view: the extents below are those of a field fitted into it.
        window->resize(640, 640);
        // No layout ties the view to the window, so each is resized by itself.
        view->resize(640, 640);
        QTRY_COMPARE(view->size(), QSize(640, 640));
        view->updateGL();
        if (dimX > 0) {
            QVERIFY(loadField(*view, dimX, dimY));
            QCOMPARE(view->getFieldWidth(), dimX);
            QCOMPARE(view->getFieldHeight(), dimY);
        }
        for (const QChar step : input) {
            // A step that is none of +, -, x and y is sent as the F key, so a mistyped letter in a
            // data row would quietly fit the view.
            if (step == '+' || step == '-')
                sendWheel(*view, step == '+' ? 120 : -120);
            else
                QTest::keyClick(view, step == 'x' ? Qt::Key_X : step == 'y' ? Qt::Key_Y : Qt::Key_F);
        }

        const Extents extents = projectionExtents(*view);
        const double tolerance = 1e-5;
        QVERIFY2(qAbs(extents.left - left) < tolerance, qPrintable(QString::number(extents.left)));
        QVERIFY2(qAbs(extents.right - right) < tolerance, qPrintable(QString::number(extents.right)));
        QVERIFY2(qAbs(extents.bottom - bottom) < tolerance, qPrintable(QString::number(extents.bottom)));
        QVERIFY2(qAbs(extents.top - top) < tolerance, qPrintable(QString::number(extents.top)));
        // The viewport must cover the whole widget. Room beside a tall or wide field comes from
        // larger extents, not from a smaller viewport.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        QCOMPARE(QRect(viewport[0], viewport[1], viewport[2], viewport[3]),
                 QRect(0, 0, view->width(), view->height()));
    }

    void wheel_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<float>("zoom");

        QTest::newRow("forward") << QList<int>{ 120 } << 1.1f;
        // The sign of the delta counts and not its size: 1200 is ten notches in one event and
        // still gives one step.
        QTest::newRow("forward, large delta") << QList<int>{ 1200 } << 1.1f;
        // A step back does not undo a step forward, since 1.1 * 0.9 = 0.99.
        QTest::newRow("forward then back") << QList<int>{ 120, -120 } << 0.99f;
        QTest::newRow("zero delta counts as back") << QList<int>{ 0 } << 0.9f;
        QTest::newRow("seven back") << QList<int>{ -120, -120, -120, -120, -120, -120, -120 } << 0.4782969f;
        // Limits: the field neither vanishes nor turns inside out.
        QTest::newRow("far back stops at the closest zoom") << QVector<int>(200, -120).toList() << float(ViewFraming::minimumZoom);
        // Enough steps to run well past the limits. Unbounded, 100 steps forward would reach a
        // zoom of about 13781, and the 200 steps back in the row above about 7e-10.
        QTest::newRow("far forward stops at the farthest zoom") << QVector<int>(100, 120).toList() << float(ViewFraming::maximumZoom);
    }

    void wheel()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(float, zoom);
        FlowWidget view;    // not shown: the zoom still changes
        QCOMPARE(view.getZoom(), 1.0f);
        for (int delta : deltas)
            sendWheel(view, delta);
        QVERIFY2(qAbs(view.getZoom() - zoom) < 1e-6f, qPrintable(QString::number(view.getZoom(), 'g', 9)));
    }

    void mirrorKeys()
    {
        FlowWidget *view = nullptr;
        const auto window = showView(view);
        QVERIFY(window);
        // Taken before the first key press, because a mirror pressed twice must bring back these
        // very extents.
        const Extents original = projectionExtents(*view);

        QTest::keyClick(view, Qt::Key_X);
        QVERIFY(view->getMirrorX());
        QTest::keyClick(view, Qt::Key_X, Qt::ShiftModifier);     // modifiers do not matter
        QVERIFY(!view->getMirrorX());
        Extents restored = projectionExtents(*view);
        QCOMPARE(restored.left, original.left);
        QCOMPARE(restored.right, original.right);

        // Y with a modifier flips y and leaves x as it was, which shows that the two mirrors are
        // independent.
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(view->getMirrorY());
        QVERIFY(!view->getMirrorX());
        QTest::keyClick(view, Qt::Key_Y);
        restored = projectionExtents(*view);
        QCOMPARE(restored.bottom, original.bottom);
        QCOMPARE(restored.top, original.top);

        // The mirror keys stay with the view; every other key reaches the parent.
        QVERIFY(!window->keys.contains(Qt::Key_X) && !window->keys.contains(Qt::Key_Y));
        // Empties the list before the exact comparison below. QTest presses the modifier keys as
        // keys of their own, so Shift and Control from the clicks above may already be in it.
        window->keys.clear();
        QTest::keyClick(view, Qt::Key_A);
        QTest::keyClick(view, Qt::Key_Z);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(window->keys, (QList<int>{ Qt::Key_A, Qt::Key_Z, Qt::Key_Escape }));
        QVERIFY(!view->getMirrorX() && !view->getMirrorY());
    }

    // --- framing: world, texels, view and pixels (no GL) ----------------------

    void framingFitsTheWorld_data()
    {
        QTest::addColumn<QRectF>("world");      // x, y, width, height
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<QMargins>("margins");  // left, top, right, bottom
        QTest::addColumn<QRectF>("field");      // expected window rectangle of the field

        const QMargins none;
        QTest::newRow("square") << QRectF(0, 0, 1, 1) << QSize(640, 640) << none << QRectF(0, 0, 640, 640);
        // The width decides: 640 / 2 = 320 pixels per world unit makes the field 320 high, and
        // half of the remaining 320 pixels puts its top at 160.
        QTest::newRow("wide 2 x 1") << QRectF(0, 0, 2, 1) << QSize(640, 640) << none << QRectF(0, 160, 640, 320);
        // The world's offset of (-3, 5) must not shift the picture; its size alone decides the
        // rectangle.
        QTest::newRow("tall 1 x 2") << QRectF(-3, 5, 1, 2) << QSize(640, 640) << none << QRectF(160, 0, 320, 640);
        // Across, 1920 / 16 = 120 pixels per unit; upwards, 1080 / 8.5 is about 127. The smaller
        // scale wins, so the field is 120 * 8.5 = 1020 high and begins at (1080 - 1020) / 2 = 30.
        QTest::newRow("wake 16 x 8.5 in a film frame") << QRectF(-4, -4.25, 16, 8.5) << QSize(1920, 1080) << none
            << QRectF(0, 30, 1920, 1020);
        // A world of no height has no proportions to keep. Its height is taken to equal its width,
        // which gives a square of 320 pixels centred in the 640.
        QTest::newRow("one row: as wide as high") << QRectF(0, 2, 4, 0) << QSize(640, 320) << none
            << QRectF(160, 0, 320, 320);
        // Margins: the field fits the window less them, centred where its
        // letterbox room holds them, pushed inwards where it does not.
        const QMargins axes(40, 10, 12, 25);
        // The margins leave 640 - 40 - 12 = 588 by 640 - 10 - 25 = 605 pixels, so the square is
        // 588 on a side. Centred it would begin at 26 both ways. That suffices for the top and
        // bottom margins but not for the 40 on the left, so x moves to 40.
        QTest::newRow("square, margins") << QRectF(0, 0, 1, 1) << QSize(640, 640) << axes
            << QRectF(40, 26, 588, 588);
        QTest::newRow("wide 2 x 1, margins in the letterbox") << QRectF(0, 0, 2, 1) << QSize(640, 640) << axes
            << QRectF(40, 173, 588, 294);
        // The 605 available pixels give the height and half of them, 302.5, the width. Centred,
        // 17.5 pixels would be left below, less than the 25 asked for, so the field moves up until
        // its top is at 10.
        QTest::newRow("tall 1 x 2, margins in the letterbox") << QRectF(0, 0, 1, 2) << QSize(640, 640) << axes
            << QRectF(168.75, 10, 302.5, 605);
    }

    void framingFitsTheWorld()
    {
        QFETCH(QRectF, world);
        QFETCH(QSize, viewport);
        QFETCH(QMargins, margins);
        QFETCH(QRectF, field);
        ViewFraming framing;
        framing.setWorld(world.left(), world.right(), world.top(), world.bottom());
        framing.setViewport(viewport.width(), viewport.height());
        framing.setMargins(margins);
        // Mirror and zoom are set first to give fit() something to undo: the zoom has to go, or
        // the rectangle below would be off, while the mirror has to stay.
        framing.setMirrorX(true);
        framing.zoomAbout(QPointF(10, 10), 0.5);
        framing.fit();
        QVERIFY(framing.mirrorX());     // fit keeps the mirrors
        // With x mirrored, view x = 0 lies at the right, which makes the raw width negative.
        // normalized() sorts the corners for the comparison.
        const QRectF shown = QRectF(framing.viewToWindow(QPointF(0, 0)), framing.viewToWindow(QPointF(1, 1))).normalized();
        QVERIFY2(qAbs(shown.left() - field.left()) < 1e-9 && qAbs(shown.top() - field.top()) < 1e-9
                     && qAbs(shown.width() - field.width()) < 1e-9 && qAbs(shown.height() - field.height()) < 1e-9,
                 qPrintable(QString("%1 %2 %3 %4").arg(shown.left()).arg(shown.top()).arg(shown.width()).arg(shown.height())));
        // World proportions: a world unit spans as many pixels along x as along y.
        const QPointF origin = framing.viewToWindow(framing.worldToView(QPointF(world.left(), world.top())));
        // Lengths are compared, not coordinates, so the mirror set above does not disturb the
        // check.
        const QPointF alongX = framing.viewToWindow(framing.worldToView(QPointF(world.left() + 0.25, world.top())));
        const QPointF alongY = framing.viewToWindow(framing.worldToView(QPointF(world.left(), world.top() + 0.25)));
        QVERIFY(qAbs(QLineF(origin, alongX).length() - QLineF(origin, alongY).length()) < 1e-9);
    }

    void framingZoomAndPan_data()
    {
        QTest::addColumn<bool>("mirrorX");
        QTest::addColumn<bool>("mirrorY");
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("plain") << false << false << QMargins();
        QTest::newRow("mirror x") << true << false << QMargins();
        QTest::newRow("both mirrors") << true << true << QMargins();
        QTest::newRow("margins, mirror x") << true << false << QMargins(40, 10, 12, 25);
    }

    void framingZoomAndPan()
    {
        QFETCH(bool, mirrorX);
        QFETCH(bool, mirrorY);
        QFETCH(QMargins, margins);
        ViewFraming framing;
        // A field of 2 x 1 in 800 x 500 pixels gets 400 pixels per unit and fills 800 x 400.
        framing.setWorld(0.0, 2.0, 0.0, 1.0);
        framing.setViewport(800, 500);
        framing.setMargins(margins);
        framing.setMirrorX(mirrorX);
        framing.setMirrorY(mirrorY);
        // The point under the pointer stays there, step by step.
        const QList<QPointF> pointers{ {100.5, 300.5}, {700.5, 140.5}, {400.5, 250.5} };
        for (const QPointF &pointer : pointers) {
            // Three steps in and one out, from wherever the previous pointer left the view. The
            // reference point is read anew for each step, so rounding does not add up over the
            // loop.
            for (double factor : {0.9, 0.9, 0.9, 1.1}) {
                const QPointF before = framing.windowToView(pointer);
                framing.zoomAbout(pointer, factor);
                const QPointF after = framing.windowToView(pointer);
                QVERIFY2(QLineF(before, after).length() < 1e-12, qPrintable(QString::number(QLineF(before, after).length())));
            }
        }
        // A pan moves the picture by the dragged distance.
        const QPointF world(1.3, 0.4);
        const QPointF shownBefore = framing.viewToWindow(framing.worldToView(world));
        // The drag goes 40 pixels right and 30 up. The picture must follow it in window pixels in
        // the mirrored rows too, so pan() has to take the mirrors into account.
        framing.pan(QPointF(300, 200), QPointF(340, 170));
        const QPointF shownAfter = framing.viewToWindow(framing.worldToView(world));
        QVERIFY(QLineF(shownAfter - shownBefore, QPointF(40, -30)).length() < 1e-9);
        // Round trips through every mapping.
        const QPointF pixel(123.25, 456.75);
        QVERIFY(QLineF(framing.viewToWindow(framing.windowToView(pixel)), pixel).length() < 1e-9);
        const QPointF view(0.3, 0.8);
        QVERIFY(QLineF(framing.worldToView(framing.viewToWorld(view)), view).length() < 1e-12);
        // The expected corners are the same in all the rows: mirroring acts between view and
        // window, not between world and view.
        QCOMPARE(framing.viewToWorld(QPointF(0, 0)), QPointF(0.0, 1.0));    // view y runs down the rows
        QCOMPARE(framing.viewToWorld(QPointF(1, 1)), QPointF(2.0, 0.0));
        // Panning never loses the field: the centre stays on it.
        framing.pan(QPointF(0, 0), QPointF(1e7, 1e7));
        QVERIFY(framing.centre().x() >= 0.0 && framing.centre().x() <= 1.0);
        QVERIFY(framing.centre().y() >= 0.0 && framing.centre().y() <= 1.0);
    }

    void framingShowsMapsNorthUp_data()
    {
        QTest::addColumn<bool>("northUp");
        QTest::addColumn<bool>("mirrorY");
        QTest::addColumn<bool>("topIsYMax");
        // The rows are the full truth table: the largest y is at the top when exactly one of
        // northUp and mirrorY is set.
        QTest::newRow("field") << false << false << false;
        QTest::newRow("field, mirrored") << false << true << true;
        QTest::newRow("map") << true << false << true;
        QTest::newRow("map, mirrored") << true << true << false;
    }

    // A longitude-latitude map opens with north at the top; the Y key still
    // flips it, and a click there still finds the point drawn under it.
    void framingShowsMapsNorthUp()
    {
        QFETCH(bool, northUp);
        QFETCH(bool, mirrorY);
        QFETCH(bool, topIsYMax);
        ViewFraming framing;
        framing.setWorld(0.0, 360.0, -90.0, 90.0);
        framing.setViewport(640, 640);
        framing.setNorthUp(northUp);
        framing.setMirrorY(mirrorY);
        const QPointF north = framing.viewToWindow(framing.worldToView(QPointF(180.0, 90.0)));
        const QPointF south = framing.viewToWindow(framing.worldToView(QPointF(180.0, -90.0)));
        // Window y grows downwards, so north is above south when its y is the smaller one.
        QCOMPARE(north.y() < south.y(), topIsYMax);
        const QPointF pixel(200.5, 250.5);
        const QPointF world = framing.viewToWorld(framing.windowToView(pixel));
        QVERIFY(QLineF(framing.viewToWindow(framing.worldToView(world)), pixel).length() < 1e-9);
    }

    void framingTexels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("textureWidth");
        QTest::addColumn<int>("textureHeight");
        QTest::newRow("32 x 32") << 32 << 32 << 32 << 32;
        // The texture is larger than the field, each side padded up to the next power of two, so
        // texture coordinates must stop short of 1.
        QTest::newRow("80 x 96 padded") << 80 << 96 << 128 << 128;
        // With a single column, dividing by width - 1 would be 0 / 0. The expected view x is 0,
        // drawn from the centre of the one texel at 0.5.
        QTest::newRow("one column") << 1 << 5 << 1 << 8;
    }

    void framingTexels()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, textureWidth);
        QFETCH(int, textureHeight);
        ViewFraming framing;
        framing.setTexels(width, height, textureWidth, textureHeight);
        const QPointF scale = framing.textureScale();
        const QPointF offset = framing.textureOffset();
        // Each texel's centre is drawn where the texel was sampled, the
        // first and last on the field's edges.
        for (int c = 0; c < width; ++c) {
            const QPointF view = framing.texelToView(QPointF(c, 0));
            QCOMPARE(view.x(), width > 1 ? double(c) / (width - 1) : 0.0);
            // For 80 columns in a texture of 128, view x from 0 to 1 must run from 0.5 / 128 to
            // 79.5 / 128, which is a scale of 79 / 128 and an offset of 0.5 / 128.
            QVERIFY(qAbs(view.x() * scale.x() + offset.x() - (c + 0.5) / textureWidth) < 1e-12);
        }
        for (int r = 0; r < height; ++r) {
            const QPointF view = framing.texelToView(QPointF(0, r));
            QVERIFY(qAbs(view.y() * scale.y() + offset.y() - (r + 0.5) / textureHeight) < 1e-12);
            QVERIFY(qAbs(framing.viewToTexel(view).y() - r) < 1e-12);
        }
    }

    void axesRoundValues_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QStringList>("labels");
        // Six values although roundValues() is asked for five: the number is an aim, not an upper
        // bound. The ends of the range are included when they are round themselves.
        QTest::newRow("unit") << 0.0 << 1.0 << QStringList{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};
        QTest::newRow("wake") << -4.0 << 12.0 << QStringList{"0", "5", "10"};
        // Neither end is round here, so the values start and stop inside the range, at multiples
        // of 0.5.
        QTest::newRow("offset") << 101.3 << 103.4 << QStringList{"101.5", "102.0", "102.5", "103.0"};
        // The value at zero must read "0.0", whatever small remainder or sign the arithmetic
        // leaves.
        QTest::newRow("across zero") << -0.3 << 0.25 << QStringList{"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2"};
        QTest::newRow("empty") << 1.0 << 1.0 << QStringList{};
        // Exponent form with the digits the step reaches.
        QTest::newRow("northing") << 4.0e6 << 4.02e6
            << QStringList{"4.000e+06", "4.005e+06", "4.010e+06", "4.015e+06", "4.020e+06"};
        // With a step of 5e-06, the value 5e-06 needs no decimal, whereas 1.0e-05 needs one to be
        // told from 1.5e-05. Zero is written without an exponent.
        QTest::newRow("tiny") << 0.0 << 2.1e-5 << QStringList{"0", "5e-06", "1.0e-05", "1.5e-05", "2.0e-05"};
    }

    void axesRoundValues()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QStringList, labels);
        // The distance between neighbouring values goes into label() along with the value, since
        // it decides how many digits are written. With fewer than two values there is no distance,
        // and 1.0 is passed.
        const QVector<double> values = AxesLayout::roundValues(low, high, 5);
        QStringList texts;
        for (double value : values)
            texts << AxesLayout::label(value, values.size() > 1 ? values[1] - values[0] : 1.0);
        QCOMPARE(texts, labels);
    }

    void axesLabelsOutsideTheFrame_data()
    {
        QTest::addColumn<QRectF>("world");
        QTest::addColumn<QSize>("viewport");
        QTest::addColumn<double>("zoom");       // about the pixel (200.5, 300.5)
        QTest::addColumn<bool>("mirrorY");
        QTest::newRow("unit square") << QRectF(0, 0, 1, 1) << QSize(640, 640) << 1.0 << false;
        QTest::newRow("wake") << QRectF(-4, -4.25, 16, 8.5) << QSize(640, 640) << 1.0 << false;
        QTest::newRow("wake, zoomed in, mirrored") << QRectF(-4, -4.25, 16, 8.5) << QSize(640, 640) << 0.3 << true;
        QTest::newRow("wake, zoomed in tenfold") << QRectF(-4, -4.25, 16, 8.5) << QSize(640, 640) << 0.1 << false;
        QTest::newRow("wake, zoomed out") << QRectF(-4, -4.25, 16, 8.5) << QSize(640, 640) << 3.0 << false;
        QTest::newRow("tall, long labels") << QRectF(101250.5, -0.0031, 0.25, 0.15) << QSize(640, 640) << 1.0 << false;
        QTest::newRow("double gyre, film frame") << QRectF(0, 0, 2, 1) << QSize(1920, 1080) << 1.0 << false;
        QTest::newRow("small window") << QRectF(0, 0, 2, 1) << QSize(160, 120) << 1.0 << false;
        QTest::newRow("UTM-like") << QRectF(500000, 4000000, 30000, 30000) << QSize(640, 640) << 1.0 << false;
        QTest::newRow("UTM-like, zoomed in") << QRectF(500000, 4000000, 30000, 30000) << QSize(640, 640) << 0.01
                                             << false;
    }

    // With the margins the view keeps for them, the axes' labels lie outside
    // the frame and inside the window, none touches another, and every tick
    // lies at its value.
    void axesLabelsOutsideTheFrame()
    {
        QFETCH(QRectF, world);
        QFETCH(QSize, viewport);
        QFETCH(double, zoom);
        QFETCH(bool, mirrorY);
        // The same font must serve margins() and the layout below, as the margins are measured for
        // the labels it draws.
        const QFont font;
        ViewFraming framing;
        framing.setWorld(world.left(), world.right(), world.top(), world.bottom());
        framing.setViewport(viewport.width(), viewport.height());
        framing.setMirrorY(mirrorY);
        // The margins are worked out from the world, viewport and mirror set above, and the zoom
        // follows. The labels of the zoomed view, which may be longer or shorter, still have to
        // fit the room reserved before.
        framing.setMargins(AxesLayout::margins(framing, font));
        framing.zoomAbout(QPointF(200.5, 300.5), zoom);
        const AxesLayout axes(framing, font);
        const QRectF window(0, 0, viewport.width(), viewport.height());
        QVERIFY(window.contains(axes.frame()));
        QVERIFY(framing.plotArea().contains(axes.frame()));
        // Zoomed out or fitted, the whole field is visible and the frame coincides with it. Zoomed
        // in, the frame is cut off by the plot area.
        if (zoom >= 1.0)
            QCOMPARE(axes.frame(), axes.fieldRect());   // the whole field within the frame
        QVERIFY(axes.xTicks().size() >= 2 && axes.yTicks().size() >= 2);
        QVector<QRectF> boxes;
        for (const AxesLayout::Tick &tick : axes.xTicks()) {
            // The tolerance grows with the world, because positions in a wide one carry larger
            // rounding errors: about 3e-5 for a width of 30000. The fixed part keeps it from
            // vanishing for a very small one.
            QVERIFY(qAbs(framing.viewToWorld(framing.windowToView(tick.window)).x() - tick.value) < 1e-9 * world.width() + 1e-9);
            QCOMPARE(tick.window.y(), axes.frame().bottom());
            QVERIFY2(tick.labelRect.top() >= axes.frame().bottom() + AxesLayout::tickLength, qPrintable(tick.label));
            boxes << tick.labelRect;
        }
        for (const AxesLayout::Tick &tick : axes.yTicks()) {
            QVERIFY(qAbs(framing.viewToWorld(framing.windowToView(tick.window)).y() - tick.value) < 1e-9 * world.height() + 1e-9);
            QCOMPARE(tick.window.x(), axes.frame().left());
            QVERIFY2(tick.labelRect.right() <= axes.frame().left() - AxesLayout::tickLength, qPrintable(tick.label));
            boxes << tick.labelRect;
        }
        // Every label tells its value apart from the others on its axis.
        for (const QVector<AxesLayout::Tick> *ticks : {&axes.xTicks(), &axes.yTicks()}) {
            // Equal texts collapse in the set, so it is smaller than the list of ticks when two
            // different values were rounded to the same label.
            QSet<QString> labels;
            for (const AxesLayout::Tick &tick : *ticks)
                labels << tick.label;
            QCOMPARE(labels.size(), ticks->size());
        }
        // The boxes of both axes are in one list, so a clash between an x label and a y label near
        // the corner is found as well. Starting b at a + 1 looks at each pair once.
        for (int a = 0; a < boxes.size(); ++a) {
            QVERIFY(window.contains(boxes[a]));
            QVERIFY(!boxes[a].intersects(axes.frame()));
            for (int b = a + 1; b < boxes.size(); ++b)
                QVERIFY2(!boxes[a].intersects(boxes[b]), qPrintable(QString("boxes %1 and %2").arg(a).arg(b)));
        }
    }

    // --- screenshots -----------------------------------------------------------

    void screenshotNames_data()
    {
        QTest::addColumn<QStringList>("present");     // files in the working directory beforehand
        QTest::addColumn<int>("highestNumber");       // the last number the names may take
        QTest::addColumn<bool>("folderGone");         // the working directory was removed
        QTest::addColumn<int>("shots");
        QTest::addColumn<QString>("out");             // standard output of all the shots
        QTest::addColumn<QString>("err");
        QTest::addColumn<QStringList>("written");

        // The exact text of one successful shot. Concatenating it for two shots also fixes the
        // order and rules out any other output between them.
        const auto saved = [](const QString &name) {
            return "- Saving screenshot to '" + name + "' ...\n- Screenshot saved.\n";
        };
        const int highest = ScreenshotName::defaultHighestNumber;
        QTest::newRow("empty folder")
            << QStringList() << highest << false << 2 << saved("Ondrevo0000.png") + saved("Ondrevo0001.png")
            << QString() << QStringList{ "Ondrevo0000.png", "Ondrevo0001.png" };
        // The lowest free number is taken first, here 2, and the second shot has to go past 3 and
        // 4 to 5.
        QTest::newRow("gap reused first")
            << QStringList{ "Ondrevo0000.png", "Ondrevo0001.png", "Ondrevo0003.png", "Ondrevo0004.png" } << highest
            << false << 2 << saved("Ondrevo0002.png") + saved("Ondrevo0005.png")
            << QString() << QStringList{ "Ondrevo0002.png", "Ondrevo0005.png" };
        // Nothing overwritten, nothing added.
        QTest::newRow("every name taken")
            << QStringList{ "Ondrevo0000.png", "Ondrevo0001.png", "Ondrevo0002.png" } << 2 << false << 1
            << QString() << "+ Unable to save screenshot: every name from Ondrevo0000.png to Ondrevo0002.png is taken\n"
            << QStringList();
        // A working directory that no longer exists takes no files.
        QTest::newRow("folder gone")
            << QStringList() << highest << true << 1 << "- Saving screenshot to 'Ondrevo0000.png' ...\n"
            << "+ Cannot write the screenshot 'Ondrevo0000.png': the working folder does not exist.\n" << QStringList();
    }

    void screenshotNames()
    {
        QFETCH(QStringList, present);
        QFETCH(int, highestNumber);
        QFETCH(bool, folderGone);
        QFETCH(int, shots);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QStringList, written);
        PatternView *view = nullptr;
        const auto window = showView(view);
        QVERIFY(window);
        // The view must have finished its GL set-up before the directory changes below, because it
        // reads its shaders and the arrow texture by relative paths.
        QTRY_VERIFY(view->frames > 0);

        QTemporaryDir work;
        const QString folder = folderGone ? work.filePath("gone") : work.path();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir::setCurrent(folder));
        // The folder is removed while it is the current one, which Unix permits; the process is
        // left in a directory that takes no files.
        if (folderGone)
            QVERIFY(QDir().rmdir(folder));
        ScreenshotName::setHighestNumber(highestNumber);
        for (const QString &name : present)
            QVERIFY(touch(name));

        ConsoleCapture console;
        for (int shot = 0; shot < shots; ++shot)
            view->takeScreenshot();
        // Ends the capture before the comparisons, so the messages of a failing check are not
        // swallowed.
        console.stop();
        QCOMPARE(QString::fromStdString(console.out()), out);
        QCOMPARE(QString::fromStdString(console.err()), err);
        // The whole folder is compared, so a missing, misnamed or additional screenshot fails.
        // Sorting matches the order of screenshotFiles().
        QStringList expected = present + written;
        expected.sort();
        QCOMPARE(screenshotFiles(), expected);
        // The files put there beforehand were empty and must still be, which shows that none of
        // them was written over.
        for (const QString &name : present)
            QCOMPARE(QFileInfo(name).size(), qint64(0));
        for (const QString &name : written)
            QVERIFY(QFileInfo(name).size() > 0);
    }

    void screenshotShowsTheFrame()
    {
        PatternView *view = nullptr;
        const auto window = showView(view);
        QVERIFY(window);
        QTRY_VERIFY(view->frames > 2);
        QTemporaryDir work;
        QVERIFY(QDir::setCurrent(work.path()));
        {
            ConsoleCapture quiet;
            view->takeScreenshot();
        }

        QImage image("Ondrevo0000.png", "PNG");
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), view->size());
        // Red top-left quadrant, black elsewhere: the rows are the right way up.
        const int w = image.width();
        const int h = image.height();
        // In the 200 x 160 view this samples (50, 40), well inside the red quad whether or not the
        // unit square is letterboxed. GL delivers rows from the bottom up, so an image saved
        // without turning them over would have its red at (50, 120).
        QCOMPARE(image.pixel(w / 4, h / 4), qRgba(255, 0, 0, 255));
        QCOMPARE(image.pixel(3 * w / 4, h / 4), qRgba(0, 0, 0, 255));
        QCOMPARE(image.pixel(w / 4, 3 * h / 4), qRgba(0, 0, 0, 255));
        QCOMPARE(image.pixel(3 * w / 4, 3 * h / 4), qRgba(0, 0, 0, 255));
    }

    // --- the frame-rate clock -------------------------------------------------

    void stopwatchMeasuresSeconds()
    {
        // Bracketed by two independent monotonic clocks: one started before
        // the stopwatch and read after it, one started after and read before.
        QElapsedTimer outer;
        outer.start();
        Stopwatch watch;
        QVERIFY(watch.isRunning());
        QElapsedTimer inner;
        inner.start();
        QTRY_VERIFY(inner.elapsed() >= 30);
        // The three readings go from the inner clock outwards. Any delay between them can then
        // only widen the bracket, and the comparison holds however the process is scheduled.
        const double innerSeconds = inner.nsecsElapsed() / 1e9;
        const double watchSeconds = watch.elapsed();
        const double outerSeconds = outer.nsecsElapsed() / 1e9;
        QVERIFY2(innerSeconds <= watchSeconds && watchSeconds <= outerSeconds,
                 qPrintable(QString("%1 <= %2 <= %3").arg(innerSeconds).arg(watchSeconds).arg(outerSeconds)));

        QElapsedTimer sinceRestart;
        // Started just before the restart, so it bounds the new reading from above. A restart that
        // did nothing would leave at least the 30 ms waited for above on the watch.
        sinceRestart.start();
        watch.restart();
        QVERIFY(watch.elapsed() <= sinceRestart.nsecsElapsed() / 1e9);

        // Stopped, the watch holds its reading.
        watch.stop();
        const double held = watch.elapsed();
        QElapsedTimer pause;
        pause.start();
        QTRY_VERIFY(pause.elapsed() >= 20);
        // Equal to the earlier reading after at least 20 ms, so a stopped watch returns a stored
        // value and does not read the clock again.
        QCOMPARE(watch.elapsed(), held);
    }

    // --- the arrow image ---------------------------------------------------------

    void arrowImagePointsRight()
    {
        // The glyph shader turns the arrow from +s into the flow direction.
        QImage arrow("textures/arrow.tex", "PNG");
        QVERIFY(!arrow.isNull());
        QVERIFY(arrow.hasAlphaChannel());
        const int w = arrow.width();
        const int h = arrow.height();
        // Two separate thresholds, so that the half-transparent pixels of a smoothed edge count as
        // neither opaque nor clear.
        const auto opaque = [&](int x, int y) { return qAlpha(arrow.pixel(x, y)) > 200; };
        const auto clear = [&](int x, int y) { return qAlpha(arrow.pixel(x, y)) == 0; };
        QVERIFY(opaque(w - 2, h / 2));                      // tip at the right edge
        QVERIFY(opaque(w / 4, h / 2));                      // shaft
        QVERIFY(clear(0, h / 2));
        // Near the right edge the arrow is opaque at mid-height and clear a quarter of the height
        // from the top and bottom, so it narrows to a tip there.
        QVERIFY(clear(w - 2, h / 4) && clear(w - 2, 3 * h / 4));
        QVERIFY(clear(w / 4, h / 4) && clear(w / 4, 3 * h / 4));
        // At five eighths of the width the head still covers a sixth of the height on either side
        // of the middle.
        QVERIFY(opaque(w * 5 / 8, h / 2 - h / 6) && opaque(w * 5 / 8, h / 2 + h / 6));   // head wider than shaft
    }
};

QTEST_MAIN(ViewTest)
#include "test_view.moc"
