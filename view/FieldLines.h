#pragma once

#include <QPointF>
#include <QVector>

#include <functional>

#include "streamlines/EvenStreamlines.h"
#include "streamlines/SeededStreamlines.h"

class DataChannel;

// The streamlines shown over the field and what they were made from, so that
// they can be made again when the field's values change and dropped when
// another dataset is opened. Needs no GL.
//
// Clicked lines are recorded with the integrator and the step sizes of their
// click. An evenly spaced placement is recorded with its first seed, DSep,
// DTest, step size and direction rule; the panel's settings apply only to the
// next placement, never to one already made.
//
// Every change of the lines calls the changed function given at construction,
// and nothing else changes them: the accessors are read-only.
class FieldLines
{
public:
    // The evenly spaced placement's settings, in texels.
    struct PlacementSettings
    {
        int dSep = 5;
        float dTest = 2.5f;
        float stepSize = 3.0f;
        bool operator==(const PlacementSettings &other) const
        {
            return dSep == other.dSep && dTest == other.dTest && stepSize == other.stepSize;
        }
    };
    // The velocity channels the clicked lines are traced through.
    struct Channels
    {
        DataChannel *velocityX = nullptr;
        DataChannel *velocityY = nullptr;
        bool geographic = false;            // x longitude, y latitude in degrees (SeededStreamlines)
        bool periodic = false;              // the longitudes close the circle (SeededStreamlines)
    };
    // The vector texels the evenly spaced lines are placed in (see EvenStreamlines).
    struct Texels
    {
        const float *texels = nullptr;
        int width = 0;
        int height = 0;
        double rowScale = 1.0;              // EvenStreamlines::rowScaleFor of the world box
    };

    explicit FieldLines(std::function<void()> changed = {});

    // Another dataset: nothing of the old one stays, neither lines nor what
    // they were made from. The clicked lines' integrator and steps start anew.
    void newDataset(const Channels &channels);
    // New values of the same dataset (another timestep): every clicked line
    // is traced again from its seed with its own integrator and steps, and
    // the placement is made again with its own settings.
    void valuesChanged(const Channels &channels, const Texels &field);

    // Settings for the clicks that follow.
    void setMode(int mode) { seededLines.setMode(mode); }
    void setEulerStepSize(float h) { seededLines.setEulerStepSize(h); }
    void setRK2StepSize(float h) { seededLines.setRK2StepSize(h); }
    int mode() const { return seededLines.mode(); }
    // Settings for the next placement, as the panel's sliders give them (see
    // EvenStreamlines: DTest in thousandths of the DSep of this moment, the
    // step in tenths of a texel); the lines on screen stay as they are.
    void setDSep(int value) { panel.dSep = value; }
    void setDTest(int value) { panel.dTest = float((value / 1000.0) * panel.dSep); }
    void setStepSize(int value) { panel.stepSize = float(value / 10.0); }
    const PlacementSettings &placementSettings() const { return panel; }

    // A click at view point (x, y).
    void trace(float x, float y);
    // A placement from firstSeed (texel units) with the settings given last
    // and the direction rule of the clicks' integrator. Returns the number
    // of drawable lines (two points or more), or -1 when the settings refuse
    // (DTest not below the step size); either way the earlier evenly spaced
    // lines are gone.
    int place(const Texels &field, QPointF firstSeed);
    // Removes every line and what it was made from.
    void clear();

    const SeededStreamlines &seeded() const { return seededLines; }
    const EvenStreamlines &even() const { return evenLines; }
    bool hasPlacement() const { return placed; }
    // The settings and the first seed of the placement shown.
    const PlacementSettings &placementMadeWith() const { return made.settings; }
    QPointF placementSeed() const { return made.firstSeed; }
    int drawableEvenLines() const;

private:
    struct ClickedSeed
    {
        float x, y;                             // view coordinates
        int mode;                               // StreamlineMode
        float eulerStepSize, rk2StepSize;       // world units
    };
    struct Placement
    {
        QPointF firstSeed;                      // texel units
        PlacementSettings settings;
        int mode = 0;                           // StreamlineMode: the direction rule
    };

    // Places with the recorded settings; false when they refuse.
    bool placeRecorded(const Texels &field);
    void notify();

    std::function<void()> changed;
    SeededStreamlines seededLines;              // clicked lines, view coordinates
    EvenStreamlines evenLines;                  // evenly spaced lines, texel coordinates
    QVector<ClickedSeed> clickedSeeds;          // in click order
    PlacementSettings panel;                    // for the next placement
    bool placed = false;                        // evenLines came from a placement
    Placement made;                             // that placement
};
