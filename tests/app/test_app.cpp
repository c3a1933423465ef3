// The main window as a user meets it: the control panel's objects, the menus,
// every connection observed at its far end (the view's settings, the read-outs,
// the view's transfer texture), datasets opened through the real menu action
// with the file dialog answered by the test, the rendered window, the transfer
// function file round trip and the start-up banner of the real program.

// FlowWidget.h brings in GLEW, which must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <memory>

#include "app/ControlAreaScroll.h"
#include "app/ChannelRangePanel.h"
#include "app/MainWindow.h"
#include "app/TimeControls.h"
#include "app/TimeGroup.h"
#include "common/NumericLocale.h"
#include "transfer/ColourMapSelector.h"
#include "transfer/HoverPoints.h"
#include "transfer/TransferFuncDisplayWidget.h"
#include "transfer/TransferFuncWidget.h"

#include "ConsoleCapture.h"
#include "DatasetFiles.h"
#include "DialogAnswer.h"
#include "SelectedTests.h"

namespace {

// An unset variable gives a null byte array and so an empty string; initTestCase relies on that to
// tell a missing ONDREVO_BIN_DIR. The bytes are decoded in the local 8-bit encoding because the
// values are folder names.
QString fromEnv(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// A rotating flow with two scalar channels that vary across the field.
DatasetFiles swirlDataset(int size, int scalarChannels)
{
    // The uniform field supplies the file layout; its values are then replaced by the record
    // function below. Each record holds three velocity components followed by one value per scalar
    // channel, so scalarChannels and the length of the returned vector must agree.
    DatasetFiles files = DatasetFiles::uniform(size, size, 1.0f);
    files.scalarChannels = scalarChannels;
    // For an even size the centre falls between grid points: size 32 gives 15.5, so the velocity
    // components run from -15.5 to 15.5. openingWritesTheSameLinesUnderAnyLocale looks for that
    // 15.5 in the console output, so the size of oneChannel cannot change without it.
    const float centre = (size - 1) / 2.0f;
    // Captured by value, because the function object is returned inside files and outlives this
    // call's locals.
    files.record = [centre, scalarChannels](int i, int j) {
        std::vector<float> values{-(j - centre), i - centre, 0.0f};
        // Scalar channel k holds i + (k + 1) * j, so no two channels carry the same picture. For
        // size 48 the first runs from 0 to 94 (47 + 47) and the second from 0 to 141 (47 + 2 *
        // 47).
        for (int k = 0; k < scalarChannels; ++k)
            values.push_back(float(i + (k + 1) * j));
        return values;
    };
    return files;
}

QStringList selectorItems(const QComboBox *selector)
{
    QStringList items;
    for (int i = 0; i < selector->count(); ++i)
        items << selector->itemText(i);
    return items;
}

// Unnamed objects stay in the list as empty strings, so an unexpected child without a name still
// upsets a comparison of orders or counts.
QStringList objectNames(const QObjectList &objects)
{
    QStringList names;
    for (const QObject *object : objects)
        names << object->objectName();
    return names;
}

// The view's transfer texture as GL holds it: 512 RGBA entries.
QVector<float> transferTexels(FlowWidget *view)
{
    // Filled with -1, which is no valid colour component, so entries GL did not write cannot pass
    // for a black or transparent colour.
    QVector<float> texels(512 * 4, -1.0f);
    view->makeCurrent();
    GLint previous = 0;
    // The binding found here is put back below, so that reading the texture leaves the view's GL
    // state as it was. makeCurrent has to come first, since both the query and the texture name
    // belong to the view's context.
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &previous);
    glBindTexture(GL_TEXTURE_1D, view->getTransferTexture());
    // GL writes the whole level 0 whatever the size of the buffer, so the texture must have no
    // more than the 512 entries (2048 floats) allocated above.
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_1D, GLuint(previous));
    return texels;
}

QVector<float> colorTable(TransferFuncWidget *editor)
{
    // The table is copied out of the editor's memory, so a table taken before an edit can still be
    // compared with one taken after it, as the file round trip does with its saved table.
    const float *table = editor->sampleColorTable();
    return QVector<float>(table, table + 512 * 4);
}

// Gives the largest difference between entries at the same index. Vectors of different lengths
// give 1e9, so a comparison that asks for closeness fails on them instead of passing on their
// common part.
float largestDifference(const QVector<float> &a, const QVector<float> &b)
{
    float largest = 0.0f;
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    return a.size() == b.size() ? largest : 1e9f;
}

// Pixels of a frame that are not the clear colour (black).
int colouredPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Up to 8 of 255 in each component still counts as black. With the default ramp a
            // normalised value of 0.17 draws grey 7 and is not counted, so the callers compare the
            // result with a share of the picture and not with the exact area of the field.
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 8 || c.green() > 8 || c.blue() > 8)
                ++count;
        }
    return count;
}

int distinctGreys(const QImage &image)
{
    // Reads one pixel in sixteen, which for a 640 x 640 frame is 160 x 160 samples. That is plenty
    // to tell a graded picture from a flat or two-tone one, which is what the caller asks.
    QSet<int> greys;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            greys.insert(qGray(image.pixel(x, y)));
    return greys.size();
}

int redPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The limits on green and blue matter as much as the one on red: a white or light grey
            // pixel has a high red component too. The slack on each side allows for blending and
            // rounding.
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 40 && c.blue() < 40)
                ++count;
        }
    return count;
}

// An opaque red ramp over the whole input range.
// The view position under the centre of window pixel (px, py) of the view's
// picture (rows top-down, as grabFrameBuffer gives them), through the view's
// orthographic projection.
QPointF viewPositionOfPixel(FlowWidget *view, int px, int py)
{
    // The matrix is read from the current context, so the view's context has to be made current
    // first; otherwise another widget's projection, or none, would be read.
    view->makeCurrent();
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Half a pixel is added to reach the pixel's centre. In a view 640 wide, px 0 lies at -0.9984
    // and px 639 at 0.9984 in normalised device coordinates, which run from -1 to 1.
    const double ndcX = 2.0 * (px + 0.5) / view->width() - 1.0;
    // Picture rows count from the top while GL's y grows upwards, hence the subtraction from the
    // height: row 0 of 640 comes out at 0.9984, near the upper edge.
    const double ndcY = 2.0 * (view->height() - py - 0.5) / view->height() - 1.0;
    // GL stores matrices by columns, so entries 0 and 5 are the scales and 12 and 13 the shifts.
    // An orthographic projection computes ndc = scale * position + shift, and this solves it for
    // the position. The modelview matrix is not looked at, so the result is a field position as
    // long as that matrix changes nothing.
    return QPointF((ndcX - projection[12]) / projection[0], (ndcY - projection[13]) / projection[5]);
}

// GL_LINEAR filtering of data texture entry at view position p, with the
// texel centres at (c + 0.5) / width; the texels beyond the border repeat
// the last ones.
double filteredTexel(FlowWidget *view, int entry, QPointF p)
{
    // The texels are the copies the view keeps of what it uploaded, which main switches on before
    // the tests run. They are stored row by row, width entries to a row, and entry selects the
    // channel in the order of the channel selector.
    const int width = view->getFieldWidth();
    const int height = view->getFieldHeight();
    const float *texels = view->getDataTexels()[entry];
    // Texel c is drawn at view x = c / (width - 1), the last on the far edge.
    const double u = p.x() * (width - 1);
    // Example for one direction: with 5 texels, position 0.3 gives 0.3 * 4 = 1.2, so the lower
    // neighbour is texel 1 and the fraction 0.2. The result there is 0.8 of texel 1 plus 0.2 of
    // texel 2.
    const double v = p.y() * (height - 1);
    const int c = int(std::floor(u));
    const int r = int(std::floor(v));
    const double fu = u - c;
    const double fv = v - r;
    // Two limits are applied here. The indices are held inside the field, so that at position 1.0,
    // where c is already the last column, c + 1 reads that column again and not past the row. The
    // values are held to 0..1 before blending: texels of 1.4 and 0.6 blend half and half to 0.8,
    // not to 1.0.
    auto at = [&](int column, int row) {
        column = std::min(std::max(column, 0), width - 1);
        row = std::min(std::max(row, 0), height - 1);
        return std::min(std::max(double(texels[row * width + column]), 0.0), 1.0);
    };
    // Blends along x within the two neighbouring rows, then blends the two results along y.
    return (at(c, r) * (1 - fu) + at(c + 1, r) * fu) * (1 - fv) + (at(c, r + 1) * (1 - fu) + at(c + 1, r + 1) * fu) * fv;
}

// Window pixels on a coarse lattice whose centres show the field.
QVector<QPoint> probePixels(FlowWidget *view)
{
    // In a 640 x 640 view the lattice starts at pixel 10 and has 32 positions each way, so 1024
    // candidates. Those outside the field are dropped, and so is a border of one hundredth of its
    // extent, where a pixel can show the edge of the picture instead of a value. renderedWindow
    // asks for more than 500 to remain.
    QVector<QPoint> pixels;
    for (int py = 10; py < view->height(); py += 20) {
        for (int px = 10; px < view->width(); px += 20) {
            const QPointF p = viewPositionOfPixel(view, px, py);
            if (p.x() > 0.01 && p.x() < 0.99 && p.y() > 0.01 && p.y() < 0.99)
                pixels.append(QPoint(px, py));
        }
    }
    return pixels;
}

// The grey the default transfer function gives a normalised value t: colour
// t at opacity t, over black.
int defaultRampGrey(double t)
{
    // The value counts twice, once as the grey and once as the opacity over black. For t = 0.5
    // that is 255 * 0.25 = 63.75, so grey 64 and not 128.
    return int(std::lround(255.0 * t * t));
}

void setRedTransferFunction(TransferFuncWidget *editor)
{
    // Two red points at the ends of the input range, both at y 0, the opaque end of the editor's
    // scale, make each entry of the table opaque red. Replacing the points and publishing them
    // together send a single colorsChanged, which transferTableBeforeAnyOpen counts.
    HoverPoints *points = editor->pointEditor();
    points->replacePointsAndColors(QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(512, 0)}),
                                   QVector<QColor>({Qt::red, Qt::red}));
    points->publishPoints();
}

// A German locale: its decimal separator is a comma. A test cannot count on
// the machine having it installed, so it is compiled into a folder of the
// test's own and found through LOCPATH.
const char commaLocale[] = "de_DE.UTF-8";

// Compiles the comma locale into folder; returns what went wrong, or nothing.
QString compileCommaLocale(const QString &localedef, const QString &folder)
{
    // The output folder must bear exactly the name in commaLocale, because setlocale looks for
    // LOCPATH/name. The two output channels are merged so that localedef's complaints end up in
    // the returned text. A program that does not start, one still running after two minutes, a
    // crash and a non-zero exit code are all reported as failures.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(localedef, {"-i", "de_DE", "-f", "UTF-8", QDir(folder).filePath(commaLocale)});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "localedef failed: " + QString::fromLocal8Bit(process.readAll());
    return QString();
}

// Puts this process under the comma locale found in folder, as the
// application object does when the environment names it, and back again
// when it goes.
class CommaLocale
{
public:
    // The name of the present locale is copied into a string at once, because the pointer
    // setlocale returns refers to storage that the next call may overwrite.
    explicit CommaLocale(const QString &folder)
        : savedLocale(std::setlocale(LC_ALL, nullptr)), savedPath(qgetenv("LOCPATH"))
    {
        // LOCPATH has to be set before setlocale, which searches that folder at the moment of the
        // call. If the locale is not found, setlocale returns null and leaves the old one in
        // force; active then stays false.
        qputenv("LOCPATH", QFile::encodeName(folder));
        active = std::setlocale(LC_ALL, commaLocale) != nullptr;
    }
    ~CommaLocale()
    {
        // Restores the whole locale, numeric part included, so later tests write decimal points
        // again. A LOCPATH that was unset before is removed and not set to an empty string, so
        // that programs started later inherit the environment as it was.
        std::setlocale(LC_ALL, savedLocale.c_str());
        if (savedPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", savedPath);
    }
    // Both conditions are needed: the locale must have been accepted, and the number format in
    // force must really use a comma. Once useCNumericLocale has run the second no longer holds, so
    // callers ask this before calling it.
    bool writesDecimalComma() const { return active && std::localeconv()->decimal_point == std::string(","); }

private:
    std::string savedLocale;
    QByteArray savedPath;
    bool active = false;
};

// The frame-rate counter's lines; only a decimal point matches.
const QRegularExpression frameRateLine(R"(- \d{3,}\.\d{2} frames/second \r)");

} // namespace

