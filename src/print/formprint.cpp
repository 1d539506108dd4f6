/*
 * Runs an exam-form command from start to finish: it rebuilds and fills the work file where the
 * form needs one, then either offers the first record's variables to the designer or prints the
 * selected records. Both ways read the source through readSource and build variables through
 * recordVariables, so designer and print see the same values for a record. A print loads the whole
 * source first, starts the job, lays out the cards record by record and ends the job with the last
 * code. The only state kept between calls is the installed designer hook.
 */
#include "print/formprint.h"

#include "base/globalstore.h"
#include "data/schemaregistry.h"
#include "domain/improvementhints.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "print/formvariables.h"
#include "print/formworkfile.h"

#include <QDir>
#include <QHash>

#include <vector>

namespace print {

namespace {

// A function-local static is made on first use, so the opener can be installed whatever the
// initialization order of other files. It starts empty, and designForm then only returns the
// variables.
FormDesignerOpener &designerOpener()
{
    static FormDesignerOpener opener;
    return opener;
}

QString sourcePath(FormSource source, const FormPrintSetup &setup)
{
    return source == FormSource::WorkFile ? reportDruckPath(setup.workFolder)
                                          : pathresolver::resolveIn(setup.dataFolder, QStringLiteral("QVPW_HS.DBF"));
}

// By value: the candidates file's structure is made on each call.
dbf::Structure defaultStructure(FormSource source)
{
    return source == FormSource::WorkFile ? reportDruckStructure() : data::qvpwHsSchema().structure();
}

// One record of the source: its values by position and by name.
struct SourceRow {
    QVariantList values;
    Record record;
};

// A table that did not open and one without records both leave rows empty; opened tells them
// apart, and printForm treats only the first as an error.
struct SourceData {
    bool opened = false;
    dbf::Structure structure;
    std::vector<SourceRow> rows; // deleted records left out, record order
};

// Reads the source (shared, read-only) in record order; with firstOnly only
// its first record.
SourceData readSource(FormSource source, const FormPrintSetup &setup, bool firstOnly)
{
    SourceData data;
    dbf::DBSERVER server(sourcePath(source, setup), true, true);
    if (!server.USED())
        return data;
    data.opened = true;
    data.structure = server.DBSTRUCT();
    const int count = server.FCOUNT();
    QStringList names;
    // Field numbers start at 1 while names starts at 0, hence names[i - 1] below. Upper case lets
    // the predicates find their keys, such as PROFIL_ID, however the table spells them.
    for (int i = 1; i <= count; ++i)
        names.append(server.FIELDNAME(i).toUpper());
    server.GOTOP();
    while (!server.ISEOF()) {
        // Deleted records are passed over before firstOnly is looked at, so the first record means
        // the first one not deleted.
        if (!server.DELETED()) {
            SourceRow row;
            row.values.reserve(count);
            for (int i = 1; i <= count; ++i) {
                row.values.append(server.FIELDGET(i));
                row.record.insert(names[i - 1], row.values.last());
            }
            data.rows.push_back(std::move(row));
            if (firstOnly)
                break;
        }
        // A failed move ends the reading; without this the loop could stay on the same record
        // without reaching the end of the file.
        if (!server.SKIP(1))
            break;
    }
    server.CLOSE();
    return data;
}

// The course of education per class id, looked up once per run.
class CourseCache {
public:
    explicit CourseCache(QString dataFolder) : mFolder(std::move(dataFolder)) {}
    int operator()(int idKlasse)
    {
        // A course of 0 is cached like any other, so a class that the class table lacks is
        // searched for once per run and not again for each of its candidates.
        const auto it = mCourses.constFind(idKlasse);
        if (it != mCourses.constEnd())
            return *it;
        const int course = formCourseId(mFolder, idKlasse);
        mCourses.insert(idKlasse, course);
        return course;
    }

private:
    QString mFolder;
    QHash<int, int> mCourses;
};

// Gives 0 when the structure has no ID_KLASSE or the value list ends before it, so the course
// lookup still gets a number.
int classIdOf(const dbf::Structure &structure, const QVariantList &values)
{
    for (qsizetype i = 0; i < structure.size() && i < values.size(); ++i)
        if (structure[i].name.compare(QLatin1String("ID_KLASSE"), Qt::CaseInsensitive) == 0)
            return values[i].toInt();
    return 0;
}

QList<CertificateVariable> recordVariables(FormSource source, const dbf::Structure &structure,
                                           const QVariantList &values, const FormSchoolLines &school,
                                           CourseCache &courses)
{
    QList<CertificateVariable> vars =
        LLDEFINEDATA_X(structure, values, school, courses(classIdOf(structure, values)));
    // Records of the work file keep their field values as they stand; only the candidates file has
    // its hints worked out again below.
    if (source != FormSource::Candidates || values.isEmpty())
        return vars;
    // The hints as the marks of this record give them now; the stored texts
    // date from the last time someone wrote them.
    auto number = [&](const char *name) {
        for (qsizetype i = 0; i < structure.size() && i < values.size(); ++i)
            if (structure[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return values[i].toDouble();
        return 0.0;
    };
    // A field the structure lacks counts as 0.0. With DEUJ 3 and DEUS 4 the hint for VERBESS_D is
    // worked out from 3, 4 and their mean 3.5.
    const double deuj = number("DEUJ"), deus = number("DEUS"), matj = number("MATJ"), mats = number("MATS");
    // Values are replaced in place and nothing is added, so a structure without the hint fields
    // gives a form no hint variables.
    for (CertificateVariable &v : vars) {
        if (v.name == QLatin1String("VERBESS_D"))
            v.value = domain::VERBESSERUNG(deuj, deus, (deuj + deus) / 2);
        else if (v.name == QLatin1String("VERBESS_M"))
            v.value = domain::VERBESSERUNG(matj, mats, (matj + mats) / 2);
    }
    return vars;
}

} // namespace

FormPrintSetup formPrintSetup()
{
    FormPrintSetup s;
    s.workFolder = globalText(QStringLiteral("CINIPFAD"));
    s.dataFolder = globalText(QStringLiteral("CDATPFAD"));
    s.formFolder = globalText(QStringLiteral("CFORMPFAD"));
    s.shippedFolder = QDir(globalText(QStringLiteral("CPRGPFAD"))).filePath(QStringLiteral("000/Formulare"));
    return s;
}

QList<CertificateVariable> formRecordVariables(FormSource source, const dbf::Structure &structure,
                                               const QVariantList &values, const FormSchoolLines &school,
                                               const QString &dataFolder)
{
    CourseCache courses(dataFolder);
    return recordVariables(source, structure, values, school, courses);
}

FormPrintResult printForm(FormSource source, const FormPrintSetup &setup, const Selection &filter,
                          const QString &form, bool singleCall, report::FormSink &sink)
{
    FormPrintResult result;
    UserInterface &ui = UserInterface::current();
    // The table is read completely and closed again before the first card, so it is not held open
    // during layout and the number of selected records is known for the progress.
    const SourceData data = readSource(source, setup, false);
    if (!data.opened) {
        // The table engine has said why; the work file's own message names it.
        if (source == FormSource::WorkFile)
            ui.error(QStringLiteral("Formulardruck"),
                     formWorkFileMessage(QDir::toNativeSeparators(sourcePath(source, setup)),
                                         QStringLiteral("geöffnet")));
        result.code = report::kFormPrintError;
        return result;
    }
    // The pointers refer to elements of data.rows, which is const and outlives the loop, so no
    // record is copied for the selection.
    std::vector<const SourceRow *> selected;
    for (const SourceRow &row : data.rows)
        if (!filter || filter(row.record))
            selected.push_back(&row);

    report::FormJob job(sink);
    result.code = job.start(setup.formFolder, form, setup.shippedFolder, report::FormOutput::Preview,
                            QStringLiteral("Vorschau"));
    // A failed start ends here, before the school lines or any course are read. The job's own
    // fault text, where it has one, is added below the general message.
    if (result.code != report::kFormOk) {
        QString text = report::FORMERRORTEXT(result.code, QString(), QString());
        if (!job.fault().isEmpty())
            text += QStringLiteral("\r\n\r\n") + job.fault();
        ui.warning(QStringLiteral("Hinweis"), text);
        return result;
    }
    const FormSchoolLines school = readFormSchoolLines(setup.dataFolder);
    CourseCache courses(setup.dataFolder);
    const int n = int(selected.size());
    int k = 0;
    int last = report::kFormOk;
    for (const SourceRow *row : selected) {
        // A failed record stops the run before the next one is defined, and last carries its code
        // on to job.end.
        if (last != report::kFormOk)
            break;
        defineRecord(job, recordVariables(source, data.structure, row->values, school, courses));
        last = job.printRecord();
        ++result.cards;
        // kFormPrintAgain says the template has a further card for the same record. It has to
        // become kFormOk here, or the check at the top of the loop would take it for an error and
        // stop after the first record.
        if (singleCall) {
            // One card per record, whatever further cards the template has.
            if (last == report::kFormPrintAgain)
                last = report::kFormOk;
        } else {
            // The variables stay defined for the further cards. A record that needs two calls adds
            // 2 to cards but 1 to records.
            while (last == report::kFormPrintAgain) {
                last = job.printRecord();
                ++result.cards;
            }
        }
        ++k;
        ++result.records;
        // Integer division: three selected records report 33, 66 and 100. The loop body runs only
        // when there is a record, so n is never 0 here.
        if (!job.progress(QStringLiteral("Printing"), k * 100 / n)) {
            result.code = report::kFormCancelled;
            return result;
        }
    }
    result.code = job.end(last);
    result.delivered = last == report::kFormOk;
    // A cancel is the user's own choice and brings no message.
    if (result.code != report::kFormOk && result.code != report::kFormCancelled)
        ui.warning(QStringLiteral("Hinweis"), report::FORMERRORTEXT(result.code, QString(), QString()));
    return result;
}

void setFormDesignerOpener(FormDesignerOpener opener)
{
    // Replaces any opener installed before; an empty one switches the designer call off.
    designerOpener() = std::move(opener);
}

QList<CertificateVariable> designForm(FormSource source, const FormPrintSetup &setup, const QString &form)
{
    const SourceData data = readSource(source, setup, true);
    // When the table did not open, the structure defined in the program still gives the designer
    // its field names.
    const dbf::Structure structure = data.opened ? data.structure : defaultStructure(source);
    const QVariantList values = data.rows.empty() ? QVariantList() : data.rows.front().values;
    CourseCache courses(setup.dataFolder);
    QList<CertificateVariable> vars;
    if (values.isEmpty())
        // No record to take a course from: every field with its empty value.
        vars = LLDEFINEDATA_X(structure, values, readFormSchoolLines(setup.dataFolder), 0);
    else
        vars = recordVariables(source, structure, values, readFormSchoolLines(setup.dataFolder), courses);
    if (designerOpener())
        designerOpener()(setup.formFolder, form.trimmed(), setup.shippedFolder, vars);
    return vars;
}

FormCommandResult runFormCommand(const FormCommand &command, const QString &chosenClass,
                                 const FormPrintSetup &setup, report::FormSink &sink)
{
    FormCommandResult result;
    const QString form = QString::fromUtf8(command.form);
    // The work file is rebuilt before the design switch is looked at, so the designer also gets a
    // record of the chosen class. A command that prints directly skips this and leaves workRecords
    // at 0.
    if (command.routine == FormPrintRoutine::WorkFile) {
        if (!CREATE_LL_REPORTDRUCK(setup.workFolder)) {
            result.outcome = FormCommandResult::Outcome::WorkFileFailed;
            return result;
        }
        if (command.candidates == FormCandidates::Placeholder) {
            if (!appendPlaceholderRecord(setup.workFolder)) {
                result.outcome = FormCommandResult::Outcome::WorkFileFailed;
                return result;
            }
            result.workRecords = 1;
        } else {
            const std::optional<int> filled = FILLREPORTDRUCK_X(
                setup.workFolder, setup.dataFolder, formCandidateSelection(command.candidates, chosenClass));
            // No value means the filling failed. A value of 0 means no candidate matched, and the
            // command goes on to an empty preview or a designer with blank fields.
            if (!filled) {
                result.outcome = FormCommandResult::Outcome::WorkFileFailed;
                return result;
            }
            result.workRecords = *filled;
        }
    }
    const FormSource source =
        command.routine == FormPrintRoutine::WorkFile ? FormSource::WorkFile : FormSource::Candidates;
    // The work folder is passed as the machine folder, so the switch of a MachineFolder command
    // lies beside the work file.
    if (designRequested(command, setup.dataFolder, setup.workFolder)) {
        result.outcome = FormCommandResult::Outcome::Designer;
        result.designVariables = designForm(source, setup, form);
        return result;
    }
    const QString printClass = command.candidates == FormCandidates::Placeholder ? QString() : chosenClass;
    result.print = printForm(source, setup, formPrintSelection(command.filter, printClass), form,
                             command.singleCall, sink);
    return result;
}

} // namespace print
