// The rules of the mail-merge document list PruefAusdruck.dbf as the list
// window edits it: saving an entry typed in the entry dialog, the built-in
// row of the empty document that can be neither edited nor deleted, the
// delete and the moves. The table is shared by every workstation, so a
// delete only marks the row; packing is left to an exclusive maintenance
// step.
#pragma once

#include <QString>

namespace dbf {
class DBSERVER;
}

namespace mail {

// The two kinds of document the entry dialog offers (the kind steers the
// file chooser's filter and is not stored).
inline const char kKindDocument[] = "Textdokument";
inline const char kKindTemplate[] = "Dokumentvorlage";

// The file chooser's pattern for a kind: "*.DOC*" or "*.DOT*"; empty for any
// other text.
QString documentFilter(const QString &kind);

// True when the current record is the built-in entry (empty DATEINAME), or
// when the table stands on no record.
bool isBuiltInEntry(const dbf::DBSERVER &table);

enum class SaveResult {
    Saved,
    WrongKind,        // neither of the two kinds: nothing happens
    NotInTextsFolder, // no bare document name, or no such file: "Hinweis"
    WriteFailed,      // the table refused the write
};

// SAVEINPUT: stores description and file name (trimmed) in a new record
// (newEntry) or in the current one, when fileName is a bare .doc/.docx/.dot/
// .dotx name of a file in textsFolder; texts longer than their fields are
// cut. It ends on the first record. A name with a folder or of another kind,
// or of a file that is not in the texts folder, is refused with the
// "Hinweis" warning and nothing is stored.
SaveResult SAVEINPUT(dbf::DBSERVER &table, const QString &textsFolder, const QString &description,
                     const QString &fileName, const QString &kind, bool newEntry);

// Marks the current record deleted under a file lock and goes to the first
// record. False when the lock is refused or the write fails (nothing
// changes then, and *reason, when given, says so in German); the document
// file itself is never touched.
bool deleteEntry(dbf::DBSERVER &table, QString *reason = nullptr);

// The reason given when another workstation holds the list.
QString listHeldElsewhereText();

// SKIPNEXT of the list: one record on, staying on the last one.
bool skipNextStayingOnLast(dbf::DBSERVER &table);
// SKIPPREVIOUS: one record back, staying on the first one.
bool skipPreviousStayingOnFirst(dbf::DBSERVER &table);

} // namespace mail
