// The list of mail-merge documents PruefAusdruck.dbf: one row per document
// with its description and its file name in the texts folder, and the row of
// the empty document.
//
// A file name comes from a shared table and is joined to the texts folder,
// so only a bare name of a document or template is accepted: no folder, no
// drive, no "..".
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace data {

// Description of the row that stands for a new, empty mail-merge document.
inline const char kEmptyDocumentDescription[] = "leeres Seriendruck-Dokument";

// True when name (trimmed) is a bare file name of a document ("*.doc*") or
// a template ("*.dot*"), in any letter case, without any folder or drive.
bool isDocumentFileName(const QString &name);

// Gives PruefAusdruck.dbf of dataFolder the row of the empty document when
// the table holds no row that is not deleted; a table with rows is left as
// it is.
// False when the table cannot be opened or written (the error goes to the
// error listener).
bool ensureEmptyDocumentRow(const QString &dataFolder);
// The same in the data folder of the global value store.
void CHECKPRUEFAUSDRUCK();

// The descriptions of all rows of PruefAusdruck.dbf in dataFolder in record
// order, as read. Nothing when the table does not exist or cannot be read.
std::optional<QStringList> readDocumentDescriptions(const QString &dataFolder);

// Collects the descriptions of the data folder's document list into the
// global value GAVORGABE and returns true. When PruefAusdruck.dbf is missing
// it says so ("ACHTUNG") and returns false; when it cannot be read, false.
bool FILLPRINTARR();

} // namespace data
