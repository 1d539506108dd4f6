// The candidate import from the data folder of the school-records program
// (EINLESENSTART1) and the pieces it shares with the archive import.
//
// Nothing of the data folder changes before the user's Yes and a complete,
// checked result: the records program's tables are copied into a staging
// folder beside the live files, the selection, the work tables BestandX and
// xyz and the new candidates file are built and completed there, the staged
// files are read back in full and their indexes built and checked, and only
// then are the candidates file and the class table put in place together,
// under sole use and a swap journal that the database check undoes after a
// crash. The staging folder goes with the run.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace transfer {

// The folder of the shared INI file of the maker's programs below the
// common application-data folder.
QString sharedIniFolder();

// HOLEQVDATENPFAD: the data folder of the school-records program (ending in
// "/"), from the shared INI file's [Pfad] LetzterPfad when that folder holds
// Bestand.Dbf, confirmed or replaced through the path dialog and the folder
// chooser; empty when none is known or the user gave up.
QString HOLEQVDATENPFAD();

// The messages of the copy steps: no data in folder, no folder known, a
// copy that did not take every file.
QString noDataFoundText(const QString &folder);
QString noPathFoundText();
QString notAllFilesReadText();

// Steps of an import; the test seam can make each fail.
enum class ImportStep {
    Copy,           // the records program's tables into the staging folder
    Selection,      // the pupils sitting the examination
    WorkTables,     // BestandX and xyz
    Staging,        // the new candidates file
    Completion,     // religion, school type, profile texts, level, class teacher
    IndexBuild,     // the indexes of the staged candidates file and class table
    Verify,         // the full read of the staged files
    Swap,           // after the n-th rename of the swap (argument n, from 1)
    DieInSwap,      // the program dies after the n-th rename: nothing undone
};
using ImportFaultHook = std::function<bool(ImportStep step, int n)>;
void setImportFaultHook(ImportFaultHook hook);

struct ImportOutcome {
    enum class Kind { Imported, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    int count = 0;          // candidates imported
    QString classList{};    // "9a, 9b"
};

// EINLESENSTART1 on dataFolder (default: CDATPFAD) with the hint file of
// perMachineFolder (default: CINIPFAD).
ImportOutcome EINLESENSTART1(const QString &dataFolder = QString(), const QString &perMachineFolder = QString());

} // namespace transfer

namespace transfer {

// The import folder of the per-machine folder, where the export archive is unpacked.
QString importFolder(const QString &perMachineFolder = QString());

// EINLESENSTART2: the candidates of the records program's export archive on
// a medium the user chooses, added to the present candidates (which go
// first when deleteExisting, the answer of the source dialog's deletion
// question). All or nothing, as the direct import.
ImportOutcome EINLESENSTART2(bool deleteExisting = false, const QString &dataFolder = QString(),
                             const QString &perMachineFolder = QString());

// Deletes every file (not the subfolders) of the import folder. True.
bool KILLIMPORTDATEIEN(const QString &perMachineFolder = QString());

} // namespace transfer
