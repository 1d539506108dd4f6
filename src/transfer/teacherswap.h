// The teachers file replaced by the school-records program's copy: the three
// files Lehrer.dbf, Lehrer.cdx and Lehrer.fpt are taken as one set or not at
// all. They are copied beside the live files first and opened there to see
// that they belong together; only then are the live files moved aside and
// the new ones renamed into place, under a swap journal that the database
// check undoes after a crash between the renames. Any failure leaves the
// old set in place.
#pragma once

#include <QString>

#include <functional>

namespace transfer {

struct TeacherSwapResult {
    enum class Kind {
        Done,
        Missing,       // a file of the set is missing in the source folder (missingFile)
        OthersAtWork,  // other workstations are checked in on the data folder
        CopyFailed,    // the files could not be copied or are no readable set (reason)
        SwapFailed,    // the renames failed; the old set was put back (reason)
    };
    Kind kind = Kind::Done;
    QString missingFile; // "LEHRER.FPT"
    QString reason;
};

// The teachers' files of sourceFolder in place of those of dataFolder. The
// caller has closed its own teachers table. ownWorkstations: how many
// check-ins belong to this program run (1, or 0 when it runs without one).
TeacherSwapResult swapTeacherFiles(const QString &sourceFolder, const QString &dataFolder, int ownWorkstations = 1);

// Test seam: step is "copy" (n: the file, from 1) or "swap" (n: the rename,
// from 1); true makes that step fail, "die" ends the swap there as a killed
// program would (nothing undone).
void setTeacherSwapFaultHook(std::function<bool(const QString &step, int n)> hook);

} // namespace transfer
