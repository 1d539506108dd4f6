#include "candidaterecord.h"

#include "data/schemaregistry.h"

#include <QDate>

#include <cmath>

namespace domain {

double CandidateRecord::number(const QString &field) const
{
    const QVariant v = get(field);
    if (!v.isValid())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

bool CandidateRecord::logical(const QString &field) const
{
    const QVariant v = get(field);
    return v.isValid() && v.typeId() == QMetaType::Bool && v.toBool();
}

QString CandidateRecord::text(const QString &field) const
{
    const QVariant v = get(field);
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return QString();
    QString s = v.toString();
    int end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    s.truncate(end);
    return s;
}

const dbf::Structure &candidateResultFields()
{
    static const dbf::Structure fields = data::qvpwHsSchema().structure();
    return fields;
}

double roundDecimal(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    // A decimal half that binary arithmetic put a hair below .5 (2.55 is
    // 2.54999...) still rounds up: nudge by far less than any real digit.
    const double nudged = scaled + (scaled >= 0 ? 1e-7 : -1e-7);
    return std::round(nudged) / scale;
}

QVariant storedFieldValue(const dbf::FieldSpec &spec, const QVariant &value, bool *ok)
{
    *ok = true;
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
        const double rounded = roundDecimal(d, spec.decimals);
        QString text = QString::number(rounded, 'f', spec.decimals);
        // The engine drops a leading zero before the point when it must
        // (".5" in two places, "-.5" in three).
        if (text.size() > spec.width && spec.decimals > 0) {
            if (text.startsWith(QLatin1String("0.")))
                text.remove(0, 1);
            else if (text.startsWith(QLatin1String("-0.")))
                text.remove(1, 1);
        }
        if (text.size() > spec.width)
            break;
        return rounded == 0.0 ? 0.0 : rounded;  // no negative zero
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

std::shared_ptr<const MemoryCandidateRecord::Layout>
MemoryCandidateRecord::makeLayout(const dbf::Structure &fields)
{
    auto layout = std::make_shared<Layout>();
    layout->fields = fields;
    for (int i = 0; i < fields.size(); ++i)
        layout->positions.insert(fields.at(i).name.toUpper(), i);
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
    auto it = mLayout->positions.constFind(field);
    if (it == mLayout->positions.constEnd())
        it = mLayout->positions.constFind(field.toUpper());
    return it == mLayout->positions.constEnd() ? -1 : it.value();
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
    QVariant stored = storedFieldValue(mLayout->fields.at(pos), value, &ok);
    if (!ok)
        return false;
    mValues[pos] = std::move(stored);
    return true;
}

} // namespace domain