// Qt Test runs the private slots in the order of their declaration: initTestCase once at the
// start, then the tests, with cleanup after each test and each data row. A slot whose name ends in
// _data supplies the rows for the test of the same name. The tests share the dataset files and the
// compiled locale but not the window: each builds its own with newWindow, and the helpers below
// look things up in that one.
class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // The panel and menus as built.
    void windowFrame();
    void menus();
    void objectTree_data();
    void objectTree();
    void creationOrder();
    void geometry_data();
    void geometry();
    void streamlineGridCells();
    void ranges_data();
    void ranges();
    void stepSizeSpinBoxes();
    void texts_data();
    void texts();
    void readoutBoxes();
    void transferFunctionArea();

    // Each connection at its far end.
    void glyphAndChannelControlsReachView();
    void stepSizeSpinBoxesReachView();
    void readouts_data();
    void readouts();
    void dTestFollowsDSepOfItsMoment();
    void sliderLimits();
    void radioButtonsReachViewOnClickOnly();
    void streamlineButtons();
    void streamlineButtonsWithoutDataset();
    void screenshotActionAndShortcut();
    void labelsFitTheirTexts();
    void viewFillsTheWindow();
    void controlAreaScrollBars_data();
    void controlAreaScrollBars();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void smallWindowScrollsToEveryPanel();
    void closedPanelComesBackFromTheMenu();
    void rightColumnTextsShowWhole();
    void quitActionClosesWindow();
    void aboutBox();

    // Opening datasets through the menu.
    void openDataset_data();
    void openDataset();
    void reopenReplacesDataset();
    void openSampleDataset();
    void openCancelled();
    void openFailedLoadChangesNothing();
    void streamlineSettingsSurviveLoad();

    // Transfer function: preview, upload, file.
    void transferTableBeforeAnyOpen();
    void transferTableFollowsEditor();
    void renderedWindow();
    void transferFunctionFileRoundTrip();
    void transferFunctionFileFailures();

    void startupBanner();
    // Console numbers under a locale with a decimal comma.
    void programWritesDecimalPointsUnderAnyLocale();
    void openingWritesTheSameLinesUnderAnyLocale();

private:
    // Replaces the window the helpers refer to; pointers and references into the previous one are
    // dead after the call. Without show, the window stays as the constructor built it, which is
    // what the geometry tests need.
    MainWindow *newWindow(bool show);
    void openThroughMenu(const QString &path, FileDialogSeen *seen = nullptr);
    // The folder holding the compiled comma locale, compiled on first use;
    // empty with problem set when it cannot be had.
    QString commaLocaleFolder(QString &problem);
    // These three look the widgets up by type in the current window on each call, so they follow a
    // change of window. They may be called only after newWindow.
    FlowWidget *view() const { return window->findChild<FlowWidget *>(); }
    TransferFuncWidget *editor() const { return window->findChild<TransferFuncWidget *>(); }
    TransferFuncDisplayWidget *preview() const { return window->findChild<TransferFuncDisplayWidget *>(); }

    // Owned here and not by a local of the test, because a failing QVERIFY returns from the test
    // at once; cleanup then still finds the window and deletes it.
    std::unique_ptr<MainWindow> window;
    QTemporaryDir files;
    // Serves as the current directory of the tests and the place of the program they start. The
    // file dialogs are expected to open in its sibling folder dat.
    QString binDir;
    QString twoChannels;    // grid path of a dataset with Data 1 and Data 2
    QString oneChannel;     // grid path of a dataset with Data 1 only
    QString nonAscii;       // "Strömung.gri"
    QString missingData;    // a grid file without its data file
    QTemporaryDir locales;  // the compiled comma locale
    // Set only after a successful compilation, so a failed one is tried again by the next test
    // that needs the locale.
    bool localeCompiled = false;
};

// If a check in here fails, Qt Test runs none of the other tests, so each of them can take the
// files and the folder for granted.
void TestApp::initTestCase()
{
    QVERIFY(files.isValid());
    // The test process keeps its console numbers in the C locale, like the program.
    useCNumericLocale();
    binDir = fromEnv("ONDREVO_BIN_DIR");
    QVERIFY2(!binDir.isEmpty(), "ONDREVO_BIN_DIR not set");
    QDir::setCurrent(binDir);

    // write returns the path of the grid file, which is what the file dialog is answered with
    // later. The sizes 48, 32 and 16 differ so that a test can tell from the field's width which
    // dataset is shown.
    twoChannels = swirlDataset(48, 2).write(files.filePath("two"));
    oneChannel = swirlDataset(32, 1).write(files.filePath("one"));
    nonAscii = swirlDataset(16, 1).write(files.filePath(QString::fromUtf8("Str\u00f6mung")));
    missingData = swirlDataset(16, 1).write(files.filePath("missing"));
    // Deletes the data file and leaves the grid file, whose path was returned above. Checking the
    // result of remove matters: if the data file had another name, the dataset would load and
    // openFailedLoadChangesNothing would test nothing.
    QVERIFY(QFile::remove(files.filePath("missing.00000.dat")));
    QVERIFY(QFile::exists(nonAscii));
}

// Runs after failed tests too. The window goes first, while its surroundings are still as the test
// left them; then the current directory is put back, because the screenshot test moves into a
// temporary folder that is gone by now.
void TestApp::cleanup()
{
    window.reset();
    QDir::setCurrent(binDir);
}

MainWindow *TestApp::newWindow(bool show)
{
    // The new window is built before the assignment destroys the old one. Within a test that calls
    // this twice, both therefore exist for a moment, but the old one is gone when the call
    // returns.
    window = std::make_unique<MainWindow>();
    if (show) {
        // The spy has to be in place before the window is shown, or the reset of the editor could
        // come before anything listens for it.
        QSignalSpy firstReset(editor(), SIGNAL(colorsChanged(const QPolygonF &, QVector<QColor> *)));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
        // The editor installs its default ramp shortly after start-up.
        if (!firstReset.wait(5000) && firstReset.isEmpty())
            qWarning("no start-up reset of the transfer function");
    }
    return window.get();
}

void TestApp::openThroughMenu(const QString &path, FileDialogSeen *seen)
{
    // The answer must exist before the action is triggered, because the file dialog is modal:
    // trigger returns only after the dialog has been closed. An empty path cancels the dialog.
    // What was seen of it is read after that, and only if the caller passed somewhere to put it.
    FileDialogAnswer answer(path);
    window->action_Oeffnen->trigger();
    if (seen)
        *seen = answer.seen();
}

// ---------------------------------------------------------------------------
// The panel and menus as built

void TestApp::windowFrame()
{
    MainWindow *w = newWindow(false);
    QCOMPARE(w->objectName(), QString("MainWindow"));
    QCOMPARE(w->windowTitle(), QString("Ondrevo"));
    QCOMPARE(w->size(), QSize(1022, 879));
    QVERIFY(w->parentWidget() == nullptr);
    QCOMPARE(w->centralWidget(), w->centralwidget);
    QCOMPARE(w->menuBar(), w->menubar);
    QCOMPARE(w->statusBar(), w->statusbar);
    QVERIFY(w->statusbar->currentMessage().isEmpty());

    // No tool tips, status tips or help texts anywhere.
    for (QWidget *widget : w->findChildren<QWidget *>()) {
        QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(widget->statusTip().isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(widget->whatsThis().isEmpty(), qPrintable(widget->objectName()));
    }
    // The tool tip of an action is not asked here, because QAction gives its text when no tip was
    // set, so it would not be empty.
    for (QAction *action : w->findChildren<QAction *>()) {
        QVERIFY2(action->statusTip().isEmpty(), qPrintable(action->objectName()));
        QVERIFY2(action->whatsThis().isEmpty(), qPrintable(action->objectName()));
    }
}

void TestApp::menus()
{
    MainWindow *w = newWindow(false);
    const QList<QAction *> bar = w->menubar->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0], w->menuDatei->menuAction());
    QCOMPARE(bar[1]->menu()->title(), QString("&Ansicht"));
    const QList<QAction *> view = bar[1]->menu()->actions();
    QCOMPARE(view.size(), 3);
    QCOMPARE(view[0], w->fitAction());
    QVERIFY(view[1]->isSeparator());
    QCOMPARE(view[2], w->dockWidget->toggleViewAction());
    // What follows the tab is shown in the menu's key column but registers no shortcut. That
    // agrees with the check further down, which expects an empty key for this action.
    QCOMPARE(w->fitAction()->text(), QString("&Fit\tF"));
    QCOMPARE(bar[2], w->menu->menuAction());
    QCOMPARE(w->menuDatei->title(), QString("&Datei"));
    QCOMPARE(w->menu->title(), QString("&Hilfe"));

    const QList<QAction *> file = w->menuDatei->actions();
    QCOMPARE(file.size(), 9);
    // A null entry stands for a separator. The size check above keeps the index valid for both
    // lists, which have nine entries each, and the failure message counts entries from 1.
    const QList<QAction *> expected{w->action_Oeffnen, w->recentMenu()->menuAction(), nullptr,
                                     w->action_Transferfunktion_oeffnen,
                                     w->action_Transferfunktion_speichern, nullptr, w->action_Screenshot,
                                     nullptr, w->action_Beenden};
    for (int i = 0; i < file.size(); ++i) {
        if (expected[i])
            QCOMPARE(file[i], expected[i]);
        else
            QVERIFY2(file[i]->isSeparator(), qPrintable(QString("entry %1").arg(i + 1)));
    }
    QCOMPARE(w->menu->actions(), QList<QAction *>{w->action_About});

    QCOMPARE(w->action_Oeffnen->text(), QString::fromUtf8("&\u00d6ffnen..."));
    QCOMPARE(w->action_Transferfunktion_oeffnen->text(), QString::fromUtf8("&Transferfunktion \u00f6ffnen..."));
    QCOMPARE(w->action_Transferfunktion_speichern->text(), QString("Transferfunktion &speichern..."));
    QCOMPARE(w->action_Screenshot->text(), QString("S&creenshot"));
    QCOMPARE(w->action_Beenden->text(), QString("&Beenden"));
    QCOMPARE(w->action_About->text(), QString::fromUtf8("\u00dcber Ondrevo..."));

    // Actions belong to the window, in their order of creation; only the
    // screenshot has a key, the one the start-up banner announces.
    QList<QAction *> actions;
    // children() lists direct children in the order in which they were added, so this compares
    // parent and order of creation together. Actions without a name are passed over, since they
    // could not be identified in the list.
    for (QObject *child : w->children())
        if (auto *action = qobject_cast<QAction *>(child))
            if (!action->objectName().isEmpty())
                actions << action;
    QCOMPARE(objectNames(QObjectList(actions.begin(), actions.end())),
             QStringList({"action_Beenden", "action_About", "action_Oeffnen", "action_Transferfunktion_oeffnen",
                          "action_Transferfunktion_speichern", "action_Screenshot", "action_Fit"}));
    for (QAction *action : actions) {
        const QKeySequence expectedKey = action == w->action_Screenshot ? QKeySequence("Ctrl+G") : QKeySequence();
        QCOMPARE(action->shortcut(), expectedKey);
    }
}

