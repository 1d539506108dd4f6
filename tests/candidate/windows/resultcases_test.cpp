// Every record case of the result case tables (tests/fixtures/results and
// the folder QVPRUEF_EXTRA_CASES names) through the result page of the
// candidate window: the page shows exactly the decision's explanation, and
// the file holds the fields the table expects.
#include "csvline.h"
#include "windowfixture.h"

#include "candidate/resultpageview.h"
#include "domain/candidatefile.h"
#include "domain/inifilevalues.h"
#include "domain/passfaildecision.h"
#include "platform/system/decimalrounding.h"

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTextStream>

using namespace windowtest;

namespace {

// One CSV file in memory. Each row keeps the line it came from, so that a failing case can be
// found in its file. Header cells that begin with '=' name expected results; the others name input
// fields or settings.
struct CaseTable {
    QString file;
    QStringList header;
    QList<std::pair<int, QStringList>> rows;  // line, cells
};

QList<CaseTable> recordTables()
{
    QStringList files;
    // An unset environment variable reads as an empty string and is skipped, so the extra folder
    // is optional.
    for (const QString &folder : {QStringLiteral(QV_TEST_FIXTURES "/results"), qEnvironmentVariable("QVPRUEF_EXTRA_CASES")}) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    QList<CaseTable> tables;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // An unreadable file fails the test, yet the remaining tables still run.
            ADD_FAILURE() << "cannot read " << qPrintable(path);
            continue;
        }
        QTextStream in(&file);
        in.setEncoding(QStringConverter::Utf8);
        CaseTable table{QFileInfo(path).fileName(), splitCsvLine(in.readLine()), {}};
        // A table with a "function" column holds no record cases and is left out.
        if (table.header.contains(QStringLiteral("function")))
            continue;
        int line = 1;
        while (!in.atEnd()) {
            const QString text = in.readLine();
            ++line;
            if (!text.trimmed().isEmpty())
                table.rows.append({line, splitCsvLine(text)});
        }
        tables << table;
    }
    return tables;
}

// Matches without regard to case and gives null for a column that is no result field. Callers take
// null as the sign to pass over the column.
const dbf::FieldSpec *specOf(const QString &field)
{
    for (const dbf::FieldSpec &spec : domain::candidateResultFields()) {
        if (spec.name.compare(field, Qt::CaseInsensitive) == 0)
            return &spec;
    }
    return nullptr;
}

QVariant cellValue(const dbf::FieldSpec &spec, const QString &cell)
{
    // An empty cell becomes an invalid QVariant, which keeps "no value" apart from 0 or an empty
    // date.
    if (cell.isEmpty())
        return QVariant();
    switch (spec.type) {
    case 'N':
    case 'F': return cell.trimmed().toDouble();
    // "T", "true" and ".T." count as true, whatever their case; other text, such as ".F.", is
    // false.
    case 'L': return cell.trimmed().toUpper().startsWith(QLatin1Char('T')) || cell.trimmed().toUpper() == ".T.";
    case 'D': return QDate::fromString(cell.trimmed(), Qt::ISODate);
    default: return cell;
    }
}

bool sameValue(const dbf::FieldSpec &spec, const QVariant &actual, const QVariant &expected)
{
    // Text is compared without outer blanks, so padding does not matter and an empty expectation
    // matches a blank field.
    if (spec.type == 'C' || spec.type == 'M')
        return actual.toString().trimmed() == expected.toString().trimmed();
    // A missing value matches only another missing value, except that for a logical field it also
    // equals false.
    if (!expected.isValid() || !actual.isValid())
        return expected.isValid() == actual.isValid()
            || (spec.type == 'L' && actual.toBool() == expected.toBool());
    // The expected number is rounded to the field's decimals, then both sides are compared as
    // text. With two decimals, 2.5 and 2.50 both become "2.50", and binary remainders cannot cause
    // a difference.
    if (spec.type == 'N' || spec.type == 'F')
        return QString::number(actual.toDouble(), 'f', spec.decimals)
            == QString::number(decimalrounding::roundedValue(expected.toDouble(), spec.decimals), 'f', spec.decimals);
    return actual == expected;
}

QString labelText(QWidget *w)
{
    auto *label = qobject_cast<QLabel *>(w);
    return label ? label->text() : QString();
}

class ResultCases : public CandidateWindowTest {};

} // namespace

