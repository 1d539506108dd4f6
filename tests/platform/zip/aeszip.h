// Writes small WinZip AES archives byte by byte, as other zip programs do,
// so that the tests control every field: the AE-1 or AE-2 form, stored or
// deflated data, and where a byte is flipped afterwards.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QtEndian>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace aeszip {

struct Member {
    QString name;
    QByteArray content;
    bool deflated = false;
    int vendorVersion = 2;  // 1: AE-1 (CRC stored), 2: AE-2 (CRC field 0)
    int strength = 3;       // 1: AES-128, 2: AES-192, 3: AES-256
};

// Where the parts of one member's data lie in the archive.
struct Layout {
    qsizetype firstCipherByte = 0;
    qsizetype lastCipherByte = 0;
    qsizetype firstCodeByte = 0;
};

inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

inline void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Raw deflate data: qCompress's zlib stream without its length prefix,
// zlib header and checksum.
inline QByteArray rawDeflate(const QByteArray &data)
{
    const QByteArray z = qCompress(data, 9);
    return z.mid(4 + 2, z.size() - 4 - 2 - 4);
}

// The entry's encrypted data: salt, password verifier, ciphertext (AES in
// counter mode, little-endian counter from 1) and ten bytes of HMAC-SHA1.
inline QByteArray encrypt(const QByteArray &plain, const QByteArray &password, int strength, quint32 seed)
{
    const int keyBytes = 8 + 8 * strength;
    const int saltBytes = 4 + 4 * strength;
    QByteArray salt(saltBytes, '\0');
    QRandomGenerator random(seed);
    for (char &c : salt)
        c = char(random.bounded(256));
    std::array<unsigned char, 66> keys{};
    PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                           saltBytes, 1000, 2 * keyBytes + 2, keys.data());
    const EVP_CIPHER *cipher = strength == 1 ? EVP_aes_128_ecb() : strength == 2 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, cipher, nullptr, keys.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray ciphertext = plain;
    std::array<unsigned char, 16> counter{};
    std::array<unsigned char, 32> stream{};
    for (qsizetype at = 0; at < ciphertext.size(); at += 16) {
        for (int i = 0; i < 16 && ++counter[i] == 0; ++i) {
        }
        int n = 0;
        EVP_EncryptUpdate(ctx, stream.data(), &n, counter.data(), 16);
        for (qsizetype i = at; i < std::min<qsizetype>(at + 16, ciphertext.size()); ++i)
            ciphertext[i] = char(ciphertext[i] ^ stream[i - at]);
    }
    EVP_CIPHER_CTX_free(ctx);
    unsigned char code[EVP_MAX_MD_SIZE];
    unsigned int codeBytes = 0;
    HMAC(EVP_sha1(), keys.data() + keyBytes, keyBytes, reinterpret_cast<const unsigned char *>(ciphertext.constData()),
         size_t(ciphertext.size()), code, &codeBytes);
    return salt + QByteArray(reinterpret_cast<const char *>(keys.data() + 2 * keyBytes), 2) + ciphertext
           + QByteArray(reinterpret_cast<const char *>(code), 10);
}

// The archive; layouts (when given) receives where each member's parts lie.
inline QByteArray archive(const QList<Member> &members, const QByteArray &password, QList<Layout> *layouts = nullptr)
{
    QByteArray out, central;
    quint32 seed = 1;
    for (const Member &m : members) {
        const QByteArray name = m.name.toUtf8();
        const QByteArray data = m.deflated ? rawDeflate(m.content) : m.content;
        const QByteArray encrypted = encrypt(data, password, m.strength, seed++);
        const quint32 crc = m.vendorVersion == 1 ? crc32(m.content) : 0;
        QByteArray extra;
        put16(extra, 0x9901);
        put16(extra, 7);
        put16(extra, quint16(m.vendorVersion));
        extra.append("AE", 2);
        extra.append(char(m.strength));
        put16(extra, m.deflated ? 8 : 0);
        const auto common = [&](QByteArray &h) {
            put16(h, 51);              // version needed: AES
            put16(h, 0x0001 | 0x0800); // encrypted, UTF-8 name
            put16(h, 99);              // AES marker; the real method is in the extra field
            put16(h, 0x6000);          // 12:00:00
            put16(h, quint16(((2026 - 1980) << 9) | (3 << 5) | 2));
            put32(h, crc);
            put32(h, quint32(encrypted.size()));
            put32(h, quint32(m.content.size()));
            put16(h, quint16(name.size()));
            put16(h, quint16(extra.size()));
        };
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        common(out);
        out += name + extra;
        if (layouts) {
            const int saltBytes = 4 + 4 * m.strength;
            const qsizetype start = out.size();
            layouts->append({start + saltBytes + 2, start + encrypted.size() - 11, start + encrypted.size() - 10});
        }
        out += encrypted;
        put32(central, 0x02014b50);
        put16(central, 63);  // made by: MS-DOS, 6.3
        common(central);
        put16(central, 0);   // comment
        put16(central, 0);   // disk
        put16(central, 0);   // internal attributes
        put32(central, 0);   // external attributes
        put32(central, offset);
        central += name + extra;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(members.size()));
    put16(out, quint16(members.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace aeszip