void TestApp::objectTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("parent");

    // Each row gives an object's name, its class and the name of its parent. Where a scroll area
    // is involved the parent is qt_scrollarea_viewport, the name Qt gives its viewport: setWidget
    // moves the contents there, whatever parent they were created with.
    const char *rows[][3] = {
        {"centralwidget", "QWidget", "MainWindow"},
        {"frame", "QFrame", "centralwidget"},
        {"dockWidget", "QDockWidget", "centralwidget"},
        {"dockWidgetContents", "QWidget", "dockWidget"},
        {"scrollArea", "QScrollArea", "dockWidgetContents"},
        {"scrollAreaWidgetContents", "QWidget", "qt_scrollarea_viewport"},
        {"verticalLayoutWidget", "QWidget", "scrollAreaWidgetContents"},
        {"transferFuncBox", "QVBoxLayout", "verticalLayoutWidget"},
        {"groupBox", "QGroupBox", "centralwidget"},
        {"glyphSpacingSlider", "QSlider", "groupBox"},
        {"label", "QLabel", "groupBox"},
        {"glyphSizeSlider", "QSlider", "groupBox"},
        {"label_2", "QLabel", "groupBox"},
        {"glyphOpacity", "QSpinBox", "groupBox"},
        {"label_4", "QLabel", "groupBox"},
        {"GlyphActive", "QCheckBox", "groupBox"},
        {"GlyphColorCoding", "QCheckBox", "groupBox"},
        {"GlyphScaling", "QCheckBox", "groupBox"},
        {"groupBox_2", "QGroupBox", "centralwidget"},
        {"ChannelSelector", "QComboBox", "groupBox_2"},
        {"ChannelActive", "QCheckBox", "groupBox_2"},
        {"groupBox_21", "QGroupBox", "centralwidget"},
        {"gridLayout", "QGridLayout", "groupBox_21"},
        {"label_3", "QLabel", "groupBox_21"},
        {"label_7", "QLabel", "groupBox_21"},
        {"DTestSlider", "QSlider", "groupBox_21"},
        {"label_8", "QLabel", "groupBox_21"},
        {"stepsizeSlider", "QSlider", "groupBox_21"},
        {"eulerRadioButton", "QRadioButton", "groupBox_21"},
        {"label_5", "QLabel", "groupBox_21"},
        {"eulerStepSize", "QDoubleSpinBox", "groupBox_21"},
        {"RK2radioButton", "QRadioButton", "groupBox_21"},
        {"label_6", "QLabel", "groupBox_21"},
        {"RK2StepSize", "QDoubleSpinBox", "groupBox_21"},
        {"euler_RK2Button", "QRadioButton", "groupBox_21"},
        {"clearSLButton", "QPushButton", "groupBox_21"},
        {"calcStreamLinesBtn", "QPushButton", "groupBox_21"},
        {"DSepTB", "QLineEdit", "groupBox_21"},
        {"DTestTB", "QLineEdit", "groupBox_21"},
        {"StepSizeTB", "QLineEdit", "groupBox_21"},
        {"DSepSlider", "QSlider", "groupBox_21"},
        {"menubar", "QMenuBar", "MainWindow"},
        {"menuDatei", "QMenu", "menubar"},
        {"menu", "QMenu", "menubar"},
        {"statusbar", "QStatusBar", "MainWindow"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << row[0] << row[1] << row[2];
}

void TestApp::objectTree()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, parent);
    MainWindow *w = newWindow(false);
    // The search goes through the whole tree, so a count of 1 also proves the name unique, which
    // the other tests rely on when they fetch widgets by name. The class name is compared exactly;
    // a subclass with its own meta-object would not pass.
    const QList<QObject *> found = w->findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(QString(found[0]->metaObject()->className()), type);
    QVERIFY(found[0]->parent());
    QCOMPARE(found[0]->parent()->objectName(), parent);
}

void TestApp::creationOrder()
{
    // The order of children is more than bookkeeping: of two overlapping siblings the later one is
    // drawn on top and gets the mouse. That is why the view must come after the frame whose place
    // it takes, and the scroll bars last.
    MainWindow *w = newWindow(false);
    QCOMPARE(objectNames(w->groupBox->children()),
             QStringList({"glyphSpacingSlider", "label", "glyphSizeSlider", "label_2", "glyphOpacity", "label_4",
                          "GlyphActive", "GlyphColorCoding", "GlyphScaling"}));
    QCOMPARE(objectNames(w->groupBox_2->children()), QStringList({"ChannelSelector", "ChannelActive", "velocitySelector"}));
    QCOMPARE(objectNames(w->groupBox_21->children()),
             QStringList({"gridLayout", "label_3", "label_7", "DTestSlider", "label_8", "stepsizeSlider",
                          "eulerRadioButton", "label_5", "eulerStepSize", "RK2radioButton", "label_6",
                          "RK2StepSize", "euler_RK2Button", "clearSLButton", "calcStreamLinesBtn", "DSepTB",
                          "DTestTB", "StepSizeTB", "DSepSlider"}));
    // The view joins the centre widget after the panel, the Time group after
    // the view, the Centre longitude box (below the streamline settings)
    // next; the Level selector lies over the range panel's first row, so
    // above it; the control area's scroll bars over everything.
    const QObjectList centre = w->centralwidget->children();
    // The three comparisons cover the list without a gap: five names, the view at index 5,
    // compared by pointer, and seven names from index 6 on, so the centre widget has exactly 13
    // children.
    QCOMPARE(objectNames(centre.mid(0, 5)),
             QStringList({"frame", "dockWidget", "groupBox", "groupBox_2", "groupBox_21"}));
    QCOMPARE(centre[5], static_cast<QObject *>(view()));
    QCOMPARE(objectNames(centre.mid(6)),
             QStringList({"timeGroup", "centreLongitudeControl", "noVelocityNote", "channelRangePanel", "levelSelector",
                          "controlAreaHorizontalBar", "controlAreaVerticalBar"}));
}

void TestApp::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");

    // The rectangles are in the coordinates of each widget's own parent. Neighbours fit closely:
    // the glyph box ends at 80 + 141 = 221, where the note about the missing velocity begins, and
    // the note ends at 221 + 18 = 239, just above the streamline box at 240. A change of one
    // height therefore concerns the rows below it.
    const struct { const char *name; QRect rect; } rows[] = {
        {"frame", QRect(360, 10, 640, 640)},
        {"dockWidget", QRect(20, 660, 551, 181)},
        {"scrollArea", QRect(10, 0, 531, 161)},
        {"verticalLayoutWidget", QRect(10, 0, 512, 150)},
        {"groupBox_2", QRect(20, 10, 331, 61)},
        {"ChannelActive", QRect(10, 20, 66, 19)},
        {"ChannelSelector", QRect(78, 20, 110, 22)},
        {"velocitySelector", QRect(194, 20, 131, 22)},
        {"noVelocityNote", QRect(24, 221, 327, 18)},
        // Labels and check boxes wide enough for their texts.
        {"groupBox", QRect(20, 80, 331, 141)},
        {"label", QRect(30, 20, 120, 16)},
        {"glyphSpacingSlider", QRect(30, 40, 171, 16)},
        {"label_2", QRect(30, 60, 120, 16)},
        {"glyphSizeSlider", QRect(30, 80, 171, 16)},
        {"label_4", QRect(220, 20, 90, 14)},
        {"glyphOpacity", QRect(220, 40, 46, 22)},
        {"GlyphActive", QRect(30, 110, 71, 19)},
        {"GlyphScaling", QRect(90, 110, 115, 19)},
        {"GlyphColorCoding", QRect(210, 110, 115, 19)},
        {"groupBox_21", QRect(20, 240, 243, 388)},
        {"menubar", QRect(0, 0, 1022, 19)},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.name << row.rect;
}

// Geometry as the set-up leaves it, before the window is shown and the main
// window's layout places the menu bar. (The resizable scroll area sizes its
// contents itself at once, so their 527 x 157 is not observable.)
void TestApp::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    MainWindow *w = newWindow(false);
    QWidget *widget = w->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
}

void TestApp::streamlineGridCells()
{
    MainWindow *w = newWindow(false);
    struct Cell { const char *name; int row, column, rowSpan, columnSpan; };
    // Listed in the order in which the widgets were added to the layout, which is the order itemAt
    // counts in, and not in the order of the rows. The sliders sit in column 0 with their
    // read-outs in column 1; the other widgets span both columns.
    const Cell cells[] = {
        {"label_3", 0, 0, 1, 2},        {"label_7", 2, 0, 1, 2},        {"DTestSlider", 3, 0, 1, 1},
        {"label_8", 4, 0, 1, 2},        {"stepsizeSlider", 5, 0, 1, 1}, {"eulerRadioButton", 6, 0, 1, 2},
        {"label_5", 7, 0, 1, 2},        {"eulerStepSize", 8, 0, 1, 2},  {"RK2radioButton", 9, 0, 1, 2},
        {"label_6", 10, 0, 1, 2},       {"RK2StepSize", 11, 0, 1, 2},   {"euler_RK2Button", 12, 0, 1, 2},
        {"clearSLButton", 13, 0, 1, 2}, {"calcStreamLinesBtn", 14, 0, 1, 2},
        {"DSepTB", 1, 1, 1, 1},         {"DTestTB", 3, 1, 1, 1},        {"StepSizeTB", 5, 1, 1, 1},
        {"DSepSlider", 1, 0, 1, 1},
    };
    QCOMPARE(w->groupBox_21->layout(), static_cast<QLayout *>(w->gridLayout));
    // Compared before the loop so that the index stays inside cells. An empty alignment, checked
    // below, means that the widget fills its cell.
    QCOMPARE(w->gridLayout->count(), int(std::size(cells)));
    for (int i = 0; i < w->gridLayout->count(); ++i) {
        const Cell &cell = cells[i];
        QVERIFY(w->gridLayout->itemAt(i)->widget());
        QCOMPARE(w->gridLayout->itemAt(i)->widget()->objectName(), QString(cell.name));
        QCOMPARE(w->gridLayout->itemAt(i)->alignment(), Qt::Alignment());
        int row, column, rowSpan, columnSpan;
        w->gridLayout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QVector<int>({row, column, rowSpan, columnSpan}),
                 QVector<int>({cell.row, cell.column, cell.rowSpan, cell.columnSpan}));
    }
}

void TestApp::ranges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("singleStep");
    QTest::addColumn<int>("value");

    // The controls hold whole numbers which the window scales before the view gets them: a spacing
    // of 100 stands for 0.1, a DTest of 500 for 0.5 and a step size of 30 for 3. The limits are
    // therefore in slider units too.
    QTest::newRow("glyphSpacingSlider") << "glyphSpacingSlider" << 1 << 350 << 1 << 100;
    QTest::newRow("glyphSizeSlider") << "glyphSizeSlider" << 10 << 63 << 1 << 30;
    QTest::newRow("glyphOpacity") << "glyphOpacity" << 0 << 100 << 1 << 100;
    QTest::newRow("DSepSlider") << "DSepSlider" << 1 << 30 << 1 << 5;
    QTest::newRow("DTestSlider") << "DTestSlider" << 0 << 1000 << 1 << 500;
    QTest::newRow("stepsizeSlider") << "stepsizeSlider" << 1 << 250 << 1 << 30;
}

void TestApp::ranges()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, singleStep);
    QFETCH(int, value);
    MainWindow *w = newWindow(false);
    // Read as properties of a QObject so that the same code serves the sliders and the spin box.
    // Orientation and page step are checked for the sliders alone.
    QObject *control = w->findChild<QObject *>(name);
    QVERIFY(control);
    QCOMPARE(control->property("minimum").toInt(), minimum);
    QCOMPARE(control->property("maximum").toInt(), maximum);
    QCOMPARE(control->property("singleStep").toInt(), singleStep);
    QCOMPARE(control->property("value").toInt(), value);
    if (auto *slider = qobject_cast<QSlider *>(control)) {
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->pageStep(), 10);
    }
}

void TestApp::stepSizeSpinBoxes()
{
    MainWindow *w = newWindow(false);
    // Four decimals are needed for the values to survive: with the two a QDoubleSpinBox has by
    // default, the 0.0125 set in stepSizeSpinBoxesReachView would be rounded to 0.01.
    for (QDoubleSpinBox *box : {w->eulerStepSize, w->RK2StepSize}) {
        QCOMPARE(box->decimals(), 4);
        QCOMPARE(box->singleStep(), 0.0001);
        QCOMPARE(box->value(), 0.01);
        QCOMPARE(box->minimum(), 0.0);
        QCOMPARE(box->maximum(), 99.99);
    }
}

