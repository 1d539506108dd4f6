/*
 * Splits text in two ways: TOKENIZER advances a position from delimiter to delimiter, while
 * GETTOKEN scans for runs of wanted characters and keeps no state.
 */
#include "tokenizer.h"

TOKENIZER::TOKENIZER(const QString &text, const QString &delimiter) : mText(text), mDelimiter(delimiter) {}

QString TOKENIZER::TOKENNEXT()
{
    if (TOKENEND())
        return QString();
    // An empty delimiter would match at every position without advancing, so it is treated as not
    // found.
    const qsizetype next = mDelimiter.isEmpty() ? -1 : mText.indexOf(mDelimiter, mPosition);
    if (next < 0) {
        const QString rest = mText.mid(mPosition);
        mPosition = mText.size();
        return rest;
    }
    const QString piece = mText.mid(mPosition, next - mPosition);
    mPosition = next + mDelimiter.size();
    return piece;
}

QStringList TOKENIZER::ASARRAY() const
{
    // A separate walker starts at 0 and leaves this object's position alone. "a,,b," gives "a", ""
    // and "b".
    TOKENIZER walk(mText, mDelimiter);
    QStringList pieces;
    while (!walk.TOKENEND())
        pieces.append(walk.TOKENNEXT());
    return pieces;
}

QString TOKENIZER::TOKEN(int n) const
{
    const QStringList pieces = ASARRAY();
    return n >= 1 && n <= pieces.size() ? pieces.at(n - 1) : QString();
}

QString GETTOKEN(const QString &text, int n, const QString &characters)
{
    if (n < 1 || characters.isEmpty())
        return QString();
    int run = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!characters.contains(text.at(i))) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && characters.contains(text.at(i)))
            ++i;
        // Only whole runs are counted, so the scan stops at the n-th without looking at the rest.
        if (++run == n)
            return text.mid(start, i - start);
    }
    return QString();
}
