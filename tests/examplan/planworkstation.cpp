// Another workstation changing the plan of a data folder while the plan
// windows under test are open in the test's process:
//   planworkstation <folder> kommission-loeschen <number>
//   planworkstation <folder> tag-loeschen <YYYYMMDD>
//   planworkstation <folder> zeile <key> <barcode> <first name> <surname>
//   planworkstation <folder> zeile-nach-zeichen <key> <barcode> <first name> <surname>
// "zeile" appends one plan row as one change under the table's lock;
// "zeile-nach-zeichen" takes that lock first, says "locked" on its output,
// and appends the row once a line comes on its input. Questions are
// answered "Ja". Exit code 0 when the change was made.
#include "base/globalstore.h"
#include "data/serverclasses.h"
#include "examplan/planchange.h"
#include "examplan/planstore.h"
#include "platform/system/userinterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

class AnswersYes final : public UserInterface {
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    Answer question(const QString &, const QString &, Answer) override { return Answer::Yes; }
    Answer questionWithCancel(const QString &, const QString &, Answer) override { return Answer::Yes; }
    void errorTone() override {}
    void statusMessage(const QString &) override {}
    void progressStart(const QString &, const QString &, bool) override {}
    bool progressUpdate(int, const QString &) override { return true; }
    void progressFinish() override {}
};

examplan::PlanRow rowOf(const QStringList &args)
{
    examplan::PlanRow row;
    row.key = args.at(3);
    row.barcode = args.at(4);
    row.firstName = args.at(5);
    row.surname = args.at(6);
    row.date = examplan::dateFromDigits(examplan::keyField(row.key, 1));
    row.slot = examplan::keyNumber(row.key, 2);
    row.subject = examplan::keyNumber(row.key, 3);
    row.commission = examplan::keyNumber(row.key, 4);
    return row;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    AnswersYes yes;
    UserInterface::install(&yes);
    SETGLOBAL(QStringLiteral("CDATPFAD"), QDir(args.at(1)).absolutePath() + u'/');
    const QString command = args.at(2);
    if (command == QLatin1String("kommission-loeschen"))
        return examplan::deleteCommission(args.at(3).toInt()).done ? 0 : 1;
    if (command == QLatin1String("tag-loeschen")) {
        const QDate day = examplan::dateFromDigits(args.at(3));
        data::DBPRUEFTAGE days;
        for (days.GOTOP(); !days.ISEOF(); days.SKIP()) {
            if (days.value(QStringLiteral("DATUM")).toDate() == day) {
                const quint32 recno = days.RECNO();
                days.CLOSE();
                return examplan::removeDay(recno).done ? 0 : 1;
            }
        }
        return 1;
    }
    if ((command == QLatin1String("zeile") || command == QLatin1String("zeile-nach-zeichen")) && args.size() == 7) {
        examplan::PlanChange change;
        if (!change.lock({examplan::PlanTable::Rows}))
            return 1;
        if (command == QLatin1String("zeile-nach-zeichen")) {
            std::fputs("locked\n", stdout);
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                return 1;
        }
        return change.appendRow(rowOf(args)) ? 0 : 1;
    }
    return 2;
}
