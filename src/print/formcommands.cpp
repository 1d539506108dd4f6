/*
 * Holds a constant table that ties each entry of the print selection to its form, candidate
 * choice, print filter and design switch, and finds a row by page caption and entry text or by
 * command name and number. The remaining functions turn a row's enum values into working parts:
 * who is copied into the work file, which of its records are printed, and which settings file
 * decides between designer and print. The lookups return pointers into the table, which stay valid
 * for the whole run.
 */
#include "print/formcommands.h"

#include "platform/system/pathresolver.h"
#include "base/inifile.h"

namespace print {

namespace {

using enum FormCandidates;
using enum DesignSwitchSource;

// The initializers are positional, so each row must follow the member order of FormCommand. Where
// a command name stands in several rows, the number has to tell them apart, as 1, 2 and 3 do for
// KRITERIENKATALOGE.
constexpr FormCommand kCommands[] = {
    {"Unterschriftenliste", "Jahresnoten", 8, "UNTERSCHRIFTENLISTE", 0, "Unterschriftenliste_HS.crd", Placeholder,
     FormPrintRoutine::WorkFile, FormPrintFilter::All, false, DataFolder},
    {"Kommunikationsprüfung: Kriterienkatalog", "Prüfungsfächer", 6, "KRITERIENKATALOGE", 1,
     "Bewertungsbogen_KOMM_HS.crd", Class, FormPrintRoutine::WorkFile, FormPrintFilter::Class, false, DataFolder},
    {"Technik: Niederschrift über die praktische Prüfung", "Prüfungsfächer", 7, "NIEDERSCHRIFT_AES_TE", 2,
     "Niederschrift_Prakt_TE_HS.crd", ClassTechnik, FormPrintRoutine::WorkFile, FormPrintFilter::All, false, None},
    {"Technik: Kriterienkatalog zur praktischen Prüfung", "Prüfungsfächer", 8, "KRITERIENKATALOGE", 2,
     "Bewertungsbogen_Te_HS.crd", Class, FormPrintRoutine::WorkFile, FormPrintFilter::Class, false, DataFolder},
    {"AES: Niederschrift über die praktische Prüfung", "Prüfungsfächer", 9, "NIEDERSCHRIFT_AES_TE", 1,
     "Niederschrift_Prakt_AES_HS.crd", ClassAes, FormPrintRoutine::WorkFile, FormPrintFilter::All, false, None},
    {"AES: Kriterienkatalog zur praktischen Prüfung", "Prüfungsfächer", 10, "KRITERIENKATALOGE", 3,
     "Bewertungsbogen_AES_HS.crd", Class, FormPrintRoutine::WorkFile, FormPrintFilter::Class, false, DataFolder},
    {"AES: Arbeitsjournal zur praktischen Prüfung", "Prüfungsfächer", 11, "ARBEITSJOURNAL_AES", 0,
     "Arbeitsjournal_Prakt_AES_HS.crd", ClassAes, FormPrintRoutine::WorkFile, FormPrintFilter::All, false, None},
    {"Vorabinfo über Noten", "Übersicht", 9, "VORABINFO_NOTEN", 0, "vorabinfo_noten.crd", Direct,
     FormPrintRoutine::Direct, FormPrintFilter::Class, true, MachineFolder},
};

Selection profileSelection(std::initializer_list<int> ids)
{
    // Copied into a vector because the array behind an initializer_list ends with the call, while
    // the returned predicate lives on.
    const std::vector<int> wanted(ids);
    return [wanted](const Record &r) {
        const QVariant v = r.value(QStringLiteral("PROFIL_ID"));
        if (!v.isValid())
            return false;
        // Compared as doubles, so a fractional value such as 9793.5 matches no id instead of being
        // cut to 9793.
        const double id = v.toDouble();
        for (int w : wanted)
            if (id == double(w))
                return true;
        return false;
    };
}

} // namespace

std::span<const FormCommand> formCommands()
{
    return kCommands;
}

const FormCommand *formCommandFor(const QString &tabPage, const QString &entry)
{
    // The captions contain umlauts ("Prüfungsfächer"), so the table texts are decoded as UTF-8;
    // the comparison is exact and case-sensitive.
    for (const FormCommand &c : kCommands)
        if (tabPage == QString::fromUtf8(c.tabPage) && entry == QString::fromUtf8(c.entry))
            return &c;
    return nullptr;
}

const FormCommand *formCommandNamed(const QString &command, int argument)
{
    const QString name = command.toUpper();
    // The number must match exactly here; the default 0 finds no row and gives nullptr.
    if (name == QLatin1String("KRITERIENKATALOGE")) {
        for (const FormCommand &c : kCommands)
            if (name == QLatin1String(c.command) && c.argument == argument)
                return &c;
        return nullptr;
    }
    if (name == QLatin1String("NIEDERSCHRIFT_AES_TE"))
        argument = argument == 2 ? 2 : 1;
    // A row with number 0 matches whatever number was sent, so UNTERSCHRIFTENLISTE with 5 still
    // finds its row.
    for (const FormCommand &c : kCommands)
        if (name == QLatin1String(c.command) && (c.argument == 0 || c.argument == argument))
            return &c;
    return nullptr;
}

Selection technikSelection()
{
    return profileSelection({kProfilTechnik});
}

Selection aesSelection()
{
    return profileSelection({kProfilAes1, kProfilAes2});
}

Selection formCandidateSelection(FormCandidates candidates, const QString &chosenClass)
{
    switch (candidates) {
    case Placeholder:
        // An empty selection, which printForm reads as accepting every record.
        return {};
    case Class:
    case Direct:
        return classSelection(chosenClass);
    case ClassTechnik:
        return both(classSelection(chosenClass), technikSelection());
    case ClassAes:
        return both(classSelection(chosenClass), aesSelection());
    }
    return {};
}

Selection formPrintSelection(FormPrintFilter filter, const QString &chosenClass)
{
    return filter == FormPrintFilter::Class ? classSelection(chosenClass) : Selection{};
}

bool designRequested(const FormCommand &command, const QString &dataFolder, const QString &machineFolder)
{
    QString file;
    switch (command.designSwitch) {
    case None:
        return false;
    case DataFolder:
        file = pathresolver::resolveIn(dataFolder, QStringLiteral("qvpw_hs.ini"));
        break;
    case MachineFolder:
        file = pathresolver::resolveIn(machineFolder, QStringLiteral("zodidar_od.ini"));
        break;
    }
    return INIFILE(file).GETINT(QStringLiteral("Setup"), QStringLiteral("Designer")) != 0;
}

} // namespace print
