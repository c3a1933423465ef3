#pragma once

#include <QByteArray>
#include <QColor>
#include <QPolygonF>
#include <QString>
#include <QVector>

// The transfer-function XML file. It holds the editor's control points in the
// editor's own 512 x 100 pixel space and one colour per point:
//
//   <?xml version="1.0" ?>
//   <TransferFunction>
//       <ColorPoint>
//           <Position x="0" y="100" />
//           <Color red="0" green="0" blue="0" alpha="255" />
//       </ColorPoint>
//       ...
//   </TransferFunction>
//
// The reader goes by position, not by name: the root is the document's first
// element; every element child of the root that has any child node is a
// point; its first child node gives the position (first attribute x, last
// attribute y) and its last child node the colour (first four attributes red,
// green, blue, alpha). Values are decimal integers read from the start of the
// attribute value; trailing characters are ignored.
class TransferFunctionFile
{
public:
    // fileName is in the platform's file-name encoding (QFile::encodeName).
    // Coordinates are truncated toward zero. Returns false when the file could
    // not be written.
    static bool save(const QByteArray &fileName, const QPolygonF &points, const QVector<QColor> &colors);

    // On success fills points and colors (in file order, unclamped, unsorted)
    // and returns true. On failure prints one "ParseXML: ..." line naming
    // displayName to standard output, leaves both untouched and returns false.
    static bool load(const QByteArray &fileName, const QString &displayName,
                     QPolygonF *points, QVector<QColor> *colors);
};
