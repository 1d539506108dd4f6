/*
 * Turns the plan grid or the list of exam days into a table of fields and records, writes it as a
 * work table and starts the hand-over to the spreadsheet. planExport() and daysExport() only build
 * the data in memory; runExport() asks the user, has writeExportTable() create the file and then
 * calls the hand-over. Values are matched to fields by position alone, so each record must list
 * its values in the order of the fields.
 */
#include "examplan/planexport.h"

#include "base/globalstore.h"
#include "domain/spreadsheetexport.h"
#include "examplan/plantrace.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/worktable.h"
#include "platform/system/userinterface.h"

#include <QDir>
#include <QFile>

namespace examplan {

QString exportFieldName(const QString &caption, const QStringList &used)
{
    QString name;
    // The caption is cut before the conversion, but an umlaut or ß becomes two letters, so the
    // name is cut again afterwards. "Prüfung Nord" is cut to "Prüfung No", grows to PRUEFUNG_NO
    // and ends as PRUEFUNG_N.
    for (QChar c : caption.left(10).trimmed()) {
        if (c == u' ')
            name += u'_';
        else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')
            name += c.toUpper();
        else if (c == u'Ä' || c == u'ä')
            name += QStringLiteral("AE");
        else if (c == u'Ö' || c == u'ö')
            name += QStringLiteral("OE");
        else if (c == u'Ü' || c == u'ü')
            name += QStringLiteral("UE");
        else if (c == u'ß')
            name += QStringLiteral("SS");
        else
            name += u'_';
    }
    name = name.left(10);
    // A field name has to begin with a letter: "1. Raum" gives 1__RAUM and then F1__RAUM. An empty
    // caption becomes F.
    if (name.isEmpty() || !name.at(0).isLetter())
        name = (QStringLiteral("F") + name).left(10);
    QString candidate = name;
    // The number replaces the end of the name where needed to stay within ten characters, so a
    // second PRUEFUNG_N becomes PRUEFUNG_2. Each try starts from name, so numbers do not pile up.
    for (int n = 2; used.contains(candidate, Qt::CaseInsensitive); ++n) {
        const QString suffix = QString::number(n);
        candidate = name.left(10 - suffix.size()) + suffix;
    }
    return candidate;
}

ExportTable planExport(const PlanTable &table, const QList<PlanRow> &rows)
{
    ExportTable out;
    // ZEIT is taken from the start, so a commission with the caption "Zeit" gets ZEIT2.
    QStringList used{QStringLiteral("ZEIT")};
    out.fields.append({QStringLiteral("ZEIT"), 'C', 5, 0});
    QList<int> widths(table.commissions.size(), 320);
    // The records come before the commission fields, because a field's width is known only after
    // its longest cell has been seen. Each row of keys must have an entry for every commission.
    for (int r = 0; r < table.keys.size(); ++r) {
        QVariantList record{table.times.value(r).trimmed()};
        for (int c = 0; c < table.commissions.size(); ++c) {
            const QString &key = table.keys[r][c];
            const QString value = isBreakKey(key) ? QStringLiteral("Pause")
                                                  : cellNames(key, rows).join(u'\n');
            widths[c] = qMax(widths[c], int(value.size()));
            record << value;
        }
        out.rows << record;
    }
    for (int c = 0; c < table.commissions.size(); ++c) {
        const QString name = exportFieldName(table.captions.value(c), used);
        used << name;
        // The column number is c + 2 because fields count from 1 and ZEIT is the first.
        planTrace(QStringLiteral("DTAPRUEF_PLAN:PSHEXCEL %1: HyperLabel: false  Caption: %2").arg(c + 2).arg(
            table.captions.value(c)));
        out.fields.append({name, 'C', widths[c], 0});
    }
    return out;
}

ExportTable daysExport(const QList<ExamDay> &days)
{
    ExportTable out;
    // The values of each record below follow this order; a field added or moved here must be
    // changed there too.
    out.fields = {{QStringLiteral("DATUM"), 'D', 8, 0},      {QStringLiteral("START_ZEIT"), 'C', 5, 0},
                  {QStringLiteral("DAUER_MIN"), 'N', 3, 0},  {QStringLiteral("ANZ_SLOTS"), 'N', 3, 0},
                  {QStringLiteral("PAUSE1"), 'C', 11, 0},    {QStringLiteral("PAUSE2"), 'C', 11, 0},
                  {QStringLiteral("PAUSE3"), 'C', 11, 0}};
    for (const ExamDay &d : days)
        out.rows << QVariantList{d.date, d.startTime.trimmed(), d.slotMinutes, d.slotCount, d.breaks[0].trimmed(),
                                 d.breaks[1].trimmed(), d.breaks[2].trimmed()};
    return out;
}

bool writeExportTable(const QString &folder, const ExportTable &table, QString *error)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(domain::kExportTable));
    // Returns false so that a failing step can return it directly. The caller may pass no error
    // string, and the engine's message is added only when there is one.
    const auto failed = [error](const std::optional<dbf::Error> &why) {
        if (error) {
            *error = QString::fromUtf8(kMsgExportNotCreated);
            if (why)
                *error += QStringLiteral("\r\n") + why->message;
        }
        return false;
    };
    // The export before may still be open for reading in this program; its
    // file is replaced all the same, as the export of a moment ago.
    QFile::remove(path);
    if (const dbf::Status created = dbf::recreateWorkTable(path, table.fields); created.failed())
        return failed(created.error());
    dbf::DBSERVER server(path, false);
    if (!server.USED())
        return failed(server.lastError());
    bool ok = true;
    std::optional<dbf::Error> why;
    for (const QVariantList &row : table.rows) {
        // The call stands left of && so that it runs even after an earlier failure, while ok stays
        // false once it has been false. COMMIT and CLOSE below do the same, so the table is closed
        // in any case.
        ok = server.APPEND() && ok;
        // Only the first error is kept, as later ones may just follow from it.
        if (!ok && !why)
            why = server.lastError();
        // FIELDPUT counts fields from 1. The double bound ignores values without a field and
        // leaves fields without a value untouched.
        for (int i = 0; i < row.size() && i < table.fields.size(); ++i)
            server.FIELDPUT(i + 1, row[i]);
    }
    ok = server.COMMIT() && ok;
    if (!ok && !why)
        why = server.lastError();
    ok = server.CLOSE() && ok;
    if (!ok && !why)
        why = server.lastError();
    return ok || failed(why);
}

bool runExport(const ExportTable &table)
{
    UserInterface &ui = UserInterface::current();
    // No is handed over as the preset answer, and anything but Yes ends the export before a file
    // is touched.
    if (ui.question(QStringLiteral("Abfrage"), QString::fromUtf8(kMsgExportQuestion), UserInterface::Answer::No)
        != UserInterface::Answer::Yes)
        return false;
    if (table.rows.isEmpty()) {
        ui.warning(QStringLiteral("Hinweis"), QString::fromUtf8(kMsgExportEmpty));
        return false;
    }
    const QString folder = globalText(QStringLiteral("CINIPFAD"));
    // Filled beforehand because a blank folder skips writeExportTable(), which would otherwise set
    // the text.
    QString error = QString::fromUtf8(kMsgExportNotCreated);
    if (folder.trimmed().isEmpty() || !writeExportTable(folder, table, &error)) {
        ui.warning(QStringLiteral("Hinweis"), error);
        return false;
    }
    return domain::SHOWEXCELALLGEMEIN();
}

} // namespace examplan
