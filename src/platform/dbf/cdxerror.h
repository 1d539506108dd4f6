// Errors of the compound index layer. Every operation on a CDX file returns
// either its value or one of these; nothing throws. A damaged file (pages
// outside the file, loops, keys out of order, a key length that disagrees
// with the tag) is always Corrupt, so that callers can rebuild the index
// instead of trusting it.
#pragma once

#include "platform/system/result.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace dbf {

struct CdxError {
    enum class Kind {
        Io,       // the operating system refused a read, write or open
        Corrupt,  // the file is not a sound compound index
        Invalid,  // the caller asked for something impossible (bad key length, no such tag)
        Locked,   // the index lock could not be taken
    };
    Kind kind = Kind::Invalid;
    QString message;   // German, names the file
    int osCode = 0;    // errno for Io
};

// Either a value or an error.
template <typename T>
using CdxResult = BasicResult<T, CdxError>;

// Success or an error, for operations without a value.
using CdxStatus = BasicStatus<CdxError>;

} // namespace dbf
