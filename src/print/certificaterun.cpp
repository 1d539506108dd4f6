/*
 * Turns a certificate choice into printed pages, a PDF or an opened designer. The choice travels
 * as a numeric code, which certificateRow decodes into a form, a pass condition and a print
 * variant. ZEUGNIS then selects the candidates, creates and fills the work file, collects the
 * run's values in memory and hands over to ZEUGNISDRUCK or to the designer hook. The work file
 * must be filled from the same candidate list that the run keeps, because printing pairs the two
 * by record number.
 */
#include "print/certificaterun.h"

#include "base/globalstore.h"
#include "data/classlist.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "print/certificateworkfile.h"
#include "base/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace print {

namespace {

// The hook lives in a function-local static, so it exists on first use, whatever the order in
// which other static objects are set up. It stays empty until setFolderOpener is called.
FolderOpener &folderOpener()
{
    static FolderOpener opener;
    return opener;
}

DesignerOpener &designerOpener()
{
    static DesignerOpener opener;
    return opener;
}

// An unknown id gives 0. The code built from it then has no course digit, and certificateRow finds
// no form for it.
int courseDigit(int bildungsgangId)
{
    switch (bildungsgangId) {
    case 592:
        return 1;
    case 9268:
        return 2;
    case 594:
        return 3;
    case 9291:
        return 4;
    default:
        return 0;
    }
}

QString iniPath(const QString &dataFolder)
{
    return pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.INI"));
}

// Field i lands at index i - 1, the layout LLDEFINEDATA expects. At the end of the file the list
// stays empty, which LLDEFINEDATA treats as a record without values.
QVariantList recordValues(const dbf::DBSERVER &server)
{
    QVariantList values;
    if (server.ISEOF())
        return values;
    const int n = server.FCOUNT();
    values.reserve(n);
    for (int i = 1; i <= n; ++i)
        values << server.FIELDGET(i);
    return values;
}

} // namespace

int certificateCode(int bildungsgangId, bool abgang, bool copy, bool supplementTicked)
{
    const bool supplement = supplementTicked && supplementAvailable(bildungsgangId);
    // Each part has its own decimal place, so the sum can be taken apart again. Course 9291,
    // Abschluss, supplement and copy give 400000 + 10000 + 1000 + 10 + 1 = 411011; course 592,
    // Abgang without copy gives 121000.
    return courseDigit(bildungsgangId) * 100000 + (abgang ? 20000 : 10000) + 1000 + (supplement ? 10 : 0) +
           (copy ? 1 : 0);
}

QString fileNamePart(const QString &text)
{
    // Trimming comes first, so blanks at the ends do not turn up in the file name; blanks inside
    // stay. "9/a " becomes "9_a".
    QString out = text.trimmed();
    for (QChar &c : out)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return out;
}

// A supplement takes precedence over abgang in the name. Only class and names pass through
// fileNamePart; examYear is used as given. Year 2026, Abschluss, copy, current candidate A B of
// class 9/a gives "2026_Abschluss_ohneBeiblatt_9_a_B_A_ABSCHRIFT.PDF", surname before first name.
QString MAKE_EXPORTDATEINAME(const QString &examYear, bool abgang, bool supplement, bool copy, bool currentCandidate,
                             const QString &klasse, const QString &zuname, const QString &vorname)
{
    QString name = examYear;
    if (supplement)
        name += QStringLiteral("_Beiblatt_Zertifikat_Profilfach");
    else
        name += abgang ? QStringLiteral("_Abgang_ohneBeiblatt") : QStringLiteral("_Abschluss_ohneBeiblatt");
    name += QLatin1Char('_') + fileNamePart(klasse);
    if (currentCandidate)
        name += QLatin1Char('_') + fileNamePart(zuname) + QLatin1Char('_') + fileNamePart(vorname);
    if (copy)
        name += QStringLiteral("_ABSCHRIFT");
    return name + QStringLiteral(".PDF");
}