void TestApp::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("checked");   // -1: not checkable

    QTest::newRow("groupBox") << "groupBox" << "Glyphs" << -1;
    QTest::newRow("groupBox_2") << "groupBox_2" << "Data Channel" << -1;
    QTest::newRow("groupBox_21") << "groupBox_21" << "Streamline Rendering" << -1;
    QTest::newRow("label") << "label" << "Glyph spacing" << -1;
    QTest::newRow("label_2") << "label_2" << "Glyph Size" << -1;
    QTest::newRow("label_4") << "label_4" << "Opacity" << -1;
    QTest::newRow("GlyphActive") << "GlyphActive" << "active" << 1;
    QTest::newRow("GlyphScaling") << "GlyphScaling" << "Arrow Scaling" << 0;
    QTest::newRow("GlyphColorCoding") << "GlyphColorCoding" << "Color Coding" << 0;
    QTest::newRow("ChannelActive") << "ChannelActive" << "active" << 1;
    QTest::newRow("label_3") << "label_3" << "DSep" << -1;
    QTest::newRow("label_7") << "label_7" << "DTest" << -1;
    QTest::newRow("label_8") << "label_8" << "Step Size" << -1;
    QTest::newRow("eulerRadioButton") << "eulerRadioButton" << "Euler Interpolation" << 1;
    QTest::newRow("label_5") << "label_5" << "Stepsize:" << -1;
    QTest::newRow("RK2radioButton") << "RK2radioButton" << "Runge-Kutte Interpolation" << 0;
    QTest::newRow("label_6") << "label_6" << "Stepsize:" << -1;
    QTest::newRow("euler_RK2Button") << "euler_RK2Button" << "Euler and Runge-Kutta" << 0;
    QTest::newRow("clearSLButton") << "clearSLButton" << "Clear" << -1;
    QTest::newRow("calcStreamLinesBtn") << "calcStreamLinesBtn" << "Calculate Streamlines" << -1;
    // The read-outs start with the values of their sliders: DSep 5 as it is, DTest 500 / 1000 =
    // 0.5 and step size 30 / 10 = 3.
    QTest::newRow("DSepTB") << "DSepTB" << "5" << -1;
    QTest::newRow("DTestTB") << "DTestTB" << "0.5" << -1;
    QTest::newRow("StepSizeTB") << "StepSizeTB" << "3" << -1;
    QTest::newRow("dockWidget") << "dockWidget" << "" << -1;   // no title
}

void TestApp::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, checked);
    MainWindow *w = newWindow(false);
    QObject *object = w->findChild<QObject *>(name);
    QVERIFY(object);
    // Group boxes keep their text in title and dock widgets in windowTitle; the other classes in
    // the table have a text property.
    const char *property = qobject_cast<QGroupBox *>(object) ? "title"
                         : qobject_cast<QDockWidget *>(object) ? "windowTitle" : "text";
    QCOMPARE(object->property(property).toString(), text);
    if (checked >= 0) {
        QVERIFY(object->property("enabled").toBool());
        QCOMPARE(object->property("checked").toBool(), checked == 1);
    }

    // The dock's row, the one without a text, ends here and skips the round trip.
    if (text.isEmpty())
        return;
    // Re-applying the texts gives the same result.
    object->setProperty(property, QString("changed"));
    // The text was overwritten first, so the comparison proves that retranslateUi writes it and
    // not merely that it was left alone. This includes the read-outs, which have to come back to
    // 5, 0.5 and 3.
    w->retranslateUi(w);
    QCOMPARE(object->property(property).toString(), text);
}

void TestApp::readoutBoxes()
{
    MainWindow *w = newWindow(false);
    for (QLineEdit *readout : {w->DSepTB, w->DTestTB, w->StepSizeTB}) {
        // 16777215 is Qt's largest widget size, so the width is limited to 30 pixels and the
        // height not at all. The boxes are read-only because their values come from the sliders.
        QCOMPARE(readout->maximumSize(), QSize(30, 16777215));
        QCOMPARE(readout->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        QVERIFY(readout->isReadOnly());
    }
}

void TestApp::transferFunctionArea()
{
    MainWindow *w = newWindow(false);
    QCOMPARE(w->frame->frameShape(), QFrame::Box);
    QCOMPARE(w->frame->frameShadow(), QFrame::Plain);
    // The dock widget lives in the centre widget, not in a dock area.
    QCOMPARE(w->dockWidgetArea(w->dockWidget), Qt::NoDockWidgetArea);
    // The nesting is dock, dock contents, scroll area, scroll area contents, and inside those the
    // widget that carries the layout. The contents resize with the scroll area, while that inner
    // widget keeps the place it was given.
    QCOMPARE(w->dockWidget->widget(), w->dockWidgetContents);
    QCOMPARE(w->scrollArea->widget(), w->scrollAreaWidgetContents);
    QVERIFY(w->scrollArea->widgetResizable());
    QCOMPARE(w->scrollAreaWidgetContents->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(w->scrollAreaWidgetContents->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(w->verticalLayoutWidget->layout(), static_cast<QLayout *>(w->transferFuncBox));
    QCOMPARE(w->transferFuncBox->contentsMargins(), QMargins(0, 0, 0, 0));
    QVERIFY(w->ChannelSelector->count() == 0);

    // The colour-map row above the preview above the editor, all in the
    // dock's layout; the view at the frame's place.
    QCOMPARE(w->transferFuncBox->count(), 3);
    // The casts are there because QCOMPARE needs both sides to have the same type. With a stretch
    // of 0 for each row, the height is shared out by the widgets' own size hints and policies.
    QCOMPARE(w->transferFuncBox->itemAt(0)->widget(), static_cast<QWidget *>(w->colourMaps()));
    QCOMPARE(w->transferFuncBox->itemAt(1)->widget(), static_cast<QWidget *>(preview()));
    QCOMPARE(w->transferFuncBox->itemAt(2)->widget(), static_cast<QWidget *>(editor()));
    for (int item = 0; item < 3; ++item)
        QCOMPARE(w->transferFuncBox->stretch(item), 0);

    QCOMPARE(preview()->parentWidget(), w->verticalLayoutWidget);
    QCOMPARE(editor()->parentWidget(), w->verticalLayoutWidget);
    QCOMPARE(view()->parentWidget(), w->centralwidget);
    QCOMPARE(view()->geometry(), QRect(360, 10, 640, 640));
}

// ---------------------------------------------------------------------------
// Each connection at its far end

void TestApp::glyphAndChannelControlsReachView()
{
    MainWindow *w = newWindow(true);
    FlowWidget *v = view();

    // 250 / 1000 = 0.25 for the spacing and 40 / 100 = 0.4 for the opacity, while the size is
    // passed on unscaled. The values differ from the start values, so each setValue really sends a
    // change.
    w->glyphSpacingSlider->setValue(250);
    QCOMPARE(v->getGlyphSpacing(), 0.25f);
    w->glyphSizeSlider->setValue(50);
    QCOMPARE(v->getGlyphSize(), 50);
    w->glyphOpacity->setValue(40);
    QCOMPARE(v->getGlyphAlpha(), 0.4f);

    // The boxes for glyphs and channel start ticked, so the first click switches them off and the
    // second on again. Colour coding and scaling start unticked and need one click.
    QTest::mouseClick(w->GlyphActive, Qt::LeftButton);
    QVERIFY(!v->getShowGlyphs());
    QTest::mouseClick(w->GlyphActive, Qt::LeftButton);
    QVERIFY(v->getShowGlyphs());
    QTest::mouseClick(w->GlyphColorCoding, Qt::LeftButton);
    QVERIFY(v->getGlyphColorCoding());
    QTest::mouseClick(w->GlyphScaling, Qt::LeftButton);
    QVERIFY(v->getGlyphScaling());
    QTest::mouseClick(w->ChannelActive, Qt::LeftButton);
    QVERIFY(!v->getShowDataChannel());
    QTest::mouseClick(w->ChannelActive, Qt::LeftButton);
    QVERIFY(v->getShowDataChannel());
    // The four check boxes are separate: unticking colour coding leaves scaling on.
    QTest::mouseClick(w->GlyphColorCoding, Qt::LeftButton);
    QVERIFY(!v->getGlyphColorCoding());
    QVERIFY(v->getGlyphScaling());
}

void TestApp::stepSizeSpinBoxesReachView()
{
    MainWindow *w = newWindow(true);
    // After each change the other step size is checked as well, so two connections swapped by
    // mistake, or both boxes wired to one setting, would show.
    w->eulerStepSize->setValue(0.0125);
    QCOMPARE(view()->seededStreamlines().getEulerStepSize(), 0.0125f);
    QCOMPARE(view()->seededStreamlines().getRK2StepSize(), 0.01f);
    w->RK2StepSize->setValue(0.5);
    QCOMPARE(view()->seededStreamlines().getRK2StepSize(), 0.5f);
    QCOMPARE(view()->seededStreamlines().getEulerStepSize(), 0.0125f);
}

void TestApp::readouts_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("text");

    // The texts are the shortest form of the number, without trailing zeros: 1000 / 1000 reads 1
    // and not 1.000, while 25 / 10 keeps its fraction as 2.5.
    QTest::newRow("DTest 500") << "DTestSlider" << 500 << "DTestTB" << "0.5";
    QTest::newRow("DTest 1000") << "DTestSlider" << 1000 << "DTestTB" << "1";
    QTest::newRow("DTest 1") << "DTestSlider" << 1 << "DTestTB" << "0.001";
    QTest::newRow("DTest 0") << "DTestSlider" << 0 << "DTestTB" << "0";
    QTest::newRow("DTest 333") << "DTestSlider" << 333 << "DTestTB" << "0.333";
    QTest::newRow("step 30") << "stepsizeSlider" << 30 << "StepSizeTB" << "3";
    QTest::newRow("step 25") << "stepsizeSlider" << 25 << "StepSizeTB" << "2.5";
    QTest::newRow("step 250") << "stepsizeSlider" << 250 << "StepSizeTB" << "25";
    QTest::newRow("step 1") << "stepsizeSlider" << 1 << "StepSizeTB" << "0.1";
    QTest::newRow("DSep 12") << "DSepSlider" << 12 << "DSepTB" << "12";
    QTest::newRow("DSep 5") << "DSepSlider" << 5 << "DSepTB" << "5";
}

void TestApp::readouts()
{
    QFETCH(QString, slider);
    QFETCH(int, value);
    QFETCH(QString, readout);
    QFETCH(QString, text);
    MainWindow *w = newWindow(true);
    auto *control = w->findChild<QSlider *>(slider);
    auto *box = w->findChild<QLineEdit *>(readout);
    QVERIFY(control && box);

    // Move away first so that the value is a change even when it is the start value.
    control->setValue(value == control->maximum() ? value - 1 : value + 1);
    QVERIFY(box->text() != text);
    control->setValue(value);
    QCOMPARE(box->text(), text);

    // The view took the same value for its next placement.
    const FieldLines::PlacementSettings &next = view()->fieldLines().placementSettings();
    if (slider == "DSepSlider")
        QCOMPARE(next.dSep, value);
    else if (slider == "stepsizeSlider")
        QCOMPARE(next.stepSize, float(value / 10.0));
    else
        QCOMPARE(next.dTest, float(value / 1000.0 * 5));
}

void TestApp::dTestFollowsDSepOfItsMoment()
{
    // The view stores the product of DTest and DSep, and the product is formed when the DTest
    // slider moves. Moving DSep afterwards leaves it as it is: after the step to DSep 20 it is
    // still 3.0, where a recalculation would give 0.3 * 20 = 6.0.
    MainWindow *w = newWindow(true);
    const FieldLines::PlacementSettings &next = view()->fieldLines().placementSettings();
    w->DSepSlider->setValue(10);
    QCOMPARE(next.dTest, 2.5f);   // unchanged by DSep
    w->DTestSlider->setValue(300);
    QCOMPARE(next.dTest, 3.0f);   // 0.3 of DSep 10
    w->DSepSlider->setValue(20);
    QCOMPARE(next.dTest, 3.0f);
    QCOMPARE(w->DTestTB->text(), QString("0.3"));
    w->DTestSlider->setValue(250);
    QCOMPARE(next.dTest, 5.0f);   // 0.25 of DSep 20
}

void TestApp::sliderLimits()
{
    MainWindow *w = newWindow(true);
    // DTest is the one slider here whose range includes 0. The other three begin at 1, so asking
    // for 0 sets them to 1, and the view gets 0.1 for the step size, 1 for DSep and 0.001 for the
    // spacing. For these the lower limit of the slider is what keeps zero away from the view.
    w->DTestSlider->setValue(0);
    QCOMPARE(w->DTestSlider->value(), 0);
    QCOMPARE(view()->fieldLines().placementSettings().dTest, 0.0f);
    w->stepsizeSlider->setValue(0);
    QCOMPARE(w->stepsizeSlider->value(), 1);
    QCOMPARE(w->StepSizeTB->text(), QString("0.1"));
    w->DSepSlider->setValue(0);
    QCOMPARE(w->DSepSlider->value(), 1);
    QCOMPARE(w->DSepTB->text(), QString("1"));
    QCOMPARE(view()->fieldLines().placementSettings().dSep, 1);
    w->glyphSpacingSlider->setValue(0);
    QCOMPARE(view()->getGlyphSpacing(), 0.001f);   // the lattice step never reaches 0
}

void TestApp::radioButtonsReachViewOnClickOnly()
{
    MainWindow *w = newWindow(true);
    // Taken once and read after each click, so the view must change this object in place.
    const SeededStreamlines &seeded = view()->seededStreamlines();
    QCOMPARE(seeded.mode(), int(Euler));

    QTest::mouseClick(w->euler_RK2Button, Qt::LeftButton);
    QCOMPARE(seeded.mode(), int(EulerRK2));
    QVERIFY(w->euler_RK2Button->isChecked());
    QVERIFY(!w->eulerRadioButton->isChecked());
    QVERIFY(!w->RK2radioButton->isChecked());

    QTest::mouseClick(w->RK2radioButton, Qt::LeftButton);
    QCOMPARE(seeded.mode(), int(RK2));
    QVERIFY(!w->euler_RK2Button->isChecked());

    // Checking a button without a click (toggled, not clicked) does not reach the view.
    w->eulerRadioButton->setChecked(true);
    QVERIFY(!w->RK2radioButton->isChecked());
    QCOMPARE(seeded.mode(), int(RK2));

    // Goes by way of the third button so that the click on Euler changes the checked button; it
    // was already checked by the call above.
    QTest::mouseClick(w->euler_RK2Button, Qt::LeftButton);
    QTest::mouseClick(w->eulerRadioButton, Qt::LeftButton);
    QCOMPARE(seeded.mode(), int(Euler));
}

void TestApp::streamlineButtons()
{
    MainWindow *w = newWindow(true);
    openThroughMenu(twoChannels);
    QVERIFY(view()->hasDataset());

    // Both kinds of streamline are produced, the evenly placed ones by the button and a seeded one
    // by a click into the view, because the Clear button is expected to remove both.
    QTest::mouseClick(w->calcStreamLinesBtn, Qt::LeftButton);
    QVERIFY(!view()->evenStreamlines().lines().isEmpty());

    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 260));
    QVERIFY(view()->seededStreamlines().eulerPoints().size() > 1);

    QTest::mouseClick(w->clearSLButton, Qt::LeftButton);
    QVERIFY(view()->evenStreamlines().lines().isEmpty());
    QVERIFY(view()->seededStreamlines().eulerPoints().isEmpty());

    // A step not below DSep x DTest makes the view warn instead of calculating.
    w->stepsizeSlider->setValue(25);
    QString warning;
    // Set up before the click, because the message box is modal and mouseClick does not return
    // until it is closed. The first function recognises the box and the second notes its title and
    // closes it.
    DialogAnswer answer([](QWidget *widget) { return qobject_cast<QMessageBox *>(widget) != nullptr; },
                        [&warning](QWidget *widget) {
                            warning = widget->windowTitle();
                            static_cast<QMessageBox *>(widget)->accept();
                        });
    QTest::mouseClick(w->calcStreamLinesBtn, Qt::LeftButton);
    QCOMPARE(warning, QString("Step Size too small!"));
    QVERIFY(view()->evenStreamlines().lines().isEmpty());
}

