/*
 * Turns the values of a record into printed text and decides the conditions of a template.
 * Expanding a text looks each field or variable up through the ValueContext and formats it. A
 * condition is parsed once into a tree of immutable nodes, which can then be tested against any
 * number of contexts, since names are looked up only during the test. Comparisons as text use the
 * same plain format as printing, so a condition sees what the page would show.
 */
#include "platform/report/reportexpression.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace report {

QVariant ValueContext::field(const QString &name) const
{
    // Keys are looked up in upper case, so the record must be filled with upper-case names.
    // Without a record the value is invalid, which prints as nothing and tests as false.
    return record ? record->value(name.toUpper()) : QVariant();
}

QVariant ValueContext::variable(const QString &name) const
{
    const QString key = name.toUpper();
    // A built-in hides a template variable of the same name, even when the built-in's value is
    // empty; hence contains rather than a test of the value.
    if (builtins && builtins->contains(key))
        return builtins->value(key);
    return variables ? variables->value(key) : QVariant();
}

namespace {

// Goes by the type, not the content: the text "3" is no number here, and neither is a Bool.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString decimalComma(double v, int decimals)
{
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString plainNumber(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return QString();
    // The bound keeps the cast to a 64-bit integer in range; 3.0 gives "3".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qlonglong>(v));
    QString s = QString::number(v, 'f', 6);
    // 2.5 becomes "2.500000", then "2.5". The stripping halts at the point, so zeros before it
    // survive: "0.000000" ends as "0." and loses the point next.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString plainText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("ja") : QStringLiteral("nein");
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    if (isNumber(value))
        return plainNumber(value.toDouble());
    // Only trailing blanks go; leading ones are kept, and callers that mind them trim.
    QString s = value.toString();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// Numbers of a text field ("2,5", " 3") for the mark formats.
std::optional<double> numberOf(const QVariant &value)
{
    if (isNumber(value))
        return value.toDouble();
    // "2,5" and "2.5" both give 2.5. Text with a thousands point such as "1.234,5" ends up with
    // two points and gives no number, as empty text does.
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

} // namespace

// Must be kept in step with the branches of formatValue, which prints a name it does not know as
// plain text instead of reporting it. The letter case counts.
bool knownFormat(const QString &format)
{
    static const QStringList formats{QString(),          QStringLiteral("note"),  QStringLiteral("note2"),
                                     QStringLiteral("ganz"), QStringLiteral("datum"), QStringLiteral("gross"),
                                     QStringLiteral("x"),    QStringLiteral("zahl"),  QStringLiteral("status")};
    return formats.contains(format);
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (format.isEmpty())
        return plainText(value);
    if (format == QLatin1String("note") || format == QLatin1String("note2")) {
        const auto n = numberOf(value);
        // 0 stands for no mark and prints empty, like text that is no number.
        if (!n || *n == 0 || std::isnan(*n))
            return QString();
        // 3 prints as "3,0" with note and as "3,00" with note2.
        return decimalComma(*n, format == QLatin1String("note") ? 1 : 2);
    }
    if (format == QLatin1String("ganz")) {
        // A whole mark of 0 is no mark, as an empty field is: a subject the
        // candidate does not take prints empty, never "0".
        const QString s = plainText(value).trimmed();
        const auto n = numberOf(value);
        // Nothing is rounded here: 2.5 stays "2,5", and text that is no number passes through. The
        // numeric test catches "0,0"; the text test catches a value so small that its plain text
        // is "0".
        return (n && *n == 0) || s == QLatin1String("0") ? QString() : s;
    }
    if (format == QLatin1String("datum")) {
        if (value.typeId() == QMetaType::QDate)
            return plainText(value);
        const QString s = plainText(value).trimmed();
        // "20240315" becomes "15.03.2024". Text of another shape is printed unchanged, so a date
        // that is already formatted survives.
        const QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : s;
    }
    if (format == QLatin1String("gross"))
        return plainText(value).toUpper();
    if (format == QLatin1String("x")) {
        // Bool needs its own branch, since numberOf gives nothing for it.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("X") : QString();
        const auto n = numberOf(value);
        return (n && *n != 0) ? QStringLiteral("X") : QString();
    }
    if (format == QLatin1String("status")) {
        const auto n = numberOf(value);
        // Clamped before the cast, because converting a double outside the int range is undefined.
        // The cast cuts decimals, and a value that is no number counts as 0, which prints "offen",
        // as negative values do.
        const int status = n && std::isfinite(*n) ? static_cast<int>(std::clamp(*n, -1e6, 1e6)) : 0;
        if (status == 1)
            return QStringLiteral("bestanden");
        if (status == 2)
            return QStringLiteral("nicht bestanden");
        // Each status set by hand has its own word: a make-up date still to
        // come is no withdrawal.
        if (status == 3)
            return QStringLiteral("Nachtermin");
        if (status == 4)
            return QStringLiteral("nicht teilgenommen");
        if (status > 4)
            return QStringLiteral("Status %1").arg(status);
        return QStringLiteral("offen");
    }
    if (format == QLatin1String("zahl")) {
        const auto n = numberOf(value);
        // Rounds halves away from zero, 2.5 to "3". Unlike ganz, a 0 prints as "0".
        return n ? QString::number(static_cast<qlonglong>(std::llround(*n))) : QString();
    }
    return plainText(value);
}

// An empty or missing value adds nothing, while the literals around it stay: "Note: " is still
// printed when its field is empty.
QString expand(const TemplateText &text, const ValueContext &context)
{
    QString out;
    for (const TextPart &part : text.parts) {
        switch (part.kind) {
        case TextPart::Kind::Literal:
            out += part.text;
            break;
        case TextPart::Kind::Field:
            out += formatValue(context.field(part.text), part.format);
            break;
        case TextPart::Kind::Variable:
            out += formatValue(context.variable(part.text), part.format);
            break;
        }
    }
    return out;
}

namespace {

// ---- conditions -------------------------------------------------------

struct Operand {
    enum class Kind { Field, Variable, Number, Text };
    Kind kind = Kind::Text;
    // The field or variable name, or for Text the quoted text itself.
    QString name;
    double number = 0;

    QVariant value(const ValueContext &c) const
    {
        switch (kind) {
        case Kind::Field:
            return c.field(name);
        case Kind::Variable:
            return c.variable(name);
        case Kind::Number:
            return number;
        case Kind::Text:
            return name;
        }
        return {};
    }
};

// Decides an operand that stands without a comparison. Text counts as true as soon as it is not
// blank, so the text "0" is true while the number 0 is false.
bool truthy(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    return !v.toString().trimmed().isEmpty();
}

class OperandCondition final : public Condition {
public:
    explicit OperandCondition(Operand o) : mOperand(std::move(o)) {}
    bool test(const ValueContext &c) const override { return truthy(mOperand.value(c)); }

private:
    Operand mOperand;
};

// Compares as numbers or as text, chosen at test time from the types the values then have.
class CompareCondition final : public Condition {
public:
    CompareCondition(Operand a, QString op, Operand b) : mA(std::move(a)), mOp(std::move(op)), mB(std::move(b)) {}
    bool test(const ValueContext &c) const override
    {
        const QVariant a = mA.value(c);
        const QVariant b = mB.value(c);
        int cmp = 0;
        // One number or Bool is enough to compare as numbers, unless a side is a quoted literal,
        // which forces text. A field holding the text "2" thus equals 2.
        const bool numeric = (isNumber(a) || isNumber(b) || a.typeId() == QMetaType::Bool ||
                              b.typeId() == QMetaType::Bool) &&
                             mA.kind != Operand::Kind::Text && mB.kind != Operand::Kind::Text;
        if (numeric) {
            // A missing value converts to 0, so a missing field meets "= 0".
            const double x = a.typeId() == QMetaType::Bool ? (a.toBool() ? 1 : 0) : a.toDouble();
            const double y = b.typeId() == QMetaType::Bool ? (b.toBool() ? 1 : 0) : b.toDouble();
            cmp = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            // Letter case counts, outer blanks do not. A Bool field that is true equals 'ja', and
            // a missing field equals ''.
            cmp = QString::compare(formatValue(a, QString()).trimmed(), formatValue(b, QString()).trimmed());
        }
        if (mOp == QLatin1String("="))
            return cmp == 0;
        if (mOp == QLatin1String("<>"))
            return cmp != 0;
        if (mOp == QLatin1String("<"))
            return cmp < 0;
        if (mOp == QLatin1String(">"))
            return cmp > 0;
        if (mOp == QLatin1String("<="))
            return cmp <= 0;
        // Only ">=" is left, as the tokenizer forms no operators but these six.
        return cmp >= 0;
    }

private:
    Operand mA;
    QString mOp;
    Operand mB;
};

// And and Or test the right side only when the left has not decided. Not uses mA alone and leaves
// mB null.
class LogicCondition final : public Condition {
public:
    enum class Kind { And, Or, Not };
    LogicCondition(Kind k, std::shared_ptr<const Condition> a, std::shared_ptr<const Condition> b = {})
        : mKind(k), mA(std::move(a)), mB(std::move(b))
    {
    }
    bool test(const ValueContext &c) const override
    {
        switch (mKind) {
        case Kind::And:
            return mA->test(c) && mB->test(c);
        case Kind::Or:
            return mA->test(c) || mB->test(c);
        case Kind::Not:
            return !mA->test(c);
        }
        return false;
    }

private:
    Kind mKind;
    std::shared_ptr<const Condition> mA, mB;
};

struct Token {
    enum class Kind { End, Name, Variable, Number, Text, Op, Open, Close, And, Or, Not };
    Kind kind = Kind::End;
    QString text;
    double number = 0;
};

// A recursive descent parser with one token of lookahead. Or binds loosest, then and, then not,
// then the comparison. mToken is the first token not yet used: each rule starts on it and, when it
// succeeds, leaves it just behind its own part.
class Parser {
public:
    Parser(const QString &s, const QStringList &variables, QStringList *fields)
        : mSource(s), mVariables(variables), mFields(fields)
    {
    }

    std::shared_ptr<const Condition> run(QString *fault)
    {
        // Bounds the work and, since chains of and / or nest to the left, the depth of the tree
        // that test descends.
        if (mSource.size() > 500) {
            *fault = QStringLiteral("Bedingung zu lang");
            return nullptr;
        }
        if (!next())
            return fail(fault);
        auto c = orExpr(0);
        // Anything left over is a fault: "A = 1 B" stops being readable at B. An empty source
        // fails too, because an operand is required.
        if (!c || mToken.kind != Token::Kind::End)
            return fail(fault);
        return c;
    }

private:
    // A reason recorded on the way, such as an unknown variable, takes precedence over the general
    // message.
    std::shared_ptr<const Condition> fail(QString *fault)
    {
        *fault = mFault.isEmpty() ? QStringLiteral("Bedingung „%1“ ist nicht lesbar").arg(mSource) : mFault;
        return nullptr;
    }

    // Reads the next token into mToken. The end of the source is a success with kind End; false
    // means unreadable input, and the whole parse then fails.
    bool next()
    {
        while (mPos < mSource.size() && mSource[mPos].isSpace())
            ++mPos;
        mToken = Token();
        if (mPos >= mSource.size())
            return true;
        const QChar c = mSource[mPos];
        if (c == QLatin1Char('(')) {
            mToken.kind = Token::Kind::Open;
            ++mPos;
        } else if (c == QLatin1Char(')')) {
            mToken.kind = Token::Kind::Close;
            ++mPos;
        } else if (c == QLatin1Char('\'')) {
            // There is no escape, so quoted text cannot contain an apostrophe.
            const int end = mSource.indexOf(QLatin1Char('\''), mPos + 1);
            if (end < 0)
                return false;
            mToken.kind = Token::Kind::Text;
            mToken.text = mSource.mid(mPos + 1, end - mPos - 1);
            mPos = end + 1;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            mToken.kind = Token::Kind::Op;
            QString op(c);
            ++mPos;
            // Joins "<=", ">=" and "<>"; "=" always stands alone.
            if (mPos < mSource.size() && c != QLatin1Char('=') &&
                (mSource[mPos] == QLatin1Char('=') || (c == QLatin1Char('<') && mSource[mPos] == QLatin1Char('>')))) {
                op += mSource[mPos];
                ++mPos;
            }
            mToken.text = op;
        } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')) {
            // A minus counts only as the first character. "A = 5-3" therefore reads as 5 followed
            // by -3, and run rejects the second number. Decimals take a point; "1.2.3" and a lone
            // "-" fail in the conversion.
            int end = mPos + 1;
            while (end < mSource.size() && (mSource[end].isDigit() || mSource[end] == QLatin1Char('.')))
                ++end;
            bool ok = false;
            mToken.number = mSource.mid(mPos, end - mPos).toDouble(&ok);
            if (!ok)
                return false;
            mToken.kind = Token::Kind::Number;
            mPos = end;
        } else if (c == QLatin1Char('$') || c.isLetter() || c == QLatin1Char('_')) {
            const bool variable = c == QLatin1Char('$');
            // Starts behind the "$", which is not part of the name. The point is taken only
            // between name characters of a field; a variable name ends at it.
            int end = mPos + (variable ? 1 : 0);
            // A form variable name holds a point between group and name ("Sonstiges.Ausdruck").
            while (end < mSource.size() &&
                   (mSource[end].isLetterOrNumber() || mSource[end] == QLatin1Char('_') ||
                    (!variable && mSource[end] == QLatin1Char('.') && end + 1 < mSource.size() &&
                     mSource[end + 1].isLetterOrNumber())))
                ++end;
            const QString word = mSource.mid(mPos + (variable ? 1 : 0), end - mPos - (variable ? 1 : 0));
            if (word.isEmpty())
                return false;
            mPos = end;
            mToken.text = word;
            if (variable) {
                mToken.kind = Token::Kind::Variable;
                // Checked while parsing, so a misspelt variable is a fault at once rather than a
                // silently empty value. Field names are not checked, only reported through
                // mFields.
                if (!mVariables.contains(word, Qt::CaseInsensitive) &&
                    !builtinVariables().contains(word, Qt::CaseInsensitive)) {
                    mFault = QStringLiteral("unbekannte Variable „$%1“ in einer Bedingung").arg(word);
                    return false;
                }
            } else if (word.compare(QLatin1String("and"), Qt::CaseInsensitive) == 0) {
                mToken.kind = Token::Kind::And;
            } else if (word.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0) {
                mToken.kind = Token::Kind::Or;
            } else if (word.compare(QLatin1String("not"), Qt::CaseInsensitive) == 0) {
                mToken.kind = Token::Kind::Not;
            } else {
                mToken.kind = Token::Kind::Name;
                // Upper case, matching the lookup keys. A field used twice is listed twice.
                if (mFields)
                    mFields->append(word.toUpper());
            }
        } else {
            return false;
        }
        return true;
    }

    // "A or B and C" gives Or(A, And(B, C)), because each side is read by andExpr first. Repeated
    // or groups to the left.
    std::shared_ptr<const Condition> orExpr(int depth)
    {
        auto left = andExpr(depth);
        while (left && mToken.kind == Token::Kind::Or) {
            if (!next())
                return nullptr;
            auto right = andExpr(depth);
            if (!right)
                return nullptr;
            left = std::make_shared<LogicCondition>(LogicCondition::Kind::Or, left, right);
        }
        return left;
    }

    std::shared_ptr<const Condition> andExpr(int depth)
    {
        auto left = notExpr(depth);
        while (left && mToken.kind == Token::Kind::And) {
            if (!next())
                return nullptr;
            auto right = notExpr(depth);
            if (!right)
                return nullptr;
            left = std::make_shared<LogicCondition>(LogicCondition::Kind::And, left, right);
        }
        return left;
    }

    std::shared_ptr<const Condition> notExpr(int depth)
    {
        // Only not and parentheses raise the depth, since only they recurse. Twenty nested levels
        // pass, the twenty-first fails, which bounds the stack.
        if (depth > 20) {
            mFault = QStringLiteral("Bedingung zu tief geschachtelt");
            return nullptr;
        }
        if (mToken.kind == Token::Kind::Not) {
            if (!next())
                return nullptr;
            // What follows is read with its comparison: "not A = 2" negates the whole of "A = 2",
            // while in "not A and B" the negation ends before the and.
            auto inner = notExpr(depth + 1);
            return inner ? std::make_shared<LogicCondition>(LogicCondition::Kind::Not, inner) : nullptr;
        }
        if (mToken.kind == Token::Kind::Open) {
            if (!next())
                return nullptr;
            auto inner = orExpr(depth + 1);
            // The last next() steps over the closing parenthesis. A group is a condition, not an
            // operand, so "(A) = 2" is refused.
            if (!inner || mToken.kind != Token::Kind::Close || !next())
                return nullptr;
            return inner;
        }
        auto a = operand();
        if (!a)
            return nullptr;
        if (mToken.kind != Token::Kind::Op)
            return std::make_shared<OperandCondition>(*a);
        // Copied first, because next() overwrites mToken.
        const QString op = mToken.text;
        if (!next())
            return nullptr;
        auto b = operand();
        if (!b)
            return nullptr;
        return std::make_shared<CompareCondition>(*a, op, *b);
    }

    // Takes the current token as an operand and steps past it. A keyword, an operator, a
    // parenthesis or the end gives nothing, which makes the condition unreadable.
    std::optional<Operand> operand()
    {
        Operand o;
        switch (mToken.kind) {
        case Token::Kind::Name:
            o.kind = Operand::Kind::Field;
            o.name = mToken.text;
            break;
        case Token::Kind::Variable:
            o.kind = Operand::Kind::Variable;
            o.name = mToken.text;
            break;
        case Token::Kind::Number:
            o.kind = Operand::Kind::Number;
            o.number = mToken.number;
            break;
        case Token::Kind::Text:
            o.kind = Operand::Kind::Text;
            o.name = mToken.text;
            break;
        default:
            return std::nullopt;
        }
        if (!next())
            return std::nullopt;
        return o;
    }

    QString mSource;
    // Held by reference: the caller's list must outlive the parser. The finished nodes keep no
    // link to it.
    const QStringList &mVariables;
    QStringList *mFields;
    // Index of the first character behind mToken.
    int mPos = 0;
    Token mToken;
    QString mFault;
};

} // namespace

// Null means the source was not readable, with the reason in fault; both pointers may be null.
// fieldsUsed is appended to, never cleared, and may have grown even when the parse fails.
std::shared_ptr<const Condition> Condition::parse(const QString &source, const QStringList &variables,
                                                  QString *fault, QStringList *fieldsUsed)
{
    QString dummy;
    Parser parser(source, variables, fieldsUsed);
    return parser.run(fault ? fault : &dummy);
}

} // namespace report