// Takes apart the number certificateCode built. The tens digit is tested first, so a supplement
// code gets its form without a look at course or certificate: 411011 has tens 1 and units 1, hence
// the supplement form with ausdruck 3. 121000 has tens 0, course 1 and rest 21000, hence the
// Abgang form for candidates who did not pass, with ausdruck 0.
CertificateRow certificateRow(int code)
{
    const int tens = (code / 10) % 10;
    const int units = code % 10;
    if (tens == 1)
        return {QString::fromLatin1(kFormSupplement), CertificateRow::Condition::None, units == 1 ? 3 : 0};
    const int course = code / 100000;
    const int rest = code % 100000;
    if (course >= 1 && course <= 4) {
        // The whole remainder is compared, so a code with any other digit in between falls through
        // to the row with an empty form, which ZEUGNIS reports as no form.
        if (rest == 11000 || rest == 11001)
            return {QString::fromLatin1(kFormAbschluss), CertificateRow::Condition::Passed, units == 1 ? 2 : 0};
        if (rest == 21000 || rest == 21001)
            return {QString::fromLatin1(kFormAbgang), CertificateRow::Condition::NotPassed, units == 1 ? 3 : 0};
    }
    return {};
}

QString noCertificateCandidatesText()
{
    return QStringLiteral("Für das gewählte Zeugnis\r\nsind keine Schüler vorhanden!");
}

QString noCertificateFormText()
{
    return QStringLiteral("Für den Bildungsgang der Klasse ist kein Zeugnisformular hinterlegt.");
}

std::vector<Record> certificateCandidates(const QString &dataFolder, const CertificateChoice &choice,
                                          const CertificateRow &row)
{
    std::vector<Record> out;
    if (choice.recipient == QString::fromUtf8(kCurrentCandidateEntry)) {
        // The current record itself, never every namesake.
        const QString table = pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.DBF"));
        dbf::DBSERVER server(table, true, true);
        // The tests run left to right: record number 0 stands for no current candidate, and the
        // end-of-file and deleted tests make sense only after GOTO has moved the cursor. Each
        // failure gives an empty list.
        if (!server.USED() || choice.currentRecno == 0 || !server.GOTO(choice.currentRecno) || server.ISEOF() ||
            server.DELETED())
            return out;
        Record record;
        for (int i = 1; i <= server.FCOUNT(); ++i)
            record.insert(server.FIELDNAME(i).toUpper(), server.FIELDGET(i));
        out.push_back(std::move(record));
        return out;
    }
    Selection select = classSelection(choice.recipient);
    // readCandidates would take an empty predicate as no restriction and return the whole table,
    // so it must not get that far.
    if (!select)  // an empty recipient selects nobody, never everyone
        return out;
    if (row.condition != CertificateRow::Condition::None) {
        // Certificates are for finished exams: a candidate still to sit the
        // make-up date, or one who withdrew (status 3 or more), gets none
        // from a class run, whatever BESTANDEN holds so far.
        const bool passed = row.condition == CertificateRow::Condition::Passed;
        // A missing BESTANDEN reads as false and a missing RANGSTATUS as 0. A candidate with
        // status 2 and BESTANDEN false belongs to the Abgang run; with status 3 the same candidate
        // is in neither run.
        select = both(select, [passed](const Record &r) {
            return flagOf(r, QStringLiteral("BESTANDEN")) == passed && numberOf(r, QStringLiteral("RANGSTATUS")) < 3;
        });
    }
    // The empty tag keeps record order. A failed read turns into an empty list here, so ZEUGNIS
    // treats it like a class without candidates.
    return readCandidates(dataFolder, QString(), select).value_or(std::vector<Record>{});
}

QString openFolderQuestion(const QString &fileName, const QString &folder)
{
    return QStringLiteral("Die PDF-Datei ") + fileName + QStringLiteral(" wurde im Verzeichnis ") + folder +
           QStringLiteral(" abgespeichert.\r\n\r\nSoll das Verzeichnis geöffnet werden?");
}

void setFolderOpener(FolderOpener opener)
{
    folderOpener() = std::move(opener);
}

void setDesignerOpener(DesignerOpener opener)
{
    designerOpener() = std::move(opener);
}

