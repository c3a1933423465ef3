/*
 * Drives a point editor with simulated mouse, resize and show events and checks the points,
 * colours and pins it ends up with. Events go to the host widget, where the editor sees them
 * first; presses it does not use show up in the host's counter. A signal spy, attached after
 * set-up, counts how often a gesture publishes the points. Points, colours and pins are separate
 * lists matched by index, and many of the cases turn on what happens to those indices when points
 * are inserted, sorted or removed. The colour dialog is replaced by a function shared by all
 * editors, which is reset before each test.
 */
#include "SelectedTests.h"
#include "TransferTestSupport.h"

#include "transfer/HoverPoints.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A widget that paints itself blue and counts the mouse presses it receives,
// so a test can see which events the point editor let through.
class HostWidget : public QWidget
{
public:
    int presses = 0;

protected:
    // The plain blue background lets a test read a single pixel and tell a marker, drawn in its
    // point's colour, from empty space.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::blue); }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// The struct owns the host but not the editor: points is a plain pointer that the struct never
// deletes. The unique_ptr makes it movable but not copyable, so makeEditor returns it by value.
struct Editor
{
    std::unique_ptr<HostWidget> widget;
    HoverPoints *points = nullptr;
};

// A shown 512 x 100 host carrying a point editor with the given points.
Editor makeEditor(const QVector<QPointF> &points, const QVector<QColor> &colors,
                  HoverPoints::PointOrder order = HoverPoints::OrderByX)
{
    Editor editor;
    editor.widget = std::make_unique<HostWidget>();
    // Sized before the points are given, as their coordinates are pixels in this 512 x 100 area.
    editor.widget->resize(512, 100);
    editor.widget->show();
    editor.points = new HoverPoints(editor.widget.get(), HoverPoints::CircleMarker);
    editor.points->replacePointsAndColors(points, colors);
    // Set after the points. The ordered tests pass their points by ascending x, so the indices
    // they use afterwards match the order in the call.
    editor.points->setPointOrder(order);
    return editor;
}

// QColor objects rather than Qt's named constants, so they can be compared directly with entries
// of the editor's colour list. White is also the colour a newly inserted point gets.
const QColor red(Qt::red);
const QColor green(Qt::green);
const QColor blue(Qt::blue);
const QColor white(Qt::white);

// One step of the mouse on the editor.
struct Gesture
{
    enum Kind
    {
        DoubleClick,         // press, release, double-click, release with the left button
        ChooseAndRelease,    // left press and release: chooses the point there
        RightPress,          // removes the point there
        BareDoubleClick,     // only the double-click event, left button
        BareRightDoubleClick // only the double-click event, right button
    };
    Kind kind;
    // In the host widget's coordinates, the same ones the points use.
    QPoint pos;
};

// Plays one gesture as events on the host. The bare kinds skip the press that normally comes
// before a double-click, so they show what the double-click event does by itself.
void perform(QWidget *widget, const Gesture &gesture)
{
    switch (gesture.kind) {
    case Gesture::DoubleClick:
        doubleClick(widget, gesture.pos);
        break;
    case Gesture::ChooseAndRelease:
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, gesture.pos);
        // The release ends the drag that the press started, while the point stays chosen for a
        // later colour question.
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, gesture.pos);
        break;
    case Gesture::RightPress:
        QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, gesture.pos);
        break;
    case Gesture::BareDoubleClick:
        // The two button arguments are the button that caused the event and the buttons held down
        // at that moment.
        sendMouse(widget, QEvent::MouseButtonDblClick, gesture.pos, Qt::LeftButton, Qt::LeftButton);
        break;
    case Gesture::BareRightDoubleClick:
        sendMouse(widget, QEvent::MouseButtonDblClick, gesture.pos, Qt::RightButton, Qt::RightButton);
        break;
    }
}

} // namespace

// Lets a test data column hold a list of gestures. It must stand at global scope, after Gesture is
// complete and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(QVector<Gesture>)

class HoverPointsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. An invalid colour means cancelled, so no test
    // opens a real dialog and waits for input. It also replaces the picker of the colour test,
    // which refers to a local variable of that test.
    void init() { HoverPoints::colorPicker = [](const QColor &) { return QColor(); }; }

    void leftPressInsertsByStrictlyGreaterX_data();
    void leftPressInsertsByStrictlyGreaterX();
    void insertionRightOfAllShiftsColours();
    void dragPastNeighbourKeepsDragging();
    void rightPressRemovingDuringDragEndsIt();
    void pinnedPointsStayOnTheirEdge();
    void overlappingMarkersPickLowerIndex();
    void unusedPressesPassThrough_data();
    void unusedPressesPassThrough();
    void resizeScalesWithPinsAndPublishesOnce();
    void firstShowDoesNotScale();
    void disabledEditorIgnoresInputAndDrawsNothing();
    void doubleClickAsksForColour_data();
    void doubleClickAsksForColour();
    void clampToRectAppliesPins_data();
    void clampToRectAppliesPins();
    void publishingNoPointsEmitsEmptyList();
};

void HoverPointsTest::leftPressInsertsByStrictlyGreaterX_data()
{
    QTest::addColumn<int>("clickX");
    QTest::addColumn<int>("expectedIndex");
    // The new point goes before the first point whose x is greater than the click's. For 150 that
    // is the point at 200, index 2.
    QTest::newRow("between points") << 150 << 2;
    // The point at 100 is not strictly greater than 100, so the search goes on to 200 and the new
    // point lands behind its equal.
    QTest::newRow("equal x inserts after") << 100 << 2;
    // The point at 10 is already greater, so the new one becomes the first.
    QTest::newRow("left of the first") << 0 << 0;
}

void HoverPointsTest::leftPressInsertsByStrictlyGreaterX()
{
    QFETCH(int, clickX);
    QFETCH(int, expectedIndex);
    // Points at y 20, clicks at y 80: far from every marker.
    Editor editor = makeEditor({{10, 20}, {100, 20}, {200, 20}}, {red, green, blue});
    // Attached after set-up, so it counts only what the press publishes.
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);

    // There is no release, so the drag is still active when its index is read below.
    QTest::mousePress(editor.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(clickX, 80));

    QCOMPARE(published.count(), 1);
    QCOMPARE(editor.points->pointList().size(), 4);
    QCOMPARE(editor.points->pointList().at(expectedIndex), QPointF(clickX, 80));
    QCOMPARE(editor.points->colorList()->at(expectedIndex), white);
    // A new point starts without pins, free to move in both directions.
    QCOMPARE(editor.points->pointPins().at(expectedIndex), 0u);
    // The press that inserts a point also starts dragging it and makes it the one a colour
    // question refers to.
    QCOMPARE(editor.points->dragPointIndex(), expectedIndex);
    QCOMPARE(editor.points->colorPointIndex(), expectedIndex);
    // The editor used the press, so the host never saw it.
    QCOMPARE(editor.widget->presses, 0);
}

void HoverPointsTest::insertionRightOfAllShiftsColours()
{
    Editor editor = makeEditor({{10, 20}, {100, 20}}, {red, green});
    // The point at x = 10 is pinned left but is expected at 10 below: setting a pin does not move
    // a point by itself.
    editor.points->setPointPins(0, HoverPoints::PinLeft);
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);

    QTest::mousePress(editor.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 80));

    // Inserted at 0 with white and pin 0, then sorted to the end: colours and
    // pins stay by index, so the first colour now belongs to the second point.
    QCOMPARE(published.count(), 1);
    // takeFirst also removes the entry from the spy, so the count has to be checked before this
    // line.
    const QList<QVariant> arguments = published.takeFirst();
    const QPolygonF expected = pointsOf({{10, 20}, {100, 20}, {300, 80}});
    QCOMPARE(arguments.at(0).value<QPolygonF>(), expected);
    // The signal hands out a pointer to the editor's own colour list, not a copy, so a receiver
    // that keeps it sees later changes.
    QCOMPARE(arguments.at(1).value<QVector<QColor> *>(), editor.points->colorList());
    QCOMPARE(*editor.points->colorList(), (QVector<QColor>{white, red, green}));
    QCOMPARE(editor.points->pointPins(), (QVector<unsigned>{0u, HoverPoints::PinLeft, 0u}));
    // The drag follows the new point to its place; the colour index does not.
    QCOMPARE(editor.points->dragPointIndex(), 2);
    QCOMPARE(editor.points->colorPointIndex(), 0);

    // A move event has no causing button, only the held one. The drag acts on index 2, which has
    // no pin, so the point follows the mouse in both directions.
    sendMouse(editor.widget.get(), QEvent::MouseMove, QPoint(310, 60), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(editor.points->pointList().at(2), QPointF(310, 60));
}

