// The candidate import from the master-data export of ASV-BW, a workbook.
//
// Which column goes into which field is decided by two templates in the
// folder "000" of the program folder: Ex_Definition.dbf (the fields of the
// work table EX_Bestand, one record per field) and ASV_Schueler.E2S (one
// record per known column heading with its target field and conversion
// letter). Every import starts from fresh copies of both in the per-machine
// folder and builds its work tables there: Ex_Felder (one record per
// column), Ex_Transfer (every cell as text) and EX_Bestand (the converted
// values).
//
// The candidates file is appended to in place, as other workstations keep
// working on it: every value is checked against its field before anything
// is written, each new candidate is written complete in one append, and the
// append (with a confirmed deletion of the present candidates) is whole or
// not at all (liveappend.h), so that after a failure or a kill the file
// shows what it showed before.
#pragma once

#include "transfer/recordsimport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace dbf {
class DBSERVER;
}

namespace transfer {

// The folders an import works with.
struct AsvFolders {
    QString dataFolder;       // the candidates file and Klassen.dbf (CDATPFAD)
    QString perMachineFolder; // working copies and work tables (CINIPFAD)
    QString programFolder;    // the templates lie in its folder "000" (CPRGPFAD)
    static AsvFolders current();
};

// The program name in the messages of the import.
QString asvProgramName();

// A date text of the program's form: the text itself when it is a valid
// date "DD.MM.YYYY"; for a plain number n above 0 the day
// n of the spreadsheet calendar (2 is 01.01.1900, 61 is 01.03.1900);
// otherwise the empty text.
QString CHECKDATUM(const QString &text);

// The information box titled "Info".
void INFO(const QString &text);

// The numeric value of a text as the conversion letter N takes it: its
// leading number (sign, digits, a decimal point), 0 when there is none.
double leadingNumber(const QString &text);

// The widest workbook the transfer table can take: one field per column
// and one for the remarks.
constexpr int kAsvMaxColumns = 254;

class ASVSHELLMETHODS {
public:
    explicit ASVSHELLMETHODS(const AsvFolders &folders = AsvFolders::current());

    // Copies both templates into targetFolder; LQUIT() is true when one of
    // them is missing (each missing one is reported).
    void HOLEDBF(const QString &targetFolder);
    bool LQUIT() const { return mQuit; }

    // The file choice and the reading of the workbook into the work tables.
    // False when the chosen workbook could not be read (the user is told
    // why, nothing of the work tables is touched); DATEIISTDA() is false when
    // nothing was chosen.
    bool OPEN_EXCEL();
    bool DATEIISTDA() const { return mFileChosen; }
    // The reading of OPEN_EXCEL for a given workbook.
    bool readWorkbook(const QString &fileName);

    // Fills the assignment columns of Ex_Felder from the assignment
    // template; NTREFFER() is the number of columns assigned.
    bool FELDZUORDNUNGEINLESEN();
    int NTREFFER() const { return mHits; }
    // Fills POS2 of Ex_Felder from the definition template.
    bool POS2EINTRAGEN();

    // Creates the work table EX_Bestand from the definition template.
    // Nothing with the reason when the template cannot be used.
    std::optional<QString> CREATE_BESTAND3();
    // The transfer table into the work table by the assignments. Nothing, or
    // the reason (a value that does not fit its field) when it stopped.
    std::optional<QString> DATEN_EINLESEN2();
    // Marks every record without surname as deleted.
    static bool LEERE_LOESCHEN(dbf::DBSERVER &work);

    // True when Klassen.dbf of the data folder holds the class (names
    // trimmed and compared exactly).
    bool CHECKKLASSE(const QString &klasse) const;

    // The whole import: templates, file choice, reading, assignment, class
    // check and take-over. deleteExisting: the user confirmed the deletion
    // of the present candidates, which happens only with the append.
    ImportOutcome ASV_START(const QString &productCode = QStringLiteral("HS"), bool deleteExisting = false);
    ImportOutcome ASV_IMPORT(const QString &productCode, bool deleteExisting);
    ImportOutcome UEBERNAHME(const QString &programName, bool deleteExisting);

    // Full names of the work files in the per-machine folder.
    QString workFile(const QString &name) const;

private:
    bool fail(const QString &title, const QString &text) const;
    AsvFolders mFolders;
    bool mQuit = false;
    bool mFileChosen = false;
    int mHits = 0;
};

// The source "ASV-BW (Stammdaten-Export)" of the import dialog: the class
// question, then (after prepare, which lets the window close its table) the
// import. *started tells whether the question was answered Yes.
ImportOutcome runAsvSource(bool deleteExisting, const AsvFolders &folders = AsvFolders::current(),
                           const std::function<void()> &prepare = {}, bool *started = nullptr);

// The question whether the classes are defined, shared by the ASV-BW and the
// CSV import; on No says "Einlesen abgebrochen." and returns false.
bool askClassesDefined();

} // namespace transfer
