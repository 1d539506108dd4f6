// An in-memory data server for the binder tests: a few records of named
// fields, a current record and moves that notify like the real server.
#pragma once

#include "ui/core/recordsource.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>

// Names are looked up in upper case, so the keys below must be written that way. The records and
// switches are public: tests read what was written and set up failures directly, without going
// through the interface.
class FakeRecordSource : public RecordSource {
public:
    FakeRecordSource()
    {
        // Type letter, length and decimals of each field. PUNKTE, for example, is a number eight
        // characters wide with two decimals.
        mSpecs = {{QStringLiteral("NAME"), {QLatin1Char('C'), 20, 0, {}}},
                  {QStringLiteral("NOTE"), {QLatin1Char('N'), 3, 1, {}}},
                  {QStringLiteral("PUNKTE"), {QLatin1Char('N'), 8, 2, {}}},
                  {QStringLiteral("GEB_DATUM"), {QLatin1Char('D'), 8, 0, {}}},
                  {QStringLiteral("BEMERKZEIL"), {QLatin1Char('M'), 10, 0, {}}},
                  {QStringLiteral("RUECKTRITT"), {QLatin1Char('L'), 1, 0, {}}},
                  {QStringLiteral("KLASSE"), {QLatin1Char('C'), 7, 0, {}}}};
        records.append({{QStringLiteral("NAME"), QStringLiteral("Ozan")},
                        {QStringLiteral("NOTE"), 2.5},
                        {QStringLiteral("PUNKTE"), 123.45},
                        {QStringLiteral("GEB_DATUM"), QDate(2009, 5, 17)},
                        {QStringLiteral("BEMERKZEIL"), QStringLiteral("Zeile 1\nZeile 2")},
                        {QStringLiteral("RUECKTRITT"), false},
                        {QStringLiteral("KLASSE"), QStringLiteral("9a")}});
        // The counterpart to the first record: a null date, an empty text, a zero and a set flag,
        // so a move shows whether the old contents are cleared.
        records.append({{QStringLiteral("NAME"), QStringLiteral("Özdemir")},
                        {QStringLiteral("NOTE"), 1.0},
                        {QStringLiteral("PUNKTE"), 0.0},
                        {QStringLiteral("GEB_DATUM"), QDate()},
                        {QStringLiteral("BEMERKZEIL"), QString()},
                        {QStringLiteral("RUECKTRITT"), true},
                        {QStringLiteral("KLASSE"), QStringLiteral("9b")}});
    }

    std::optional<UiFieldSpec> fieldSpec(const QString &name) const override
    {
        const auto it = mSpecs.find(name.toUpper());
        if (it == mSpecs.end())
            return std::nullopt;
        return *it;
    }
    // An unknown name gives an invalid QVariant; current must be a valid index.
    QVariant fieldGet(const QString &name) const override { return records[current].value(name.toUpper()); }
    bool fieldPut(const QString &name, const QVariant &value) override
    {
        // Counts refused attempts too, as it comes before the lock check.
        ++puts;
        if (locked) {
            mError = QStringLiteral("Der Datensatz ist gesperrt.");
            return false;
        }
        records[current][name.toUpper()] = value;
        return true;
    }
    QString errorText() const override { return mError; }

    // aboutToMove must come while current still points to the old record, so that a pending edit
    // is written there and not into the next one. The target is clamped: with two records, skip(5)
    // from the first ends on the second. moved is sent even if the position stays the same. The
    // list must not be empty, since the upper limit would then be below the lower one.
    void skip(int n)
    {
        emit aboutToMove();
        current = std::clamp(current + n, 0, int(records.size()) - 1);
        emit moved();
    }

    QList<QMap<QString, QVariant>> records;
    int current = 0;
    int puts = 0;
    bool locked = false;

private:
    QHash<QString, UiFieldSpec> mSpecs;
    QString mError;
};
