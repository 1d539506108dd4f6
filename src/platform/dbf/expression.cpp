// The public face of the expression language; the parser lives in
// expressionparser.cpp, the evaluator in expressionevaluator.cpp.
//
// Supported: fields of the table by name in any letter case; text constants
// in "..." and '...'; numbers; .T. .F. (.Y. .N.); + - * / on numbers; + on
// texts; unary minus; parentheses; = == <> # != < <= > >= $; .AND. .OR.
// .NOT. !; and the functions UPPER LOWER TRIM RTRIM LTRIM ALLTRIM SUBSTR
// LEFT RIGHT STR VAL DTOS DTOC CTOD PADR PADL IIF EMPTY DELETED RECNO.
// Nothing else: no macros, no aliases, no other functions.
//
// Texts compare in the German order of germancollation.h. "=" and the
// other comparisons except "==" follow SET EXACT OFF: they compare up to the
// length of the right text, so "ABC" = "AB" holds and "AB" = "ABC" does not;
// "==" compares exactly, trailing blanks included.
#include "expression.h"

#include "expressionnode.h"

#include <algorithm>

namespace dbf {

Expression::~Expression() = default;

std::optional<Expression> Expression::compile(const QString &text, const Structure &structure, QString *error)
{
    std::unique_ptr<Node> root = expr::parse(text, structure, error);
    if (!root)
        return std::nullopt;
    Expression expression;
    expression.mRoot = std::shared_ptr<const Node>(std::move(root));
    expression.mText = text;
    return expression;
}

QVariant Expression::evaluate(const RecordContext &record) const
{
    expr::Value value;
    bool failed = false;
    expr::evaluate(*mRoot, record, value, failed);
    switch (mRoot->type) {
    case 'C':
        if (failed)
            value.text.clear();
        if (mRoot->fixedLength) {
            if (value.text.size() < mRoot->length)
                value.text.resize(mRoot->length, QLatin1Char(' '));
            else if (value.text.size() > mRoot->length)
                value.text.truncate(mRoot->length);
        }
        return QVariant(value.text);
    case 'N':
        return QVariant(failed ? 0.0 : value.number);
    case 'D':
        return QVariant(failed ? QDate() : value.date);
    default:
        return QVariant(!failed && value.logical);
    }
}

bool Expression::isTrue(const RecordContext &record) const
{
    if (mRoot->type != 'L')
        return false;
    expr::Value value;
    bool failed = false;
    expr::evaluate(*mRoot, record, value, failed);
    return !failed && value.logical;
}

namespace {

void collectInputs(const Expression::Node &node, Expression::Inputs &inputs)
{
    switch (node.op) {
    case expr::Op::Field: inputs.fields.push_back(node.fieldIndex); break;
    case expr::Op::RecNo: inputs.recordNumber = true; break;
    case expr::Op::Deleted: inputs.deletionMark = true; break;
    default: break;
    }
    for (const auto &child : node.children)
        collectInputs(*child, inputs);
}

bool isTextField(const Expression::Node &node)
{
    return node.op == expr::Op::Field && node.type == 'C' && node.fieldType == 'C' && node.fixedLength
        && node.children.empty();
}

bool isNumberField(const Expression::Node &node)
{
    return node.op == expr::Op::Field && node.type == 'N' && node.fieldType != 'M' && node.children.empty();
}

bool isNumberConstant(const Expression::Node &node)
{
    return node.op == expr::Op::Constant && node.type == 'N' && node.children.empty();
}

// The part a node is of a joined value, when it is one.
std::optional<Expression::JoinedPart> joinedPart(const Expression::Node &node)
{
    if (isTextField(node))
        return Expression::JoinedPart{node.fieldIndex, false, 0, 0};
    if (node.op != expr::Op::Str || node.type != 'C' || node.children.empty() || node.children.size() > 3
        || !isNumberField(*node.children[0]))
        return std::nullopt;
    Expression::JoinedPart part{node.children[0]->fieldIndex, true, 10, 0};
    // As the evaluator reads the arguments.
    if (node.children.size() >= 2) {
        if (!isNumberConstant(*node.children[1]))
            return std::nullopt;
        part.width = expr::intArg(node.children[1]->constant.number);
    }
    if (node.children.size() >= 3) {
        if (!isNumberConstant(*node.children[2]))
            return std::nullopt;
        part.decimals = expr::intArg(node.children[2]->constant.number);
    }
    return part;
}

} // namespace

Expression::Inputs Expression::inputs() const
{
    Inputs inputs;
    collectInputs(*mRoot, inputs);
    std::sort(inputs.fields.begin(), inputs.fields.end());
    inputs.fields.erase(std::unique(inputs.fields.begin(), inputs.fields.end()), inputs.fields.end());
    return inputs;
}

std::optional<std::vector<Expression::JoinedPart>> Expression::joinedParts() const
{
    std::vector<JoinedPart> parts;
    if (std::optional<JoinedPart> part = joinedPart(*mRoot)) {
        parts.push_back(*part);
        return parts;
    }
    if (mRoot->op != expr::Op::Concat || !mRoot->fixedLength)
        return std::nullopt;
    for (const auto &child : mRoot->children) {
        std::optional<JoinedPart> part = joinedPart(*child);
        if (!part)
            return std::nullopt;
        parts.push_back(*part);
    }
    return parts;
}

std::optional<int> Expression::numberField() const
{
    if (isNumberField(*mRoot))
        return mRoot->fieldIndex;
    return std::nullopt;
}

char Expression::resultType() const { return mRoot->type; }

int Expression::resultLength() const
{
    switch (mRoot->type) {
    case 'C': return mRoot->fixedLength ? mRoot->length : 0;
    case 'L': return 1;
    default: return 8;
    }
}

QString Expression::text() const { return mText; }

} // namespace dbf
