// SEFILEDIALOG: the program's open and save file dialog. Opening needs an
// existing file, saving hides the read-only choice; both need an existing
// folder. SHOW returns true when the user chose a file; FILENAME holds it
// (FILENAMES every file of a multiple choice), or is empty otherwise.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class SEFILEDIALOG : public QFileDialog {
    Q_OBJECT
public:
    // Flags of the dialog, named as the file dialogs of the platform name them.
    enum Flag : unsigned {
        PathMustExist = 0x0800,
        FileMustExist = 0x1000,
        HideReadOnly = 0x0004,
        AllowMultiSelect = 0x0200,
        EnableSizing = 0x00800000,
        Explorer = 0x00080000,
    };

    // initialPath: a file, a folder or a pattern such as "*.RPT" in a folder.
    SEFILEDIALOG(QWidget *owner, const QString &initialPath, bool open = true);

    // The flag word.
    unsigned FLAGS() const { return mFlags; }
    void setFLAGS(unsigned flags);
    bool isOpenDialog() const { return mOpen; }

    void setINITIALDIRECTORY(const QString &folder) { setDirectory(folder); }

    // Shows the dialog modally; true when a file was chosen.
    bool SHOW();

    QString FILENAME() const { return mChosen.isEmpty() ? QString() : mChosen.first(); }
    QStringList FILENAMES() const { return mChosen; }

private:
    unsigned mFlags;
    bool mOpen;
    QStringList mChosen;
};