void TestApp::streamlineButtonsWithoutDataset()
{
    MainWindow *w = newWindow(true);
    // Without a dataset the button calculates nothing, so it does not warn
    // either, even at a step size that would warn with one.
    w->stepsizeSlider->setValue(25);
    // Although no box is expected, the answer would still close one. A wrong warning then shows as
    // a failed check instead of leaving the test waiting in a modal dialog.
    DialogAnswer answer([](QWidget *widget) { return qobject_cast<QMessageBox *>(widget) != nullptr; },
                        [](QWidget *widget) { static_cast<QMessageBox *>(widget)->accept(); });
    QTest::mouseClick(w->calcStreamLinesBtn, Qt::LeftButton);
    QVERIFY(!answer.answered());
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 260));
    QVERIFY(view()->seededStreamlines().eulerPoints().isEmpty());
    QVERIFY(!view()->hasDataset());
}

// At the default size with the default font no text is cut: each label,
// check box, radio button and button is at least as wide as its text needs.
void TestApp::labelsFitTheirTexts()
{
    MainWindow *w = newWindow(true);
    QStringList cut;
    // The cut texts are collected and reported together at the end, so one run names each widget
    // that needs more room. Hidden widgets, widgets of other classes and those without a text are
    // passed over.
    for (QWidget *widget : w->centralwidget->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(w))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else
            continue;
        if (text.isEmpty())
            continue;
        // The widget's own size hint: the text's advance in its font
        // metrics, plus the indicator and margins of its style.
        const int needed = qobject_cast<QLabel *>(widget) != nullptr
                             ? widget->fontMetrics().horizontalAdvance(text) + 2 * qobject_cast<QLabel *>(widget)->margin()
                             : widget->sizeHint().width();
        if (needed > widget->width())
            cut << QString("%1 \"%2\": %3 > %4").arg(widget->objectName(), text).arg(needed).arg(widget->width());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
}

// The view fills what the window gives it beyond the default size; the
// panels below it move down with it, the control panel stays.
void TestApp::viewFillsTheWindow()
{
    MainWindow *w = newWindow(true);
    QCOMPARE(view()->geometry(), QRect(360, 10, 640, 640));
    const QPoint dock = w->dockWidget->pos();
    const QPoint panel = w->groupBox->pos();
    // The whole gain goes to the view: 640 + 300 = 940 wide and 640 + 200 = 840 high. The dock
    // below it moves down by the same 200. The comparison is repeated until it holds, because the
    // layout may follow the resize only when events are handled.
    w->resize(1022 + 300, 879 + 200);
    QTRY_COMPARE(view()->geometry(), QRect(360, 10, 940, 840));
    QCOMPARE(w->frame->geometry(), view()->geometry());
    QCOMPARE(w->dockWidget->pos(), dock + QPoint(0, 200));
    QCOMPARE(w->groupBox->pos(), panel);
    w->resize(1022, 879);
    QTRY_COMPARE(view()->geometry(), QRect(360, 10, 640, 640));
    QCOMPARE(w->dockWidget->pos(), dock);
    // Here the size asked for is the view's, not the window's, and it must hold as soon as the
    // call returns, since the check after it does not wait.
    w->setViewSize(QSize(1920, 1080));
    QCOMPARE(view()->size(), QSize(1920, 1080));
}

void TestApp::controlAreaScrollBars_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QSize>("range");
    // The size the panels need. In each row the range is this size less what remains visible
    // beside the bars: for 600 x 400 the bars leave 585 x 385, hence 437 and 450. For 800 x 900
    // the horizontal bar leaves a height of 885, still above 835, so no vertical bar follows.
    const QSize design(1022, 835);
    QTest::newRow("default size") << design << false << false << QSize(0, 0);
    QTest::newRow("larger") << QSize(1400, 1000) << false << false << QSize(0, 0);
    QTest::newRow("lower, a bar wider") << QSize(1022 + 15, 680) << false << true << QSize(0, 835 - 680);
    // The vertical bar takes the width the panels need: both bars.
    QTest::newRow("lower only") << QSize(1022, 680) << true << true << QSize(15, 835 - 665);
    QTest::newRow("narrower only") << QSize(800, 900) << true << false << QSize(222, 0);
    QTest::newRow("smaller") << QSize(600, 400) << true << true << QSize(1022 - 585, 835 - 385);
}

void TestApp::controlAreaScrollBars()
{
    QFETCH(QSize, area);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(QSize, range);
    // The last argument is the thickness of a bar. The vertical bar costs width and the horizontal
    // one height, which is why the two terms cross over in the comparison of the visible size.
    const ControlAreaScroll scroll = ControlAreaScroll::forArea(area, QSize(1022, 835), 15);
    QCOMPARE(scroll.horizontal, horizontal);
    QCOMPARE(scroll.vertical, vertical);
    QCOMPARE(scroll.range, range);
    QCOMPARE(scroll.visible, area - QSize(vertical ? 15 : 0, horizontal ? 15 : 0));
}

void TestApp::windowFitsTheScreen_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("fitted");
    // The expected sizes leave 8 pixels of width and 40 of height free: 728 - 40 = 688, 1024 - 8 =
    // 1016 and 600 - 40 = 560. The size wanted, 1022 x 879, is kept in each direction in which it
    // fits, so the window never grows to fill a large screen.
    QTest::newRow("large screen") << QSize(1920, 1050) << QSize(1022, 879);
    QTest::newRow("1366 x 768 with a panel") << QSize(1366, 728) << QSize(1022, 688);
    QTest::newRow("1024 x 600") << QSize(1024, 600) << QSize(1016, 560);
}

void TestApp::windowFitsTheScreen()
{
    QFETCH(QSize, available);
    QFETCH(QSize, fitted);
    QCOMPARE(fittedWindowSize(QSize(1022, 879), available), fitted);
}

// In a window smaller than its panels, the control area scrolls: scrolled
// down, the transfer function's editor, and scrolled right too the Time
// group and the range panel, lie wholly in sight.
void TestApp::smallWindowScrollsToEveryPanel()
{
    MainWindow *w = newWindow(true);
    QScrollBar *horizontal = w->findChild<QScrollBar *>("controlAreaHorizontalBar");
    QScrollBar *vertical = w->findChild<QScrollBar *>("controlAreaVerticalBar");
    QVERIFY(horizontal && vertical);
    QVERIFY(!horizontal->isVisible() && !vertical->isVisible());
    w->resize(700, 500);
    QTRY_VERIFY(vertical->isVisible());
    QVERIFY(horizontal->isVisible());
    // The area in sight ends where the bars begin. The widget's corner is first mapped to the
    // centre widget, since the panels have different parents and their own positions cannot be
    // compared. The whole rectangle has to lie inside; a part in sight is not enough.
    const auto inSight = [w, horizontal, vertical](QWidget *widget) {
        const QRect sight(0, 0, vertical->x(), horizontal->y());
        return sight.contains(QRect(widget->mapTo(w->centralwidget, QPoint(0, 0)), widget->size()));
    };
    QVERIFY(inSight(w->groupBox_2));
    QVERIFY(!inSight(w->timeControls()->group()));
    // Down at the bottom: the editor on the left, then the right column.
    vertical->setValue(vertical->maximum());
    QVERIFY(inSight(w->findChild<TransferFuncWidget *>()));
    horizontal->setValue(horizontal->maximum());
    for (QWidget *panel : {static_cast<QWidget *>(w->timeControls()->group()), static_cast<QWidget *>(w->rangePanel()),
                           w->findChild<QWidget *>("levelSelector")})
        QVERIFY2(inSight(panel), qPrintable(panel->objectName()));
    QVERIFY(!inSight(w->groupBox_2));
    // Back at the default size nothing scrolls, and everything is where it was.
    w->resize(1022, 879);
    QTRY_VERIFY(!vertical->isVisible());
    QVERIFY(!horizontal->isVisible());
    QCOMPARE(w->groupBox_2->pos(), QPoint(20, 10));
    QCOMPARE(view()->geometry(), QRect(360, 10, 640, 640));
}

