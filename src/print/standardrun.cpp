/*
 * Carries out one list printout as described by a ListSpec: it collects the settings, asks for a
 * class or subject, opens the template, sets the variables, reads the candidates and shows the
 * preview. The hooks of the spec run at fixed points in between and can end the run by returning
 * false. Choices, variables, records and preview parameters are gathered in the RunResult, so a
 * caller can see how far the run came.
 */
#include "print/standardrun.h"

#include "base/globalstore.h"
#include "data/classlist.h"
#include "domain/inifilevalues.h"
#include "platform/system/userinterface.h"

#include <QDir>

namespace print {

QString noCandidatesText(const QString &subjectName)
{
    return QStringLiteral("Im Fach ") + subjectName.toUpper() + QStringLiteral("\r\n") +
           QStringLiteral("sind keine Schüler angemeldet!");
}

RunContext runSettings()
{
    RunContext c;
    c.examYear = globalText(QStringLiteral("CPRUEFJAHR"));
    c.reportFolder = globalText(QStringLiteral("CREPPFAD"));
    c.dataFolder = globalText(QStringLiteral("CDATPFAD"));
    const QString program = globalText(QStringLiteral("CPRGPFAD"));
    // Stays empty without a program path, as the folder would otherwise be resolved against the
    // current directory.
    c.shippedFolder = program.isEmpty() ? QString() : QDir(program).filePath(QStringLiteral("000/Report"));
    // Any value other than "2", an empty one included, sorts by "Klasse".
    c.orderName = globalText(QStringLiteral("DATSORT")) == QLatin1String("2") ? QStringLiteral("Alpha")
                                                                               : QStringLiteral("Klasse");
    return c;
}

RunResult runStandardReport(const ListSpec &spec)
{
    RunResult result;
    // A reference into the result, so even a run that ends early returns the context filled so
    // far.
    RunContext &c = result.context;
    c = runSettings();
    UserInterface &ui = UserInterface::current();

    if (spec.schoolNames) {
        const domain::IniFileValues ini(QDir(c.dataFolder).filePath(QStringLiteral("QVPW_HS.INI")));
        c.schoolName1 = domain::iniString(ini, QStringLiteral("Setup"), QStringLiteral("Schulname1"));
        c.schoolName2 = domain::iniString(ini, QStringLiteral("Setup"), QStringLiteral("Schulname2"));
    }

    // For a class choice this hook runs before the question; for other choices it runs further
    // down, once the choice is made.
    if (spec.beforeClassChoice && spec.choice == Choice::Class) {
        data::GETEXISTKLASSEN();
        if (!spec.beforeClassChoice(c))
            return result;
    }

    Selection selection;
    if (spec.choice == Choice::Class) {
        data::GETEXISTKLASSEN();
        const QStringList classes = data::KLASSENLISTE();
        // With one class or none there is nothing to ask: chosenClass keeps its initial value and
        // classAsked is not set.
        if (classes.size() > 1) {
            const auto chosen = PrintChoices::current().chooseClass(classes, spec.owner);
            if (!chosen)
                return result;
            c.classAsked = true;
            c.chosenClass = *chosen;
        }
        selection = classSelection(c.chosenClass);
    } else if (spec.choice == Choice::Subject) {
        const auto chosen = PrintChoices::current().chooseSubject(spec.subjectKind, spec.owner);
        if (!chosen)
            return result;
        // The position counts from 1. With 3 subjects, 3 reads index 2, while 0 or 4 ends the run
        // before the list access.
        if (chosen->first < 1 || chosen->first > spec.subjects.size())
            return result;
        const SubjectRow &row = spec.subjects.at(chosen->first - 1);
        c.subjectPosition = chosen->first;
        c.subjectEntry = chosen->second;
        c.subjectName = row.name.trimmed();
        selection = row.selection;
        // A first read with the subject's selection alone, before extraSelection is added, so the
        // message refers to registration for the subject itself.
        const auto any = readCandidates(c.dataFolder, QString(), selection);
        if (!any) {
            result.outcome = RunResult::Outcome::ReadFailed;
            return result;
        }
        if (any->empty()) {
            ui.error(QStringLiteral("Hinweis"), noCandidatesText(c.subjectName));
            result.outcome = RunResult::Outcome::NoCandidates;
            return result;
        }
    }
    selection = both(selection, spec.extraSelection);

    if (spec.beforeClassChoice && spec.choice != Choice::Class && !spec.beforeClassChoice(c))
        return result;
    if (spec.afterChoice && !spec.afterChoice(c))
        return result;

    report::RpReport rpt(c.reportFolder, spec.templateFile, c.shippedFolder);
    result.templatePath = rpt.templatePath();
    // Checked before variables and records are prepared, so a faulty template costs no further
    // read.
    if (!rpt.IsValid()) {
        ui.error(QStringLiteral("Hinweis"), rpt.faultMessage());
        rpt.Close();
        result.outcome = RunResult::Outcome::TemplateFault;
        return result;
    }
    if (spec.variables)
        result.variables = spec.variables(c);
    // Appended last, so an extra variable is also set after one of the same name from the spec.
    result.variables += c.extraVariables;
    for (const auto &[name, value] : result.variables)
        rpt.SetVariableValue(name, value);

    // A tag in the spec takes precedence over the user's sort setting.
    const QString tag = spec.tag.isEmpty() ? c.orderName : spec.tag;
    auto records = readCandidates(c.dataFolder, tag, both(selection, c.hookSelection));
    if (!records) {
        rpt.Close();
        result.outcome = RunResult::Outcome::ReadFailed;
        return result;
    }
    // Runs before the copy below, so the returned records equal the printed ones.
    if (spec.transform)
        spec.transform(c, *records);
    // The copy must come before the move, which leaves the source unusable.
    result.records = *records;
    rpt.setRecords(std::move(*records));

    rpt.SetPrinterToDefault();
    result.request.windowTitle = spec.windowTitle ? spec.windowTitle(c) : QString();
    result.request.printFile = spec.printFile;
    result.request.caption = spec.caption;
    result.request.message = QStringLiteral("Es wird gedruckt...");
    result.request.form = spec.previewForm ? spec.previewForm(c) : 1;
    rpt.PrintPreview(result.request.windowTitle, result.request.printFile, result.request.caption,
                     result.request.message, result.request.form);
    rpt.Close();
    result.outcome = RunResult::Outcome::Printed;
    return result;
}

} // namespace print
