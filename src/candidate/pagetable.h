// The frame's rules that need no record: the pages with what their refresh
// does and which frame buttons they allow, the search modes of the list's
// captions, and the jump to the next class.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace candidate {

// One page of the window (6 is never shown: its tab is removed at opening).
struct PageRow {
    int page = 0;              // 1..7, from the page's name
    QString name;              // "TAB1_PAGE1"
    QString caption;           // the tab's caption
    bool recalculate = false;  // runs the calculation on refresh
    bool decide = false;       // also decides pass/fail (pages 4 and 5)
    bool checkEnabled = false; // "&Überprüfen"
    bool printEnabled = false; // "&Drucken"
    bool musicShown = false;   // "&Musische Fächer"
    QString helpKeyword;       // empty: the help button opens nothing
};

// Pages 1 to 7 in tab order.
const QList<PageRow> &pageTable();
// The row of a page number; nothing for an unknown page.
std::optional<PageRow> pageRow(int page);
// The page number of a page name ("TAB1_PAGE3" gives 3); 0 for another name.
int pageNumber(const QString &name);

// A search mode chosen by a click on a caption of the list.
struct SearchMode {
    QString captionKey;  // "ZUNAME", "VORNAME", "KLASSE", "PRNR"
    QString field;       // the column's field
    QString label;       // text of TXTSUCHFELD
    QString order;       // the index tag
    bool numeric = false;
};

const QList<SearchMode> &searchModes();
// The mode of a clicked caption (any letter case); nothing for another caption.
std::optional<SearchMode> searchModeForCaption(const QString &caption);
// The mode whose label is text; nothing for another text.
std::optional<SearchMode> searchModeForLabel(const QString &label);
// The label while no mode is chosen.
QString defaultSearchLabel();

// The value sought for a search text: the number the text begins with (0
// when none) in the exam-number mode, else the text unchanged.
QVariant seekValue(bool numeric, const QString &text);

// The order the list takes when the search field gains the focus: surnames
// while no mode was chosen and the order is the opening order (ALPHA or
// KLASSE); nothing (keep the order) otherwise.
std::optional<QString> focusOrder(const QString &currentOrder, bool modeChosen);

// The record of the next class: the first record after position whose class
// (compared whole, trimmed) differs from its class; the first record of the
// list when there is none (the last class, or a file of one class).
// Nothing for an empty list or a position outside it.
std::optional<quint32> nextClassTarget(const QList<std::pair<quint32, QString>> &list, int position);

} // namespace candidate