void HoverPointsTest::dragPastNeighbourKeepsDragging()
{
    Editor editor = makeEditor({{100, 50}, {200, 50}, {300, 50}}, {red, green, blue});
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);
    HostWidget *widget = editor.widget.get();

    // Pressing on a marker picks the point up without changing anything, so nothing is published
    // yet.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(published.count(), 0);
    QCOMPARE(editor.points->dragPointIndex(), 0);

    // The move takes the point from x = 100 past its neighbour at 200. Sorting puts it at index 1,
    // and the drag index must follow or the next move would pull the wrong point.
    sendMouse(widget, QEvent::MouseMove, QPoint(250, 40), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(editor.points->pointList(), (pointsOf({{200, 50}, {250, 40}, {300, 50}})));
    QCOMPARE(editor.points->dragPointIndex(), 1);
    // Colours stay with positions: the dragged point now shows green.
    QCOMPARE(editor.points->colorList()->at(1), green);

    sendMouse(widget, QEvent::MouseMove, QPoint(260, 30), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(editor.points->pointList().at(1), QPointF(260, 30));
    // Dragging out of the widget clamps onto its edge.
    sendMouse(widget, QEvent::MouseMove, QPoint(260, 170), Qt::NoButton, Qt::LeftButton);
    // y = 170 is below the 100-pixel widget, so it is held at 100 while x is kept.
    QCOMPARE(editor.points->pointList().at(1), QPointF(260, 100));
    // One publication for each of the three moves.
    QCOMPARE(published.count(), 3);

    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(260, 100));
    QCOMPARE(editor.points->dragPointIndex(), -1);
    // No drag is active after the release, so this move must neither shift a point nor publish.
    sendMouse(widget, QEvent::MouseMove, QPoint(20, 20));
    QCOMPARE(editor.points->pointList(), (pointsOf({{200, 50}, {260, 100}, {300, 50}})));
    QCOMPARE(published.count(), 3);
}

// Removing a point shifts the indices after it. Here index 2 is being dragged while index 0 goes,
// leaving two points, so the old drag index would lie past the end. The editor ends the drag
// instead of adjusting the index.
void HoverPointsTest::rightPressRemovingDuringDragEndsIt()
{
    Editor editor = makeEditor({{100, 50}, {200, 50}, {300, 50}}, {red, green, blue});
    HostWidget *widget = editor.widget.get();

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 50));
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(editor.points->pointList(), (pointsOf({{200, 50}, {300, 50}})));
    QCOMPARE(*editor.points->colorList(), (QVector<QColor>{green, blue}));
    QCOMPARE(editor.points->dragPointIndex(), -1);

    // The left button is still held, yet the points stay where they are because the drag is over.
    sendMouse(widget, QEvent::MouseMove, QPoint(400, 10), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    QCOMPARE(editor.points->pointList(), (pointsOf({{200, 50}, {300, 50}})));
}

void HoverPointsTest::pinnedPointsStayOnTheirEdge()
{
    Editor editor = makeEditor({{0, 100}, {512, 0}}, {Qt::black, white});
    editor.points->setPointPins(0, HoverPoints::PinLeft);
    editor.points->setPointPins(1, HoverPoints::PinRight);
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);
    HostWidget *widget = editor.widget.get();

    // Both clicks are two or three pixels off the corner points, close enough to hit their
    // markers. A pinned point cannot be removed.
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(2, 98));
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(509, 2));
    // Nothing removed, yet each press still publishes.
    QCOMPARE(published.count(), 2);
    QCOMPARE(editor.points->pointList().size(), 2);

    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(2, 98));
    // The left pin holds x at 0 and lets y follow the mouse, so a drag to (200, 30) ends at (0,
    // 30).
    sendMouse(widget, QEvent::MouseMove, QPoint(200, 30), Qt::NoButton, Qt::LeftButton);
    // Released before the next press, so the second drag starts afresh on the right-hand point.
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30));
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(509, 2));
    // The right pin works the same way at the other edge: (100, 60) becomes (512, 60).
    sendMouse(widget, QEvent::MouseMove, QPoint(100, 60), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));

    QCOMPARE(editor.points->pointList(), (pointsOf({{0, 30}, {512, 60}})));
}

