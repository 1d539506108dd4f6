/*
 * Turns a choice in the print dialog, given as tab group and entry number, into a finished
 * printout. GETAUSDRUCKE supplies the texts to show, printEntry finds the table row for the chosen
 * position, and runPrintout compares the row's method name with the names it knows and calls the
 * matching function. The texts, the table rows and the name comparisons are three separate lists
 * tied together by position and spelling alone, so a new printout has to be entered in all three.
 * GETSCHNITT stands apart from this path and computes a weighted average from marks and weights
 * passed in.
 */
#include "print/printselection.h"

#include "print/printouts.h"
#include "print/statisticsprintouts.h"

#include "domain/markvalues.h"

namespace print {

// The position of a text, counted from 1, is the entry number in printDispatchTable: the third
// text of group 1, "Übersicht Jahresleistungen (E/D/M)", belongs to row {1, 3}, which runs
// JAHRESLEISTUNG with 2. Inserting or moving a text without renumbering the rows makes the
// following texts start the wrong printout.
QStringList GETAUSDRUCKE(int group)
{
    switch (group) {
    case 1:
        return {QStringLiteral("Teilnehmerliste"),
                QStringLiteral("Übersicht Jahresleistungen (alle Fächer)"),
                QStringLiteral("Übersicht Jahresleistungen (E/D/M)"),
                QStringLiteral("Leerliste Jahresleistungen (alle Fächer)"),
                QStringLiteral("Leerliste Jahresleistungen (E/D/M)"),
                QStringLiteral("Notenbekanntgabe: Jahresleistungen/Endnoten (alle Fächer)"),
                QStringLiteral("Notenbekanntgabe: Jahresleistungen (E/D/M)"),
                QStringLiteral("Unterschriftenliste")};
    case 2:
        return {QStringLiteral("Teilnehmer nach Fächern"),
                QStringLiteral("Prüfungsprotokolle (D/M)"),
                QStringLiteral("Übersicht über Prüfungsfächer (mündl./prakt.)"),
                QStringLiteral("Prüfungszeiten nach Fächern"),
                QStringLiteral("Kommunikationsprüfung: Niederschrift"),
                QStringLiteral("Kommunikationsprüfung: Kriterienkatalog"),
                QStringLiteral("Technik: Niederschrift über die praktische Prüfung"),
                QStringLiteral("Technik: Kriterienkatalog zur praktischen Prüfung"),
                QStringLiteral("AES: Niederschrift über die praktische Prüfung"),
                QStringLiteral("AES: Kriterienkatalog zur praktischen Prüfung"),
                QStringLiteral("AES: Arbeitsjournal zur praktischen Prüfung")};
    case 3:
        return {QStringLiteral("Korrekturlisten"),
                QStringLiteral("Anmeldeformular (D/M)"),
                QStringLiteral("Anmeldeformular (D/M) (Unterschrift Erz.berechtige(r)"),
                QStringLiteral("Beratungsliste D/M (Stand nach schriftl.)"),
                QStringLiteral("Deckblatt Prüfungsmappe"),
                QStringLiteral("Liste mit Noten der Kommunkationsprüfungen"),
                QStringLiteral("Liste mit schriftlichen Noten"),
                QStringLiteral("Liste mit mündlichen Noten"),
                QStringLiteral("Liste für Prüfungsvorsitzende(r)"),
                QStringLiteral("Was wäre wenn? Mündliche Note 6 (D/M)")};
    case 4:
        return {QStringLiteral("Prüfungsergebnis"),
                QStringLiteral("Statistik"),
                QStringLiteral("Übersicht Prüfungsleistungen"),
                QStringLiteral("Gesamt-Notenliste"),
                QStringLiteral("Endnotenliste"),
                QStringLiteral("Rangliste (Bestanden / Nicht bestanden / Status)"),
                QStringLiteral("Schulinterne Gewichtung: Durchschnitte"),
                QStringLiteral("ASD-BW: Meldung Prüfungsleistungen"),
                QStringLiteral("Vorabinfo über Noten"),
                QStringLiteral("Rangliste nach Fächern")};
    default:
        // An unknown group gives an empty list, matching printEntry, which finds no row for it
        // either.
        return {};
    }
}

// One method can serve several rows and tells them apart by the argument, as KRITERIENKATALOGE
// does with 1, 2 and 3 for entries 6, 8 and 10 of group 2. The method text must match the
// comparison in runPrintout exactly, including case, since a misspelt name compiles and then
// simply runs nothing.
const QList<PrintEntry> &printDispatchTable()
{
    // The exam forms (UNTERSCHRIFTENLISTE, KRITERIENKATALOGE, ...) are
    // methods of the candidate window; the print command sends them there.
    static const QList<PrintEntry> table = {
        {1, 1, QStringLiteral("TEILNEHMER"), 0, false},
        {1, 2, QStringLiteral("JAHRESLEISTUNG"), 1, false},
        {1, 3, QStringLiteral("JAHRESLEISTUNG"), 2, false},
        {1, 4, QStringLiteral("JAHRESLEISTUNG"), 3, false},
        {1, 5, QStringLiteral("JAHRESLEISTUNG"), 4, false},
        {1, 6, QStringLiteral("BEKANNTGABE"), 3, false},
        {1, 7, QStringLiteral("BEKANNTGABE"), 1, false},
        {1, 8, QStringLiteral("UNTERSCHRIFTENLISTE"), 0, false},
        {2, 1, QStringLiteral("FAECHERLISTE"), 0, false},
        {2, 2, QStringLiteral("PROTOKOLLE"), 0, false},
        {2, 3, QStringLiteral("FACHUEBERSICHT"), 0, false},
        {2, 4, QStringLiteral("PRZEITEN"), 0, false},
        {2, 5, QStringLiteral("NIEDERSCHRIFTKOMMPRUEF"), 0, false},
        {2, 6, QStringLiteral("KRITERIENKATALOGE"), 1, false},
        {2, 7, QStringLiteral("NIEDERSCHRIFT_AES_TE"), 2, false},
        {2, 8, QStringLiteral("KRITERIENKATALOGE"), 2, false},
        {2, 9, QStringLiteral("NIEDERSCHRIFT_AES_TE"), 1, false},
        {2, 10, QStringLiteral("KRITERIENKATALOGE"), 3, false},
        {2, 11, QStringLiteral("ARBEITSJOURNAL_AES"), 0, false},
        {3, 1, QStringLiteral("KORREKTUR"), 1, false},
        {3, 2, QStringLiteral("ANMELDE1"), 4, false},
        {3, 3, QStringLiteral("ANMELDE1"), 5, false},
        {3, 4, QStringLiteral("BERATLIST"), 0, false},
        {3, 5, QStringLiteral("PRMAPPE"), 0, false},
        {3, 6, QStringLiteral("K_NOTEN"), 0, false},
        {3, 7, QStringLiteral("S_NOTEN"), 0, false},
        {3, 8, QStringLiteral("M_NOTEN"), 0, false},
        {3, 9, QStringLiteral("PRVORSITZ"), 0, false},
        {3, 10, QStringLiteral("BERATLIST2"), 0, false},
        {4, 1, QStringLiteral("ERGEBNIS"), 0, false},
        {4, 2, QStringLiteral("STATISTIK"), 0, false},
        {4, 3, QStringLiteral("PRUEFLEISTUNG"), 0, false},
        {4, 4, QStringLiteral("GESAMTLISTE"), 0, false},
        {4, 5, QStringLiteral("ENDNOTEN_LISTE"), 0, false},
        {4, 6, QStringLiteral("RANGLISTE"), 0, true},
        {4, 7, QStringLiteral("SCHULINTERN"), 0, false},
        {4, 8, QStringLiteral("ASD_MELDUNG"), 0, false},
        {4, 9, QStringLiteral("VORABINFO_NOTEN"), 0, false},
        {4, 10, QStringLiteral("RANGLISTEFACH"), 0, false},
    };
    // The table is built on the first call and lives until the program ends, so callers may keep
    // the reference.
    return table;
}

// Searches the rows from the top and returns a copy of the first match. Group and entry together
// must therefore stay unique, because a second row with the same pair would be unreachable.
std::optional<PrintEntry> printEntry(int group, int entry)
{
    for (const PrintEntry &e : printDispatchTable())
        if (e.group == group && e.entry == entry)
            return e;
    return std::nullopt;
}

// Marks and weights are paired by index. Example: marks "2,5", "---" and "3" with weights 2, 1 and
// 1 give a total of 2 * 2.5 + 1 * 3 = 8 and a weight sum of 3, as the dash drops out together with
// its weight; KORREKT2 then receives 8 / 3.
double GETSCHNITT(const QList<QVariant> &marks, const QList<int> &weights, const QString &)
{
    double total = 0;
    qint64 weightSum = 0;
    // Lists of different length are cut to the shorter one, so surplus marks or weights are
    // ignored and no index runs past the end.
    const qsizetype n = std::min(marks.size(), weights.size());
    for (qsizetype i = 0; i < n; ++i) {
        bool ok = false;
        const double mark = marks[i].toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        const int weight = std::max(0, weights[i]);
        // A skipped position must leave the weight sum untouched too; otherwise a missing mark
        // would pull the average towards 0.
        if (!ok || mark == 0 || weight == 0)
            continue;
        weightSum += weight;
        total += weight * mark;
    }
    // Prevents a division by zero when no position counted, including empty lists.
    if (weightSum <= 0)
        return 0;
    return domain::KORREKT2(total / static_cast<double>(weightSum));
}

// Looks at the method name and, for some methods, the argument, but not at group, entry or
// rankWarning. Showing the rank warning and recalculating the candidates beforehand are thus left
// to the caller.
std::optional<RunResult> runPrintout(const PrintEntry &e)
{
    const QString &m = e.method;
    if (m == QLatin1String("TEILNEHMER"))
        return TEILNEHMER();
    // The argument from the table selects the variant, 1 to 4 for entries 2 to 5 of group 1.
    // BEKANNTGABE and ANMELDE1 below are passed theirs in the same way.
    if (m == QLatin1String("JAHRESLEISTUNG"))
        return JAHRESLEISTUNG(e.argument);
    if (m == QLatin1String("BEKANNTGABE"))
        return BEKANNTGABE(e.argument);
    if (m == QLatin1String("FAECHERLISTE"))
        return FAECHERLISTE();
    if (m == QLatin1String("PROTOKOLLE"))
        return PROTOKOLLE();
    if (m == QLatin1String("FACHUEBERSICHT"))
        return FACHUEBERSICHT();
    if (m == QLatin1String("PRZEITEN"))
        return PRZEITEN();
    if (m == QLatin1String("NIEDERSCHRIFTKOMMPRUEF"))
        return NIEDERSCHRIFTKOMMPRUEF();
    if (m == QLatin1String("KORREKTUR"))
        return KORREKTUR();
    if (m == QLatin1String("ANMELDE1"))
        return ANMELDE1(e.argument);
    if (m == QLatin1String("BERATLIST"))
        return BERATLIST();
    if (m == QLatin1String("PRMAPPE"))
        return PRMAPPE();
    if (m == QLatin1String("K_NOTEN"))
        return K_NOTEN();
    if (m == QLatin1String("S_NOTEN"))
        return S_NOTEN();
    if (m == QLatin1String("M_NOTEN"))
        return M_NOTEN();
    if (m == QLatin1String("PRVORSITZ"))
        return PRVORSITZ();
    if (m == QLatin1String("BERATLIST2"))
        return BERATLIST2();
    if (m == QLatin1String("ERGEBNIS"))
        return ERGEBNIS();
    if (m == QLatin1String("PRUEFLEISTUNG"))
        return PRUEFLEISTUNG();
    if (m == QLatin1String("GESAMTLISTE"))
        return GESAMTLISTE();
    if (m == QLatin1String("ENDNOTEN_LISTE"))
        return ENDNOTEN_LISTE();
    if (m == QLatin1String("RANGLISTE"))
        return RANGLISTE();
    if (m == QLatin1String("RANGLISTEFACH"))
        return RANGLISTEFACH();
    if (m == QLatin1String("STATISTIK"))
        return STATISTIK();
    if (m == QLatin1String("SCHULINTERN"))
        return SCHULINTERN();
    if (m == QLatin1String("ASD_MELDUNG"))
        return ASD_MELDUNG();
    // Reached by names without a comparison above, such as UNTERSCHRIFTENLISTE or VORABINFO_NOTEN.
    // An empty result means that nothing was started here, which differs from a RunResult of a run
    // that was cancelled or failed.
    return std::nullopt;
}

} // namespace print
