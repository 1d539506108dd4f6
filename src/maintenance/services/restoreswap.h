// The all-or-nothing exchange of the data folder's files for those of a
// backup archive.
//
// The restore first takes the data folder's restore lock (restorelock.h),
// so that every workstation sees it running, and holds every live table
// exclusively, so that nobody writes into a table about to be replaced.
// The archive is unpacked into a staging folder inside the data folder (so
// on its file system), every entry read with its CRC and the password,
// within limits of size; every staged table must be read whole (each record
// and each memo), QVPW_HS.DBF among them. Only then the live files move
// into a dated safety folder "_vor_Ruecksicherung_<stamp>" and the staged
// files move in. A journal beside them, written and flushed before the
// first move, lets the next start undo an exchange that was cut short (see
// recover). Any failure leaves the data folder as it was; after success the
// safety folder stays.
//
// One spelling per file: a name counts as present in any letter case, both
// when a staged file moves in and when a kept one moves back.
#pragma once

#include "platform/zip/ziparchive.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace restoreswap {

// The steps a test can make fail (index: the number of the move).
enum class Step { Unpack, Check, Journal, MoveOut, MoveIn, Commit };

struct Hooks {
    // Called before each step (the restore lock and the tables are held by
    // then); returning true makes the step fail.
    std::function<bool(Step step, int index)> fail;
    // Replaces the limits of the unpack (tests).
    std::optional<ziparchive::ReadLimits> limits;
};

struct Outcome {
    bool ok = false;
    bool othersActive = false;  // refused since another process holds a table
    QString message;            // German reason when not ok
    QString safetyFolder;       // full path after success
};

// The refusal while another process holds a table of the data folder.
QString othersActiveText();

// What the unpack of a restore may write: 256 MiB a member, 2 GiB in all,
// or the data folder's free space less a margin when that is smaller.
ziparchive::ReadLimits extractionLimits(const QString &dataFolder);

Outcome restoreInto(const QString &dataFolder, const QString &archive, const QByteArray &password,
                    const QDateTime &now, const Hooks &hooks = {});

enum class Recovery {
    None,        // no journal
    InProgress,  // another process runs an exchange right now
    Restored,    // a cut-short exchange was undone
    Failed       // it could not be undone; the journal stays for the next try
};
// Undoes an exchange that was cut short (run at start-up before anything
// else uses the data folder); removes a staging folder left behind by a
// restore that no process runs any more. InProgress while another process
// holds the restore lock: its staging folder and journal stay untouched.
// A journal without its header line (the restore died while writing it)
// means that nothing has moved: it goes with the staging folder.
Recovery recover(const QString &dataFolder);
// The message when recover failed: the old files wait in the safety folder.
QString recoveryFailedText(const QString &dataFolder);
// The message when a restore of another process still runs.
QString restoreRunningText();
// The start-up's step before anything uses the data folder: recover, and
// when the start cannot go on, the user is told why. True when it may.
bool recoverBeforeStart(const QString &dataFolder);

} // namespace restoreswap