// Opens the work file, starts the form job, then feeds it one record at a time. The job's codes
// steer the flow: a start error ends before the first record, a print error ends the loop and goes
// through job.end, and a cancel returns straight from the loop. klasse and form serve the error
// texts here, form also the start.
CertificatePrintResult ZEUGNISDRUCK(const CertificatePrintSetup &setup, const QString &klasse, const QString &form,
                                    bool pdf, const QString &pdfFileName, const CertificateRun &run,
                                    report::FormSink &sink)
{
    CertificatePrintResult result;
    UserInterface &ui = UserInterface::current();
    dbf::DBSERVER work(pathresolver::resolveIn(setup.workFolder, QString::fromLatin1(kWorkFileName)), true, true);
    if (!work.USED()) {
        result.code = report::kFormPrintError;
        ui.warning(QStringLiteral("Hinweis"), report::FORMERRORTEXT(result.code, klasse, form));
        return result;
    }
    work.SETORDER(setup.byBestand1 ? QStringLiteral("Bestand1") : QStringLiteral("Bestand2"));
    work.GOTOP();
    const dbf::Structure structure = work.DBSTRUCT();
    const CertificateSettings settings = readCertificateSettings(setup.dataFolder);

    report::FormJob job(sink);
    result.code = job.start(setup.formFolder, form, setup.shippedFolder,
                            pdf ? report::FormOutput::Pdf : report::FormOutput::Preview,
                            pdf ? QDir(setup.pdfFolder).filePath(pdfFileName) : QStringLiteral("Vorschau"));
    if (result.code != report::kFormOk) {
        QString text = report::FORMERRORTEXT(result.code, klasse, form);
        // The job's own fault text is added below the general message when there is one.
        if (!job.fault().isEmpty())
            text += QStringLiteral("\r\n\r\n") + job.fault();
        ui.warning(QStringLiteral("Hinweis"), text);
        return result;
    }
    const int n = int(work.visibleCount());
    int k = 0;
    int last = report::kFormOk;
    work.GOTOP();
    // Any code but kFormOk from the last record ends the loop, and that code is then handed to
    // job.end. With n at 0 the loop is skipped, which also keeps the division below from dividing
    // by zero.
    while (n > 0 && last == report::kFormOk && !work.ISEOF()) {
        // The candidate is looked up by the record number in the work file, not by print position,
        // since the index order can differ from the list order. Record 3 takes entry 2 even when
        // it is printed first. A number beyond the list gives a default CertificateCandidate.
        defineRecord(job, LLDEFINEDATA(structure, recordValues(work), settings, run,
                                       run.candidates.value(qsizetype(work.RECNO()) - 1)));
        // kFormPrintAgain asks for another call with the data already defined, so the table must
        // not move on before a different code comes back.
        while ((last = job.printRecord()) == report::kFormPrintAgain) {
        }
        work.SKIP(1);
        ++k;
        ++result.certificates;
        // Integer division gives whole percent: the third of 8 records reports 300 / 8 = 37. A
        // cancel returns a fresh result, so the count is 0 even if records were printed before,
        // and no message or folder question follows.
        if (!job.progress(QStringLiteral("Ausgabe erfolgt"), k * 100 / n))
            return {report::kFormCancelled, 0, QString()};
    }
    result.code = job.end(last);
    // The work file is released before a message or question can keep the function waiting for the
    // user.
    work.CLOSE();
    if (result.code != report::kFormOk) {
        ui.warning(QStringLiteral("Hinweis"), report::FORMERRORTEXT(result.code, klasse, form));
        return result;
    }
    if (pdf) {
        result.pdfPath = QDir(setup.pdfFolder).filePath(pdfFileName);
        const QString folder = QDir::toNativeSeparators(setup.pdfFolder);
        if (ui.question(QStringLiteral("Abfrage"), openFolderQuestion(pdfFileName, folder),
                        UserInterface::Answer::No) == UserInterface::Answer::Yes) {
            // A hook that was never installed is treated like a desktop that cannot open the
            // folder. Either way the print stays successful and pdfPath stays set.
            if (!folderOpener() || !folderOpener()(setup.pdfFolder))
                ui.warning(QStringLiteral("Hinweis"),
                           QStringLiteral("Das Verzeichnis %1 kann nicht geöffnet werden.").arg(folder));
        }
    }
    return result;
}

CertificatePrintSetup certificateSetup()
{
    CertificatePrintSetup s;
    s.workFolder = globalText(QStringLiteral("CINIPFAD"));
    s.dataFolder = globalText(QStringLiteral("CDATPFAD"));
    s.formFolder = globalText(QStringLiteral("CFORMPFAD"));
    s.shippedFolder = QDir(globalText(QStringLiteral("CPRGPFAD"))).filePath(QStringLiteral("000/Formulare"));
    s.pdfFolder = globalText(QStringLiteral("CZEUGNISPFAD"));
    // Any text other than "1", an empty one included, selects the order Bestand2.
    s.byBestand1 = globalText(QStringLiteral("DATSORT")) == QLatin1String("1");
    return s;
}

