// Signatures of update files: every file fetched from the update address
// has a detached Ed25519 signature "<name>.sig" beside it (64 bytes, raw or
// base64), made with the maker's secret key. The public key is the
// installation file's UpdateSchluessel (base64 or hex of 32 bytes); it is
// never read from the data folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace updatesignature {

// The key bytes of a configured key text; nothing for an empty or malformed one.
std::optional<QByteArray> parsePublicKey(const QString &text);
// The installation's key; nothing when none (or a malformed one) is configured.
std::optional<QByteArray> installedKey();
// The signature bytes of a .sig file's content.
std::optional<QByteArray> parseSignature(const QByteArray &content);

// True when signaturePath holds a valid signature of the file at path.
bool verifyFile(const QString &path, const QString &signaturePath, const QByteArray &publicKey);
// True when signaturePath holds a valid signature of content, a file's bytes
// read once so that what is checked is what is used.
bool verifyData(const QByteArray &content, const QString &signaturePath, const QByteArray &publicKey);

// The signature file's name for a file: "<name>.sig".
QString signatureNameFor(const QString &name);

} // namespace updatesignature
