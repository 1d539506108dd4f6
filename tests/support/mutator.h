// Mutated copies of a seed for the fuzz tests of our readers: bits flipped,
// bytes set, ranges cut out, repeated or moved, tokens of the format put in,
// and the seed cut short. A fixed seed makes a run repeatable; a time budget
// (at most 30 s of inputs) keeps the suite short, so a slow machine tries
// fewer inputs, never other ones.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>

namespace qvtest {

class Mutator {
public:
    // tokens: pieces of the format worth inserting (tags, keys, magic bytes).
    explicit Mutator(quint32 seed, QList<QByteArray> tokens = {}) : mRandom(seed), mTokens(std::move(tokens)) {}

    int below(int n) { return n <= 0 ? 0 : int(mRandom.bounded(quint32(n))); }

    // One mutated copy of seed, with one to four changes.
    QByteArray mutate(const QByteArray &seed)
    {
        QByteArray bytes = seed;
        for (int changes = 1 + below(4); changes > 0; --changes) {
            const int size = int(bytes.size());
            const int at = below(size + 1);
            switch (below(8)) {
            case 0: // a flipped bit
                if (size)
                    bytes[qMin(at, size - 1)] = char(bytes[qMin(at, size - 1)] ^ char(1 << below(8)));
                break;
            case 1: // a byte set to an edge value
                if (size)
                    bytes[qMin(at, size - 1)] = "\x00\x01\x7f\x80\xff<>\"&="[below(10)];
                break;
            case 2: // a range cut out
                bytes.remove(at, 1 + below(qMin(64, size - at + 1)));
                break;
            case 3: // a range repeated
                if (size) {
                    const QByteArray piece = bytes.mid(at, 1 + below(128));
                    bytes.insert(below(size + 1), piece.repeated(1 + below(8)));
                }
                break;
            case 4: // a token put in
            case 5:
                if (!mTokens.isEmpty())
                    bytes.insert(at, mTokens.at(below(int(mTokens.size()))));
                break;
            case 6: // a digit run made huge or negative
                bytes.insert(at, below(2) ? QByteArray("99999999999999999999") : QByteArray("-1"));
                break;
            default: // cut short
                bytes.truncate(at);
                break;
            }
        }
        return bytes;
    }

    // True while the budget lasts and fewer than maxInputs were made.
    bool more(int made, qint64 budgetMs = 30000, int maxInputs = 1 << 30)
    {
        if (!mClock.isValid())
            mClock.start();
        return made < maxInputs && mClock.elapsed() < budgetMs;
    }

private:
    QRandomGenerator mRandom;
    QList<QByteArray> mTokens;
    QElapsedTimer mClock;
};

} // namespace qvtest
