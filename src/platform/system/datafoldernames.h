// The names the program keeps for itself in the data folder: journals,
// lock files, staging and safety folders and temporary files. None of them
// belongs into a backup, and an archive that carries one at its top level
// is no backup of this program: a restore refuses it, since a journal or a
// folder planted that way would be followed or cleared by the next start.
//
// Whoever creates such a name in the data folder takes it from here, so
// that the list below stays complete: a new kind of journal or lock gets
// its function here and its pattern in isReserved.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace datafoldernames {

// "<table file>.swap": the journal of a swap of a table's files.
QString swapJournalSuffix();
// "~<file>.bak": a table's, memo's or index file's backup during a swap.
QString swapBackupName(const QString &fileName);
// Every lock file of the data folder ends so.
QString lockFileSuffix();                // ".lck"
QString restoreLockName();               // "_Ruecksicherung.lck"
QString encryptionLockName();            // "QVCrypt.lck"
// The restore's journal, staging folder and dated safety folders.
QString restoreJournalName();            // "_Ruecksicherung.journal"
QString restoreStagingName();            // "_Ruecksicherung_neu"
QString restoreSafetyPrefix();           // "_vor_Ruecksicherung_"
// The staging folders of the candidate imports: the prefix and the
// pattern of a folder's name.
QString importStagingPrefix();           // ".Einlesen-"
// The temporary files of the table engine and the database check,
// "~<TABLE>_<6 hex digits>.<ext>": the base in capture 1, the rest in 2.
const QRegularExpression &temporaryFilePattern();
// The journal of such a set, "<base>.jrn", written first as ".<base>.jrn".
QString temporaryJournalExtension();     // ".jrn"
// Whether fileName (without folder) is a temporary file or journal of a set.
bool isTemporaryName(const QString &fileName);
// Whether baseName (without folder and extension) is the base of a set.
bool isTemporaryBase(const QString &baseName);
// The encryption's temporary files: "." + file + this + six characters.
QString encryptionTemporaryMarker();     // ".qvcrypt-"

// Whether name, an entry at the top level of the data folder (a file or a
// folder, any letter case), is one of the above.
bool isReserved(const QString &name);

} // namespace datafoldernames
