/*
 * Holds the button tables and captions of the four value-and-scope dialogs and the rule that
 * enables OK. A dialog stores the pressed code through setValue or setScope and then reports the
 * click, which runs evaluate; in the opposite order the click would be judged by the old codes.
 * Until both codes differ from kNoChoice, OK stays disabled.
 */
#include "masterdata/scopechoice.h"

#include "data/codetables.h"

namespace masterdata {

const QList<ChoiceButton> &scopeButtons()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    // The codes must stay equal to kScopeCurrent, kScopeClass, kScopeAll and kScopeMarked.
    static const QList<ChoiceButton> buttons = {
        {QStringLiteral("1"), QStringLiteral("RBAKTUELL"), QStringLiteral("aktueller Schüler")},
        {QStringLiteral("2"), QStringLiteral("RBKLASSE"), QStringLiteral("alle Schüler der aktuellen Klasse")},
        {QStringLiteral("3"), QStringLiteral("RBALLE"), QStringLiteral("alle Schüler")},
        {QStringLiteral("4"), QStringLiteral("RBMARKIERTE"), QStringLiteral("alle in der Tabelle markierten Schüler")},
    };
    return buttons;
}

// Codes count from 1 within a dialog and repeat between dialogs: "1" is Englisch for
// ForeignLanguage but Technik for Elective. A stored code therefore has meaning only together with
// its dialog.
const QList<ChoiceButton> &valueButtons(ScopeDialog dialog)
{
    static const QList<ChoiceButton> languages = {
        {QStringLiteral("1"), QStringLiteral("RBENGLISCH"), QStringLiteral("Englisch")},
        {QStringLiteral("2"), QStringLiteral("RBDFRANZ"), QStringLiteral("Französisch")},
    };
    static const QList<ChoiceButton> electives = {
        {QStringLiteral("1"), QStringLiteral("RBDTE"), QStringLiteral("Technik")},
        {QStringLiteral("2"), QStringLiteral("RBDAES"), QStringLiteral("Alltagskultur, Ernährung, Soziales")},
        {QStringLiteral("3"), QStringLiteral("RBDFRZ"), QStringLiteral("Fremdsprache")},
        {QStringLiteral("4"), QStringLiteral("RBDSPORT"), QStringLiteral("Sport")},
    };
    static const QList<ChoiceButton> profiles = {
        {QStringLiteral("1"), QStringLiteral("RBDNUT"), QStringLiteral("Naturwissenschaft und Technik")},
        {QStringLiteral("2"), QStringLiteral("RBDMUS"), QStringLiteral("Musik")},
        {QStringLiteral("3"), QStringLiteral("RBDBK"), QStringLiteral("Bildende Kunst")},
        {QStringLiteral("4"), QStringLiteral("RBDSP"), QStringLiteral("Sport")},
        {QStringLiteral("5"), QStringLiteral("RBDSPAN"), QStringLiteral("Spanisch")},
        {QStringLiteral("6"), QStringLiteral("RBDIMP"), QStringLiteral("Informatik-Mathematik-Physik")},
    };
    static const QList<ChoiceButton> none;
    switch (dialog) {
    case ScopeDialog::ForeignLanguage:
        return languages;
    case ScopeDialog::Elective:
        return electives;
    case ScopeDialog::ProfileSubject:
        return profiles;
    case ScopeDialog::Religion:
        break;
    }
    return none;
}

QString dialogCaption(ScopeDialog dialog)
{
    switch (dialog) {
    case ScopeDialog::ForeignLanguage:
        return QStringLiteral("1. Fremdsprache eingeben");
    case ScopeDialog::Elective:
        return QStringLiteral("Wahlpflichtfach eingeben");
    case ScopeDialog::ProfileSubject:
        return QStringLiteral("Profilfach eingeben");
    case ScopeDialog::Religion:
        break;
    }
    return QStringLiteral("Religionsunterricht eingeben");
}

// The position in this list is the code, so the order of religionClasses() must reach the list box
// unsorted.
QStringList GETRELUNTER()
{
    QStringList entries;
    for (const data::ReligionClass &religion : data::religionClasses())
        entries.append(religion.listText);
    return entries;
}

void ScopeChoice::evaluate()
{
    // Value "2" with scope still "0" leaves OK as it was; after setScope("3") the next click
    // enables it. There is no branch that disables it again.
    if (mValue != QLatin1String(kNoChoice) && mScope != QLatin1String(kNoChoice))
        mOkEnabled = true;
}

} // namespace masterdata
