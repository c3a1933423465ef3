#pragma once

#include <QList>
#include <QPointF>
#include <QVector>

// Evenly spaced streamlines placed in the texel space of the vector texture.
// Needs no GL.
//
// (Interface sketch: the streamline work completes and documents it.)
class EvenStreamlines
{
public:
    void setDSep(int value);        // texels
    void setDTest(int value);       // fraction value / 1000 of the DSep of this moment
    void setStepSize(int value);    // value / 10 texels
    int getDSep() const { return dSep; }
    float getDTest() const { return dTest; }
    float getStepSize() const { return stepSize; }

    // Removes the lines and the separation grid.
    void clear();

    // Finished lines, points in texel units, in placement order.
    const QList<QVector<QPointF>> &lines() const { return evenStreamlines; }

private:
    int dSep = 5;
    float dTest = 2.5f;
    float stepSize = 3.0f;
    QList<QVector<QPointF>> evenStreamlines;
};
