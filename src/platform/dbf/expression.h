// The restricted xBase expression language of index keys and filters.
//
// An expression is compiled once against a table's structure (field names
// are bound to field positions, types are checked) and then evaluated on
// records through a RecordContext. Nothing is ever executed beyond the
// operators and functions listed in expression.cpp: an unknown function, a
// field that the table lacks or a type mismatch is a compile error.
//
// Values are those of the table engine: QString for character and memo
// results, double for numbers, QDate for dates (a null QDate for a blank
// date), bool for logicals. A blank field (an invalid QVariant from the
// context) reads as the blank value of its type: blanks for text, 0, the
// blank date, .F.
#pragma once

#include "platform/dbf/dbfstructure.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace dbf {

// What an expression reads of the current record.
class RecordContext {
public:
    virtual ~RecordContext() = default;
    // Value of the field at position index (0-based, in structure order);
    // an invalid QVariant for a blank numeric, date or logical field.
    virtual QVariant fieldValue(int index) const = 0;
    // Record number (1-based) for RECNO().
    virtual int recordNumber() const = 0;
    // Deletion mark for DELETED().
    virtual bool isDeleted() const = 0;
};

class Expression {
public:
    // Compiles text against structure. Returns nothing and sets *error to a
    // German message naming the problem when the text is not a valid
    // expression of the supported language, in the form
    //   Fehler im Ausdruck "<text>" an Position <n>: <problem>.
    // (<n> counts characters from 1). An empty text is an error too: an
    // empty FOR condition means "no condition" and is not compiled.
    static std::optional<Expression> compile(const QString &text, const Structure &structure,
                                             QString *error = nullptr);

    // Evaluates on a record. Run-time problems that compile cannot see
    // (a date out of range, a division by zero) give the blank value of the
    // result type.
    QVariant evaluate(const RecordContext &record) const;

    // 'C', 'N', 'D' or 'L'.
    char resultType() const;
    // For 'C': the length of every result (results are padded or cut to it),
    // as index keys need it; 0 when a memo text feeds the result, whose
    // length then varies and is left as it is; for 'N' and 'D': 8; for 'L': 1.
    int resultLength() const;
    // The text it was compiled from.
    QString text() const;

    // Evaluates a logical expression; false for any other result type.
    bool isTrue(const RecordContext &record) const;

    // What the value depends on: the fields (0-based positions, each once,
    // ascending) and whether the record number or the deletion mark.
    struct Inputs {
        std::vector<int> fields;
        bool recordNumber = false;
        bool deletionMark = false;
    };
    Inputs inputs() const;
    // When the value is nothing but character fields and STR() of number
    // fields joined ("R + STR(SCHNITT, 3, 1) + NAME"), its parts in order:
    // a character field's code-page bytes are its part of the value, a STR()
    // part is the text xbase::str() makes of the field's number with the
    // part's width and decimals (constants of the expression). Nothing for
    // any other expression.
    struct JoinedPart {
        int field = -1;
        bool str = false;
        int width = 10;
        int decimals = 0;
    };
    std::optional<std::vector<JoinedPart>> joinedParts() const;
    // The field, when the value is nothing but one number field.
    std::optional<int> numberField() const;

    Expression(const Expression &) = default;
    Expression &operator=(const Expression &) = default;
    ~Expression();

    struct Node;

private:
    Expression() = default;
    std::shared_ptr<const Node> mRoot;
    QString mText;
};

} // namespace dbf
