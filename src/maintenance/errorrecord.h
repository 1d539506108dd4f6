// The error record that reaches the central error handler: what failed, where
// and how the failing operation may go on. The table engine, the file layer
// and the event loop fill one and hand it to MYDEFERROR; the property names
// are those the handler and its dialog read.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Generic error codes: the kind of failure, whichever layer raised it.
namespace GenCode {
inline constexpr int None = 0;
inline constexpr int Argument = 1;
inline constexpr int Bound = 2;
inline constexpr int StringOverflow = 3;
inline constexpr int NumericOverflow = 4;
inline constexpr int ZeroDivide = 5;
inline constexpr int NumericError = 6;
inline constexpr int Memory = 11;
inline constexpr int NoFunction = 12;
inline constexpr int NoMethod = 13;
inline constexpr int UndefinedVariable = 14;
inline constexpr int Create = 20;
inline constexpr int Open = 21;
inline constexpr int Close = 22;
inline constexpr int Read = 23;
inline constexpr int Write = 24;
inline constexpr int Print = 25;
inline constexpr int Unsupported = 30;
inline constexpr int Limit = 31;
inline constexpr int Corruption = 32;
inline constexpr int DataType = 33;
inline constexpr int DataWidth = 34;
inline constexpr int NoTable = 35;
inline constexpr int NoOrder = 36;
inline constexpr int Shared = 37;
inline constexpr int Unlocked = 38;
inline constexpr int ReadOnly = 39;
inline constexpr int AppendLock = 40;
inline constexpr int Lock = 41;
inline constexpr int Exception = 50;
} // namespace GenCode

// Operating-system codes the handler looks at (Windows numbering, which the
// table engine reports for compatibility).
namespace OsCode {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int SharingViolation = 32;
inline constexpr int LockViolation = 33;
} // namespace OsCode

// Value types of arguments and substitutes.
namespace ValueType {
inline constexpr int None = 0;
inline constexpr int Integer = 1;
inline constexpr int Date = 2;
inline constexpr int Float = 3;
inline constexpr int Array = 5;
inline constexpr int Object = 6;
inline constexpr int Text = 7;
inline constexpr int Logical = 8;
inline constexpr int CodeBlock = 9;
inline constexpr int Symbol = 10;
inline constexpr int Pointer = 18;
} // namespace ValueType

struct ErrorRecord {
    int GENCODE = GenCode::None;
    int OSCODE = 0;
    int SUBCODE = 0;
    QString SUBCODETEXT;
    int SEVERITY = 2;           // 1 warning, 2 and 3 errors
    bool CANDEFAULT = false;    // the operation can fail with its failure value
    bool CANRETRY = false;
    bool CANSUBSTITUTE = false;
    int SUBSTITUTETYPE = ValueType::None;
    QString DESCRIPTION;
    QString SUBSYSTEM;
    QString OPERATION;
    QString FUNCSYM;
    QString FILENAME;
    QString ARG;
    int ARGTYPE = ValueType::None;
    int ARGNUM = 0;
    int ARGTYPEREQ = ValueType::None;

    // Program counters of the place where the error arose, innermost first,
    // when it was captured there (an exception remembers where it was
    // thrown). Without it the handler takes the stack of its caller.
    std::optional<std::vector<std::uintptr_t>> origin;
};

// Upper-case standard text of a generic code; empty for 0 and unknown codes.
QString genericCodeText(int genCode);

// German name of a value type; "Unbekannt" for numbers without a name.
QString valueTypeName(int type);

// The error text of the error dialog and the log: labelled lines, each ended
// by CR LF.
QString ERRORMESSAGE(const ErrorRecord &error);
