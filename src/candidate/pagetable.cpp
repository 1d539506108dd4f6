/*
 * Holds the fixed tables of the window's pages and search modes, with lookups that go through them
 * row by row. The remaining functions turn the user's input or position into a seek value, a list
 * order or a target record. They work on their arguments and the constant tables alone, so they
 * can be called in any order.
 */
#include "candidate/pagetable.h"

#include <QRegularExpression>

namespace candidate {

const QList<PageRow> &pageTable()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<PageRow> rows = {
        {1, "TAB1_PAGE1", "Jahresnoten", false, false, true, true, false, "Jahresnoten"},
        {2, "TAB1_PAGE2", "Prüfungsfächer", false, false, true, true, false, "Prüfungsfächer"},
        {3, "TAB1_PAGE3", "Prüfungsnoten", true, false, true, true, false, "Noteneingabe"},
        {4, "TAB1_PAGE4", "Übersicht", true, true, false, true, false, "Übersicht"},
        {5, "TAB1_PAGE5", "Ergebnis / Zeugnis", true, true, false, true, true, "Zeugnis"},
        {6, "TAB1_PAGE6", "Projektbeurteilung", false, false, false, false, false, QString()},
        {7, "TAB1_PAGE7", "Zertifikat Profilfach (GMS)", false, false, false, false, false, QString()},
    };
    return rows;
}

std::optional<PageRow> pageRow(int page)
{
    for (const PageRow &row : pageTable()) {
        if (row.page == page)
            return row;
    }
    return std::nullopt;
}

int pageNumber(const QString &name)
{
    for (const PageRow &row : pageTable()) {
        if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            return row.page;
    }
    return 0;
}

const QList<SearchMode> &searchModes()
{
    static const QList<SearchMode> modes = {
        {"ZUNAME", "ZUNAME_S", "Suchfeld (Zuname)", "Zuname", false},
        {"VORNAME", "VORNAME_S", "Suchfeld (Vorname)", "Vorname", false},
        {"KLASSE", "KLASSE", "Suchfeld (Klasse)", "KLASSE", false},
        {"PRNR", "PRNR", "Suchfeld (Prüfungs-Nr)", "PRNR", true},
    };
    return modes;
}

std::optional<SearchMode> searchModeForCaption(const QString &caption)
{
    // The caption is put into capitals and compared exactly, so the keys in searchModes must be in
    // capitals: " Klasse " finds "KLASSE".
    const QString key = caption.trimmed().toUpper();
    for (const SearchMode &mode : searchModes()) {
        if (mode.captionKey == key)
            return mode;
    }
    return std::nullopt;
}

std::optional<SearchMode> searchModeForLabel(const QString &label)
{
    for (const SearchMode &mode : searchModes()) {
        // Unlike captions, labels must match letter for letter.
        if (mode.label == label)
            return mode;
    }
    return std::nullopt;
}

QString defaultSearchLabel()
{
    // Same text as the label of the surname mode, so searchModeForLabel finds that mode for it.
    return QStringLiteral("Suchfeld (Zuname)");
}

QVariant seekValue(bool numeric, const QString &text)
{
    if (!numeric)
        return text;
    // Takes blanks, a sign and digits at the start: " 12a" gives 12, "4,5" gives 4 and "abc" gives
    // 0.
    static const QRegularExpression start(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = start.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

std::optional<QString> focusOrder(const QString &currentOrder, bool modeChosen)
{
    if (modeChosen)
        return std::nullopt;
    const QString order = currentOrder.toLower();
    if (order == QLatin1String("alpha") || order == QLatin1String("klasse"))
        return QStringLiteral("ZUNAME");
    return std::nullopt;
}

std::optional<quint32> nextClassTarget(const QList<std::pair<quint32, QString>> &list, int position)
{
    if (list.isEmpty() || position < 0 || position >= list.size())
        return std::nullopt;
    const QString current = list.at(position).second.trimmed();
    // With the classes 9a, 9a, 9b, position 0 leads to the third record, and position 2 finds no
    // other class and wraps to the first. Only neighbours in list order count, so the list should
    // be sorted by class.
    for (int i = position + 1; i < list.size(); ++i) {
        if (list.at(i).second.trimmed() != current)
            return list.at(i).first;
    }
    return list.first().first;
}

} // namespace candidate
