/*
 * Verifies detached libsodium signatures over bytes in memory or over a file, and parses the keys
 * and signatures this needs. Both verify functions first get the signature through readSignature,
 * which also prepares the library and checks the key's length. Whatever cannot be read or parsed
 * ends as false, just like a wrong signature.
 */
#include "updatesignature.h"

#include "base/installation.h"

#include <QFile>

#include <sodium.h>

namespace updatesignature {

namespace {

// Accepts hexadecimal or Base64 text and insists on the exact decoded size. A 32-byte key is 64
// hexadecimal digits; read as Base64 these would give 48 bytes, so the two forms cannot be
// confused.
std::optional<QByteArray> decodeFixed(const QByteArray &text, qsizetype size)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.size() == size * 2) {
        const QByteArray hex = QByteArray::fromHex(trimmed);
        // fromHex() skips invalid characters, so the result is turned back into text and compared
        // with the input.
        if (hex.size() == size && hex.toHex().compare(trimmed.toLower()) == 0)
            return hex;
    }
    const auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == size)
        return decoded.decoded;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> parsePublicKey(const QString &text)
{
    return decodeFixed(text.toLatin1(), crypto_sign_PUBLICKEYBYTES);
}

std::optional<QByteArray> installedKey()
{
    return parsePublicKey(installation::updatePublicKey());
}

std::optional<QByteArray> parseSignature(const QByteArray &content)
{
    // Raw signatures are returned before decodeFixed can trim them, since their first or last byte
    // may happen to equal a blank or line end.
    if (content.size() == crypto_sign_BYTES)
        return content;
    return decodeFixed(content, crypto_sign_BYTES);
}

std::optional<QByteArray> readSignature(const QString &signaturePath, const QByteArray &publicKey)
{
    // sodium_init() may be called repeatedly; only a negative result is a failure. The key's
    // length is checked here because the verify call takes a bare pointer and reads a fixed number
    // of bytes from it.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return std::nullopt;
    QFile signatureFile(signaturePath);
    if (!signatureFile.open(QIODevice::ReadOnly) || signatureFile.size() > 4096)
        return std::nullopt;
    return parseSignature(signatureFile.readAll());
}

bool verifyData(const QByteArray &content, const QString &signaturePath, const QByteArray &publicKey)
{
    const std::optional<QByteArray> signature = readSignature(signaturePath, publicKey);
    if (!signature)
        return false;
    // Gives the library a valid address for empty content; with length 0 the byte is not part of
    // the message.
    static const uchar empty = 0;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                       content.isEmpty() ? &empty : reinterpret_cast<const uchar *>(content.constData()),
                                       quint64(content.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
           == 0;
}

bool verifyFile(const QString &path, const QString &signaturePath, const QByteArray &publicKey)
{
    const std::optional<QByteArray> signature = readSignature(signaturePath, publicKey);
    if (!signature)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // Mapping spares a copy of a large file. If it fails, the file is read whole, and a short read
    // is refused. file and content must both outlive the verify call, because data points into one
    // of them.
    const uchar *data = size > 0 ? file.map(0, size) : nullptr;
    QByteArray content;
    if (size > 0 && !data) {
        content = file.readAll();
        if (content.size() != size)
            return false;
        data = reinterpret_cast<const uchar *>(content.constData());
    }
    static const uchar empty = 0;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->constData()),
                                       data ? data : &empty, quint64(size),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
           == 0;
}

// The suffix is added to the full name, "version.inf" becoming "version.inf.sig", so a path keeps
// its folder and the signature lies beside its file.
QString signatureNameFor(const QString &name)
{
    return name + QStringLiteral(".sig");
}

} // namespace updatesignature
