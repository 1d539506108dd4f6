// Two general text functions of the user-log area: TOKENIZER walks a text
// piece by piece between delimiters; GETTOKEN picks the n-th run of
// characters from a set. Nothing in the program needs them yet; they are
// kept for the log's readers.
#pragma once

#include <QString>
#include <QStringList>

class TOKENIZER {
public:
    // delimiter may be longer than one character; an empty one makes the
    // whole text one piece.
    explicit TOKENIZER(const QString &text, const QString &delimiter = QStringLiteral(","));

    // The piece from the current position to the next delimiter, which is
    // passed over; the rest of the text when no delimiter follows; "" once
    // the end is reached.
    QString TOKENNEXT();
    // The n-th piece (from 1) of the whole text, whatever the position;
    // "" when there are fewer pieces or n is below 1.
    QString TOKEN(int n) const;
    // Back to the start of the text.
    void RESET() { mPosition = 0; }
    // True when TOKENNEXT has nothing more to give.
    bool TOKENEND() const { return mPosition >= mText.size(); }
    // Every piece from the start, as TOKENNEXT gives them until the end
    // (so a delimiter at the very end adds no empty piece). The position stays.
    QStringList ASARRAY() const;

private:
    QString mText;
    QString mDelimiter;
    qsizetype mPosition = 0;
};

// The n-th run (from 1) of consecutive characters of text that all belong to
// characters; "" when there are fewer runs, n is below 1 or characters is empty.
// GETTOKEN("12.03.2026", 2, "0123456789") gives "03".
QString GETTOKEN(const QString &text, int n, const QString &characters);
