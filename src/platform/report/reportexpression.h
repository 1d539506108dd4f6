// Values, formats and conditions of the print templates (see reporttemplate.h
// for the language). Everything here is evaluated once over values that the
// program hands in; no value is ever parsed again as template text.
#pragma once

#include "platform/report/reporttemplate.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>

namespace report {

// One record of the data source: field name in upper case -> value, as the
// table engine gives it (QString padded, double, bool, QDate, invalid for
// blank).
using Record = QHash<QString, QVariant>;

// Where the values of one placement come from. Variable names in upper case;
// the built-ins ($Seite, ...) are variables too.
struct ValueContext {
    const Record *record = nullptr;
    const QHash<QString, QVariant> *variables = nullptr;
    const QHash<QString, QVariant> *builtins = nullptr;

    QVariant field(const QString &name) const;
    QVariant variable(const QString &name) const;
};

// A value as printed in the given format (see reporttemplate.h). Texts lose
// their trailing blanks; numbers without a format print with a decimal comma
// and no needless decimals.
QString formatValue(const QVariant &value, const QString &format);

// The known format names.
bool knownFormat(const QString &format);

// The text with its placeholders filled.
QString expand(const TemplateText &text, const ValueContext &context);

// A parsed condition.
class Condition {
public:
    virtual ~Condition() = default;
    virtual bool test(const ValueContext &context) const = 0;

    // Parses source; nullptr and *fault (German) when it does not parse, uses
    // an undeclared variable, or is longer than 500 characters or nested
    // deeper than 20 levels.
    static std::shared_ptr<const Condition> parse(const QString &source, const QStringList &variables,
                                                  QString *fault, QStringList *fieldsUsed = nullptr);
};

} // namespace report
