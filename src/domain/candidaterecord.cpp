/*
 * Reads and writes the fields of a candidate by name and keeps values in the form the table
 * stores. The typed reads of the base class go through the virtual get(), so they behave alike for
 * a file record and a record in memory. The record in memory pairs a list of values with a shared
 * layout: a name is hashed to a position, and that position indexes both the field rows and the
 * values. Its writes pass through storedFieldValue, which pads, rounds or refuses.
 */
#include "candidaterecord.h"

#include "data/schemaregistry.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/system/decimalrounding.h"

#include <QDate>

#include <cmath>

namespace domain {

double CandidateRecord::number(const QString &field) const
{
    const QVariant v = get(field);
    if (!v.isValid())
        return 0.0;
    bool ok = false;
    // Whatever QVariant can convert to a double counts; a failed conversion, an infinity or a NaN
    // reads as 0, so sums built on it stay finite at this point.
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

bool CandidateRecord::logical(const QString &field) const
{
    const QVariant v = get(field);
    // The type is checked first because toBool() would also turn a nonzero number into true.
    return v.isValid() && v.typeId() == QMetaType::Bool && v.toBool();
}

QString CandidateRecord::text(const QString &field) const
{
    const QVariant v = get(field);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return QString();
    return dbf::xbase::rtrim(v.toString()).toString();
}

const dbf::Structure &candidateResultFields()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const dbf::Structure fields = data::qvpwHsSchema().structure();
    return fields;
}

namespace {

double powerOfTen(int exponent)
{
    static const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    if (exponent >= 0 && exponent <= 20)
        return powers[exponent];
    return std::pow(10.0, exponent);
}

// Whether a number already rounded to decimals fits width characters, as the
// engine writes it: digits, a point before the decimals, a minus sign, and a
// leading zero before the point dropped when the width needs it (".5", "-.5").
bool numberFits(double rounded, int width, int decimals)
{
    // Width 5 with 2 decimals leaves 2 integer places: the limit is 100 - 0.005, so 99.99 fits and
    // 100.00 does not. A minus sign costs one place, so -9.99 fits and -10.00 does not.
    const int integerPlaces = decimals > 0 ? width - decimals - 1 : width;
    const int places = rounded < 0 ? integerPlaces - 1 : integerPlaces;
    // A negative number in a field without integer places has no room for its sign: -.25 needs 4
    // characters and is refused at width 3 with 2 decimals.
    if (places < 0)
        return false;
    // The integer part must have at most `places` digits; 0 places still
    // holds a value below 1 with its leading zero dropped.
    return std::fabs(rounded) < powerOfTen(places) - 0.5 * powerOfTen(-decimals);
}

} // namespace

QVariant storedFieldValue(const dbf::FieldSpec &spec, const QVariant &value, bool *ok)
{
    *ok = true;
    // Inside the switch, break means refusal: it leads to the shared end, which sets *ok to false.
    // Accepted values return directly.
    switch (spec.type) {
    case 'C':
    case 'M': {
        if (!value.isValid())
            return spec.type == 'C' ? QVariant(QString(spec.width, QLatin1Char(' '))) : QVariant(QString());
        if (value.typeId() != QMetaType::QString)
            break;
        const QString s = value.toString();
        if (spec.type == 'M')
            return s;
        // Trailing blanks count towards the length: 11 characters are refused at width 10 even
        // when the last is a blank.
        if (s.size() > spec.width)
            break;
        return s.leftJustified(spec.width, QLatin1Char(' '));
    }
    case 'N':
    case 'F': {
        if (!value.isValid())
            return QVariant();
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool)
            break;
        bool converted = false;
        const double d = value.toDouble(&converted);
        if (!converted || !std::isfinite(d))
            break;
        // Rounding comes before the width check because it can add a digit: 99.996 becomes 100.00
        // with 2 decimals and no longer fits width 5.
        const double rounded = decimalrounding::roundedValue(d, spec.decimals);
        if (!numberFits(rounded, spec.width, spec.decimals))
            break;
        return rounded;
    }
    case 'D':
        if (!value.isValid() || (value.typeId() == QMetaType::QDate && value.toDate().isNull()))
            return QVariant();
        if (value.typeId() != QMetaType::QDate || !value.toDate().isValid())
            break;
        return value;
    case 'L':
        if (!value.isValid())
            return QVariant();
        if (value.typeId() != QMetaType::Bool)
            break;
        return value;
    default:
        break;
    }
    *ok = false;
    return QVariant();
}