void HoverPointsTest::overlappingMarkersPickLowerIndex()
{
    // The markers are 4 pixels apart and the click at x = 102 hits both. Leaving the points
    // unordered keeps the indices as given.
    Editor editor = makeEditor({{100, 50}, {104, 50}}, {red, green}, HoverPoints::Unordered);

    QTest::mousePress(editor.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(102, 50));
    QCOMPARE(editor.points->dragPointIndex(), 0);
    QCOMPARE(editor.points->colorPointIndex(), 0);
    QTest::mouseRelease(editor.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(102, 50));

    // Removal uses the same rule as picking: index 0 goes, along with its colour, and the point at
    // 104 remains with green.
    QTest::mousePress(editor.widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(102, 50));
    QCOMPARE(editor.points->pointList(), (pointsOf({{104, 50}})));
    QCOMPARE(*editor.points->colorList(), (QVector<QColor>{green}));
}

void HoverPointsTest::unusedPressesPassThrough_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("position");
    // The middle button has no use in the editor, whether or not there is a point under it.
    QTest::newRow("middle on a marker") << int(Qt::MiddleButton) << QPoint(100, 50);
    QTest::newRow("middle on empty space") << int(Qt::MiddleButton) << QPoint(300, 80);
    // A right press removes a point, so where there is none it is left to the host.
    QTest::newRow("right on empty space") << int(Qt::RightButton) << QPoint(300, 80);
}

void HoverPointsTest::unusedPressesPassThrough()
{
    QFETCH(int, button);
    QFETCH(QPoint, position);
    Editor editor = makeEditor({{100, 50}}, {red});
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);

    QTest::mousePress(editor.widget.get(), Qt::MouseButton(button), Qt::NoModifier, position);

    // The host received the press, which shows the editor did not swallow it.
    QCOMPARE(editor.widget->presses, 1);
    QCOMPARE(published.count(), 0);
    QCOMPARE(editor.points->pointList(), (pointsOf({{100, 50}})));
    QCOMPARE(editor.points->dragPointIndex(), -1);
}

void HoverPointsTest::resizeScalesWithPinsAndPublishesOnce()
{
    // The middle point is pinned right: scaling alone would put it at x 150.
    Editor editor = makeEditor({{0, 100}, {200, 40}, {300, 40}, {512, 0}}, {Qt::black, red, green, white});
    // Pins are given by index, so they can be set only after the points exist.
    editor.points->setPointPins(0, HoverPoints::PinLeft);
    editor.points->setPointPins(2, HoverPoints::PinRight);
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);

    // Both sides are halved, and so are the coordinates: (200, 40) becomes (100, 20) and (0, 100)
    // becomes (0, 50). The pinned point at index 2 gets its height from scaling but its x from the
    // new right edge, 256.
    editor.widget->resize(256, 50);

    // One resize moves all the points but publishes them once, not once per point.
    QCOMPARE(published.count(), 1);
    QCOMPARE(editor.points->pointList(), (pointsOf({{0, 50}, {100, 20}, {256, 20}, {256, 0}})));
}

