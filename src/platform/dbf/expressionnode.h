// The compiled form of an expression: a small tree of typed nodes. The
// parser (expressionparser.cpp) builds it with every field bound to its
// position and every operand type checked; the evaluator
// (expressionevaluator.cpp) walks it per record. Nodes are immutable once
// built, so compiled expressions can be shared and evaluated concurrently.
#pragma once

#include "platform/dbf/expression.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace dbf {

namespace expr {

enum class Op : std::uint8_t {
    Constant,
    Field,
    RecNo,
    Deleted,
    // Arithmetic and text joining.
    Concat, // n-ary text +
    Add,
    Subtract,
    Multiply,
    Divide,
    Negate,
    // Comparisons; the operand type is that of the first child.
    Equal,      // =  (texts: up to the length of the right operand)
    ExactEqual, // ==
    NotEqual,   // <> # !=
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Contains, // $
    // Logic.
    And,
    Or,
    Not,
    // Functions.
    Upper,
    Lower,
    RTrim,
    LTrim,
    AllTrim,
    Substr,
    Left,
    Right,
    Str,
    Val,
    Dtos,
    Dtoc,
    Ctod,
    PadR,
    PadL,
    Iif,
    Empty,
};

// One value during evaluation; only the member of the node's type is used.
struct Value {
    QString text;
    double number = 0;
    QDate date; // null = blank date
    bool logical = false;
};

} // namespace expr

struct Expression::Node {
    expr::Op op = expr::Op::Constant;
    char type = 'C';          // C, N, D, L
    int length = 0;           // for C: the nominal length (see resultLength)
    bool fixedLength = true;  // false when a memo text feeds the result
    int position = 0;         // 1-based position in the text, for messages
    int depth = 1;            // levels of the tree below and including this node

    // Op::Field
    int fieldIndex = -1;
    char fieldType = 'C';     // the table's letter (C, M, N, F, D, L, ...)
    int fieldWidth = 0;

    // Op::Constant
    expr::Value constant;

    std::vector<std::unique_ptr<Node>> children;
};

namespace expr {

// Compiles text; nullptr and *error set on failure.
std::unique_ptr<Expression::Node> parse(const QString &text, const Structure &structure,
                                        QString *error);

// Evaluates node into out. Sets failed on a run-time problem (division by
// zero, a number too large for a text), after which out is unspecified.
void evaluate(const Expression::Node &node, const RecordContext &record, Value &out, bool &failed);

// A number argument of a function taken as a whole number (widths,
// decimals, lengths): cut towards zero, within a million either way.
inline int intArg(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::trunc(std::clamp(value, -1e6, 1e6)));
}

} // namespace expr

} // namespace dbf
