// The certificate path from the selection dialog's choice to the finished
// certificates: the certificate code, the PDF file name, the certificate
// table, the selection and its count, the work file and the print over the
// forms layer. No widgets: messages go through UserInterface, the pages to a
// report::FormSink, the designer through a hook the windows install.
#pragma once

#include "platform/report/formjob.h"
#include "print/candidatesource.h"
#include "print/certificatevariables.h"

#include <QString>

#include <functional>
#include <optional>

namespace print {

inline constexpr char kFormAbschluss[] = "hs_abschluss.crd";
inline constexpr char kFormAbgang[] = "HS_Abgang.crd";
inline constexpr char kFormSupplement[] = "zertifikat_profil_hs.crd";

// The six-digit certificate code: course (1..4 for 592, 9268, 594, 9291,
// nothing for another id), certificate (1 Abschluss, 2 Abgang), 1, 0,
// supplement only, copy. The supplement tick counts only while its box is
// enabled (course 9291): a tick left from another class is ignored.
int certificateCode(int bildungsgangId, bool abgang, bool copy, bool supplementTicked);

// Whether the supplement box is enabled for a course.
inline bool supplementAvailable(int bildungsgangId)
{
    return bildungsgangId == 9291;
}

// A file name part with \ / : * ? " < > | replaced by "_".
QString fileNamePart(const QString &text);

// The PDF file name of a choice: exam year, "_Abschluss_ohneBeiblatt",
// "_Abgang_ohneBeiblatt" or "_Beiblatt_Zertifikat_Profilfach", the recipient
// ("_class_surname_firstname" for the current candidate, "_class" for a
// class), "_ABSCHRIFT" for a copy, ".PDF".
QString MAKE_EXPORTDATEINAME(const QString &examYear, bool abgang, bool supplement, bool copy, bool currentCandidate,
                             const QString &klasse, const QString &zuname, const QString &vorname);

// What the dialog hands to the certificate command.
struct CertificateChoice {
    int code = 0;
    QString recipient;       // "aktueller Schüler" or the class, trimmed
    int bildungsgangId = 0;
    bool pdf = false;
    QString pdfFileName;     // built with the choice, never left from a previous run
    quint32 currentRecno = 0;  // the candidate of "aktueller Schüler"
    QString currentKlasse;     // its class, trimmed
};

// A row of the certificate table.
struct CertificateRow {
    enum class Condition { None, Passed, NotPassed };
    QString form;  // empty: no form for the code
    Condition condition = Condition::None;
    int ausdruck = 0;
};
CertificateRow certificateRow(int code);

QString noCertificateCandidatesText();  // "Für das gewählte Zeugnis\r\nsind keine Schüler vorhanden!"
QString noCertificateFormText();        // a course without a certificate form

// The candidates of a choice in record order: the current record itself for
// "aktueller Schüler", else the class (compared trimmed and whole) with the
// row's result condition; a class run of the Abschluss- or Abgangszeugnis
// leaves out candidates with a status of 3 or more (make-up date, withdrawn).
std::vector<Record> certificateCandidates(const QString &dataFolder, const CertificateChoice &choice,
                                          const CertificateRow &row);

// What the certificate print needs besides the work file.
struct CertificatePrintSetup {
    QString workFolder;     // the per-machine folder with HSPruef.DBF
    QString dataFolder;
    QString formFolder;     // CFORMPFAD
    QString shippedFolder;  // the program's 000/Formulare
    QString pdfFolder;      // CZEUGNISPFAD
    bool byBestand1 = true; // DATSORT "1"
};

// The outcome of a certificate print.
struct CertificatePrintResult {
    int code = 0;         // 0, a start code, -99 for a cancel
    int certificates = 0; // records printed
    QString pdfPath;      // the finished file, PDF only
};

// Prints every record of the work file through a FormJob on sink (preview
// or PDF into setup.pdfFolder under pdfFileName). Start and print errors are
// shown with their message ("Hinweis"); a cancel ends silently. With a PDF
// the question about opening the folder follows only a complete file; the
// opening goes through the hook below.
CertificatePrintResult ZEUGNISDRUCK(const CertificatePrintSetup &setup, const QString &klasse, const QString &form,
                                    bool pdf, const QString &pdfFileName, const CertificateRun &run,
                                    report::FormSink &sink);

// The question after a PDF export.
QString openFolderQuestion(const QString &fileName, const QString &folder);

// The windows install these: the folder opener (false when the desktop
// cannot open it) and the designer.
using FolderOpener = std::function<bool(const QString &folder)>;
void setFolderOpener(FolderOpener opener);
using DesignerOpener = std::function<void(const QString &formFolder, const QString &form,
                                          const QList<CertificateVariable> &variables, bool restricted)>;
void setDesignerOpener(DesignerOpener opener);

// The certificate command: the check of the class's course, count and "Hinweis" message, work file,
// TEMP keys, then print or designer ([Setup] Designer not 0).
struct CertificateCommandResult {
    enum class Outcome { Printed, NoForm, NoCandidates, WorkFileFailed, Designer, PrintFailed };
    Outcome outcome = Outcome::Printed;
    CertificatePrintResult print;
    CertificateRun run;
    QString form;
};
CertificateCommandResult ZEUGNIS(const CertificateChoice &choice, const CertificatePrintSetup &setup,
                                 report::FormSink &sink);

// The setup from the global store (CINIPFAD, CDATPFAD, CFORMPFAD, CPRGPFAD,
// CZEUGNISPFAD, DATSORT).
CertificatePrintSetup certificateSetup();

} // namespace print
