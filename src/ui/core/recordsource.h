// What a data window needs of its data server: the current record's fields by
// name, their type, width and decimals, and notice of moves. The table
// engine's data server takes part through a thin adapter; tests use a fake.
#pragma once

#include "ui/core/numberformat.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class RecordSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RecordSource() override = default;

    // Type letter, width and decimals of a field; none for an unknown name.
    virtual std::optional<UiFieldSpec> fieldSpec(const QString &name) const = 0;
    // The current record's value of a field: QString (C, M), double (N), QDate
    // (D, null for the empty date), bool (L); an invalid QVariant for an
    // unknown name or when there is no current record.
    virtual QVariant fieldGet(const QString &name) const = 0;
    // Writes a value into the current record; false with errorText() set when
    // the server refuses it (locked, does not fit, no record).
    virtual bool fieldPut(const QString &name, const QVariant &value) = 0;
    // The reason of the last refused write.
    virtual QString errorText() const = 0;
    // Why no write can be stored at all (the table could only be opened for
    // reading, as a damaged table is); empty when writes can be stored.
    virtual QString readOnlyReason() const { return {}; }

signals:
    // Sent before the server leaves the current record, so that pending edits
    // can still be written to it.
    void aboutToMove();
    // Sent after the server has moved to another record (or the record was
    // changed from outside): the fields show the new values.
    void moved();
};
