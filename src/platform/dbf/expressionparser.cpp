// Lexer and recursive-descent parser of the expression language. Operator
// precedence, from binding tightest: unary minus and plus; * /; + -; the
// comparisons = == <> # != < <= > >= $ (left to right); .NOT. and !;
// .AND.; .OR. As in the xBase languages, .NOT. binds looser than a
// comparison: ".NOT. A = B" is ".NOT. (A = B)".
//
// Every check happens here, so that evaluation never meets a type it does
// not expect: fields are bound to their positions, operand and argument
// types are checked, and each node gets its result type and, for text, its
// nominal length (the length an index key of it has).
#include "expressionnode.h"

#include "expressionfunctions.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace dbf::expr {

namespace {

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;

// Operator covers the signs as well as .AND., .OR. and .NOT. End closes the list that lex()
// builds, and the parser does not step past it, so reading the current token needs no bounds
// check.
enum class Tok { End, Identifier, Number, String, Logical, Operator, LeftParen, RightParen, Comma };

// Which members count depends on kind: number for Number, logical for Logical. A String token
// holds its text without the quotes, and brackets, commas and End leave text empty.
struct Token {
    Tok kind = Tok::End;
    QString text;   // identifier as written; operator in canonical form (".AND.")
    double number = 0;
    bool logical = false;
    int position = 0; // 1-based
};

// The names go into the German error messages. The default branch stands for 'L', the one type
// letter left once C, N and D are handled.
QString typeName(char type)
{
    switch (type) {
    case 'C': return QStringLiteral("Text");
    case 'N': return QStringLiteral("Zahl");
    case 'D': return QStringLiteral("Datum");
    default: return QStringLiteral("logischer Wert");
    }
}

// The table's type letter as the language sees it; 0 for a type it cannot read.
char languageType(char fieldType)
{
    // Memo fields count as texts and the number formats all become 'N'. field() refuses a name
    // whose type gives 0 and otherwise keeps the original letter in the node beside the language
    // type.
    switch (fieldType) {
    case 'C':
    case 'M':
        return 'C';
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
        return 'N';
    case 'D':
    case 'T':
        return 'D';
    case 'L':
        return 'L';
    default:
        return 0;
    }
}

// Holds the argument counts only; the argument types are in the signatures of typedCall(). A
// signature needs at least maxArgs letters, because typedCall() reads one for each argument
// passed.
struct FunctionInfo {
    const char *name;
    Op op;
    int minArgs;
    int maxArgs;
};

// Names are compared whole and without regard to case. TRIM and RTRIM share one Op, so the tree
// does not tell them apart. A new entry also needs its case in typedCall() and, for a text result,
// a look at nominalLength().
constexpr FunctionInfo kFunctions[] = {
    {"UPPER", Op::Upper, 1, 1},   {"LOWER", Op::Lower, 1, 1},     {"TRIM", Op::RTrim, 1, 1},
    {"RTRIM", Op::RTrim, 1, 1},   {"LTRIM", Op::LTrim, 1, 1},     {"ALLTRIM", Op::AllTrim, 1, 1},
    {"SUBSTR", Op::Substr, 2, 3}, {"LEFT", Op::Left, 2, 2},       {"RIGHT", Op::Right, 2, 2},
    {"STR", Op::Str, 1, 3},       {"VAL", Op::Val, 1, 1},         {"DTOS", Op::Dtos, 1, 1},
    {"DTOC", Op::Dtoc, 1, 1},     {"CTOD", Op::Ctod, 1, 1},       {"PADR", Op::PadR, 2, 3},
    {"PADL", Op::PadL, 2, 3},     {"IIF", Op::Iif, 3, 3},         {"EMPTY", Op::Empty, 1, 1},
    {"DELETED", Op::Deleted, 0, 0}, {"RECNO", Op::RecNo, 0, 0},
};

const FunctionInfo *findFunction(const QString &name)
{
    for (const FunctionInfo &info : kFunctions) {
        if (name.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0)
            return &info;
    }
    return nullptr;
}

// Limits that keep parsing and evaluation off deep recursion whatever text
// arrives (key expressions are also read from index files).
constexpr int kMaxDepth = 200;
// kMaxNesting limits the parser's recursion while it runs, kMaxDepth the height of the finished
// tree. Neither covers the other: "((1))" recurses without adding nodes, while "1-1-1" is read in
// a loop yet grows one level per operator.
constexpr int kMaxNesting = 100;

// isLetter() alone would also accept letters such as ä, so the code is held below 0x80 first.
// Outside quotes such a letter ends up as an unexpected character in lex().
bool isIdentifierStart(QChar c) { return c == u'_' || (c.unicode() < 0x80 && c.isLetter()); }
bool isIdentifierChar(QChar c) { return isIdentifierStart(c) || (c >= u'0' && c <= u'9'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Works in two passes: lex() turns the whole text into tokens, then the parse methods call each
// other from the loosest operator (parseOr) down to single values (parsePrimary). Each returns an
// owned subtree, or null after fail() has stored a message, and callers just pass the null up. An
// object serves one run, since tokens, position and message are not reset.
class Parser {
public:
    Parser(const QString &text, const Structure &structure) : mText(text), mStructure(structure) {}

    NodePtr run(QString *error)
    {
        NodePtr root;
        if (lex()) {
            // One token means that lex() found nothing but End. The position is given as 1 rather
            // than the end of a text that may consist of blanks.
            if (mTokens.size() == 1)
                fail(1, QStringLiteral("der Ausdruck ist leer"));
            else
                root = parseOr();
            // parseOr() stops at the first token it cannot use and still returns a tree. For "A B"
            // that tree is the field A, so it must be dropped here or the rest of the text would
            // be ignored silently.
            if (root && current().kind != Tok::End) {
                fail(current().position, QStringLiteral("unerwartetes \"%1\"").arg(describe(current())));
                root.reset();
            }
        }
        // On success *error keeps what it held before, so callers must judge by the returned
        // pointer and not by the message.
        if (!root && error)
            *error = mError;
        return root;
    }

private:
    // ---- errors ----------------------------------------------------------

    std::nullptr_t fail(int position, const QString &detail)
    {
        // The first message wins, so the innermost cause is the one reported. The nullptr_t result
        // lets the methods that return a NodePtr fail and return in one statement.
        if (mError.isEmpty()) {
            // One pass over the pattern: the text itself may hold "%2".
            mError = QStringLiteral("Fehler im Ausdruck \"%1\" an Position %2: %3.")
                         .arg(mText, QString::number(position), detail);
        }
        return nullptr;
    }

    static QString describe(const Token &token)
    {
        switch (token.kind) {
        case Tok::End: return QStringLiteral("Ende");
        case Tok::LeftParen: return QStringLiteral("(");
        case Tok::RightParen: return QStringLiteral(")");
        case Tok::Comma: return QStringLiteral(",");
        default: return token.text;
        }
    }

    // ---- lexer -----------------------------------------------------------

    bool lex()
    {
        const qsizetype n = mText.size();
        qsizetype i = 0;
        while (true) {
            while (i < n && (mText[i] == u' ' || mText[i] == u'\t' || mText[i] == u'\r' || mText[i] == u'\n'))
                ++i;
            Token token;
            token.position = int(i + 1);
            if (i >= n) {
                token.kind = Tok::End;
                mTokens.push_back(token);
                return true;
            }
            const QChar c = mText[i];
            const QChar next = i + 1 < n ? mText[i + 1] : QChar();
            if (isIdentifierStart(c)) {
                qsizetype end = i + 1;
                while (end < n && isIdentifierChar(mText[end]))
                    ++end;
                token.kind = Tok::Identifier;
                token.text = mText.sliced(i, end - i);
                i = end;
            } else if (isDigit(c) || (c == u'.' && isDigit(next))) {
                // For ".5" this first loop takes no digit and end stays on the point, which the
                // next test then accepts because a digit follows.
                qsizetype end = i;
                while (end < n && isDigit(mText[end]))
                    ++end;
                // A point belongs to the number only before a digit: "1.AND." is 1 .AND.
                if (end + 1 < n && mText[end] == u'.' && isDigit(mText[end + 1])) {
                    ++end;
                    while (end < n && isDigit(mText[end]))
                        ++end;
                }
                token.kind = Tok::Number;
                token.text = mText.sliced(i, end - i);
                token.number = token.text.toDouble();
                i = end;
            } else if (c == u'"' || c == u'\'') {
                // There is no escape character: the text ends at the next quote of the same kind.
                // The other kind may stand inside, as in 'say "yes"'.
                const qsizetype close = mText.indexOf(c, i + 1);
                if (close < 0) {
                    fail(token.position, QStringLiteral("der Text ist nicht mit %1 abgeschlossen").arg(c));
                    return false;
                }
                token.kind = Tok::String;
                token.text = mText.sliced(i + 1, close - i - 1);
                i = close + 1;
            } else if (c == u'.') {
                qsizetype end = i + 1;
                while (end < n && mText[end].unicode() < 0x80 && mText[end].isLetter())
                    ++end;
                const QString word = mText.sliced(i + 1, end - i - 1).toUpper();
                // The closing point must follow the letters directly, so ".AND B" is reported at
                // its first point. The word is already in upper case, so ".and." and ".AND." give
                // the same token.
                if (end >= n || mText[end] != u'.' || word.isEmpty()) {
                    fail(token.position, QStringLiteral("unerwartetes Zeichen \".\""));
                    return false;
                }
                i = end + 1;
                if (word == u"T" || word == u"Y" || word == u"F" || word == u"N") {
                    token.kind = Tok::Logical;
                    token.logical = word == u"T" || word == u"Y";
                    token.text = QLatin1Char('.') + word + QLatin1Char('.');
                } else if (word == u"AND" || word == u"OR" || word == u"NOT") {
                    token.kind = Tok::Operator;
                    token.text = QLatin1Char('.') + word + QLatin1Char('.');
                } else {
                    fail(token.position, QStringLiteral("unbekannter Operator \".%1.\"").arg(word));
                    return false;
                }
            } else if (c == u'(') {
                token.kind = Tok::LeftParen;
                ++i;
            } else if (c == u')') {
                token.kind = Tok::RightParen;
                ++i;
            } else if (c == u',') {
                token.kind = Tok::Comma;
                ++i;
            } else {
                static const char *const kTwoChar[] = {"==", "<>", "<=", ">=", "!="};
                static const char *const kUnsupported[] = {"->", "**", ":=", "+=", "-=", "*=", "/=", "++", "--"};
                // At the last character the pair is just one character long and matches neither
                // list.
                const QString pair = mText.sliced(i, std::min<qsizetype>(2, n - i));
                bool matched = false;
                // These pairs are tested first so that they don't fall apart into single signs:
                // "A--B" would otherwise be read as A minus minus B. With a blank between the
                // signs it is read that way.
                for (const char *unsupported : kUnsupported) {
                    if (pair == QLatin1String(unsupported)) {
                        fail(token.position, QStringLiteral("unbekannter Operator \"%1\"").arg(pair));
                        return false;
                    }
                }
                // Two-character operators go before single ones; otherwise "<=" would become "<"
                // followed by "=".
                for (const char *op : kTwoChar) {
                    if (pair == QLatin1String(op)) {
                        token.text = pair;
                        i += 2;
                        matched = true;
                        break;
                    }
                }
                if (!matched) {
                    if (QStringLiteral("=<>#!$+-*/").contains(c)) {
                        token.text = QString(c);
                        ++i;
                    } else if (QStringLiteral("%^&:|@~").contains(c)) {
                        fail(token.position, QStringLiteral("unbekannter Operator \"%1\"").arg(c));
                        return false;
                    } else {
                        fail(token.position, QStringLiteral("unerwartetes Zeichen \"%1\"").arg(c));
                        return false;
                    }
                }
                token.kind = Tok::Operator;
            }
            mTokens.push_back(token);
        }
    }

    // ---- token access ----------------------------------------------------

    const Token &current() const { return mTokens[mPos]; }
    bool isOperator(const char *op) const
    {
        // The test of kind matters, because a quoted "+" gives a String token with the same text.
        return current().kind == Tok::Operator && current().text == QLatin1String(op);
    }

    // ---- node building ---------------------------------------------------

    static NodePtr makeNode(Op op, char type, int position)
    {
        auto node = std::make_unique<Node>();
        node->op = op;
        node->type = type;
        node->position = position;
        // Numbers and dates get 8 and logical values 1 as nominal length. Texts start at 0, and
        // the caller has to set their length.
        node->length = type == 'C' ? 0 : (type == 'L' ? 1 : 8);
        return node;
    }

    // Takes ownership of both operands, which must not be null. Their depths are read before the
    // pointers are moved into children.
    static NodePtr binary(Op op, char type, int position, NodePtr left, NodePtr right)
    {
        NodePtr node = makeNode(op, type, position);
        node->depth = 1 + std::max(left->depth, right->depth);
        node->children.push_back(std::move(left));
        node->children.push_back(std::move(right));
        return node;
    }

    // Refuses a node whose tree has grown too deep.
    NodePtr checked(NodePtr node)
    {
        // Nodes from makeNode() start at depth 1 whatever children are attached later, so the
        // depth is brought up to date here. Nodes that gain children must pass through this
        // method, or the limit would miss them. A refused node is destroyed together with its
        // subtree.
        for (const NodePtr &child : node->children)
            node->depth = std::max(node->depth, child->depth + 1);
        if (node->depth > kMaxDepth)
            return fail(node->position, QStringLiteral("der Ausdruck ist zu tief verschachtelt"));
        return node;
    }

    // Counts the levels of the parser's own recursion.
    struct NestingGuard {
        // The destructor takes the level back on every return path, including the early ones after
        // an error. The guard must be a named variable; a temporary would lower the count again at
        // once.
        explicit NestingGuard(int &nesting) : mNesting(++nesting) {}
        ~NestingGuard() { --mNesting; }
        int &mNesting;
    };
    // Call this after creating the guard, so that the new level is counted: level 100 passes and
    // level 101 fails.
    bool tooDeep(int position)
    {
        if (mNesting <= kMaxNesting)
            return false;
        fail(position, QStringLiteral("der Ausdruck ist zu tief verschachtelt"));
        return true;
    }

    static bool isConstant(const Node &node) { return node.op == Op::Constant; }

    // ---- grammar ---------------------------------------------------------

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        // A null left ends the loop too, which happens when checked() refuses the joined node.
        // Chains group from the left: "A .OR. B .OR. C" becomes Or(Or(A, B), C).
        while (left && isOperator(".OR.")) {
            const Token op = current();
            ++mPos;
            NodePtr right = parseAnd();
            if (!right)
                return nullptr;
            // The types are checked once both sides are parsed, so a syntax error in the right
            // operand is reported ahead of a wrong type on the left.
            if (!checkLogical(*left, op) || !checkLogical(*right, op))
                return nullptr;
            left = checked(binary(Op::Or, 'L', op.position, std::move(left), std::move(right)));
        }
        return left;
    }

    NodePtr parseAnd()
    {
        // Works like parseOr() one level tighter: in "A .OR. B .AND. C" the call from parseOr()
        // takes "B .AND. C" as a whole, giving Or(A, And(B, C)).
        NodePtr left = parseNot();
        while (left && isOperator(".AND.")) {
            const Token op = current();
            ++mPos;
            NodePtr right = parseNot();
            if (!right)
                return nullptr;
            if (!checkLogical(*left, op) || !checkLogical(*right, op))
                return nullptr;
            left = checked(binary(Op::And, 'L', op.position, std::move(left), std::move(right)));
        }
        return left;
    }

    NodePtr parseNot()
    {
        // The method calls itself so that ".NOT. .NOT. A" works, which is why it needs the guard.
        // After a comparison sign this level is not reached, so "A = .NOT. B" fails and needs
        // brackets around ".NOT. B".
        if (isOperator(".NOT.") || isOperator("!")) {
            const Token op = current();
            ++mPos;
            const NestingGuard guard(mNesting);
            if (tooDeep(op.position))
                return nullptr;
            NodePtr operand = parseNot();
            if (!operand || !checkLogical(*operand, op))
                return nullptr;
            NodePtr node = makeNode(Op::Not, 'L', op.position);
            node->children.push_back(std::move(operand));
            return checked(std::move(node));
        }
        return parseComparison();
    }

    bool checkLogical(const Node &operand, const Token &op)
    {
        if (operand.type == 'L')
            return true;
        fail(op.position, QStringLiteral("\"%1\" verlangt logische Werte, nicht %2")
                              .arg(op.text, typeName(operand.type)));
        return false;
    }

    NodePtr parseComparison()
    {
        NodePtr left = parseSum();
        // Comparisons chain from the left, and each result is a logical value: "1 < 2 = .T."
        // becomes Equal(Less(1, 2), .T.) and passes the type check.
        while (left && current().kind == Tok::Operator) {
            const Token op = current();
            Op kind;
            if (op.text == u"=")
                kind = Op::Equal;
            else if (op.text == u"==")
                kind = Op::ExactEqual;
            else if (op.text == u"<>" || op.text == u"#" || op.text == u"!=")
                kind = Op::NotEqual;
            else if (op.text == u"<")
                kind = Op::Less;
            else if (op.text == u"<=")
                kind = Op::LessEqual;
            else if (op.text == u">")
                kind = Op::Greater;
            else if (op.text == u">=")
                kind = Op::GreaterEqual;
            else if (op.text == u"$")
                kind = Op::Contains;
            else
                break;
            // The position moves on only after the operator is known to be a comparison. For .AND.
            // the loop was left before this line, so parseAnd() still finds the token.
            ++mPos;
            NodePtr right = parseSum();
            if (!right)
                return nullptr;
            // Nothing is converted implicitly: a date against a text is refused and needs CTOD or
            // DTOS on one side.
            if (left->type != right->type) {
                return fail(op.position, QStringLiteral("\"%1\" vergleicht %2 mit %3")
                                             .arg(op.text, typeName(left->type), typeName(right->type)));
            }
            if (kind == Op::Contains && left->type != 'C')
                return fail(op.position, QStringLiteral("\"$\" verlangt Texte, nicht %1").arg(typeName(left->type)));
            // Logical values have no order here, so just the three tests for equal and unequal are
            // allowed.
            if (left->type == 'L' && kind != Op::Equal && kind != Op::ExactEqual && kind != Op::NotEqual) {
                return fail(op.position,
                            QStringLiteral("logische Werte lassen sich mit \"%1\" nicht vergleichen").arg(op.text));
            }
            left = checked(binary(kind, 'L', op.position, std::move(left), std::move(right)));
        }
        return left;
    }

    NodePtr parseSum()
    {
        NodePtr left = parseProduct();
        while (left && (isOperator("+") || isOperator("-"))) {
            const Token op = current();
            ++mPos;
            NodePtr right = parseProduct();
            if (!right)
                return nullptr;
            // Two numbers, or two texts with "+", are the accepted pairs. Subtracting texts or
            // adding a number to a date ends in the error branch.
            if (left->type == 'N' && right->type == 'N') {
                left = checked(binary(op.text == u"+" ? Op::Add : Op::Subtract, 'N', op.position,
                                      std::move(left), std::move(right)));
            } else if (op.text == u"+" && left->type == 'C' && right->type == 'C') {
                // The first "+" wraps the left text in a Concat node and later ones append to it,
                // so "A"+"B"+"C" is one node with three children. A long key built from many
                // fields thus adds no depth per part. A bracketed sum on the right stays a child
                // of its own.
                if (left->op != Op::Concat) {
                    NodePtr concat = makeNode(Op::Concat, 'C', op.position);
                    concat->length = left->length;
                    concat->fixedLength = left->fixedLength;
                    concat->children.push_back(std::move(left));
                    left = std::move(concat);
                }
                // The nominal length is the running sum, so fields of width 5 and 8 give 13. One
                // part without a fixed length makes the whole join variable. Both values must be
                // read before right is moved away.
                left->length += right->length;
                left->fixedLength = left->fixedLength && right->fixedLength;
                left->children.push_back(std::move(right));
                left = checked(std::move(left));
            } else {
                return fail(op.position, QStringLiteral("\"%1\" passt nicht zu %2 und %3")
                                             .arg(op.text, typeName(left->type), typeName(right->type)));
            }
        }
        return left;
    }

    NodePtr parseProduct()
    {
        NodePtr left = parseUnary();
        while (left && (isOperator("*") || isOperator("/"))) {
            const Token op = current();
            ++mPos;
            NodePtr right = parseUnary();
            if (!right)
                return nullptr;
            // Only the types are checked. A zero divisor passes, even as a constant, because
            // division by zero is reported during evaluation.
            if (left->type != 'N' || right->type != 'N') {
                return fail(op.position, QStringLiteral("\"%1\" passt nicht zu %2 und %3")
                                             .arg(op.text, typeName(left->type), typeName(right->type)));
            }
            left = checked(binary(op.text == u"*" ? Op::Multiply : Op::Divide, 'N', op.position,
                                  std::move(left), std::move(right)));
        }
        return left;
    }

    NodePtr parseUnary()
    {
        if (isOperator("-") || isOperator("+")) {
            const Token op = current();
            ++mPos;
            const NestingGuard guard(mNesting);
            if (tooDeep(op.position))
                return nullptr;
            NodePtr operand = parseUnary();
            if (!operand)
                return nullptr;
            if (operand->type != 'N')
                return fail(op.position, QStringLiteral("\"%1\" verlangt eine Zahl, nicht %2")
                                             .arg(op.text, typeName(operand->type)));
            // A unary plus leaves no node: the operand itself is returned, so "+5" is still a
            // constant.
            if (op.text == u"+")
                return operand;
            if (isConstant(*operand)) { // fold, so that "-1" stays a constant argument
                // The type check above guarantees that number is the member in use. Brackets leave
                // no node either, so "-(5)" folds as well. The position moves to the sign, so that
                // later messages point at the start of the argument.
                operand->constant.number = -operand->constant.number;
                operand->position = op.position;
                return operand;
            }
            NodePtr node = makeNode(Op::Negate, 'N', op.position);
            node->children.push_back(std::move(operand));
            return checked(std::move(node));
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        const Token token = current();
        switch (token.kind) {
        case Tok::Number: {
            ++mPos;
            NodePtr node = makeNode(Op::Constant, 'N', token.position);
            node->constant.number = token.number;
            return node;
        }
        case Tok::String: {
            ++mPos;
            NodePtr node = makeNode(Op::Constant, 'C', token.position);
            node->constant.text = token.text;
            // The length counts the characters between the quotes. fixedLength keeps its default
            // of true, so a constant doesn't make a join variable.
            node->length = int(token.text.size());
            return node;
        }
        case Tok::Logical: {
            ++mPos;
            NodePtr node = makeNode(Op::Constant, 'L', token.position);
            node->constant.logical = token.logical;
            return node;
        }
        // Brackets restart at the loosest level and hand the inner node back unchanged, so the
        // tree keeps no trace of them.
        case Tok::LeftParen: {
            ++mPos;
            const NestingGuard guard(mNesting);
            if (tooDeep(token.position))
                return nullptr;
            NodePtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (current().kind != Tok::RightParen)
                return fail(current().position, QStringLiteral("\")\" fehlt"));
            ++mPos;
            return inner;
        }
        case Tok::Identifier:
            ++mPos;
            // The bracket decides between function and field, so a field named LEFT can be used
            // beside the function LEFT(). Blanks before the bracket don't matter, as lex() has
            // skipped them.
            if (current().kind == Tok::LeftParen)
                return parseCall(token);
            return field(token);
        case Tok::End:
            return fail(token.position, QStringLiteral("der Ausdruck endet unerwartet"));
        // Arrives here with an operator, a comma or a closing bracket where a value should start,
        // for example the bracket in "STR(1,)".
        default:
            return fail(token.position, QStringLiteral("unerwartetes \"%1\"").arg(describe(token)));
        }
    }

    NodePtr field(const Token &name)
    {
        // The first field with a matching name wins. The node stores its index, so the name isn't
        // looked up again.
        for (int i = 0; i < mStructure.size(); ++i) {
            const FieldSpec &spec = mStructure[i];
            if (spec.name.compare(name.text, Qt::CaseInsensitive) != 0)
                continue;
            const char type = languageType(spec.type);
            // An unsupported type is an error only when the expression names that field; other
            // fields of the table don't matter.
            if (type == 0) {
                return fail(name.position, QStringLiteral("das Feld \"%1\" hat den nicht unterstützten Typ %2")
                                               .arg(spec.name, QString(QLatin1Char(spec.type))));
            }
            NodePtr node = makeNode(Op::Field, type, name.position);
            node->fieldIndex = i;
            node->fieldType = spec.type;
            node->fieldWidth = spec.width;
            // A memo has no nominal length: it stays at the 0 from makeNode() and is marked
            // variable. Number and date fields keep the 8 set there, whatever the field's width.
            if (spec.type == 'M') {
                node->fixedLength = false;
            } else if (type == 'C') {
                node->length = spec.width;
                node->constant.text = QString(spec.width, QLatin1Char(' ')); // the blank value
            }
            return node;
        }
        return fail(name.position, QStringLiteral("unbekanntes Feld \"%1\"").arg(name.text));
    }

    NodePtr parseCall(const Token &name)
    {
        // The name is looked up before the arguments are read, so an unknown function is reported
        // even when its arguments also contain errors.
        const FunctionInfo *info = findFunction(name.text);
        if (!info)
            return fail(name.position, QStringLiteral("unbekannte Funktion \"%1\"").arg(name.text));
        const QString upperName = QLatin1String(info->name);
        ++mPos; // (
        const NestingGuard guard(mNesting);
        if (tooDeep(name.position))
            return nullptr;
        std::vector<NodePtr> args;
        // An empty list is accepted here and left to the count check, which lets RECNO() pass.
        // After a comma another argument must follow.
        if (current().kind != Tok::RightParen) {
            while (true) {
                NodePtr arg = parseOr();
                if (!arg)
                    return nullptr;
                args.push_back(std::move(arg));
                if (current().kind == Tok::Comma) {
                    ++mPos;
                    continue;
                }
                break;
            }
        }
        if (current().kind != Tok::RightParen)
            return fail(current().position, QStringLiteral("\")\" fehlt"));
        ++mPos;
        const int count = int(args.size());
        // typedCall() relies on this check: it indexes the signature by argument and reads the
        // second and third argument of IIF without testing how many there are.
        if (count < info->minArgs || count > info->maxArgs) {
            QString expected;
            if (info->minArgs == info->maxArgs)
                expected = info->minArgs == 1 ? QStringLiteral("1 Argument")
                                              : QStringLiteral("%1 Argumente").arg(info->minArgs);
            else
                expected = QStringLiteral("%1 bis %2 Argumente").arg(info->minArgs).arg(info->maxArgs);
            return fail(name.position,
                        QStringLiteral("%1 erwartet %2, nicht %3").arg(upperName, expected).arg(count));
        }
        return typedCall(*info, upperName, name.position, std::move(args));
    }

    // Checks the argument types of a call and sets the result type and length.
    NodePtr typedCall(const FunctionInfo &info, const QString &name, int position, std::vector<NodePtr> args)
    {
        // Expected argument types, one letter per argument; '*' is any type.
        const char *signature = "";
        // Text is the default result, so the cases name resultType only where it differs. IIF
        // replaces it further down with the type of its branches.
        char resultType = 'C';
        switch (info.op) {
        case Op::Upper: case Op::Lower: case Op::RTrim: case Op::LTrim: case Op::AllTrim:
            signature = "C"; break;
        case Op::Substr: signature = "CNN"; break;
        case Op::Left: case Op::Right: signature = "CN"; break;
        case Op::Str: signature = "NNN"; break;
        case Op::Val: signature = "C"; resultType = 'N'; break;
        case Op::Dtos: case Op::Dtoc: signature = "D"; break;
        case Op::Ctod: signature = "C"; resultType = 'D'; break;
        case Op::PadR: case Op::PadL: signature = "CNC"; break;
        case Op::Iif: signature = "L**"; break;
        case Op::Empty: signature = "*"; resultType = 'L'; break;
        case Op::Deleted: resultType = 'L'; break;
        case Op::RecNo: resultType = 'N'; break;
        default: break;
        }
        // Optional arguments come last in the signatures, so a shorter call just checks the first
        // letters: STR(X, 8) uses two of "NNN".
        for (size_t i = 0; i < args.size(); ++i) {
            const char expected = signature[i];
            if (expected != '*' && args[i]->type != expected) {
                return fail(args[i]->position, QStringLiteral("Argument %1 von %2 muss %3 sein, nicht %4")
                                                   .arg(i + 1)
                                                   .arg(name, typeName(expected), typeName(args[i]->type)));
            }
        }
        // The result type has to be known before any record is read, so both branches must agree:
        // IIF(A, 1, "x") is refused.
        if (info.op == Op::Iif) {
            if (args[1]->type != args[2]->type) {
                return fail(args[2]->position, QStringLiteral("IIF verlangt zwei Zweige gleichen Typs, nicht %1 und %2")
                                                   .arg(typeName(args[1]->type), typeName(args[2]->type)));
            }
            resultType = args[1]->type;
        }
        // The signature has already made the third argument a text; this adds that it is a
        // constant of one character. A field or a computed text is refused even if it would give
        // one character.
        if ((info.op == Op::PadR || info.op == Op::PadL) && args.size() == 3
            && !(isConstant(*args[2]) && args[2]->constant.text.size() == 1)) {
            return fail(args[2]->position,
                        QStringLiteral("das Füllzeichen von %1 muss ein Text aus einem Zeichen sein").arg(name));
        }

        NodePtr node = makeNode(info.op, resultType, position);
        // The length must be worked out before the next statement moves args into the node and
        // leaves the vector empty.
        if (resultType == 'C')
            nominalLength(*node, args);
        node->children = std::move(args);
        return checked(std::move(node));
    }

    static std::optional<double> constantNumber(const std::vector<NodePtr> &args, size_t index)
    {
        // An absent argument and a computed one both give nullopt; callers that must tell them
        // apart look at args.size(). The index has to name a numeric argument, since number is
        // read without a type check.
        if (index < args.size() && isConstant(*args[index]))
            return args[index]->constant.number;
        return std::nullopt;
    }

    // The length an index key of the call has: what the xBase engines
    // get when they evaluate the key on a record of blank fields.
    static void nominalLength(Node &node, const std::vector<NodePtr> &args)
    {
        // Starts with the length of the first argument, and the cases then override it. Every
        // function with a text result takes at least one argument, so the cases can use text
        // without a null test.
        const Node *text = args.empty() ? nullptr : args[0].get();
        const int textLength = text ? text->length : 0;
        node.fixedLength = text ? text->fixedLength : true;
        node.length = textLength;
        switch (node.op) {
        case Op::Substr: {
            const std::optional<double> start = constantNumber(args, 1);
            const std::optional<double> count = constantNumber(args, 2);
            // The probe is a blank text of the nominal length, cut by the same substr() that
            // applies the rules for zero and negative starts. For a field of width 10 and start -3
            // it gives 3.
            if (start && text->fixedLength) {
                const QString probe(textLength, QLatin1Char(' '));
                node.length = int(xbase::substr(probe, *start, count.value_or(-1), args.size() == 3).size());
            }
            // A constant count caps the length. SUBSTR(F, 9, 4) on width 10 has 2 characters left
            // after the start, so min(2, 4) = 2. With a memo nothing is known about the rest, and
            // the count itself becomes the length.
            if (count) {
                // Clamping comes before the cast, because converting a double beyond the range of
                // int is undefined. A negative count becomes 0.
                const int wanted = std::max(0, int(std::trunc(std::clamp(*count, -1e6, 1e6))));
                node.length = text->fixedLength ? std::min(node.length, wanted) : wanted;
                node.fixedLength = true;
            }
            break;
        }
        case Op::Left:
        case Op::Right:
        case Op::PadR:
        case Op::PadL:
            if (const std::optional<double> count = constantNumber(args, 1)) {
                const int wanted = std::max(0, int(std::trunc(std::clamp(*count, -1e6, 1e6))));
                const bool pads = node.op == Op::PadR || node.op == Op::PadL;
                // A cut cannot lengthen a text of known length, but padding can: for a field of
                // width 10, LEFT(F, 20) has length 10 and PADR(F, 20) has 20. A count that isn't
                // constant leaves the length and fixedness of the text.
                node.length = (pads || !text->fixedLength) ? wanted : std::min(textLength, wanted);
                node.fixedLength = true;
            }
            break;
        case Op::Str: {
            node.fixedLength = true;
            node.length = 10;
            // Follows the defaults of str(): without a width, or with one below 1, the length is
            // 10. STR(X, 8, 2) gives 8, as the decimals lie within the width. A computed width
            // keeps 10 but marks the result as variable.
            if (args.size() >= 2) {
                const std::optional<double> width = constantNumber(args, 1);
                if (width && *width >= 1)
                    node.length = int(std::min(*width, 1e6));
                node.fixedLength = width.has_value();
            }
            break;
        }
        case Op::Dtos:
            node.fixedLength = true;
            node.length = 8;
            break;
        case Op::Dtoc:
            node.fixedLength = true;
            node.length = 10;
            break;
        case Op::Iif:
            // The longer branch counts, since either may supply the text: "AB" and "CDE" give 3.
            // One variable branch makes the result variable.
            node.length = std::max(args[1]->length, args[2]->length);
            node.fixedLength = args[1]->fixedLength && args[2]->fixedLength;
            break;
        default: // UPPER, LOWER and the trims keep the length of their text
            break;
        }
    }

    // The text and the structure are borrowed and must outlive the parser. parse() uses it as a
    // temporary within one statement, so its own arguments last long enough.
    const QString &mText;
    const Structure &mStructure;
    std::vector<Token> mTokens;
    // Index of the next unread token. It moves forward only; the grammar is read without
    // backtracking.
    size_t mPos = 0;
    int mNesting = 0;
    QString mError;
};

} // namespace

// The finished tree keeps no reference to structure, just field indexes, type letters and widths
// copied from it. It therefore fits only a table with the same field layout.
std::unique_ptr<Expression::Node> parse(const QString &text, const Structure &structure, QString *error)
{
    return Parser(text, structure).run(error);
}

} // namespace dbf::expr
