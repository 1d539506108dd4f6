#include "masterdata/candidaterules.h"

#include "app/globalstore.h"
#include "data/barcodecounter.h"
#include "data/classlist.h"
#include "data/codetables.h"
#include "maintenance/tableerrors.h"
#include "platform/system/userinterface.h"

namespace masterdata {

namespace {

QString trimmedText(const dbf::DBSERVER &server, const char *field)
{
    return server.FIELDGET(QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

const QList<SexEntry> &sexEntries()
{
    static const QList<SexEntry> entries = {
        {0, QStringLiteral("m"), QStringLiteral("RBDM"), QStringLiteral("m"), QStringLiteral("männlich")},
        {1, QStringLiteral("w"), QStringLiteral("RBDW"), QStringLiteral("w"), QStringLiteral("weiblich")},
        {2, QStringLiteral("d"), QStringLiteral("RBDDIV"), QStringLiteral("Div."), QStringLiteral("Divers")},
        {3, QStringLiteral("o"), QStringLiteral("RBDOA"), QStringLiteral("o.Ang."), QStringLiteral("ohne Angaben")},
    };
    return entries;
}

bool writeSex(dbf::DBSERVER &server, int sex)
{
    const SexEntry &entry = sexEntries().at(sex >= 0 && sex < 4 ? sex : 0);
    const bool a = server.FIELDPUT(QStringLiteral("SEX"), entry.sex).isValid();
    const bool b = server.FIELDPUT(QStringLiteral("GESCHLECHT"), entry.letter).isValid();
    return a && b;
}

int shownSex(const dbf::DBSERVER &server)
{
    const QVariant sex = server.FIELDGET(QStringLiteral("SEX"));
    const int code = sex.isValid() ? sex.toInt() : 0;
    return code >= 0 && code < 4 ? code : 0;
}

int classIdFor(const QList<domain::ClassDefinition> &classes, const QString &className)
{
    const domain::ClassDefinition *definition =
        domain::findClassDefinition(classes, className, domain::ClassMatch::Exact);
    return definition ? definition->idKlasse : 0;
}

bool writeClass(dbf::DBSERVER &server, const QString &className, const QList<domain::ClassDefinition> &classes)
{
    const bool a = server.FIELDPUT(QStringLiteral("KLASSE"), className).isValid();
    const bool b = server.FIELDPUT(QStringLiteral("ID_KLASSE"), classIdFor(classes, className)).isValid();
    return a && b;
}

QString birthDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool jumpToNextClass(dbf::DBSERVER &server)
{
    const MarkChecksOff jumping;
    const QString current = server.FIELDGET(QStringLiteral("KLASSE")).toString();
    server.SUSPENDNOTIFICATION();
    quint32 target = 0;
    bool ok = true;
    while (ok && !server.ISEOF()) {
        ok = server.SKIP(1);
        if (ok && !server.ISEOF() && !data::sameClassName(server.FIELDGET(QStringLiteral("KLASSE")).toString(), current)) {
            target = server.RECNO();
            break;
        }
    }
    server.RESETNOTIFICATION();
    return (target == 0 ? server.GOTOP() : server.GOTO(target)) && ok;
}

QString addCandidateQuestion(const QString &className)
{
    return QStringLiteral("Hiermit kann ein Schüler nachträglich zur Klasse ") + className
        + QStringLiteral(" hinzugefügt werden.\r\n\r\nWollen Sie einen neuen Prüfling zur Klasse ") + className
        + QStringLiteral(" hinzufügen?");
}

QString deleteCandidateQuestion(const QString &firstName, const QString &surname, const QString &storedClass)
{
    return QStringLiteral("Soll der Schüler \r\n") + firstName.trimmed() + QLatin1Char(' ') + surname.trimmed()
        + QStringLiteral(" aus Klasse ") + storedClass + QStringLiteral("\r\ntatsächlich gelöscht werden?");
}

bool NewCandidate::start(const QString &className)
{
    if (pending())
        return true;
    if (UserInterface::current().question(QStringLiteral("Abfrage"), addCandidateQuestion(className),
                                          UserInterface::Answer::No)
        != UserInterface::Answer::Yes)
        return false;
    if (!mServer.APPEND())
        return false;
    mRecord = mServer.RECNO();
    mClassName = className;
    return true;
}

NewCandidate::SaveOutcome NewCandidate::save(const QList<domain::ClassDefinition> &classes)
{
    if (!pending())
        return SaveOutcome::NotPending;
    // The appended record, wherever the list stands meanwhile.
    if (mServer.RECNO() != mRecord && !mServer.GOTO(mRecord))
        return SaveOutcome::Failed;
    const std::optional<int> barcode = data::GETBARCODE();
    if (!barcode)
        return SaveOutcome::Failed;
    writeSex(mServer, shownSex(mServer));
    const QVariant birth = mServer.FIELDGET(QStringLiteral("GEB_DATUM"));
    mServer.FIELDPUT(QStringLiteral("GEBURTSTAG"), birthDateText(birth.toDate()));
    writeClass(mServer, mClassName, classes);
    mServer.FIELDPUT(QStringLiteral("NOQV"), true);
    mServer.FIELDPUT(QStringLiteral("BARCODE"), data::MAKEBARCODES(*barcode));
    SaveOutcome outcome = SaveOutcome::Saved;
    if (trimmedText(mServer, "ZUNAME_S").isEmpty() && trimmedText(mServer, "VORNAME_S").isEmpty()) {
        if (!mServer.DELETE() || !mServer.COMMIT()) {
            reportRefusedWrite(lastWriteError(mServer), QStringLiteral("Der leere Datensatz wurde NICHT entfernt."));
            mServer.discardChanges();
            return SaveOutcome::Failed;
        }
        UserInterface::current().information(QStringLiteral("Info"),
                                             QStringLiteral("Ein Datensatz ohne Schülernamen wird nicht gespeichert!"));
        mServer.GOTOP();
        outcome = SaveOutcome::DroppedWithoutName;
    } else if (!mServer.COMMIT()) {
        // The typed data stay in the window, to be saved again.
        reportRefusedWrite(lastWriteError(mServer), QStringLiteral("Der Prüfling wurde NICHT gespeichert."));
        return SaveOutcome::Failed;
    }
    data::GETEXISTKLASSEN();
    mRecord = 0;
    mClassName.clear();
    return outcome;
}

void NewCandidate::discardIfEmpty()
{
    if (!pending())
        return;
    const quint32 record = mRecord;
    mRecord = 0;
    if (mServer.RECNO() != record && !mServer.GOTO(record))
        return;
    if (!mServer.DELETED() && trimmedText(mServer, "ZUNAME_S").isEmpty() && trimmedText(mServer, "VORNAME_S").isEmpty()
        && (!mServer.DELETE() || !mServer.COMMIT())) {
        reportRefusedWrite(lastWriteError(mServer),
                           QStringLiteral("Der leere Datensatz wurde NICHT entfernt; er kann später gelöscht werden."));
        mServer.discardChanges();
    }
    mServer.GOTOP();
}

} // namespace masterdata
