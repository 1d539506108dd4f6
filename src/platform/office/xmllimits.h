// Bounds every XML reader of the program keeps. Documents and workbooks come
// from other programs and other schools; a part nested thousands of levels
// deep is no real document and would cost stack and memory in the code that
// walks it, so it is refused before anything is built from it.
#pragma once

#include <QByteArray>

namespace office {

// Open elements at once, the root included: a part of exactly this depth is
// read, one level deeper is refused.
inline constexpr int kMaxXmlDepth = 256;

// True when no element of xml lies deeper than maxDepth. Malformed XML
// counts as within the bound: the reader that parses it reports that itself.
bool xmlDepthWithin(const QByteArray &xml, int maxDepth = kMaxXmlDepth);

} // namespace office
