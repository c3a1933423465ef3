#include "transfer/XmlNestingDepth.h"

#include <tinyxml.h>

#include <algorithm>
#include <string>

namespace {

constexpr TiXmlEncoding kEncoding = TIXML_ENCODING_LEGACY;

// Gives the scan TinyXML's own character classes, name reader and string
// comparison, so that it steps through the text exactly as the parser does.
struct TinyXmlLexer : public TiXmlBase
{
    using TiXmlBase::IsAlpha;
    using TiXmlBase::ReadName;
    using TiXmlBase::SkipWhiteSpace;
    using TiXmlBase::StringEqual;
};

// Parses one node that holds no elements with TinyXML's own node class; null
// where the parser would stop.
template <typename Node>
const char *skipLeafNode(const char *p)
{
    Node node;
    return node.Parse(p, nullptr, kEncoding);
}

const char *skipText(const char *p)
{
    TiXmlText text("");
    return text.Parse(p, nullptr, kEncoding);
}

// The start tag of an element from its '<': name and attributes. Sets
// opensContent when the tag ends in '>' (the element has content) rather than
// "/>". Null where the parser would stop.
const char *skipStartTag(const char *p, bool *opensContent)
{
    std::string name;
    p = TinyXmlLexer::SkipWhiteSpace(p + 1, kEncoding);
    p = TinyXmlLexer::ReadName(p, &name, kEncoding);
    while (p && *p) {
        p = TinyXmlLexer::SkipWhiteSpace(p, kEncoding);
        if (!p || !*p)
            return nullptr;
        if (*p == '/') {
            ++p;
            if (*p != '>')
                return nullptr;
            *opensContent = false;
            return p + 1;
        }
        if (*p == '>') {
            *opensContent = true;
            return p + 1;
        }
        TiXmlAttribute attribute;
        p = attribute.Parse(p, nullptr, kEncoding);
    }
    return nullptr;
}

// An end tag "</name >" from its '<'; null where the parser would stop. When
// the parser accepts the tag it has read the same name, so the two agree.
const char *skipEndTag(const char *p)
{
    std::string name;
    p = TinyXmlLexer::ReadName(p + 2, &name, kEncoding);
    p = TinyXmlLexer::SkipWhiteSpace(p, kEncoding);
    if (!p || *p != '>')
        return nullptr;
    return p + 1;
}

// One node from its '<', classified as TiXmlNode::Identify does. Null where
// the parser would stop.
const char *skipNode(const char *p, bool *opensContent)
{
    *opensContent = false;
    if (TinyXmlLexer::StringEqual(p, "<?xml", true, kEncoding))
        return skipLeafNode<TiXmlDeclaration>(p);
    if (TinyXmlLexer::StringEqual(p, "<!--", false, kEncoding))
        return skipLeafNode<TiXmlComment>(p);
    if (TinyXmlLexer::StringEqual(p, "<![CDATA[", false, kEncoding))
        return skipText(p);
    if (TinyXmlLexer::StringEqual(p, "<!", false, kEncoding))
        return skipLeafNode<TiXmlUnknown>(p);
    if (TinyXmlLexer::IsAlpha(static_cast<unsigned char>(p[1]), kEncoding) || p[1] == '_')
        return skipStartTag(p, opensContent);
    return skipLeafNode<TiXmlUnknown>(p);
}

} // namespace

std::size_t xmlNestingDepth(const char *p)
{
    std::size_t depth = 0;     // elements whose content is being read
    std::size_t deepest = 0;
    p = TinyXmlLexer::SkipWhiteSpace(p, kEncoding);
    while (p && *p) {
        if (*p != '<') {
            // Outside every element the parser stops at text; inside, text
            // runs to the next '<'.
            if (depth == 0)
                break;
            p = skipText(p);
        } else if (depth > 0 && TinyXmlLexer::StringEqual(p, "</", false, kEncoding)) {
            p = skipEndTag(p);
            --depth;
        } else {
            bool opensContent = false;
            p = skipNode(p, &opensContent);
            if (opensContent)
                deepest = std::max(deepest, ++depth);
        }
        p = TinyXmlLexer::SkipWhiteSpace(p, kEncoding);
    }
    return deepest;
}
