// Reading .xls workbooks through the helper program qvxlsread, a child
// process under resource limits. FreeXL, the only .xls library at hand,
// reads out of bounds on damaged files; in the child such a file costs the
// child, and the program sees a refused file. The helper lies beside the
// program; the environment variable QVPRUEF_XLS_READER names another one
// (the tests' build).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace office {

struct XlsChildLimits {
    int wallSeconds = 30;                    // then the child is killed
    int cpuSeconds = 20;                     // RLIMIT_CPU
    qint64 addressSpace = qint64(1) << 30;   // RLIMIT_AS (not under AddressSanitizer)
    qint64 outputBytes = qint64(64) << 20;   // read back at most this much
};

struct XlsChildResult {
    enum class Kind {
        Read,         // output holds the cells
        NotWorkbook,  // FreeXL refused the file
        Encrypted,
        NoSheet,
        TooLarge,     // more output than the limit
        Failed,       // crash, resource limit, time-out, malformed output
        Missing,      // the helper program could not be started
    };
    Kind kind = Kind::Failed;
    QByteArray output;
};

// The helper program to start.
QString xlsReaderProgram();

// Runs the helper on file, asking for the sheet named sheetName, else the
// one at sheetIndex (-1: the first).
XlsChildResult readXlsInChild(const QString &file, int sheetIndex, const QString &sheetName,
                              const XlsChildLimits &limits = {});

// Calls cell for each cell of a Read result's output (row and column from
// 0; kinds as the helper writes them: 1 integer, 2 number, 3 text, 4 date,
// 5 time). False when the output is malformed or cell returned false.
bool forEachXlsCell(const QByteArray &output,
                    const std::function<bool(quint32 row, quint16 column, char kind, QByteArrayView text)> &cell);

} // namespace office