void HoverPointsTest::firstShowDoesNotScale()
{
    HostWidget widget;
    widget.resize(512, 100);
    auto *points = new HoverPoints(&widget, HoverPoints::CircleMarker);
    // The points are set while the widget is still hidden, so the show event below finds points
    // that could be scaled by mistake.
    points->replacePoints(pointsOf({{0, 100}, {300, 20}}));
    QSignalSpy published(points, &HoverPoints::pointsChanged);

    // The first resize event of a shown widget carries no previous size.
    widget.show();
    // Waits until the window is on screen, so the first show and resize have been handled before
    // the points are checked.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    // With no previous size there is no ratio to scale by, so the points must keep their
    // coordinates.
    QCOMPARE(points->pointList(), (pointsOf({{0, 100}, {300, 20}})));
    QCOMPARE(published.count(), 0);
}

void HoverPointsTest::disabledEditorIgnoresInputAndDrawsNothing()
{
    Editor editor = makeEditor({{100, 50}}, {red});
    // Pixels are read below, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(editor.widget.get()));
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);
    // The centre of a marker shows the colour of its point; the next check reads the bare
    // background for contrast.
    QCOMPARE(grabbedPixel(editor.widget.get(), 100, 50), red);
    QCOMPARE(grabbedPixel(editor.widget.get(), 300, 80), QColor(Qt::blue));

    editor.points->setDisabled(true);
    QVERIFY(!editor.points->isEnabled());
    // While enabled, this press would insert a point and the next one would start a drag.
    // Disabled, both go on to the host.
    QTest::mousePress(editor.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 80));
    QTest::mousePress(editor.widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QCOMPARE(editor.widget->presses, 2);
    QCOMPARE(editor.points->pointList(), (pointsOf({{100, 50}})));
    QCOMPARE(editor.points->dragPointIndex(), -1);
    QCOMPARE(published.count(), 0);
    // The widget's own painting goes on, without markers.
    QCOMPARE(grabbedPixel(editor.widget.get(), 100, 50), QColor(Qt::blue));

    // Disabling only suspends the editor: the point and its colour are still there when it is
    // enabled again.
    editor.points->setEnabled(true);
    QCOMPARE(grabbedPixel(editor.widget.get(), 100, 50), red);
}

void HoverPointsTest::doubleClickAsksForColour_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<QVector<QColor>>("colors");
    QTest::addColumn<QVector<Gesture>>("gestures");
    QTest::addColumn<QColor>("answer");                  // invalid: the dialog was cancelled
    QTest::addColumn<QVector<QColor>>("askedWith");      // the initial colour of each question
    QTest::addColumn<QPolygonF>("expectedPoints");
    QTest::addColumn<QVector<QColor>>("expectedColors");
    QTest::addColumn<int>("publications");

    // The press of the double-click adds a point; the choice is not announced
    // by itself, the next publication carries it.
    QTest::newRow("on empty space: the new point")
        << pointsOf({{100, 50}, {300, 50}}) << QVector<QColor>{red, blue}
        << QVector<Gesture>{{Gesture::DoubleClick, QPoint(200, 80)}} << green << QVector<QColor>{white}
        << pointsOf({{100, 50}, {200, 80}, {300, 50}}) << QVector<QColor>{red, green, blue} << 1;
    // The press hits the existing marker, so nothing is inserted. The question starts from red,
    // and the invalid answer leaves it, with no publication.
    QTest::newRow("cancelled dialog keeps the colour")
        << pointsOf({{100, 50}}) << QVector<QColor>{red}
        << QVector<Gesture>{{Gesture::DoubleClick, QPoint(100, 50)}} << QColor() << QVector<QColor>{red}
        << pointsOf({{100, 50}}) << QVector<QColor>{red} << 0;
    // The double-click lies on a marker, but only a press chooses a point. Without one there is
    // nothing to colour, so the picker is not called.
    QTest::newRow("no point chosen yet")
        << pointsOf({{100, 50}, {300, 50}}) << QVector<QColor>{red, blue}
        << QVector<Gesture>{{Gesture::BareDoubleClick, QPoint(100, 50)}} << green << QVector<QColor>()
        << pointsOf({{100, 50}, {300, 50}}) << QVector<QColor>{red, blue} << 0;
    // The chosen point is removed, so its index names no point.
    QTest::newRow("chosen point removed")
        << pointsOf({{100, 50}, {300, 50}}) << QVector<QColor>{red, blue}
        << QVector<Gesture>{{Gesture::ChooseAndRelease, QPoint(300, 50)},
                            {Gesture::RightPress, QPoint(300, 50)},
                            {Gesture::BareRightDoubleClick, QPoint(400, 80)}}
        << green << QVector<QColor>() << pointsOf({{100, 50}}) << QVector<QColor>{red} << 1;
}

