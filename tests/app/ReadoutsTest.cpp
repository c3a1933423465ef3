// The read-outs of the main window: the field under the cursor in the status
// bar, the editor's axes under the pointer, the shown channel's name and
// range beside the editor, and the "Legend" check box.

// FlowWidget.h brings in GLEW, which must precede Qt's GL headers.
#include "view/FlowWidget.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QDoubleSpinBox>
#include <QtTest>
#include <memory>

#include "SelectedTests.h"

#include "app/ChannelRangePanel.h"
#include "app/MainWindow.h"
#include "transfer/TransferFuncWidget.h"
#include "view/ColourLegend.h"

#include "ConsoleCapture.h"
#include "DatasetFiles.h"

namespace {

// 8 x 4 nodes: velocity (1 + i, 0), so Velocity spans 1 ... 8;
// Data 1 = 73 i spans 0 ... 511; Data 2 = -j spans -3 ... 0.
DatasetFiles rampFiles(int dimX)
{
    DatasetFiles files = DatasetFiles::uniform(dimX, 4, 1.0f);
    files.scalarChannels = 2;
    files.record = [](int i, int j) {
        return std::vector<float>{1.0f + float(i), 0.0f, 0.0f, 73.0f * float(i), -float(j)};
    };
    return files;
}

void moveMouse(QWidget *widget, const QPoint &position)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(position), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void leave(QWidget *widget)
{
    QEvent leaving(QEvent::Leave);
    QApplication::sendEvent(widget, &leaving);
}

} // namespace

class ReadoutsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void statusBarShowsFieldUnderCursor();
    void editorHoverShowsValueAndOpacity_data();
    void editorHoverShowsValueAndOpacity();
    void rangeLabelsFollowChannelAndDataset();
    void legendCheckBox();
    void coastlinesCheckBoxOnlyForMaps();
    void centreLongitudeOnlyForGlobes();
    void centreOnZeroCentresTheReadouts();

private:
    MainWindow *shownWindow();
    bool open(const QString &path);

    std::unique_ptr<MainWindow> window;
    QTemporaryDir files;
    QString eightWide;
    QString sixteenWide;
};

void ReadoutsTest::initTestCase()
{
    QVERIFY(files.isValid());
    QDir::setCurrent(QString::fromLocal8Bit(qgetenv("ONDREVO_BIN_DIR")));
    eightWide = rampFiles(8).write(files.filePath("eight"));
    sixteenWide = rampFiles(16).write(files.filePath("sixteen"));
}

void ReadoutsTest::cleanup()
{
    window.reset();
}

MainWindow *ReadoutsTest::shownWindow()
{
    window = std::make_unique<MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("main window not exposed");
    return window.get();
}

bool ReadoutsTest::open(const QString &path)
{
    ConsoleCapture quiet;
    return window->openDataset(path);
}

