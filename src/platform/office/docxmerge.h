// Our own mail merge for word-processor documents in the Office Open XML
// format (.docx, and .dotx templates): the merge fields of the document are
// filled once per record of the merge data, and the letters are written into
// one new document, one section per record, which the desktop's word
// processor then opens. No word processor runs for it.
//
// Fields: w:fldSimple and complex fields (begin, instruction runs,
// separator, result, end; the instruction may be split over any number of
// runs), in the body, headers, footers, tables and text boxes. MERGEFIELD
// names are matched without regard to letter case and take the switches
// \* Upper, \* Lower, \* FirstCap, \* Caps, \b (text before) and \f (text
// after); IF compares a value with a text (= and <>, numbers also with <, >,
// <= and >=). The result keeps the formatting of the field's first result
// run; line breaks in a value become line breaks. A name the data do not
// have gives an empty result; other field kinds (NEXT, ASK, FILLIN …) are
// left as they are. Both are named in the outcome so the caller can warn.
//
// Headers and footers belong to all sections alike: their fields take the
// values of the first record.
//
// The document is outside input: a file that is no zip archive, a part that
// is not well-formed XML, declares a DTD or entities, is nested deeper than
// kMaxXmlDepth or larger than the limit, documents with more than
// kMaxMergeFields fields and documents with macros are refused with a German
// message. The
// result is written beside the target and renamed onto it only when
// complete.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace office {

struct MergeData {
    QStringList fields;          // names from the data file's header line
    QList<QStringList> records;  // values in field order
};

struct MergeOutcome {
    bool ok = false;
    QString error;               // German text when !ok
    QStringList unknownFields;   // MERGEFIELD names the data do not have
    QStringList keptFields;      // field kinds left as they are (NEXT, ASK …)
    int sections = 0;            // letters written
};

// The largest document part that is read (uncompressed bytes).
inline constexpr qint64 kMaxPartBytes = qint64(64) << 20;
// The most fields (merge fields and all other kinds, in all parts) a
// document may hold; every letter copies them all, so a small file with
// hundreds of thousands of fields would cost minutes and gigabytes.
inline constexpr qsizetype kMaxMergeFields = 10000;

// Fills source (.docx or .dotx) with every record of data into target.
// title: the document title of the result (empty: unchanged).
MergeOutcome mergeDocument(const QString &source, const MergeData &data, const QString &target,
                           const QString &title = QString());

// A new document that lists every field of data as a ready merge field to
// copy, under the heading "Neues Seriendruck-Dokument".
MergeOutcome writeFieldListDocument(const MergeData &data, const QString &target);

// A new empty document.
MergeOutcome writeEmptyDocument(const QString &target);

// The one warning after a merge, or empty when there is nothing to say.
QString mergeWarning(const MergeOutcome &outcome);

} // namespace office
