// The key check of a data folder's encryption at rest: a small file beside
// the data that tells whether a passphrase is the one the folder's data are
// encrypted with, without holding the key or anything it could be computed
// from more easily than by guessing the passphrase.
//
// Layout (76 bytes, numbers little endian):
//
//   offset  size  content
//        0     8  magic "QVKEYCHK"
//        8     1  format version (1)
//        9     1  key derivation algorithm (libsodium's Argon2id13 number)
//       10     2  reserved, 0
//       12     8  Argon2id operations limit
//       20     8  Argon2id memory limit in bytes
//       28    16  Argon2id salt (its own, not one of the data files')
//       44    32  verifier: keyed BLAKE2b of a fixed text under the key
//                 derived from the passphrase with that salt
//
// The file is written once, under a temporary name, flushed and then linked
// to its name without ever replacing one that exists.
#pragma once

#include "platform/system/fileencryption.h"

#include <QByteArray>
#include <QString>

namespace keycheck {

enum class Verdict {
    Matches,          // the passphrase is the folder's
    Differs,          // another passphrase
    Missing,          // no key check yet
    Damaged,          // the file cannot be read or is not a key check
    DerivationFailed, // the key cannot be derived (not enough memory)
};

// Compares passphrase with the key check at path.
Verdict check(const QString &path, const QByteArray &passphrase);

// Writes the key check of passphrase at path with the given limits. False
// when it cannot be written or a file of that name appeared meanwhile
// (which is then left as it is).
bool write(const QString &path, const QByteArray &passphrase,
           fileencryption::KdfLimits limits = fileencryption::defaultLimits());

} // namespace keycheck
