/*
 * XORs each UTF-16 unit of a text with a stream hashed from key and counter, so a second run with
 * the same key undoes the first.
 */
#include "textcipher.h"

#include <QByteArray>
#include <QtEndian>

#include <sodium.h>

QString FPCRYPT(const QString &text, const QString &key)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return text;
    const QByteArray keyBytes = key.toUtf8();
    QString result = text;
    unsigned char block[crypto_generichash_BYTES_MAX];
    // Starts as if the block were used up, so the first unit fetches a block; its 64 bytes then
    // serve 32 units.
    int used = int(sizeof block);
    quint64 counter = 0;
    for (QChar &unit : result) {
        if (used + 2 > int(sizeof block)) {
            unsigned char number[8];
            qToLittleEndian(counter++, number);
            crypto_generichash_state state;
            crypto_generichash_init(&state, nullptr, 0, sizeof block);
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(keyBytes.constData()),
                                      (unsigned long long)keyBytes.size());
            crypto_generichash_update(&state, number, sizeof number);
            crypto_generichash_final(&state, block, sizeof block);
            used = 0;
        }
        // Low byte first, like the counter, so the result does not depend on the machine's byte
        // order.
        const char16_t mask = char16_t(block[used] | (block[used + 1] << 8));
        used += 2;
        unit = QChar(char16_t(unit.unicode() ^ mask));
    }
    sodium_memzero(block, sizeof block);
    return result;
}