// A dock closed with its x comes back from Ansicht, where it was.
void TestApp::closedPanelComesBackFromTheMenu()
{
    MainWindow *w = newWindow(true);
    // Found by its text because the action is the dock's own toggle action and not a named one of
    // the window. Triggering it has to do what unticking and ticking in the menu would do, so its
    // check mark must follow a dock that was closed by other means.
    QAction *entry = nullptr;
    for (QAction *action : w->findChild<QMenu *>("menuAnsicht")->actions())
        if (action->text() == QString("&Transferfunktion"))
            entry = action;
    QVERIFY(entry);
    QVERIFY(entry->isCheckable() && entry->isChecked());
    const QRect place = w->dockWidget->geometry();
    w->dockWidget->close();
    QVERIFY(!w->dockWidget->isVisible());
    QVERIFY(!entry->isChecked());
    entry->trigger();
    QVERIFY(w->dockWidget->isVisible());
    QVERIFY(entry->isChecked());
    QCOMPARE(w->dockWidget->geometry(), place);
}

// The Time group's title and the channel's name show whole, clear of the
// controls beside them: the long time of a file with a year-0 calendar, a
// velocity with its units.
void TestApp::rightColumnTextsShowWhole()
{
    MainWindow *w = newWindow(true);
    TimeGroup *group = w->timeControls()->group();
    group->showTimeLabel("366 hours since 0000-01-01 00:00:00");
    QCOMPARE(group->title(), QString("Time: 366 hours since 0000-01-01 00:00:00"));
    // The 20 pixels are room for the indent of the title in the frame of the group box.
    QVERIFY(group->fontMetrics().horizontalAdvance(group->title()) + 20 <= group->width());
    QWidget *level = w->findChild<QWidget *>("levelSelector");
    QVERIFY(!level->geometry().intersects(group->geometry()));
    // Too long for any window: the middle goes, the tool tip keeps it whole.
    const QString endless = QString("hours since 0000-01-01 00:00:00 ").repeated(5) + "end";
    group->showTimeLabel(endless);
    QVERIFY(group->title().endsWith("end"));
    QCOMPARE(group->toolTip(), "Time: " + endless);
    QCOMPARE(group->wholeTitle(), "Time: " + endless);
    // An empty label leaves the bare word without a colon and must also remove the tool tip of the
    // long text before it.
    group->showTimeLabel(QString());
    QCOMPARE(group->title(), QString("Time"));
    QVERIFY(group->toolTip().isEmpty());

    // The scale is filled in by hand and given straight to the panel, so the width of the text is
    // tested without a dataset.
    ChannelScale scale;
    scale.valid = true;
    scale.name = "Velocity";
    scale.units = "m s**-1";
    w->rangePanel()->showScale(scale);
    QLabel *name = w->rangePanel()->findChild<QLabel *>("channelNameLabel");
    QCOMPARE(name->text(), QString("Channel: Velocity [m s**-1]"));
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
    for (QWidget *neighbour : w->rangePanel()->findChildren<QWidget *>())
        if (neighbour != name)
            QVERIFY2(!neighbour->geometry().intersects(name->geometry()), qPrintable(neighbour->objectName()));
    // The level selector is a child of the centre widget and not of the range panel, so the
    // label's rectangle has to be mapped there before the two can be compared.
    const QRect nameInArea(name->mapTo(w->centralwidget, QPoint(0, 0)), name->size());
    QVERIFY(!nameInArea.intersects(level->geometry()));
    // This name is too long for the label. The units at its end must stay visible, so the
    // shortening has to fall on the name, and channelText still gives the whole.
    scale.name = "sea_surface_height_above_geoid_of_the_model_ocean";
    w->rangePanel()->showScale(scale);
    QVERIFY2(name->text().endsWith("[m s**-1]"), qPrintable(name->text()));
    QCOMPARE(w->rangePanel()->channelText(), "Channel: " + scale.name + " [m s**-1]");
}

