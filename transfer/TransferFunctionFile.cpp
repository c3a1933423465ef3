/*
 * Stores a transfer function's control points as XML through TinyXML and reads them back. Saving
 * builds a tree from parallel lists of points and colours; loading goes from raw bytes to text
 * with uniform line ends, then to a depth-checked document, then to points. The reader finds
 * values by their position in the tree, so the order in which the writer links elements and sets
 * attributes is part of the format. Loading collects into local lists and hands them over after
 * the last point has been read.
 */
#include "transfer/TransferFunctionFile.h"

#include "transfer/XmlNestingDepth.h"

#include <tinyxml.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Real files nest three deep; anything past this would only wear down the
// parser's recursion (and stack) before failing.
constexpr std::size_t kMaximumNesting = 256;

// Casting NaN or an out-of-range double to int is undefined behaviour, so those cases are settled
// first: NaN gives 0, infinities and huge values give the nearer int limit. In range, -3.7 becomes
// -3.
int truncatedCoordinate(qreal value)
{
    if (std::isnan(value))
        return 0;
    if (value >= qreal(INT_MAX))
        return INT_MAX;
    if (value <= qreal(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// The caller owns the returned element until LinkEndChild passes it to the tree. x must be set
// before y, because readPoint takes the first attribute as x and the last as y.
TiXmlElement *positionElement(const QPointF &point)
{
    auto *position = new TiXmlElement("Position");
    position->SetAttribute("x", truncatedCoordinate(point.x()));
    position->SetAttribute("y", truncatedCoordinate(point.y()));
    return position;
}

TiXmlElement *colorElement(const QColor &color)
{
    auto *element = new TiXmlElement("Color");
    element->SetAttribute("red", color.red());
    element->SetAttribute("green", color.green());
    element->SetAttribute("blue", color.blue());
    element->SetAttribute("alpha", color.alpha());
    return element;
}

// The whole file as TinyXML's LoadFile sees it: line ends made "\n". A leading
// UTF-8 byte-order mark is dropped because the parser reads byte by byte.
bool readDocumentText(const QByteArray &fileName, std::string *text)
{
    FILE *file = std::fopen(fileName.constData(), "rb");
    if (!file)
        return false;
    std::string raw;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        raw.append(buffer, n);
    // The read loop ends the same way at end of file and on an error; ferror tells them apart and
    // has to be asked before fclose.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed)
        return false;

    size_t start = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    text->clear();
    text->reserve(raw.size());
    for (size_t i = start; i < raw.size(); ++i) {
        // A carriage return becomes one newline and swallows a line feed right behind it, so
        // "a\r\nb\rc" turns into "a\nb\nc".
        if (raw[i] == '\r') {
            *text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            *text += raw[i];
        }
    }
    return true;
}

// Parses without encoding guesses so that every byte is one character, and
// refuses documents nested deeper than any transfer function needs.
bool parseDocument(const std::string &text, TiXmlDocument *document)
{
    if (xmlNestingDepth(text.c_str()) > kMaximumNesting)
        return false;
    document->Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    // TinyXML reports an empty document as an error, so an empty file fails here as well.
    return !document->Error();
}

// A decimal integer from the start of the value after optional white space
// and sign; trailing characters are ignored. Values beyond int saturate.
bool readInteger(const TiXmlAttribute *attribute, int *value)
{
    if (!attribute)
        return false;
    const char *p = attribute->Value();
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    long long magnitude = 0;
    // The cap is INT_MAX + 1, the magnitude of INT_MIN, and keeps long digit runs from overflowing
    // the sum. "-99999999999" stops at 2147483648 and yields INT_MIN; without the sign the final
    // clamp yields INT_MAX.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        magnitude = std::min<long long>(magnitude * 10 + (*p - '0'), 1LL + INT_MAX);
    const long long signedValue = negative ? -magnitude : magnitude;
    *value = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, signedValue)));
    return true;
}

void reportFailure(const char *problem, const QString &displayName)
{
    std::printf("ParseXML: %s \"%s\"\n", problem, displayName.toStdString().c_str());
    std::fflush(stdout);
}

// Reads one point element; on failure returns the message's problem text.
const char *readPoint(const TiXmlElement &pointElement, QPointF *point, QColor *color)
{
    // Needs a point element with at least one child, which load checks beforehand. A comment or
    // text node in either place makes ToElement return null, reported as a missing x or red. A
    // lone child serves as both position and colour: with just x and y it passes red and green,
    // then fails at blue.
    const TiXmlElement *position = pointElement.FirstChild()->ToElement();
    const TiXmlElement *colour = pointElement.LastChild()->ToElement();
    int x, y, red, green, blue, alpha;

    const TiXmlAttribute *attribute = position ? position->FirstAttribute() : nullptr;
    if (!readInteger(attribute, &x))
        return "No x for point in";
    // Reading x succeeded, so position is not null here. In the same way each Next() below follows
    // a successful read, and the null it returns after the last attribute is turned into a failure
    // by readInteger.
    if (!readInteger(position->LastAttribute(), &y))
        return "No y for point in";

    attribute = colour ? colour->FirstAttribute() : nullptr;
    if (!readInteger(attribute, &red))
        return "No red for point in";
    attribute = attribute->Next();
    if (!readInteger(attribute, &green))
        return "No green for point in";
    attribute = attribute->Next();
    if (!readInteger(attribute, &blue))
        return "No blue for point in";
    attribute = attribute->Next();
    if (!readInteger(attribute, &alpha))
        return "No alpha for point in";

    *point = QPointF(x, y);
    *color = QColor(red, green, blue, alpha);
    return nullptr;
}

} // namespace

bool TransferFunctionFile::save(const QByteArray &fileName, const QPolygonF &points, const QVector<QColor> &colors)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto *root = new TiXmlElement("TransferFunction");
    document.LinkEndChild(root);
    for (int i = 0; i < points.size(); ++i) {
        auto *colorPoint = new TiXmlElement("ColorPoint");
        root->LinkEndChild(colorPoint);
        colorPoint->LinkEndChild(positionElement(points.at(i)));
        // Points beyond the end of colors are written as opaque white.
        colorPoint->LinkEndChild(colorElement(colors.value(i, QColor(Qt::white))));
    }

    // Opened here so that a failure to flush on close counts as well.
    FILE *file = std::fopen(fileName.constData(), "w");
    if (!file)
        return false;
    const bool printed = document.SaveFile(file);
    const bool closed = std::fclose(file) == 0;
    return printed && closed;
}

bool TransferFunctionFile::load(const QByteArray &fileName, const QString &displayName,
                                QPolygonF *points, QVector<QColor> *colors)
{
    std::string text;
    TiXmlDocument document;
    if (!readDocumentText(fileName, &text) || !parseDocument(text, &document)) {
        reportFailure("Failed to load xml file", displayName);
        return false;
    }

    TiXmlHandle documentHandle(&document);
    const TiXmlElement *root = documentHandle.FirstChildElement().ToElement();
    if (!root) {
        reportFailure("Failed to find root in file", displayName);
        return false;
    }

    QPolygonF readPoints;
    QVector<QColor> readColors;
    for (const TiXmlElement *element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        // An element without children is skipped rather than treated as an error; a root holding
        // no points loads successfully as empty lists.
        if (!element->FirstChild())
            continue;
        QPointF point;
        QColor color;
        if (const char *problem = readPoint(*element, &point, &color)) {
            reportFailure(problem, displayName);
            return false;
        }
        readPoints << point;
        readColors << color;
    }
    *points = readPoints;
    *colors = readColors;
    return true;
}
