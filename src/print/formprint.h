// Printing and designing the exam forms over the forms layer, and the eight
// form commands of the print selection built on it.
//
// A form is a card template of the forms folder; every record that passes
// the selection hands its variables (formvariables.h) to a report::FormJob
// and gets its cards: all cards of the template (the first and, where the
// template has one, the second page), or only the first with the
// single-call flag. The output always goes to the preview, from which the
// user prints or writes a file through the system's print dialog.
//
// The data source is the form work file REPORTDRUCK.dbf of the per-machine
// folder, or the candidates file QVPW_HS.DBF of the data folder itself. Both
// are read in record order and only read: the course of a record's class is
// computed for its variable, and the improvement hints of the advance notice
// are worked out for the record printed, so a print never changes a
// candidate or a settings key. No widgets here: messages go through
// UserInterface, pages to a report::FormSink, the designer through a hook.
#pragma once

#include "platform/report/formjob.h"
#include "print/candidatesource.h"
#include "print/certificatevariables.h"
#include "print/formcommands.h"
#include "print/formvariables.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace print {

// Where the forms print from and to.
struct FormPrintSetup {
    QString workFolder;    // the per-machine folder with REPORTDRUCK.dbf (CINIPFAD)
    QString dataFolder;    // QVPW_HS.DBF, QVPW_HS.INI, Klassen.dbf (CDATPFAD)
    QString formFolder;    // the school's forms (CFORMPFAD)
    QString shippedFolder; // the program's 000/Formulare standing in for a missing form
};

// The setup from the global store (CINIPFAD, CDATPFAD, CFORMPFAD, CPRGPFAD).
FormPrintSetup formPrintSetup();

// The outcome of a form print.
struct FormPrintResult {
    int code = 0;      // 0; a start code; -99 after the user's cancel; -12 when the data cannot be read
    int records = 0;   // records printed
    int cards = 0;     // cards (pages) laid out
    bool delivered = false; // the pages went to the preview
};

// The data source of a form.
enum class FormSource {
    WorkFile,   // REPORTDRUCK.dbf of the per-machine folder
    Candidates, // QVPW_HS.DBF of the data folder
};

// Prints every record of the source that filter accepts (all without one)
// in record order into the preview. A start error shows its message
// ("Hinweis"; no class, no form name) and nothing follows; the user's cancel
// in the progress ends silently with nothing shown. The progress "Printing"
// counts the selected records, so the last one reaches 100 %. No record
// gives the empty preview.
FormPrintResult printForm(FormSource source, const FormPrintSetup &setup, const Selection &filter,
                          const QString &form, bool singleCall, report::FormSink &sink);

// The two print routines by the names the form commands send.
inline FormPrintResult LLPRINTCARD_X(const FormPrintSetup &setup, const Selection &filter, const QString &form,
                                     bool singleCall, report::FormSink &sink)
{
    return printForm(FormSource::WorkFile, setup, filter, form, singleCall, sink);
}
inline FormPrintResult LLPRINTCARD_X2(const FormPrintSetup &setup, const Selection &filter, const QString &form,
                                      bool singleCall, report::FormSink &sink)
{
    return printForm(FormSource::Candidates, setup, filter, form, singleCall, sink);
}

// The variables a record of the source hands to a form: LLDEFINEDATA_X with
// the course of the record's class, and for the candidates file the
// improvement hints VERBESS_D and VERBESS_M as VERBESSERUNG gives them for
// the record's marks (never the stored texts, which may be older).
QList<CertificateVariable> formRecordVariables(FormSource source, const dbf::Structure &structure,
                                               const QVariantList &values, const FormSchoolLines &school,
                                               const QString &dataFolder);

// The designer: opened on the form with the variables of the source's first
// record (every field empty when there is none), nothing barred. The windows
// install the opener; the variables offered are returned.
using FormDesignerOpener = std::function<void(const QString &formFolder, const QString &form,
                                              const QString &shippedFolder,
                                              const QList<CertificateVariable> &variables)>;
void setFormDesignerOpener(FormDesignerOpener opener);

QList<CertificateVariable> designForm(FormSource source, const FormPrintSetup &setup, const QString &form);

inline QList<CertificateVariable> LLDESIGNCARD_X(const FormPrintSetup &setup, const QString &form)
{
    return designForm(FormSource::WorkFile, setup, form);
}
inline QList<CertificateVariable> LLDESIGNCARD_X2(const FormPrintSetup &setup, const QString &form)
{
    return designForm(FormSource::Candidates, setup, form);
}

// What a form command did.
struct FormCommandResult {
    enum class Outcome { Printed, Designer, WorkFileFailed };
    Outcome outcome = Outcome::Printed;
    int workRecords = 0; // records put into the work file
    FormPrintResult print;
    QList<CertificateVariable> designVariables;
};

// Runs one of the eight form commands for the class chosen in the class
// dialog ("ALLE" for every class; ignored by the signature list, which asks
// for none): rebuilds and fills the work file where the form reads it, then
// prints the form or, with its design switch set, opens the designer. A work
// file that cannot be built has been reported and nothing is printed.
FormCommandResult runFormCommand(const FormCommand &command, const QString &chosenClass,
                                 const FormPrintSetup &setup, report::FormSink &sink);

// Whether the command asks for a class first (all but the signature list).
inline bool asksForClass(const FormCommand &command)
{
    return command.candidates != FormCandidates::Placeholder;
}

} // namespace print
