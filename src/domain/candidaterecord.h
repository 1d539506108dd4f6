// One candidate record of the candidates file, reached by field name.
//
// The result calculation reads and writes a candidate through this small
// interface, so that it runs on the current record of a data server of
// QVPW_HS.DBF and on a record held in memory alike. Values follow the table
// engine's convention: QString for C and M fields (padded with blanks to the
// field's width), double for N, QDate for D, bool for L, and an invalid
// QVariant for a blank N, D or L field. Field names are case-insensitive.
#pragma once

#include "platform/dbf/dbfstructure.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace domain {

class CandidateRecord {
public:
    virtual ~CandidateRecord() = default;

    // The field's value; an invalid QVariant for a blank N, D or L field and
    // for a field the record does not have.
    virtual QVariant get(const QString &field) const = 0;

    // Stores value in the field. Returns false, changing nothing, when the
    // record has no such field or the field cannot hold the value (a text
    // longer than the field, a number too wide for its digits, a value of
    // the wrong type). An invalid QVariant blanks the field.
    virtual bool put(const QString &field, const QVariant &value) = 0;

    // Typed reads: a blank or missing field reads as 0, false or "".
    double number(const QString &field) const;
    bool logical(const QString &field) const;
    // The text without its trailing blanks.
    QString text(const QString &field) const;
};

// The field rows of the candidates file QVPW_HS.DBF (name, type, width,
// decimals), from its table schema.
const dbf::Structure &candidateResultFields();

// Checks value against spec and brings it into the stored form: a text padded
// to the width, a number rounded to the field's decimals as the table engine
// stores it (decimalrounding::roundedValue). Returns an
// invalid QVariant and sets *ok to false when the field cannot hold the value;
// an invalid input gives a blank field with *ok true.
QVariant storedFieldValue(const dbf::FieldSpec &spec, const QVariant &value, bool *ok);

// A candidate record held in memory, with the field rows it was made with.
// Every field starts blank.
class MemoryCandidateRecord final : public CandidateRecord {
public:
    // A record with the fields of the candidates file.
    MemoryCandidateRecord();
    // A record with the given fields.
    explicit MemoryCandidateRecord(const dbf::Structure &fields);

    QVariant get(const QString &field) const override;
    bool put(const QString &field, const QVariant &value) override;

    // The field row of a field name, or nullptr when the record lacks it.
    const dbf::FieldSpec *fieldSpec(const QString &field) const;

private:
    // Field names in an open-addressing table with a cheap hash: the
    // calculation looks fields up by name several hundred times per
    // candidate, so the lookup must cost little.
    struct Layout {
        dbf::Structure fields;
        QList<int> buckets;  // field position + 1, 0 for an empty slot; size a power of two
        int find(QStringView upperName) const;
    };
    static std::shared_ptr<const Layout> makeLayout(const dbf::Structure &fields);
    int position(const QString &field) const;

    std::shared_ptr<const Layout> mLayout;
    QList<QVariant> mValues;
};

} // namespace domain