void ReadoutsTest::statusBarShowsFieldUnderCursor()
{
    MainWindow *w = shownWindow();
    FlowWidget *view = w->view();
    moveMouse(view, QPoint(320, 320));
    QCOMPARE(w->statusBar()->currentMessage(), QString());   // nothing to read before a dataset

    QVERIFY(open(eightWide));
    moveMouse(view, QPoint(320, 320));
    const QString text = w->statusBar()->currentMessage();
    QCOMPARE(text, view->probeText(QPoint(320, 320)));
    // The pixel right of and below the middle of the view: its centre lies
    // half a pixel from the middle of the field (x 3.5, y 1.5); positions are
    // written to a tenth of the node spacing, values to six digits.
    QVERIFY2(text.startsWith("x = 3.5  y = 1.5   velocity (4.50547, 0)  |v| = 4.50547   Velocity = "), qPrintable(text));

    w->ChannelSelector->setCurrentIndex(1);
    moveMouse(view, QPoint(320, 320));
    // Data 1 is read at the same pixel centre, the channel's values beside it.
    QVERIFY2(w->statusBar()->currentMessage().contains(QRegularExpression("   Data 1 = 25[5-6](\\.\\d+)?$")),
             qPrintable(w->statusBar()->currentMessage()));

    leave(view);
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void ReadoutsTest::editorHoverShowsValueAndOpacity_data()
{
    QTest::addColumn<int>("channel");    // selector index; -1: no dataset
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");

    QTest::newRow("left edge, top") << 1 << QPoint(0, 0) << "Data 1 = 0   opacity = 1";
    QTest::newRow("inside") << 1 << QPoint(100, 25) << "Data 1 = 100   opacity = 0.75";
    QTest::newRow("right edge, bottom") << 1 << QPoint(511, 99) << "Data 1 = 511   opacity = 0.01";
    QTest::newRow("negative channel") << 2 << QPoint(511, 50) << "Data 2 = 0   opacity = 0.5";
    QTest::newRow("Velocity") << 0 << QPoint(73, 50) << "Velocity = 2   opacity = 0.5";
    QTest::newRow("no dataset") << -1 << QPoint(300, 40) << "opacity = 0.6";
}

void ReadoutsTest::editorHoverShowsValueAndOpacity()
{
    QFETCH(int, channel);
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    MainWindow *w = shownWindow();
    if (channel >= 0) {
        QVERIFY(open(eightWide));
        w->ChannelSelector->setCurrentIndex(channel);
    }
    TransferFuncWidget *editor = w->findChild<TransferFuncWidget *>();
    moveMouse(editor, position);
    QCOMPARE(w->statusBar()->currentMessage(), text);
    leave(editor);
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void ReadoutsTest::rangeLabelsFollowChannelAndDataset()
{
    MainWindow *w = shownWindow();
    ChannelRangePanel *panel = w->rangePanel();
    QCOMPARE(panel->channelText(), QString("No channel shown"));
    QCOMPARE(panel->rangeTexts(), QStringList({"", "", ""}));

    QVERIFY(open(eightWide));
    QCOMPARE(panel->channelText(), QString("Channel: Velocity"));
    QCOMPARE(panel->rangeTexts(), QStringList({"min 1", "mid 4.5", "max 8"}));
    w->ChannelSelector->setCurrentIndex(1);
    QCOMPARE(panel->channelText(), QString("Channel: Data 1"));
    QCOMPARE(panel->rangeTexts(), QStringList({"min 0", "mid 255.5", "max 511"}));
    w->ChannelSelector->setCurrentIndex(2);
    QCOMPARE(panel->rangeTexts(), QStringList({"min -3", "mid -1.5", "max 0"}));

    // A new dataset shows Velocity again, with its own range.
    QVERIFY(open(sixteenWide));
    QCOMPARE(panel->channelText(), QString("Channel: Velocity"));
    QCOMPARE(panel->rangeTexts(), QStringList({"min 1", "mid 8.5", "max 16"}));
    // A dataset that fails to load changes nothing.
    QVERIFY(!open(files.filePath("absent.gri")));
    QCOMPARE(panel->rangeTexts(), QStringList({"min 1", "mid 8.5", "max 16"}));
}

void ReadoutsTest::legendCheckBox()
{
    MainWindow *w = shownWindow();
    QCheckBox *legend = w->findChild<QCheckBox *>("legendCheckBox");
    QVERIFY(legend);
    QCOMPARE(legend->text(), QString("Legend"));
    QVERIFY(!legend->isChecked());
    QVERIFY(!w->view()->getLegendVisible());
    legend->click();
    QVERIFY(w->view()->getLegendVisible());
    legend->click();
    QVERIFY(!w->view()->getLegendVisible());

    // The strip lies right of the transfer-function dock, inside the window,
    // clear of every control that was there before.
    const QRect strip = w->rangePanel()->geometry();
    QCOMPARE(strip, QRect(572, 773, 444, 61));
    for (QWidget *other : {static_cast<QWidget *>(w->dockWidget), static_cast<QWidget *>(w->frame),
                           static_cast<QWidget *>(w->groupBox_21)})
        QVERIFY(!strip.intersects(other->geometry()));
    QVERIFY2(w->centralwidget->rect().contains(strip),
             qPrintable(QString("centre %1 x %2").arg(w->centralwidget->width()).arg(w->centralwidget->height())));
}

// Coastlines are on from the start, but the box only takes effect on maps:
// a plain field leaves it disabled, a longitude-latitude file enables it.
void ReadoutsTest::coastlinesCheckBoxOnlyForMaps()
{
    MainWindow *w = shownWindow();
    QCheckBox *coastlines = w->findChild<QCheckBox *>("coastlinesCheckBox");
    QVERIFY(coastlines);
    QCOMPARE(coastlines->text(), QString("Coastlines"));
    QVERIFY(coastlines->isChecked());
    QVERIFY(!coastlines->isEnabled());
    QVERIFY(open(eightWide));
    QVERIFY(!coastlines->isEnabled());
    QVERIFY(open(QString::fromLocal8Bit(qgetenv("ONDREVO_DAT_DIR")) + "/global_wind.nc"));
    QVERIFY(w->view()->showsMap());
    QVERIFY(coastlines->isEnabled());
    QVERIFY(w->view()->getCoastlinesShown());
    coastlines->click();
    QVERIFY(!w->view()->getCoastlinesShown());
    QVERIFY(open(eightWide));
    QVERIFY(!coastlines->isEnabled());
}

// The Centre longitude box moves a globe's middle and follows a pan; a field
// that is no globe leaves it disabled.
void ReadoutsTest::centreLongitudeOnlyForGlobes()
{
    MainWindow *w = shownWindow();
    QDoubleSpinBox *box = w->findChild<QDoubleSpinBox *>("centreLongitudeBox");
    QVERIFY(box);
    QVERIFY(!box->isEnabled());
    QVERIFY(open(QString::fromLocal8Bit(qgetenv("ONDREVO_DAT_DIR")) + "/global_wind.nc"));
    QVERIFY(box->isEnabled());
    QCOMPARE(box->value(), 180.0);      // the sample spans 0 ... 360
    box->setValue(-90.0);
    QCOMPARE(w->view()->centreLongitude(), 270.0);
    // A drag of a tenth of the field's width to the left moves the centre 36 degrees east.
    const QRectF field = w->view()->getFraming().fieldInWindow();
    const QPoint from = field.center().toPoint();
    const QPoint to = from - QPoint(int(std::lround(field.width() / 10.0)), 0);
    QTest::mousePress(w->view(), Qt::RightButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w->view(), &move);
    QTest::mouseRelease(w->view(), Qt::RightButton, Qt::NoModifier, to);
    QVERIFY2(std::fabs(box->value() - -54.0) < 1.0, qPrintable(QString::number(box->value())));
    QVERIFY(open(eightWide));
    QVERIFY(!box->isEnabled());
}

// Data 2 spans -3 ... 0; centred on zero the axis runs -3 ... 3 in the
// strip, the editor's hover read-out and the legend, until it is cleared or
// another dataset arrives (the box stays ticked: the new range is centred).
void ReadoutsTest::centreOnZeroCentresTheReadouts()
{
    MainWindow *w = shownWindow();
    ChannelRangePanel *panel = w->rangePanel();
    QVERIFY(open(eightWide));
    w->ChannelSelector->setCurrentIndex(2);
    QCheckBox *centre = w->findChild<QCheckBox *>("centreOnZeroCheckBox");
    QVERIFY(centre);
    QCOMPARE(centre->text(), QString("Centre on 0"));
    centre->click();
    QVERIFY(w->view()->getCentredOnZero());
    QCOMPARE(panel->rangeTexts(), QStringList({"min -3", "mid 0", "max 3"}));
    TransferFuncWidget *editor = w->findChild<TransferFuncWidget *>();
    moveMouse(editor, QPoint(511, 50));
    QCOMPARE(w->statusBar()->currentMessage(), QString("Data 2 = 3   opacity = 0.5"));
    moveMouse(editor, QPoint(0, 50));
    QCOMPARE(w->statusBar()->currentMessage(), QString("Data 2 = -3   opacity = 0.5"));
    QCOMPARE(ColourLegend::labels(w->view()->shownChannelScale()), QStringList({"3", "1.5", "0", "-1.5", "-3"}));

    w->ChannelSelector->setCurrentIndex(1);   // 0 ... 511
    QCOMPARE(panel->rangeTexts(), QStringList({"min -511", "mid 0", "max 511"}));
    QVERIFY(open(sixteenWide));                // Velocity 1 ... 16
    QCOMPARE(panel->rangeTexts(), QStringList({"min -16", "mid 0", "max 16"}));
    centre->click();
    QCOMPARE(panel->rangeTexts(), QStringList({"min 1", "mid 8.5", "max 16"}));
}

int runReadoutTests(int argc, char **argv)
{
    ReadoutsTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "ReadoutsTest.moc"