// The steps depend on one another: the form decides the condition for the candidates, the
// candidates fill the work file, and the print reads that file. A step that fails sets its outcome
// and returns, so the later ones never run on missing input.
CertificateCommandResult ZEUGNIS(const CertificateChoice &choice, const CertificatePrintSetup &setup,
                                 report::FormSink &sink)
{
    CertificateCommandResult result;
    UserInterface &ui = UserInterface::current();
    const CertificateRow row = certificateRow(choice.code);
    result.form = row.form;
    if (row.form.isEmpty()) {
        ui.warning(QStringLiteral("Hinweis"), noCertificateFormText());
        result.outcome = CertificateCommandResult::Outcome::NoForm;
        return result;
    }
    const bool current = choice.recipient == QString::fromUtf8(kCurrentCandidateEntry);
    const std::vector<Record> candidates = certificateCandidates(setup.dataFolder, choice, row);
    // Only a class run stops here. The choice of the current candidate goes on with an empty list,
    // which is why the code below tests for empty before it calls front().
    if (candidates.empty() && !current) {
        ui.error(QStringLiteral("Hinweis"), noCertificateCandidatesText());
        result.outcome = CertificateCommandResult::Outcome::NoCandidates;
        return result;
    }
    if (!CREATE_HSPRUEF(setup.workFolder)) {
        result.outcome = CertificateCommandResult::Outcome::WorkFileFailed;
        return result;
    }
    const FillResult fill = FILLZEUGNISDBF(setup.workFolder, setup.dataFolder, candidates);
    if (!fill.ok) {
        result.outcome = CertificateCommandResult::Outcome::WorkFileFailed;
        return result;
    }

    // A reference into the result, so the caller receives the run's values on the designer path
    // and after a failed print too.
    CertificateRun &run = result.run;
    // The certificate names the candidate's own class, never the list entry "aktueller Schüler".
    run.klasse = current && !candidates.empty() ? textOf(candidates.front(), QStringLiteral("KLASSE")).trimmed()
                                                : choice.recipient;
    run.ausdruck = row.ausdruck;
    run.bildungsgangId = choice.bildungsgangId;
    run.klassenlehrer = fill.klassenlehrer;
    // The order must stay that of the list given to FILLZEUGNISDBF, because ZEUGNISDRUCK finds an
    // entry by record number minus 1.
    for (const Record &c : candidates)
        run.candidates.append(certificateCandidate(c));
    // The first candidate's class id sets the level for the whole run.
    if (!candidates.empty()) {
        const Record &first = candidates.front();
        run.klassenstufe =
            GETBILDUNGSGANG(setup.dataFolder, int(numberOf(first, QStringLiteral("ID_KLASSE")))).level;
    }
    // Written as before for anything reading the settings file by hand;
    // the run itself takes these values from memory.
    INIFILE ini(iniPath(setup.dataFolder));
    const bool designer = ini.GETINT(QStringLiteral("Setup"), QStringLiteral("Designer")) != 0;
    ini.WRITESTRING(QStringLiteral("TEMP"), QStringLiteral("Ausdruck"), QString::number(run.ausdruck));
    ini.WRITESTRING(QStringLiteral("TEMP"), QStringLiteral("BildungsgangID"), QString::number(run.bildungsgangId));

    if (designer) {
        result.outcome = CertificateCommandResult::Outcome::Designer;
        dbf::DBSERVER work(pathresolver::resolveIn(setup.workFolder, QString::fromLatin1(kWorkFileName)), true, true);
        QVariantList values;
        // If the work file cannot be opened, the designer still gets the variable names from the
        // standard structure, with values standing for an empty record.
        dbf::Structure structure = hsPruefStructure();
        if (work.USED()) {
            work.GOTOP();
            structure = work.DBSTRUCT();
            values = recordValues(work);
        }
        const bool restricted = ini.GETINT(QStringLiteral("Setup"), QStringLiteral("FreeDesigner")) == 0;
        // The designer receives the variables of a single record. Without an installed hook
        // nothing opens, and the outcome is still Designer.
        if (designerOpener())
            designerOpener()(setup.formFolder, row.form.trimmed(),
                             LLDEFINEDATA(structure, values, readCertificateSettings(setup.dataFolder), run,
                                          run.candidates.value(0)),
                             restricted);
        return result;
    }
    result.print = ZEUGNISDRUCK(setup, choice.recipient, row.form, choice.pdf, choice.pdfFileName, run, sink);
    // A cancel also ends up as PrintFailed, as its code differs from kFormOk; print.code tells the
    // two apart.
    result.outcome = result.print.code == report::kFormOk ? CertificateCommandResult::Outcome::Printed
                                                          : CertificateCommandResult::Outcome::PrintFailed;
    return result;
}

} // namespace print