void HoverPointsTest::doubleClickAsksForColour()
{
    QFETCH(QPolygonF, points);
    QFETCH(QVector<QColor>, colors);
    QFETCH(QVector<Gesture>, gestures);
    QFETCH(QColor, answer);
    QFETCH(QVector<QColor>, askedWith);
    QFETCH(QPolygonF, expectedPoints);
    QFETCH(QVector<QColor>, expectedColors);
    QFETCH(int, publications);
    Editor editor = makeEditor(points, colors);
    QVector<QColor> initials;
    // The list is captured by reference so that each question is recorded in the test's own
    // variable; the answer is a copy, the same for every question.
    HoverPoints::colorPicker = [&initials, answer](const QColor &initial) {
        initials << initial;
        return answer;
    };
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);

    for (const Gesture &gesture : gestures)
        perform(editor.widget.get(), gesture);

    // An empty expectation means the picker must not have been called at all.
    QCOMPARE(initials, askedWith);
    QCOMPARE(editor.points->pointList(), expectedPoints);
    QCOMPARE(*editor.points->colorList(), expectedColors);
    // Presses that add or remove a point publish; the colour choice does not.
    QCOMPARE(published.count(), publications);
}

void HoverPointsTest::clampToRectAppliesPins_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<unsigned>("pins");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("inside") << QPointF(10, 20) << 0u << QPointF(10, 20);
    // The right and bottom edges, 512 and 100, belong to the allowed area.
    QTest::newRow("on the edges stays") << QPointF(512, 100) << 0u << QPointF(512, 100);
    QTest::newRow("outside low") << QPointF(-3, -4) << 0u << QPointF(0, 0);
    QTest::newRow("outside high") << QPointF(600, 130) << 0u << QPointF(512, 100);
    // Pins on two sides combine: right sets x to 512 and top sets y to 0, wherever the point was.
    QTest::newRow("pinned top right") << QPointF(10, 20) << unsigned(HoverPoints::PinRight | HoverPoints::PinTop)
                                      << QPointF(512, 0);
    // A pin fixes only its own axis, so x stays at 10.
    QTest::newRow("pinned bottom") << QPointF(10, 20) << unsigned(HoverPoints::PinBottom) << QPointF(10, 100);
    // Contradictory pins do not cancel out; x ends at 0 and y is untouched.
    QTest::newRow("left wins over right") << QPointF(10, 20) << unsigned(HoverPoints::PinLeft | HoverPoints::PinRight)
                                          << QPointF(0, 20);
}

void HoverPointsTest::clampToRectAppliesPins()
{
    QFETCH(QPointF, point);
    QFETCH(unsigned, pins);
    QFETCH(QPointF, expected);
    // Called without an editor: the result depends only on the point, the rectangle and the pins.
    QCOMPARE(HoverPoints::clampToRect(point, QRectF(0, 0, 512, 100), pins), expected);
}

void HoverPointsTest::publishingNoPointsEmitsEmptyList()
{
    Editor editor = makeEditor({}, {});
    QVERIFY(QTest::qWaitForWindowExposed(editor.widget.get()));
    QSignalSpy published(editor.points, &HoverPoints::pointsChanged);
    // An empty list is still announced, so listeners learn that no points are left.
    editor.points->publishPoints();
    QCOMPARE(published.count(), 1);
    QVERIFY(published.at(0).at(0).value<QPolygonF>().isEmpty());
    // Painting must also cope with an empty list and leave the host's background as it is.
    QCOMPARE(grabbedPixel(editor.widget.get(), 0, 0), QColor(Qt::blue));
}

// Entry point for this test class; the arguments are passed on to the shared runner and its result
// is returned.
int runHoverPointsTests(int argc, char **argv)
{
    HoverPointsTest test;
    return execSelectedTests(&test, argc, argv);
}

#include "HoverPointsTest.moc"