namespace {

quint32 nameHash(QStringView name)
{
    // FNV-1a, taken over UTF-16 units instead of bytes; the unsigned multiplication wraps by
    // intent.
    quint32 h = 2166136261u;
    for (QChar c : name)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

} // namespace

int MemoryCandidateRecord::Layout::find(QStringView upperName) const
{
    // The mask replaces a modulo and needs a power of two as size. Probing moves on slot by slot
    // and ends at the first empty one, so the table must never be full.
    const quint32 mask = quint32(buckets.size() - 1);
    for (quint32 i = nameHash(upperName) & mask;; i = (i + 1) & mask) {
        const int slot = buckets.at(i);
        if (slot == 0)
            return -1;
        if (fields.at(slot - 1).name == upperName)
            return slot - 1;
    }
}

std::shared_ptr<const MemoryCandidateRecord::Layout>
MemoryCandidateRecord::makeLayout(const dbf::Structure &fields)
{
    auto layout = std::make_shared<Layout>();
    layout->fields = fields;
    for (dbf::FieldSpec &spec : layout->fields)
        spec.name = spec.name.toUpper();
    // At least twice as many slots as fields keeps probe runs short and guarantees empty slots: 7
    // fields need 15 and get 16, 8 fields need 17 and get 32.
    int size = 16;
    while (size < 2 * fields.size() + 1)
        size *= 2;
    layout->buckets = QList<int>(size, 0);
    const quint32 mask = quint32(size - 1);
    for (int i = 0; i < layout->fields.size(); ++i) {
        const QString &name = layout->fields.at(i).name;
        // The skipped row stays in fields, so positions still match the value list; it just cannot
        // be reached by name.
        if (layout->find(name) >= 0)
            continue;  // a repeated name: the first one wins
        quint32 slot = nameHash(name) & mask;
        while (layout->buckets.at(slot) != 0)
            slot = (slot + 1) & mask;
        layout->buckets[slot] = i + 1;
    }
    return layout;
}

MemoryCandidateRecord::MemoryCandidateRecord()
{
    // One layout for every record of the default fields.
    static const std::shared_ptr<const Layout> defaultLayout = makeLayout(candidateResultFields());
    mLayout = defaultLayout;
    mValues.reserve(mLayout->fields.size());
    for (const dbf::FieldSpec &spec : mLayout->fields) {
        bool ok = false;
        mValues.append(storedFieldValue(spec, QVariant(), &ok));
    }
}

MemoryCandidateRecord::MemoryCandidateRecord(const dbf::Structure &fields)
    : mLayout(makeLayout(fields))
{
    mValues.reserve(fields.size());
    for (const dbf::FieldSpec &spec : fields) {
        bool ok = false;
        mValues.append(storedFieldValue(spec, QVariant(), &ok));
    }
}

int MemoryCandidateRecord::position(const QString &field) const
{
    // Names are mostly cheap to find as given when already in upper case; only a miss pays for the
    // converted copy and a second search.
    const int pos = mLayout->find(field);
    return pos >= 0 ? pos : mLayout->find(field.toUpper());
}

const dbf::FieldSpec *MemoryCandidateRecord::fieldSpec(const QString &field) const
{
    const int pos = position(field);
    return pos < 0 ? nullptr : &mLayout->fields.at(pos);
}

QVariant MemoryCandidateRecord::get(const QString &field) const
{
    const int pos = position(field);
    return pos < 0 ? QVariant() : mValues.at(pos);
}

bool MemoryCandidateRecord::put(const QString &field, const QVariant &value)
{
    const int pos = position(field);
    if (pos < 0)
        return false;
    bool ok = false;
    // The value is converted before anything is assigned, so a refusal leaves the old one in
    // place.
    QVariant stored = storedFieldValue(mLayout->fields.at(pos), value, &ok);
    if (!ok)
        return false;
    mValues[pos] = std::move(stored);
    return true;
}

} // namespace domain
