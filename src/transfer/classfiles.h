// The class transfer files of the marks-entry program: a class's candidates
// written onto a storage medium (DISKANLEGEN), the remarks, activity texts
// and verbal project assessments read back from a file that program saved
// (VERBALTEXTE), and a class file deleted from the medium (KILLDATEI).
//
// Class files lie in "QV-Export/QVKlassen" on the medium, named after the
// class with every character a file name must not hold replaced, so that a
// class name can never reach outside that folder. Rows read back are
// matched to candidates by their surname and first name fields, trimmed and
// whole.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace transfer {

// The kinds of text VERBALTEXTE reads, as the text choice gives them.
struct TextChoice {
    bool bemerkungen = false; // BEMERKZEIL
    bool eba = false;         // AGZEIL
    bool projekt = false;     // PRO_VERBAL
};

// What the class-file runs need of windows; the windows install theirs,
// tests a scripted one. Without one every choice counts as cancelled.
class ClassFileDisplays {
public:
    virtual ~ClassFileDisplays() = default;
    // The class choice (DLGKLASSE) over entries with caption; the chosen
    // entry as listed, nothing when cancelled.
    virtual std::optional<QString> chooseClass(const QString &caption, const QStringList &entries) = 0;
    // The text choice DLGIMPORTTEXTE; its boxes are read however it closed.
    virtual TextChoice chooseTexts() = 0;
    // A file-open dialog with caption on the pattern "*.DBF" starting in
    // folder; empty when cancelled.
    virtual QString chooseFile(const QString &caption, const QString &folder) = 0;

    static ClassFileDisplays &current();
    // Installs displays (not owned); nullptr restores the silent default.
    static void install(ClassFileDisplays *displays);
};

// The file name a class's transfer file gets on the medium, without its
// extension: the class without surrounding blanks, each of / \ : * ? " < > |
// and every control character replaced by "_", and so are leading dots: "."
// and ".." never name a folder and no file is hidden. An empty name is "_".
QString classFileBaseName(const QString &klasse);

// The folder of the class files on a medium (its mount point).
QString classFolderOn(const QString &medium);

// DISKANLEGEN: the candidates of one chosen class into "qvztrans.dbf" of
// the data folder (default CDATPFAD), then onto the chosen medium as
// <class>.dbf and .fpt.
void DISKANLEGEN(const QString &dataFolder = QString());

// VERBALTEXTE: the chosen kinds of text of a class file on the chosen
// medium into the matching candidates of the data folder.
void VERBALTEXTE(const QString &dataFolder = QString());

// KILLDATEI: deletes a class file chosen in the medium's class folder,
// with its memo and index files; files of the data folder are refused.
void KILLDATEI(const QString &dataFolder = QString());

} // namespace transfer
