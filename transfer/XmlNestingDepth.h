#pragma once

#include <cstddef>

// The deepest element nesting that TinyXML's recursive parser reaches on the
// NUL-terminated text, when it reads the text byte by byte (legacy encoding).
// The scan follows the parser's own way of skipping comments, CDATA sections,
// declarations, unknown tags, quoted and unquoted attribute values and text,
// so a '<' that the parser skips is skipped here too; past a point where the
// parser would stop with an error the result may only be larger than its
// depth. It never recurses, so it is safe on any input; callers refuse a
// document whose depth would exhaust the parser's stack.
std::size_t xmlNestingDepth(const char *text);