TEST_F(ResultCases, EveryRecordCaseThroughTheResultPage)
{
    int cases = 0;
    for (const CaseTable &table : recordTables()) {
        // One candidates file per setting of CheckVollstaendigkeit.
        const int settingColumn = int(table.header.indexOf(QStringLiteral("CheckVollstaendigkeit")));
        // Rows keep their table order within a group, since the record number is later used to
        // find the row. Without the settings column, all rows fall under one empty key.
        QMap<QString, QList<std::pair<int, QStringList>>> groups;
        for (const auto &row : table.rows)
            groups[settingColumn >= 0 ? row.second.value(settingColumn) : QString()].append(row);
        for (auto group = groups.begin(); group != groups.end(); ++group) {
            writeSettings(group.key().isEmpty() ? QString()
                                                : QStringLiteral("[Setup]\r\nCheckVollstaendigkeit=%1\r\n").arg(group.key()));
            // The table, its index and its memo file are removed together, so nothing from the
            // previous group is left beside the new table.
            QFile::remove(candidatesFile());
            QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.cdx")));
            QFile::remove(mDir.filePath(QStringLiteral("QVPW_HS.fpt")));
            ASSERT_FALSE(dbf::TableFile::create(candidatesFile(), data::qvpwHsSchema().structure()).has_value());
            {
                // The inner block ends this server's life before the window opens the same file.
                dbf::DBSERVER server(candidatesFile());
                for (const auto &[line, cells] : group.value()) {
                    ASSERT_TRUE(server.APPEND());
                    // A row may be shorter than the header. Columns with '=' keep that sign in
                    // this lookup, so they match no plain field name and are not written as input.
                    for (int i = 0; i < table.header.size() && i < cells.size(); ++i) {
                        const dbf::FieldSpec *spec = specOf(table.header.at(i));
                        if (spec && !cells.at(i).isEmpty())
                            server.FIELDPUT(spec->name, cellValue(*spec, cells.at(i)));
                    }
                }
                for (const dbf::TagSpec &tag : data::qvpwHsSchema().indexFiles.first().tags)
                    ASSERT_TRUE(server.CREATEORDER(tag.name, QString(), tag.key));
                ASSERT_TRUE(server.CLOSE());
            }
            DTAFENSTER *window = open();
            ASSERT_NE(window, nullptr);
            window->tabs()->setCurrentWidget(window->page(5));
            window->GOTOP();
            QSet<quint32> seen;
            // The walk ends when a record number comes back, as it does when skipping at the last
            // record stays there.
            while (!seen.contains(window->server().RECNO())) {
                const quint32 recno = window->server().RECNO();
                seen.insert(recno);
                // Records were appended in row order, so record 4 belongs to row index 3, in
                // whatever order the window visits them.
                const auto &[line, cells] = group.value().at(int(recno) - 1);
                const QString where = QStringLiteral("%1:%2 %3").arg(table.file).arg(line).arg(cells.value(0));
                SCOPED_TRACE(qPrintable(where));
                ++cases;
                // The decision anew, from the record as the window left it.
                domain::MemoryCandidateRecord copy;
                for (const dbf::FieldSpec &spec : domain::candidateResultFields())
                    copy.put(spec.name, window->server().FIELDGET(spec.name));
                const domain::PassFailDecision decision =
                    domain::decidePassFail(domain::passFailInputFrom(copy, domain::dataFolderSettings()));
                for (const auto &[name, state] : candidate::resultPageView(decision)) {
                    QWidget *w = window->pageControl(5, name);
                    // Visibility is asked relative to the page, so it does not depend on the
                    // window being on screen.
                    EXPECT_EQ(w->isVisibleTo(window->page(5)), state.visible) << qPrintable(name);
                    if (state.text)
                        EXPECT_EQ(labelText(w), *state.text) << qPrintable(name);
                }
                window->SKIPNEXT();  // the record reaches the file
                // The window has moved on by now, so the fields are read by the record number
                // saved above.
                for (int i = 0; i < table.header.size(); ++i) {
                    const QString column = table.header.at(i);
                    if (!column.startsWith(QLatin1Char('=')))
                        continue;
                    const dbf::FieldSpec *spec = specOf(column.mid(1));
                    // STAT_MUS is not compared while the decision reports a music check as due.
                    if (!spec || (spec->name == QLatin1String("STAT_MUS") && decision.explanation.musicCheckDue))
                        continue;
                    const QVariant actual = stored(recno, spec->name);
                    const QVariant expected = cellValue(*spec, cells.value(i));
                    EXPECT_TRUE(sameValue(*spec, actual, expected))
                        << qPrintable(spec->name) << ": " << qPrintable(actual.toString()) << ", expected "
                        << qPrintable(expected.toString());
                }
            }
            // Catches a walk that ends early or misses records, which the checks inside the loop
            // cannot notice.
            EXPECT_EQ(seen.size(), group.value().size());
            window->close();
            // No event loop runs between groups, so pending deferred deletions are delivered by
            // hand before the files are replaced.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            mShell.added.clear();
        }
    }
    // Guards against passing with missing or nearly empty tables.
    EXPECT_GT(cases, 150);
}
