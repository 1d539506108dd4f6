// Evaluation of a compiled expression on one record. The parser has checked
// every type, so each node reads only the member of Value that its type
// names. Text results of fields are padded to the field width (a blank
// field reads as blanks); memo texts are taken as they are.
#include "expressionnode.h"

#include "expressionfunctions.h"

#include "platform/system/germancollation.h"

#include <climits>
#include <cmath>

namespace dbf::expr {

namespace {

using Node = Expression::Node;

// Width counts QString characters, not bytes: with width 4, "AB" gets two blanks and "ABCDE"
// becomes "ABCD".
void fitText(QString &text, int width)
{
    if (text.size() < width)
        text.resize(width, QLatin1Char(' '));
    else if (text.size() > width)
        text.truncate(width);
}

void readText(const Node &node, const QVariant &value, QString &out)
{
    if (!value.isValid()) {
        out = node.constant.text; // the blank value: width blanks, or no memo text
        return;
    }
    // Reading the QString in place spares a conversion. The cast is valid only because the type id
    // was checked first.
    if (value.metaType().id() == QMetaType::QString)
        out = *static_cast<const QString *>(value.constData());
    else
        out = value.toString();
    if (node.fieldType != 'M')
        fitText(out, node.fieldWidth);
}

void readField(const Node &node, const RecordContext &record, Value &out)
{
    const QVariant value = record.fieldValue(node.fieldIndex);
    switch (node.type) {
    case 'C':
        readText(node, value, out.text);
        break;
    case 'N':
        out.number = value.isValid() ? value.toDouble() : 0.0;
        break;
    case 'D':
        // A blank date becomes a null QDate, and a date with a time loses its time, so comparisons
        // see whole days.
        if (!value.isValid())
            out.date = QDate();
        else if (value.metaType().id() == QMetaType::QDateTime)
            out.date = value.toDateTime().date();
        else
            out.date = value.toDate();
        break;
    default:
        out.logical = value.isValid() && value.toBool();
        break;
    }
}

// Text comparison with SET EXACT OFF: the texts compare up to the length of
// the right one; a right text longer than the left one sorts after it.
int compareNonExact(const QString &left, const QString &right)
{
    const qsizetype common = std::min(left.size(), right.size());
    const int result = germancollation::compareText(QStringView(left).first(common),
                                                    QStringView(right).first(common));
    if (result != 0)
        return result;
    // The common part is equal here. "AB" against "ABC" gives -1, so "<" holds and "=" does not;
    // "ABC" against "AB" gives 0. Swapping the sides therefore does not simply turn the sign.
    return right.size() > left.size() ? -1 : 0;
}

// A blank date gets the smallest key: it sorts before every valid date and equals another blank
// one.
qint64 dateKey(const QDate &date) { return date.isValid() ? date.toJulianDay() : LLONG_MIN; }

template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Evaluates both sides into values of their own, reduces them to an order below, at or above 0,
// and lets the operator read its answer from that order. Containment and exact text equality are
// decided before that.
void compare(const Node &node, const RecordContext &record, Value &out, bool &failed)
{
    Value left;
    Value right;
    evaluate(*node.children[0], record, left, failed);
    evaluate(*node.children[1], record, right, failed);
    const char type = node.children[0]->type;
    // The left text is searched in the right one, case-sensitively. An empty left text needs its
    // own test, since QString::contains would find it everywhere.
    if (node.op == Op::Contains) {
        out.logical = !left.text.isEmpty() && right.text.contains(left.text);
        return;
    }
    int order = 0;
    switch (type) {
    case 'C':
        // Exact equality compares the characters themselves and leaves the collation out, so
        // length and trailing blanks count. For the other types "==" goes through the order like
        // "=".
        if (node.op == Op::ExactEqual) {
            out.logical = left.text == right.text;
            return;
        }
        order = compareNonExact(left.text, right.text);
        break;
    case 'N':
        order = threeWay(left.number, right.number);
        break;
    case 'D':
        order = threeWay(dateKey(left.date), dateKey(right.date));
        break;
    default:
        order = threeWay(int(left.logical), int(right.logical));
        break;
    }
    switch (node.op) {
    case Op::Equal:
    case Op::ExactEqual: out.logical = order == 0; break;
    case Op::NotEqual: out.logical = order != 0; break;
    case Op::Less: out.logical = order < 0; break;
    case Op::LessEqual: out.logical = order <= 0; break;
    case Op::Greater: out.logical = order > 0; break;
    default: out.logical = order >= 0; break;
    }
}

// The left operand is computed directly in out and the right one in a separate value, which keeps
// a nested right side from overwriting the left.
void arithmetic(const Node &node, const RecordContext &record, Value &out, bool &failed)
{
    Value right;
    evaluate(*node.children[0], record, out, failed);
    evaluate(*node.children[1], record, right, failed);
    switch (node.op) {
    case Op::Add: out.number += right.number; break;
    case Op::Subtract: out.number -= right.number; break;
    case Op::Multiply: out.number *= right.number; break;
    default:
        // The number becomes 0 so that the surrounding expression can go on, but failed stays set.
        // A quotient by zero plus 5 computes 5 here, and Expression::evaluate still returns 0.
        if (right.number == 0) {
            failed = true;
            out.number = 0;
            return;
        }
        out.number /= right.number;
        break;
    }
    // Catches overflow, such as 1e308 * 10, so that no infinity reaches a comparison or a key.
    if (!std::isfinite(out.number)) {
        failed = true;
        out.number = 0;
    }
}

// Appends a text field as a key needs it, padded or cut to the field width,
// without an intermediate copy: joining fields is the common index key.
void appendTextField(const Node &node, const RecordContext &record, QString &result)
{
    const QVariant value = record.fieldValue(node.fieldIndex);
    if (!value.isValid()) {
        result.append(node.constant.text);
        return;
    }
    QString converted;
    // A view into value or converted; both must live until the append below is done.
    QStringView text;
    if (value.metaType().id() == QMetaType::QString) {
        text = *static_cast<const QString *>(value.constData());
    } else {
        converted = value.toString();
        text = converted;
    }
    if (node.fieldType == 'M') {
        result.append(text);
        return;
    }
    const qsizetype width = node.fieldWidth;
    // With width 5, "ABC" is appended and followed by two blanks, while "ABCDEFG" gives only
    // "ABCDE".
    result.append(text.first(std::min(width, text.size())));
    if (text.size() < width)
        result.resize(result.size() + (width - text.size()), QLatin1Char(' '));
}

// Fields are appended directly; other parts are evaluated into one reused value, of which only the
// text is read. The reserve merely spares regrowth, so a memo may make the result longer.
void concat(const Node &node, const RecordContext &record, Value &out, bool &failed)
{
    QString result;
    result.reserve(node.length);
    Value part;
    for (const auto &child : node.children) {
        if (child->op == Op::Field) {
            appendTextField(*child, record, result);
        } else {
            evaluate(*child, record, part, failed);
            result.append(part.text);
        }
    }
    out.text = std::move(result);
}

// The index counts the children from 0. In textFunction child 0 is the text, so further arguments
// start at 1.
double numberArg(const Node &node, size_t index, const RecordContext &record, bool &failed)
{
    Value value;
    evaluate(*node.children[index], record, value, failed);
    return value.number;
}

// Each function handled here takes a text first, so that child is evaluated once before the
// switch. VAL and CTOD then fill the number or the date instead of the text.
void textFunction(const Node &node, const RecordContext &record, Value &out, bool &failed)
{
    Value text;
    evaluate(*node.children[0], record, text, failed);
    switch (node.op) {
    case Op::Upper: out.text = xbase::upper(text.text); break;
    case Op::Lower: out.text = xbase::lower(text.text); break;
    case Op::RTrim: out.text = xbase::rtrim(text.text).toString(); break;
    case Op::LTrim: out.text = xbase::ltrim(text.text).toString(); break;
    case Op::AllTrim: out.text = xbase::ltrim(xbase::rtrim(text.text)).toString(); break;
    case Op::Substr: {
        const double start = numberArg(node, 1, record, failed);
        // The flag tells substr whether a count was given; the -1 only fills the argument when it
        // was not.
        const bool hasCount = node.children.size() == 3;
        const double count = hasCount ? numberArg(node, 2, record, failed) : -1;
        out.text = xbase::substr(text.text, start, count, hasCount).toString();
        break;
    }
    case Op::Left: out.text = xbase::left(text.text, numberArg(node, 1, record, failed)).toString(); break;
    case Op::Right: out.text = xbase::right(text.text, numberArg(node, 1, record, failed)).toString(); break;
    case Op::PadR:
    case Op::PadL: {
        const int length = intArg(numberArg(node, 1, record, failed));
        // The fill is read from the node without evaluating it, so a third child must be a
        // constant with at least one character. Only its first character is used.
        const QChar fill = node.children.size() == 3 ? node.children[2]->constant.text.at(0) : QLatin1Char(' ');
        out.text = node.op == Op::PadR ? xbase::padRight(text.text, length, fill)
                                       : xbase::padLeft(text.text, length, fill);
        break;
    }
    case Op::Val: out.number = xbase::val(text.text); break;
    case Op::Ctod: out.date = xbase::ctod(text.text); break;
    default: break;
    }
}

// The child's type picks the member to test, as the others may hold nothing meaningful. Zero and
// .F. count as empty, just like a blank field.
bool isEmptyValue(const Node &child, const Value &value)
{
    switch (child.type) {
    case 'C': return xbase::isBlankText(value.text);
    case 'N': return value.number == 0;
    case 'D': return !value.date.isValid();
    default: return !value.logical;
    }
}

} // namespace

// Walks the tree recursively and writes the member of out that belongs to the node's type. failed
// is only ever set, never cleared, so the caller must start it as false and one failure anywhere
// marks the whole result.
void evaluate(const Node &node, const RecordContext &record, Value &out, bool &failed)
{
    switch (node.op) {
    case Op::Constant:
        switch (node.type) {
        case 'C': out.text = node.constant.text; break;
        case 'N': out.number = node.constant.number; break;
        case 'D': out.date = node.constant.date; break;
        default: out.logical = node.constant.logical; break;
        }
        return;
    case Op::Field:
        readField(node, record, out);
        return;
    case Op::RecNo:
        out.number = record.recordNumber();
        return;
    case Op::Deleted:
        out.logical = record.isDeleted();
        return;
    case Op::Concat:
        concat(node, record, out, failed);
        return;
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
        arithmetic(node, record, out, failed);
        return;
    case Op::Negate:
        evaluate(*node.children[0], record, out, failed);
        out.number = -out.number;
        return;
    case Op::Equal:
    case Op::ExactEqual:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
    case Op::Contains:
        compare(node, record, out, failed);
        return;
    case Op::And:
        evaluate(*node.children[0], record, out, failed);
        // The right side runs only when the left is true, and its result then replaces the left
        // one. A failure in a right side that was not run does not count.
        if (out.logical)
            evaluate(*node.children[1], record, out, failed);
        return;
    case Op::Or:
        evaluate(*node.children[0], record, out, failed);
        if (!out.logical)
            evaluate(*node.children[1], record, out, failed);
        return;
    case Op::Not:
        evaluate(*node.children[0], record, out, failed);
        // Flips the value but not failed: after a failed operand this may read true, yet
        // Expression::isTrue still answers false.
        out.logical = !out.logical;
        return;
    case Op::Str: {
        const double number = numberArg(node, 0, record, failed);
        // Width 10 and 0 decimals are the defaults that joinedPart in expression.cpp assumes as
        // well; both places must agree, or the parts would describe another text than the value.
        const int width = node.children.size() >= 2 ? intArg(numberArg(node, 1, record, failed)) : 10;
        const int decimals = node.children.size() >= 3 ? intArg(numberArg(node, 2, record, failed)) : 0;
        out.text = xbase::str(number, width, decimals);
        return;
    }
    case Op::Dtos:
    case Op::Dtoc: {
        Value date;
        evaluate(*node.children[0], record, date, failed);
        out.text = node.op == Op::Dtos ? xbase::dtos(date.date) : xbase::dtoc(date.date);
        return;
    }
    case Op::Iif: {
        Value condition;
        evaluate(*node.children[0], record, condition, failed);
        // Only the chosen branch is evaluated, child 1 for true and child 2 for false. IIF(N = 0,
        // 0, 10 / N) therefore does not fail when N is 0.
        evaluate(*node.children[condition.logical ? 1 : 2], record, out, failed);
        return;
    }
    case Op::Empty: {
        Value value;
        evaluate(*node.children[0], record, value, failed);
        out.logical = isEmptyValue(*node.children[0], value);
        return;
    }
    default:
        textFunction(node, record, out, failed);
        return;
    }
}

} // namespace dbf::expr