void TestApp::screenshotActionAndShortcut()
{
    MainWindow *w = newWindow(true);
    QTemporaryDir shots;
    QVERIFY(shots.isValid());
    // Screenshots are written to the current directory and numbered from there. In an empty
    // temporary folder the first is sure to be 0000 and the second, taken with the key, 0001.
    // cleanup moves back to the usual folder.
    QDir::setCurrent(shots.path());

    w->action_Screenshot->trigger();
    QVERIFY(QFile::exists(shots.filePath("Ondrevo0000.png")));

    // The key the start-up banner announces.
    // (Without a window manager the X focus may come late; Qt's own notion
    // of the active window is what shortcuts go by.)
    QApplication::setActiveWindow(w);
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
    QTest::keyClick(view(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(QFile::exists(shots.filePath("Ondrevo0001.png")));
}

void TestApp::quitActionClosesWindow()
{
    MainWindow *w = newWindow(true);
    QVERIFY(w->isVisible());
    // Closing must only hide the window: it is asked for its visibility afterwards, and the
    // unique_ptr deletes it in cleanup.
    w->action_Beenden->trigger();
    QVERIFY(!w->isVisible());
}

void TestApp::aboutBox()
{
    MainWindow *w = newWindow(true);
    QString title;
    QString text;
    QWidget *parent = nullptr;
    // The box is modal, so its title, text and parent are noted while it is open and the locals
    // are filled when trigger returns. QMessageBox shows a text as rich text when Qt takes it for
    // such, which is what mightBeRichText asks.
    DialogAnswer answer([](QWidget *widget) { return qobject_cast<QMessageBox *>(widget) != nullptr; },
                        [&](QWidget *widget) {
                            auto *box = static_cast<QMessageBox *>(widget);
                            title = box->windowTitle();
                            text = box->text();
                            parent = box->parentWidget();
                            box->accept();
                        });
    w->action_About->trigger();
    QVERIFY(answer.answered());
    QCOMPARE(title, QString::fromUtf8("\u00dcber Ondrevo"));
    QCOMPARE(parent, static_cast<QWidget *>(w));
    QVERIFY(Qt::mightBeRichText(text));
    QVERIFY(text.contains("Ondrevo"));
}

// ---------------------------------------------------------------------------
// Opening datasets through the menu

void TestApp::openDataset_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("channels");

    // The widths are those given to swirlDataset in initTestCase. The selector is expected to show
    // Velocity first and then one entry per scalar channel, numbered from 1.
    QTest::newRow("two data channels") << twoChannels << 48 << QStringList({"Velocity", "Data 1", "Data 2"});
    QTest::newRow("one data channel") << oneChannel << 32 << QStringList({"Velocity", "Data 1"});
    QTest::newRow("non-ASCII file name") << nonAscii << 16 << QStringList({"Velocity", "Data 1"});
}

void TestApp::openDataset()
{
    QFETCH(QString, grid);
    QFETCH(int, width);
    QFETCH(QStringList, channels);
    MainWindow *w = newWindow(true);
    FileDialogSeen seen;
    // The capture spans the opening alone, so the checks on both outputs are not disturbed by what
    // the start of the window writes.
    ConsoleCapture console;
    openThroughMenu(grid, &seen);
    console.stop();

    QVERIFY(seen.shown);
    QCOMPARE(seen.caption, QString::fromUtf8("\u00d6ffnen"));
    QCOMPARE(seen.nameFilters, QStringList({"GRI-Files (*.gri)", "NetCDF-Files (*.nc *.nc4 *.cdf)",
                                             "GRIB-Files (*.grib *.grb *.grb2 *.grib2 *.grib1)"}));
    // The dialog's folder is compared in canonical form, since the path built here contains a step
    // upwards. It must be Qt's own dialog because the test answers it as a widget, which a native
    // one is not.
    QCOMPARE(seen.directory, QDir(binDir + "/../dat").canonicalPath());
    QVERIFY(!seen.nativeDialog);

    QVERIFY2(console.err().empty(), console.err().c_str());
    QVERIFY(view()->hasDataset());
    QCOMPARE(view()->getFieldWidth(), width);
    QCOMPARE(selectorItems(w->ChannelSelector), channels);
    QCOMPARE(w->ChannelSelector->currentIndex(), 0);
    // One texture per entry of the selector and in the same order; the index of the selector is
    // the index of the texture, as the switch to the last channel confirms.
    QCOMPARE(view()->getDataTextures().size(), channels.size());
    QCOMPARE(view()->getCurrentDataTexture(), view()->getDataTextures()[0]);
    QVERIFY(QString::fromStdString(console.out()).contains("- Data Texture generated."));

    // The selector switches the view's channel.
    w->ChannelSelector->setCurrentIndex(channels.size() - 1);
    QCOMPARE(view()->getCurrentDataTexture(), view()->getDataTextures().last());
}

void TestApp::reopenReplacesDataset()
{
    MainWindow *w = newWindow(true);
    openThroughMenu(twoChannels);
    // Index 2 exists in the first dataset but not in the second, which has the indices 0 and 1. A
    // selection carried over from the old dataset would therefore show.
    w->ChannelSelector->setCurrentIndex(2);

    // A second open leaves only its own entries, Velocity current, and
    // releases the first dataset (its eight channels) once the view has
    // switched to the new one.
    ConsoleCapture reopen;
    openThroughMenu(oneChannel);
    reopen.stop();
    const QString reopenText = QString::fromStdString(reopen.out());
    // Channels count from 0, so the last of eight is number 7. indexOf gives -1 for a missing
    // text, so the comparison fails too when no deletion is reported at all.
    QVERIFY(reopenText.indexOf("Deleting channel at 7 ... ok")
            > reopenText.indexOf("- Data Texture generated."));
    QVERIFY(!reopenText.contains("Deleting channel at 8 "));
    QCOMPARE(selectorItems(w->ChannelSelector), QStringList({"Velocity", "Data 1"}));
    QCOMPARE(w->ChannelSelector->currentIndex(), 0);
    QCOMPARE(view()->getFieldWidth(), 32);
    QCOMPARE(view()->getDataTextures().size(), 2);
    QCOMPARE(view()->getCurrentDataTexture(), view()->getDataTextures()[0]);
}

void TestApp::openSampleDataset()
{
    const QString datDir = fromEnv("ONDREVO_DAT_DIR");
    // Sorted by name, so that the same sample is used in each run.
    const QStringList samples = QDir(datDir).entryList({"*.gri"}, QDir::Files, QDir::Name);
    QVERIFY2(!samples.isEmpty(), qPrintable("no sample datasets in " + datDir));

    MainWindow *w = newWindow(true);
    FileDialogSeen seen;
    openThroughMenu(QDir(datDir).filePath(samples.first()), &seen);
    QCOMPARE(seen.directory, QDir(datDir).canonicalPath());   // the dialog starts among the samples
    const QStringList items = selectorItems(w->ChannelSelector);
    QVERIFY2(items.size() >= 2, qPrintable(items.join(", ")));
    QCOMPARE(items[0], QString("Velocity"));
    for (int k = 1; k < items.size(); ++k)
        QCOMPARE(items[k], QString("Data %1").arg(k));
    QCOMPARE(w->ChannelSelector->currentText(), QString("Velocity"));
    // One entry per scalar channel the grid header announces, after Velocity.
    QFile grid(QDir(datDir).filePath(samples.first()));
    QVERIFY(grid.open(QIODevice::ReadOnly));
    // The beginning of the grid file is text with fields separated by blanks, and the fifth field
    // is the number of scalar channels. A file with 2 there has to give 3 entries: Velocity, Data
    // 1 and Data 2.
    const QList<QByteArray> header = grid.read(40).simplified().split(' ');
    QVERIFY2(header.size() >= 5, header.join(' ').constData());
    QCOMPARE(items.size(), header[4].toInt() + 1);
}

void TestApp::openCancelled()
{
    MainWindow *w = newWindow(true);
    FileDialogSeen seen;
    ConsoleCapture console;
    // The empty path makes the test cancel the dialog. That the dialog was shown is checked as
    // well, since an action that did nothing would leave the same empty window.
    openThroughMenu(QString(), &seen);
    console.stop();
    QVERIFY(seen.shown);
    QVERIFY(!view()->hasDataset());
    QCOMPARE(w->ChannelSelector->count(), 0);
    QVERIFY(console.err().empty());
    QVERIFY(!QString::fromStdString(console.out()).contains("Data Texture"));
}

void TestApp::openFailedLoadChangesNothing()
{
    MainWindow *w = newWindow(true);
    // Before any dataset: still none afterwards.
    ConsoleCapture first;
    openThroughMenu(missingData);
    first.stop();
    QVERIFY(QString::fromStdString(first.err()).contains("+ Error loading dat file:"));
    QVERIFY(!view()->hasDataset());
    QCOMPARE(w->ChannelSelector->count(), 0);

    // After a dataset: it stays shown.
    openThroughMenu(twoChannels);
    // A channel other than the first is chosen so that a load which fails halfway and resets the
    // selector would be noticed. The texture names are kept for the same reason: textures
    // generated anew would have other names as long as the old ones exist.
    w->ChannelSelector->setCurrentIndex(1);
    const GLuint shown = view()->getCurrentDataTexture();
    const QList<GLuint> textures = view()->getDataTextures();
    ConsoleCapture second;
    openThroughMenu(missingData);
    second.stop();
    QVERIFY(QString::fromStdString(second.err()).contains("+ Error loading dat file:"));
    QVERIFY(!QString::fromStdString(second.out()).contains("Generating Data Texture"));
    QCOMPARE(selectorItems(w->ChannelSelector), QStringList({"Velocity", "Data 1", "Data 2"}));
    QCOMPARE(w->ChannelSelector->currentIndex(), 1);
    QCOMPARE(view()->getDataTextures(), textures);
    QCOMPARE(view()->getCurrentDataTexture(), shown);
    QCOMPARE(view()->getFieldWidth(), 48);
}

// Loading resets the view's seeded-streamline settings; the window hands the
// panel's choices back so that what the panel shows is what the view traces with.
void TestApp::streamlineSettingsSurviveLoad()
{
    MainWindow *w = newWindow(true);
    QTest::mouseClick(w->RK2radioButton, Qt::LeftButton);
    w->eulerStepSize->setValue(0.02);
    w->RK2StepSize->setValue(0.03);
    openThroughMenu(twoChannels);
    QVERIFY(view()->hasDataset());
    // Held across the next load as well, so loading has to reset this object and not put another
    // in its place.
    const SeededStreamlines &seeded = view()->seededStreamlines();
    QCOMPARE(seeded.mode(), int(RK2));
    QCOMPARE(seeded.getEulerStepSize(), 0.02f);
    QCOMPARE(seeded.getRK2StepSize(), 0.03f);

    QTest::mouseClick(w->euler_RK2Button, Qt::LeftButton);
    openThroughMenu(oneChannel);
    QCOMPARE(seeded.mode(), int(EulerRK2));
}

// ---------------------------------------------------------------------------
// Transfer function: preview, upload, file

void TestApp::transferTableBeforeAnyOpen()
{
    newWindow(true);
    const QImage before = preview()->grab().toImage();
    // Three pixels from the right edge, which is inside the preview and clear of its frame, at the
    // end of the input range. Halfway down is as good as any other height for a horizontal ramp.
    const int right = before.width() - 3;
    const int middle = before.height() / 2;
    // The default ramp ends in opaque white.
    QVERIFY(before.pixelColor(right, middle).lightness() > 240);

    // Created after the start-up reset, which newWindow has waited for, so the count of 1 belongs
    // to the edit alone.
    QSignalSpy changes(editor(), SIGNAL(colorsChanged(const QPolygonF &, QVector<QColor> *)));
    setRedTransferFunction(editor());
    QCOMPARE(changes.size(), 1);
    const QColor after = preview()->grab().toImage().pixelColor(right, middle);
    QVERIFY2(after.red() > 200 && after.green() < 40 && after.blue() < 40, qPrintable(after.name()));
    // Nothing reaches the view until a dataset is open.
    QCOMPARE(view()->getTransferTexture(), GLuint(0));

    // The open uploads the table at once.
    openThroughMenu(twoChannels);
    QVERIFY(view()->getTransferTexture() != 0);
    // The tolerance allows for a texture with 8 bits per component: rounding to steps of 1/255 is
    // off by at most 1/510, about 0.002, while an error of a whole step, about 0.004, would fail.
    QVERIFY(largestDifference(transferTexels(view()), colorTable(editor())) < 0.003f);
    QCOMPARE(transferTexels(view())[511 * 4], 1.0f);   // red at the end, as edited
}

void TestApp::transferTableFollowsEditor()
{
    MainWindow *w = newWindow(true);
    openThroughMenu(twoChannels);
    QVERIFY(view()->getTransferTexture() != 0);
    QVector<float> uploaded = transferTexels(view());
    QVERIFY(largestDifference(uploaded, colorTable(editor())) < 0.003f);

    // A control point added with the mouse.
    const int pointsBefore = editor()->pointEditor()->pointList().size();
    // A click on a free place of the editor adds a point there. The first comparison after it
    // makes sure that the table really changed; without it a view that ignored the edit could
    // pass.
    QTest::mouseClick(editor(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    QCOMPARE(editor()->pointEditor()->pointList().size(), pointsBefore + 1);
    QVector<float> table = colorTable(editor());
    QVERIFY(largestDifference(uploaded, table) > 0.05f);
    uploaded = transferTexels(view());
    QVERIFY(largestDifference(uploaded, table) < 0.003f);

    // A file-less reset through the editor's own slot.
    QMetaObject::invokeMethod(editor(), "setDefault");
    table = colorTable(editor());
    QVERIFY(largestDifference(uploaded, table) > 0.05f);
    QVERIFY(largestDifference(transferTexels(view()), table) < 0.003f);

    // Re-opening uploads the current table again.
    setRedTransferFunction(editor());
    openThroughMenu(oneChannel);
    QVERIFY(largestDifference(transferTexels(view()), colorTable(editor())) < 0.003f);
    Q_UNUSED(w);
}

void TestApp::renderedWindow()
{
    const QString datDir = fromEnv("ONDREVO_DAT_DIR");
    const QStringList samples = QDir(datDir).entryList({"*.gri"}, QDir::Files, QDir::Name);
    QVERIFY2(!samples.isEmpty(), qPrintable("no sample datasets in " + datDir));

    MainWindow *w = newWindow(true);
    FlowWidget *v = view();
    // Before any dataset the view shows the clear colour.
    QTest::mouseClick(w->GlyphActive, Qt::LeftButton);
    QTRY_COMPARE(colouredPixels(v->grabFrameBuffer()), 0);

    // The lattice of vortices reads differently mirrored, transposed or in another channel.
    const QString vortices = QDir(datDir).filePath("vortices.gri");
    QVERIFY2(QFile::exists(vortices), qPrintable(vortices));
    openThroughMenu(vortices);
    QVERIFY(v->hasDataset());
    // Colour-coded at once, through the default grey ramp, with many levels.
    QTRY_VERIFY_WITH_TIMEOUT(colouredPixels(v->grabFrameBuffer()) > 640 * 640 / 10, 10000);
    QVERIFY(distinctGreys(v->grabFrameBuffer()) > 16);

    // Known places show the field's values there, in each channel.
    const QVector<QPoint> probes = probePixels(v);
    QVERIFY2(probes.size() > 500, qPrintable(QString::number(probes.size())));
    const auto mirroredX = [](QPointF p) { return QPointF(1.0 - p.x(), p.y()); };
    const auto mirroredY = [](QPointF p) { return QPointF(p.x(), 1.0 - p.y()); };
    const auto transposed = [](QPointF p) { return QPointF(p.y(), p.x()); };
    // A channel's texels exist once it was chosen; both are compared below.
    w->ChannelSelector->setCurrentIndex(1);
    w->ChannelSelector->setCurrentIndex(0);
    // Both entries of the selector are gone through: the velocity and the first scalar channel.
    // For each, the picture expected is calculated first, and the window is compared with it
    // afterwards.
    for (int entry : {0, 1}) {
        // How far a mirrored, transposed or other channel's picture would be off.
        QMap<QString, int> wrongPictures{{"mirrored in x", 0}, {"mirrored in y", 0}, {"transposed", 0}, {"other channel", 0}};
        QVector<int> expected;
        for (const QPoint &pixel : probes) {
            const QPointF p = viewPositionOfPixel(v, pixel.x(), pixel.y());
            expected.append(defaultRampGrey(filteredTexel(v, entry, p)));
            // Compares with the value appended last, so the right grey has to be appended before
            // the wrong ones are recorded. For a probe at (0.2, 0.7) those are taken at (0.8,
            // 0.7), (0.2, 0.3) and (0.7, 0.2), and at the same place in the other channel.
            const auto record = [&](const QString &name, int grey) {
                wrongPictures[name] = std::max(wrongPictures[name], std::abs(grey - expected.last()));
            };
            record("mirrored in x", defaultRampGrey(filteredTexel(v, entry, mirroredX(p))));
            record("mirrored in y", defaultRampGrey(filteredTexel(v, entry, mirroredY(p))));
            record("transposed", defaultRampGrey(filteredTexel(v, entry, transposed(p))));
            record("other channel", defaultRampGrey(filteredTexel(v, 1 - entry, p)));
        }
        for (auto wrong = wrongPictures.cbegin(); wrong != wrongPictures.cend(); ++wrong)
            QVERIFY2(wrong.value() > 40, qPrintable(wrong.key() + " would pass"));

        w->ChannelSelector->setCurrentIndex(entry);
        QString mistake;
        // Grabs a fresh frame on each call and stops at the first probe that is off, leaving its
        // description in mistake. The test calls it again until a frame matches, since the one
        // drawn right after the switch may still show the other channel.
        const auto pictureMatches = [&] {
            const QImage picture = v->grabFrameBuffer();
            for (int k = 0; k < probes.size(); ++k) {
                const int grey = qGray(picture.pixel(probes[k]));
                if (std::abs(grey - expected[k]) > 6) {
                    mistake = QString("channel %1: grey %2 at pixel %3,%4, expected %5")
                                  .arg(entry).arg(grey).arg(probes[k].x()).arg(probes[k].y()).arg(expected[k]);
                    return false;
                }
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(pictureMatches(), qPrintable(mistake), 10000);
    }
    w->ChannelSelector->setCurrentIndex(0);

    // The editor's change shows in the next frames.
    setRedTransferFunction(editor());
    // A quarter of the window, 102400 pixels, is well below the size of the field's picture but
    // far above what stray pixels could make up.
    QTRY_VERIFY_WITH_TIMEOUT(redPixels(v->grabFrameBuffer()) > 640 * 640 / 4, 10000);

    // The preview shows the ramp: red across, over the checkerboard nowhere.
    const QImage ramp = preview()->grab().toImage();
    // Two pixels are cut off on each side to leave out the frame. Nine tenths of the rest must be
    // pure red; where the ramp were not opaque, the checkerboard would show through and lighten or
    // darken it.
    QVERIFY(redPixels(ramp.copy(2, 2, ramp.width() - 4, ramp.height() - 4)) > (ramp.width() - 4) * (ramp.height() - 4) * 9 / 10);

    // Switching the channel off leaves the clear colour.
    QTest::mouseClick(w->ChannelActive, Qt::LeftButton);
    QTRY_COMPARE(colouredPixels(v->grabFrameBuffer()), 0);

    // Glyphs back on draw arrows over the clear colour.
    QTest::mouseClick(w->GlyphActive, Qt::LeftButton);
    // Arrows cover little of the window, so 100 coloured pixels are enough to show that they are
    // drawn.
    QTRY_VERIFY_WITH_TIMEOUT(colouredPixels(v->grabFrameBuffer()) > 100, 10000);
}

void TestApp::transferFunctionFileRoundTrip()
{
    MainWindow *w = newWindow(true);
    openThroughMenu(twoChannels);
    HoverPoints *points = editor()->pointEditor();
    const QVector<QColor> colors{QColor(255, 0, 0), QColor(0, 200, 50, 128), QColor(10, 20, 255)};
    // The middle point has fractions and its colour is half transparent, to show what the file
    // keeps: the alpha value comes back, while the position is cut to whole numbers.
    points->replacePointsAndColors(QPolygonF(QVector<QPointF>{QPointF(0, 80), QPointF(100.75, 20.5), QPointF(512, 0)}), colors);
    points->publishPoints();
    const QVector<float> saved = colorTable(editor());

    const QString path = files.filePath("ramp.xml");
    FileDialogSeen seen;
    {
        // The block ends the life of this answer before the next one is set up for the next
        // dialog. What it saw is copied out first.
        FileDialogAnswer answer(path);
        w->action_Transferfunktion_speichern->trigger();
        seen = answer.seen();
    }
    QCOMPARE(seen.caption, QString("Save to file"));
    QCOMPARE(seen.nameFilters, QStringList("XML-File (*.xml)"));
    QCOMPARE(seen.directory, QDir(binDir + "/../dat").canonicalPath());
    QVERIFY(QFile::exists(path));

    // The default ramp takes the place of the saved function, and the check below makes sure that
    // the two differ. Otherwise a load that did nothing could look like a success.
    QMetaObject::invokeMethod(editor(), "setDefault");
    QVERIFY(largestDifference(transferTexels(view()), saved) > 0.05f);

    {
        FileDialogAnswer answer(path);
        w->action_Transferfunktion_oeffnen->trigger();
        seen = answer.seen();
    }
    QCOMPARE(seen.caption, QString("Choose a file"));
    QCOMPARE(seen.nameFilters, QStringList("XML-Files (*.xml)"));
    QCOMPARE(seen.directory, QDir(binDir + "/../dat").canonicalPath());

    // 100.75 becomes 100 and 20.5 becomes 20: the fractions are dropped, not rounded, as rounding
    // would have given 101.
    QCOMPARE(points->pointList(), QPolygonF(QVector<QPointF>{QPointF(0, 80), QPointF(100, 20), QPointF(512, 0)}));
    QCOMPARE(*points->colorList(), colors);
    // The editor, preview and view all show the loaded function.
    QVERIFY(largestDifference(colorTable(editor()), saved) < 0.02f);
    QVERIFY(largestDifference(transferTexels(view()), colorTable(editor())) < 0.003f);
    const QColor left = preview()->grab().toImage().pixelColor(3, 10);
    QVERIFY2(left.red() > left.green() && left.red() > left.blue(), qPrintable(left.name()));

    // A non-ASCII name works both ways.
    const QString unusual = files.filePath(QString::fromUtf8("Verlauf \u00e4\u03b1.xml"));
    {
        FileDialogAnswer answer(unusual);
        w->action_Transferfunktion_speichern->trigger();
    }
    QVERIFY(QFile::exists(unusual));
    QMetaObject::invokeMethod(editor(), "setDefault");
    {
        FileDialogAnswer answer(unusual);
        w->action_Transferfunktion_oeffnen->trigger();
    }
    QCOMPARE(points->pointList().size(), 3);
    QCOMPARE(*points->colorList(), colors);
}

void TestApp::transferFunctionFileFailures()
{
    MainWindow *w = newWindow(true);
    HoverPoints *points = editor()->pointEditor();
    // Both are copies, not references into the editor, so they keep the state from before the
    // attempts.
    const QPolygonF before = points->pointList();
    const QVector<QColor> beforeColors = *points->colorList();

    // A document that is not XML: the reader's message, nothing changes.
    const QString broken = files.filePath("broken.xml");
    // The tags are opened and never closed, so the parser has to give up at the end of the
    // document.
    QVERIFY(writeBytes(broken, "<TransferFunction><ColorPoint>"));
    ConsoleCapture reading;
    {
        FileDialogAnswer answer(broken);
        w->action_Transferfunktion_oeffnen->trigger();
    }
    reading.stop();
    QVERIFY2(QString::fromStdString(reading.out())
                 .contains(QString("ParseXML: Failed to load xml file \"%1\"\n").arg(broken)),
             reading.out().c_str());
    QCOMPARE(points->pointList(), before);
    QCOMPARE(*points->colorList(), beforeColors);

    // A file that cannot be written is reported, not lost silently.
    const QString unwritable = files.filePath("no-such-folder/ramp.xml");
    ConsoleCapture writing;
    {
        FileDialogAnswer answer(unwritable);
        w->action_Transferfunktion_speichern->trigger();
    }
    writing.stop();
    QVERIFY2(QString::fromStdString(writing.err())
                 .contains(QString("+ Error saving transfer function file:%1\n").arg(unwritable)),
             writing.err().c_str());

    // Cancelled dialogs do nothing.
    ConsoleCapture cancelled;
    {
        // The braces are needed: with round brackets this line would declare a function named
        // answer and create no object, and the dialog would stay open unanswered.
        FileDialogAnswer answer{QString()};
        w->action_Transferfunktion_speichern->trigger();
        QVERIFY(answer.seen().shown);
    }
    {
        FileDialogAnswer answer{QString()};
        w->action_Transferfunktion_oeffnen->trigger();
        QVERIFY(answer.seen().shown);
    }
    cancelled.stop();
    QVERIFY(cancelled.err().empty());
    QVERIFY(!QString::fromStdString(cancelled.out()).contains("ParseXML"));
    QCOMPARE(points->pointList(), before);
}

// ---------------------------------------------------------------------------

void TestApp::startupBanner()
{
    const QString program = QDir(binDir).filePath("ondrevo");
    QVERIFY2(QFile::exists(program), qPrintable(program));
    QProcess process;
    process.setWorkingDirectory(binDir);
    process.start(program, QStringList());
    QVERIFY(process.waitForStarted());
    QByteArray out;
    // Searched for as one piece, so the lines, their order and the blank lines between them all
    // have to match. The key for the screenshot is the one screenshotActionAndShortcut presses.
    const QByteArray banner = "- Entering main loop ...\n"
                              "\n"
                              "  Keyboard:\n"
                              "    [CTRL+G]             save screenshot\n"
                              "  Anywhere in the window, unless the control with the focus takes the key:\n"
                              "    [RIGHT] / [LEFT]     next / previous timestep\n"
                              "    [HOME] / [END]       first / last timestep\n"
                              "    [SPACE]              play / pause\n"
                              "    [X] / [Y]            mirror the view along x / y\n"
                              "\n";
    QDeadlineTimer deadline(60000);
    // The output is gathered over many reads because it may arrive in pieces that split the
    // banner. The loop ends when the banner is complete, after a minute, or when the program
    // stops.
    while (!out.contains(banner) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
    // The program has entered its main loop and would not end by itself, so it is killed; its exit
    // status says nothing and is not looked at.
    process.kill();
    process.waitForFinished();
    QVERIFY2(out.contains(banner), out.constData());
}

QString TestApp::commaLocaleFolder(QString &problem)
{
    if (localeCompiled)
        return locales.path();
    const QString localedef = QStandardPaths::findExecutable("localedef");
    // Callers skip their test when the message begins with these words and fail on other problems,
    // so the beginning of this text and the checks in the two locale tests must stay alike.
    if (localedef.isEmpty()) {
        problem = "localedef is not installed; it compiles the comma-decimal locale these tests run under";
        return QString();
    }
    problem = compileCommaLocale(localedef, locales.path());
    localeCompiled = problem.isEmpty();
    return localeCompiled ? locales.path() : QString();
}

void TestApp::programWritesDecimalPointsUnderAnyLocale()
{
    QString problem;
    const QString folder = commaLocaleFolder(problem);
    if (folder.isEmpty() && problem.startsWith("localedef is not installed"))
        QSKIP(qPrintable(problem));
    QVERIFY2(!folder.isEmpty(), qPrintable(problem));
    {
        // Shows that the folder yields a locale which really writes commas; without that the test
        // would pass for a program that ignores the matter. The block restores this process before
        // the program is started, which gets the locale through its own environment.
        CommaLocale check(folder);
        QVERIFY2(check.writesDecimalComma(), "the compiled locale does not write a decimal comma");
    }

    // The frame-rate counter runs from the first frame on.
    QProcess process;
    process.setWorkingDirectory(binDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LOCPATH", folder);
    // LC_ALL takes precedence over LANG and the other LC_ variables, so the setting holds whatever
    // the machine's environment says.
    environment.insert("LC_ALL", commaLocale);
    process.setProcessEnvironment(environment);
    process.start(QDir(binDir).filePath("ondrevo"), QStringList());
    QVERIFY(process.waitForStarted());
    // Accepts a frame rate with any separator, so that a line such as 060,00 is counted here but
    // not by the stricter pattern. Equal counts at the end then mean that none of the lines had a
    // comma.
    const QRegularExpression anyFrameRate(R"(- \d+\D\d+ frames/second)");
    QString out;
    QDeadlineTimer deadline(60000);
    while (out.count(anyFrameRate) < 3 && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        out += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    process.kill();
    process.waitForFinished();
    QVERIFY2(out.count(anyFrameRate) >= 3, qPrintable(out));
    QCOMPARE(out.count(frameRateLine), out.count(anyFrameRate));
}

void TestApp::openingWritesTheSameLinesUnderAnyLocale()
{
    QString problem;
    const QString folder = commaLocaleFolder(problem);
    if (folder.isEmpty() && problem.startsWith("localedef is not installed"))
        QSKIP(qPrintable(problem));
    QVERIFY2(!folder.isEmpty(), qPrintable(problem));

    // Opening a dataset writes numbers through printf (texture progress) and
    // through the C++ streams (boundaries, channel ranges such as 15.5) to
    // standard output; the frames drawn meanwhile add frame-rate lines, and
    // the test log Qt's warnings, at no fixed place.
    const QRegularExpression testLogLine(R"(Q(?:WARN|DEBUG|INFO|SYSTEM) +: TestApp::[^\n]*\n)");
    // The window is replaced before the capture starts, so neither the building of the new one nor
    // the end of the old one is part of the text. Frame-rate lines and test log lines depend on
    // timing and are taken out before the comparison.
    auto openingConsole = [this, &testLogLine]() {
        newWindow(true);
        ConsoleCapture console;
        openThroughMenu(oneChannel);
        console.stop();
        return QString::fromStdString(console.out()).remove(frameRateLine).remove(testLogLine);
    };
    const QString underC = openingConsole();
    // Makes sure that numbers with fractions are in the text, one from printf and one from the
    // streams; two texts without any would be equal for no reason. 15.5 is the largest velocity
    // component of the 32 x 32 dataset, 31 - 15.5.
    QVERIFY2(underC.contains("- 1. Texture 050.00 % \r") && underC.contains("Maximum value in channel: 15.5\n"),
             qPrintable(underC));

    // Created after the first run and alive until the test returns, so the second run happens
    // under the comma locale and later tests do not.
    CommaLocale comma(folder);
    // Has to be asked before the next call, which puts the numeric part back to the C locale and
    // with it the decimal point.
    QVERIFY2(comma.writesDecimalComma(), "the compiled locale does not write a decimal comma");
    // What the program does right after creating its application object.
    useCNumericLocale();
    QCOMPARE(openingConsole(), underC);
}

// The returned number is added to the failures that main sums up. The test object is created here,
// when the application object already exists, which its windows need.
int runAppTests(int argc, char **argv)
{
    TestApp test;
    return execSelectedTests(&test, argc, argv);
}

#include "test_app.moc"
