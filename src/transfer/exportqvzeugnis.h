// The export archive for the certificate program: the candidates' identity,
// whole marks, average and result as SCHUELER_Za_RI and their certificate
// texts as VERBAL_Za_RI (exportlayout.h), packed with the export archive
// password and copied onto a storage medium into QV-Export/ZODidar_OD.
//
// The archive is never copied unless it is known to be good: the old one
// is removed first, the new one is written beside its place and renamed
// when complete, then opened again and every member read back with the
// password. The success text comes only after a complete copy. The stored
// marks and averages go over as they are; no result is calculated.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace transfer {

// True when no candidate of the candidates file in dataFolder (the
// current data folder when empty) has NOQV set, i.e. every candidate came
// from the school-records program. False as well when the file cannot be
// read.
bool CHECKZEUGEXPORT(const QString &dataFolder = QString());

// Create SCHUELER_Za_RI (with its five tags) and VERBAL_Za_RI (with its
// memo file and tag), empty, in folder. Files of those names must be gone.
// Nothing on success, else a German reason.
std::optional<QString> CREATE_SCHUELER(const QString &folder);
std::optional<QString> CREATE_VERBAL(const QString &folder);

struct ExportCounts {
    int candidates = 0;  // rows of SCHUELER_Za_RI
    int texts = 0;       // rows of VERBAL_Za_RI
};

// The table half of the export: both tables made anew in exportFolder and
// filled from the candidates file of dataFolder. Nothing on success, else
// a German reason.
std::optional<QString> writeExportTables(const QString &dataFolder, const QString &exportFolder,
                                         ExportCounts *counts = nullptr);

// How a run ended (the shell ignores it; tests read it).
enum class ExportOutcome {
    Refused,    // candidates not all from the records program
    Cancelled,  // "Nein", or no medium chosen
    Failed,     // a message said why; nothing was copied
    CopyFailed, // "Es ist ein Fehler beim Speichern aufgetreten !"
    Copied,     // "Es ist KEIN Fehler beim Speichern aufgetreten !"
};

// The whole export with its questions and messages. dataFolder and
// perMachineFolder default to the store's CDATPFAD and CINIPFAD.
ExportOutcome EXPORT_QVZEUGNIS(const QString &dataFolder = QString(), const QString &perMachineFolder = QString());

// Test seam: when set and returning true for a step, that step fails as if
// the system had refused it.
enum class ExportStep { Tables, Pack, ArchiveCheck, Copy };
void setExportFaultHook(std::function<bool(ExportStep)> hook);

} // namespace transfer
