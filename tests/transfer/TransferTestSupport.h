#pragma once

#include <QColor>
#include <QEvent>
#include <QPoint>
#include <QPolygonF>
#include <QString>
#include <QVector>

class QWidget;

// Sends a mouse event straight to widget (through its event filters); used
// for moves, which QTest would route through the real cursor.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos,
               Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton);

// The event sequence of a real double-click: press, release, double-click, release.
void doubleClick(QWidget *widget, const QPoint &pos);

// The colour of one pixel of what the widget paints.
QColor grabbedPixel(QWidget *widget, int x, int y);

bool colorsClose(const QColor &a, const QColor &b, int tolerance);

int runHoverPointsTests(int argc, char **argv);
int runTransferFuncWidgetTests(int argc, char **argv);
int runTransferFuncDisplayWidgetTests(int argc, char **argv);
int runTransferFunctionFileTests(int argc, char **argv);
int runColourMapsTests(int argc, char **argv);

inline QPolygonF pointsOf(const QVector<QPointF> &points)
{
    return QPolygonF(points);
}
