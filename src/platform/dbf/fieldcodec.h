// Conversion between the bytes of a field in a record and the values the
// program sees.
//
// Value convention (shared with the expression evaluator): QString for C
// (padded to the width) and M, double for N F I B Y, QDate for D,
// QDateTime for T, bool for L. A blank N F D L T field reads as an invalid
// QVariant, so that blank stays distinguishable from 0 and false.
#pragma once

#include "platform/dbf/dbferror.h"
#include "platform/dbf/tableformat.h"

#include <QVariant>

namespace dbf::fieldcodec {

// The value of a non-memo field; memo fields are read through the memo
// file (see memoBlock). Never fails: bytes that make no sense read as blank.
QVariant decode(const FieldLayout &field, const char *fieldBytes);

// The value of a memo from its bytes in the memo file.
QVariant decodeMemo(QByteArrayView bytes);

// Block number of a memo field, 0 when empty.
quint32 memoBlock(const FieldLayout &field, const char *fieldBytes);
void putMemoBlock(const FieldLayout &field, char *fieldBytes, quint32 block);

// Writes value into the field's bytes. Text is cut to the width and
// padded; characters outside Windows-1252 become their base letter or "?". Numbers are rounded
// half away from zero to the field's decimals and right-aligned; a number
// that does not fit, or a value of a type that cannot be converted, gives
// an InvalidValue error naming the field and leaves the bytes unchanged.
// An invalid QVariant writes the blank value. Not for memo fields.
Status encode(const FieldLayout &field, const QVariant &value, char *fieldBytes);

// Writes the blank value of the field.
void blank(const FieldLayout &field, char *fieldBytes);

// Text in Windows-1252 for a table: characters outside the code page are
// replaced by their base letter where they have one ("Ş" becomes "S", as
// Windows' own conversion does), otherwise by "?".
QByteArray toCodePage(QStringView text);

// The text of number formatted to width and decimals, or nothing when it
// does not fit (used by STR() as well).
std::optional<QByteArray> formatNumber(double number, int width, int decimals);

} // namespace dbf::fieldcodec
