#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSize>

// The one mapping between the field's world coordinates, its texels, the
// view coordinates everything is drawn in and the window's pixels. Needs no
// GL: the projection, the texture quad, the glyph lattice, the arrows, the
// streamlines, clicks, the read-out, the legend and the axes all take their
// geometry from here.
//
// World: the grid's bounding box [xMin, xMax] x [yMin, yMax].
//
// View coordinates: the unit square over that box, with y running down the
// grid's rows: view (u, v) is world (xMin + u (xMax - xMin), yMax - v (yMax - yMin)).
// The field quad, the glyph lattice and the clicked lines live here.
//
// Texels: one per grid node along each axis (W columns, H rows). Texel
// (c, r) holds the field at view (c / (W - 1), r / (H - 1)): the first and
// the last texel of a row sit on the grid's edges, so the texture is sampled
// exactly where its values were taken (a single column or row sits at 0).
// In texture coordinates texel c's centre is (c + 0.5) / W, hence
// s = (u (W - 1) + 0.5) / W and the same for t with H (textureScale and
// textureOffset, in units of the allocated texture size).
//
// Screen: the window is viewport() pixels, y from the top; the field is drawn
// in its world proportions (one world unit is as many pixels along x as
// along y). At zoom 1 and the centre (0.5, 0.5) the whole field fits the
// window, centred, the rest letterboxed. A larger zoom shows more world
// (the field smaller); zoom is kept within [minimumZoom, maximumZoom], so
// the field neither vanishes nor turns inside out. The view centre (in view
// coordinates) is kept within the field, so panning never loses it. Without
// mirrors, world x runs right and view v up the window (so world y runs
// down, the grid's first row at the bottom); mirrorX and mirrorY flip
// their axis about the window's centre. A map (northUp) shows world y
// running up instead, north at the top, as readers of maps expect; mirrorY
// then flips it from there.
//
// Margins (the axes' room for their labels) keep the field off the window's
// edges: at zoom 1 the field fits the plot area, the window less its margins,
// and sits centred in the window where its letterbox room holds the margins,
// pushed inwards just enough where it does not. The view centre stays at that
// anchor pixel while zooming and panning, and mirrors flip about it. Without
// margins the anchor is the window's centre.
//
// Pixels are addressed by their centres: the pixel at integer position
// (px, py) covers window coordinates [px, px + 1) and is sampled at
// (px + 0.5, py + 0.5), where GL samples the fragment drawn there.
class ViewFraming
{
public:
    static constexpr double minimumZoom = 1e-4;
    static constexpr double maximumZoom = 20.0;

    struct Extents
    {
        double left, right, bottom, top;    // view coordinates at the window's edges (glOrtho)
    };

    // World bounding box; an empty extent (a single row or column) is drawn
    // as wide as the other one, or 1 when both are empty.
    void setWorld(double xMin, double xMax, double yMin, double yMax);
    void setViewport(int width, int height);
    // Pixels kept free at the window's edges; negative values count as 0.
    void setMargins(const QMargins &margins);
    QMargins margins() const { return room; }
    // The window less its margins (at least one pixel each way), y from the top.
    QRectF plotArea() const;
    // Where the view centre is drawn: window pixels, y from the top.
    QPointF anchor() const;
    // Texels along x and y (grid nodes) and the allocated texture size.
    void setTexels(int width, int height, int textureWidth, int textureHeight);

    double worldWidth() const { return worldX; }    // extents as drawn (never 0)
    double worldHeight() const { return worldY; }
    double xMin() const { return minX; }
    double yMax() const { return maxY; }
    QSize viewport() const { return QSize(pixelsX, pixelsY); }

    double zoom() const { return zoomFactor; }
    QPointF centre() const { return viewCentre; }
    bool mirrorX() const { return mirroredX; }
    bool mirrorY() const { return mirroredY; }
    void setMirrorX(bool on) { mirroredX = on; }
    void setMirrorY(bool on) { mirroredY = on; }
    // World y runs up the window before mirroring (longitude-latitude maps).
    bool northUp() const { return yUp; }
    void setNorthUp(bool on) { yUp = on; }
    // A field that closes the circle of longitudes: view x is periodic with
    // period 1 (the field's width, 360 degrees). The picture repeats around
    // the globe, panning sideways goes on around it, and the field as shown
    // (fieldInWindow) is the one turn centred on the view centre.
    bool periodicX() const { return periodic; }
    void setPeriodicX(bool on);
    // The world x at the view centre, and a new one (the picture's centre
    // longitude on a periodic field).
    double centreWorldX() const { return minX + viewCentre.x() * worldX; }
    void setCentreWorldX(double x);
    // The copies of the field (view x offsets k: the field drawn at
    // [k, k + 1]) that show inside the field as shown, for content reaching
    // overhang view units beyond the field's sides; 0 ... 0 unless periodic.
    void copiesInSight(double overhang, int &first, int &last) const;
    // Whether copy k of content reaching overhang beyond the field's sides
    // shows (copiesInSight holds k); always for copy 0 of a field that is not periodic.
    bool copyShows(int copy, double overhang) const;

    // Zoom 1 and the field's centre; the mirrors stay, and so does the centre
    // longitude of a periodic field.
    void fit();
    // Scales the zoom by factor (clamped to the limits) keeping the view
    // point under window pixel position at that position.
    void zoomAbout(const QPointF &pixel, double factor);
    // Moves the picture by the pointer's travel from one pixel position to
    // another: the view point under from ends under to.
    void pan(const QPointF &from, const QPointF &to);

    // Pixels per world unit, along both axes.
    double pixelsPerWorldUnit() const;
    Extents extents() const;

    // Window pixel position (y from the top; integer positions are pixel
    // corners, add 0.5 for a pixel's centre) to view coordinates and back.
    QPointF windowToView(const QPointF &position) const;
    QPointF viewToWindow(const QPointF &view) const;
    // The field (the view's unit square) in window pixels, y from the top,
    // and the part of it the plot area shows.
    QRectF fieldInWindow() const;
    QRectF fieldInPlotArea() const { return fieldInWindow().intersected(plotArea()); }
    // The view point at the centre of the pixel at (px, py).
    QPointF pixelToView(int px, int py) const { return windowToView(QPointF(px + 0.5, py + 0.5)); }

    QPointF viewToWorld(const QPointF &view) const;
    QPointF worldToView(const QPointF &world) const;

    // Texel (c, r) position (fractions allowed) to view coordinates and back.
    QPointF texelToView(const QPointF &texel) const;
    QPointF viewToTexel(const QPointF &view) const;
    // Texture coordinate = view coordinate x scale + offset, per axis, in
    // units of the allocated (possibly padded) texture.
    QPointF textureScale() const;
    QPointF textureOffset() const;

    // A world direction (x right, y up in the world) as a view-coordinate direction.
    QPointF worldDirectionToView(const QPointF &direction) const;

private:
    double minX = 0.0, maxY = 1.0;
    double worldX = 1.0, worldY = 1.0;
    int pixelsX = 1, pixelsY = 1;
    QMargins room;
    int texelsX = 1, texelsY = 1;
    int allocatedX = 1, allocatedY = 1;
    double zoomFactor = 1.0;
    QPointF viewCentre = QPointF(0.5, 0.5);
    bool mirroredX = false;
    bool mirroredY = false;
    bool yUp = false;
    bool periodic = false;

    void keepCentreInField();
};
