// Structural check of a compound index file: every page a tag or the tag
// directory uses lies inside the file, on a page boundary, and is used only
// once (so no tree has a loop); interior entries name the largest key of
// their child; all leaves of a tree are equally deep; sibling links chain
// each level from left to right; the keys ascend (strictly by key in unique
// tags); the free list stays inside the file, without loops and without
// pages still in use; every page decodes at its tag's key length.
#pragma once

#include "platform/dbf/cdxerror.h"
#include "platform/dbf/cdxfile.h"

#include <functional>
#include <optional>

namespace dbf {

// Key type of a tag when the caller knows it; without it the keys may
// ascend either as character keys or as numeric ones.
using CdxKeyTypeOf = std::function<std::optional<CdxKeyType>(const CdxTagInfo &)>;

// Checks an open file. Ok when sound; else Corrupt ("Die Indexdatei ... ist
// beschädigt: ...") naming the file and the first problem found, or Io.
CdxStatus cdxCheck(CdxFile &file, const CdxKeyTypeOf &keyTypeOf = {});

// Opens the file read-only and checks it; Corrupt also when it can not be
// opened as a compound index.
CdxStatus cdxCheckFile(const QString &path, const CdxKeyTypeOf &keyTypeOf = {});

} // namespace dbf
