// The network dialog NETZ without widgets: the path rules, the write test,
// the adoption of an existing data folder (page 1) and the copy of the data
// folder into a new one (page 2), and the switch of the running program.
//
// Paths are Linux paths. A "UNC" path is one of another machine given
// directly: "//host/share", "\\host\share" or any URL ("smb://host/qv");
// such paths are refused, the share must be mounted. A path is accepted
// with or without its closing "/". "At least one folder in the path" means
// that the file-system root alone is refused. The "drive" of a new folder is
// its nearest existing parent folder.
//
// What is kept true: ZODidar_OD.ini and the running paths change only after
// the adoption or the copy has succeeded. The copy is refused while other
// workstations are checked in on the old folder, and it is checked file by
// file; a failed copy leaves neither the new folder nor any setting behind.
// Before the running program leaves the old folder, this workstation checks
// out there (without backup offer and without encryption), so its entry
// does not block the others; the copied check-in table keeps only this
// workstation checked in.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace netz {

// --- path rules

// True for "//host/…", "\\host\…" and any "scheme://…".
bool isUncPath(const QString &path);
// The path trimmed, with backslashes as "/", ending in exactly one "/".
QString withSlash(const QString &path);
// True when the path names the file-system root alone (or nothing).
bool isFileSystemRoot(const QString &path);
// The nearest existing folder of path or above it ("/" at the latest); empty
// for a relative path.
QString nearestExistingParent(const QString &path);

// --- the file seam (tests replace it to inject failures, since tests run as
// root, for whom every folder is writable)
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // CHECKQVPFAD: a file can be created in folder.
    virtual bool canWrite(const QString &folder);
    // COPYDIR of every entry of source into target.
    virtual bool copyFolder(const QString &source, const QString &target);
    // A hash of the file's bytes; nothing when it cannot be read.
    virtual std::optional<QByteArray> fileHash(const QString &path);
    // MAKEPATH.
    virtual bool makeFolder(const QString &path);
};
FileSystem &realFileSystem();

// Checks that every file under source lies under target with the same bytes.
// The first file that differs or cannot be read, or nothing when all agree.
std::optional<QString> verifyCopy(const QString &source, const QString &target, FileSystem &files);

// --- the steps

// What the OK of the dialog works with.
struct Context {
    QString oldDataFolder;   // CDATPFAD, ending in "/"
    QString perMachineIni;   // ZODidar_OD.ini of the per-machine folder
    QString identity;        // CUSERNAME
    // True while a data window is open: no switch then.
    std::function<bool()> dataWindowOpen;
    // Switches the running program to a folder (switchRunningProgram).
    std::function<void(const QString &folder)> switchTo;
    FileSystem *files = nullptr;  // realFileSystem() when null
};

// The page fields; OK may change them (a refused UNC path).
struct Fields {
    QString page1;  // PFADNETZ
    QString page2;  // PFADSERVER
};

enum class After { StayOpen, Close };

// PSHTEST: the write test of the page-1 path with its message.
bool PSHTEST(const QString &page1, FileSystem &files);

// PSHOK: the nine steps (see the file comment for what is kept true).
// Messages go through UserInterface.
After PSHOK(Fields &fields, const Context &context);

// The copy of page 2 into newFolder (created by the caller): COPYDIR, the
// check file by file, and the check-in table of the copy with only identity
// checked in. On failure the new folder is removed again and the text says
// why; nothing on success.
std::optional<QString> copyDataFolder(const QString &oldFolder, const QString &newFolder, const QString &identity,
                                      FileSystem &files);

// NETZANMELDUNG: packs QVHSUser.dbf of dataFolder when nobody else has it
// open, then checks identity in there (creating the table when missing).
bool NETZANMELDUNG(const QString &dataFolder, const QString &identity);

// The running program on folder: CDATPFAD, the table engine's default
// folder, CREPPFAD, CFORMPFAD, CTEXTPFAD, CUPDATEPFAD and CZEUGNISPFAD.
void switchRunningProgram(const QString &folder);

// The warning text of a failed write test.
QString writeTestFailedText(const QString &path);

} // namespace netz

namespace netz {

// CHECKNETZVERSION: compares DBVERSION of the first entry of DBVersion.dbf
// in folder with the program version QVVERSION of the global store; warns
// and returns false when they differ (or the table cannot be read). No
// routine of the program calls it.
bool CHECKNETZVERSION(const QString &folder);

} // namespace netz
