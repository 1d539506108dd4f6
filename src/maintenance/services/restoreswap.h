// The all-or-nothing exchange of the data folder's files for those of a
// backup archive.
//
// The archive is unpacked into a staging folder inside the data folder (so
// on its file system), every entry read with its CRC and the password; the
// tables must open with our engine, QVPW_HS.DBF among them. Only then the
// live files move into a dated safety folder "_vor_Ruecksicherung_<stamp>"
// and the staged files move in. A journal beside them, written and flushed
// before the first move and locked while the exchange runs, lets the next
// start undo an exchange that was cut short (see recover). Any failure
// leaves the data folder as it was; after success the safety folder stays.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace restoreswap {

// The steps a test can make fail (index: the number of the move).
enum class Step { Unpack, Check, Journal, MoveOut, MoveIn, Commit };

struct Hooks {
    // Called before each step; returning true makes the step fail.
    std::function<bool(Step step, int index)> fail;
};

struct Outcome {
    bool ok = false;
    QString message;       // German reason when not ok
    QString safetyFolder;  // full path after success
};

Outcome restoreInto(const QString &dataFolder, const QString &archive, const QByteArray &password,
                    const QDateTime &now, const Hooks &hooks = {});

enum class Recovery {
    None,        // no journal
    InProgress,  // another process runs an exchange right now
    Restored,    // a cut-short exchange was undone
    Failed       // it could not be undone; the journal stays for the next try
};
// Undoes an exchange that was cut short (run at start-up before the data
// folder is used); removes a staging folder left behind.
Recovery recover(const QString &dataFolder);
// The message when recover failed: the old files wait in the safety folder.
QString recoveryFailedText(const QString &dataFolder);

} // namespace restoreswap
