// The list of mail-merge documents PruefAusdruck.dbf: one row per document
// with its description and its file name in the texts folder, and the row of
// the empty document.
//
// A file name comes from a shared table and is joined to the texts folder,
// so only a bare name of a document or template is accepted: no folder, no
// drive, no "..".
#pragma once

#include <QString>

namespace data {

// Description of the row that stands for a new, empty mail-merge document.
inline const char kEmptyDocumentDescription[] = "leeres Seriendruck-Dokument";

// True when name (trimmed) is a bare file name of a document ("*.doc*") or
// a template ("*.dot*"), in any letter case, without any folder or drive.
bool isDocumentFileName(const QString &name);

} // namespace data
