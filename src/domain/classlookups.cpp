/*
 * Answers questions about classes and candidates by reading the data folder's tables afresh on
 * each call, and converts between dates and the texts shown for them. The class look-ups share one
 * path: readClassDefinitions loads the whole list, findClassDefinition picks an entry, and the
 * caller copies out one field. A failed read and a class not found give the same empty result
 * there. The date functions rest on parseDateText for checking and on today() for the current day.
 */
#include "classlookups.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/expressionfunctions.h"
#include "platform/system/pathresolver.h"
#include "platform/system/userinterface.h"
#include "base/inifile.h"
#include "domain/today.h"

#include <QRegularExpression>

namespace domain {

namespace {

const QString kClassTable = QStringLiteral("Klassen.dbf");
const QString kCandidateTable = QStringLiteral("QVPW_HS.dbf");

QString textOf(const dbf::DBSERVER &server, const char *field)
{
    return server.FIELDGET(QString::fromLatin1(field)).toString();
}

int numberOf(const dbf::DBSERVER &server, const char *field)
{
    // A blank field comes as an invalid QVariant and counts as 0; decimals are cut off, not
    // rounded.
    const QVariant value = server.FIELDGET(QString::fromLatin1(field));
    return value.isValid() ? int(value.toDouble()) : 0;
}

} // namespace

std::optional<QList<ClassDefinition>> readClassDefinitions(const QString &dataFolder)
{
    // An empty list means that there are no definitions to read, while std::nullopt is kept for a
    // file that exists but fails.
    if (dataFolder.isEmpty())
        return QList<ClassDefinition>();
    const std::optional<QString> path = pathresolver::findExisting(pathresolver::resolveIn(dataFolder, kClassTable));
    if (!path)
        return QList<ClassDefinition>();
    dbf::DBSERVER server(*path, true, true);
    if (!server.USED())
        return std::nullopt;
    QList<ClassDefinition> definitions;
    // The end of file is tested before ok, so a move that fails short of the end is caught inside
    // the loop, and one that leaves the server at the end is caught by the lastError() check after
    // it.
    for (bool ok = server.GOTOP(); !server.ISEOF(); ok = server.SKIP()) {
        if (!ok)
            return std::nullopt;
        definitions.append({server.RECNO(), textOf(server, "KLASSE"), textOf(server, "ART"), numberOf(server, "STUFE"),
                            numberOf(server, "ID_KLASSE"), textOf(server, "KL_LEHRER1")});
    }
    if (server.lastError())
        return std::nullopt;
    return definitions;
}

const ClassDefinition *findClassDefinition(const QList<ClassDefinition> &definitions, const QString &className,
                                           ClassMatch match)
{
    // An empty name must stop here, since every class name begins with the empty text and the
    // prefix search would return the first class.
    const QString wanted = className.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    // The returned pointer points into definitions, so the list must outlive its use. The exact
    // search runs over the whole list first: for "10" the class "10" wins even when "10A" stands
    // before it.
    for (const ClassDefinition &definition : definitions) {
        if (definition.klasse.trimmed() == wanted)
            return &definition;
    }
    if (match == ClassMatch::Exact)
        return nullptr;
    for (const ClassDefinition &definition : definitions) {
        if (definition.klasse.trimmed().startsWith(wanted))
            return &definition;
    }
    return nullptr;
}

QString GETKLASSENLEHRER(const QString &className, const QString &dataFolder)
{
    const std::optional<QList<ClassDefinition>> definitions = readClassDefinitions(dataFolder);
    if (!definitions)
        return QString();
    const ClassDefinition *found = findClassDefinition(*definitions, className, ClassMatch::ExactOrPrefix);
    return found ? found->lehrer : QString();
}

QString GETSCHULARTFROMKLASSE(const QString &className, const QString &dataFolder)
{
    const std::optional<QList<ClassDefinition>> definitions = readClassDefinitions(dataFolder);
    if (!definitions)
        return QString();
    const ClassDefinition *found = findClassDefinition(*definitions, className, ClassMatch::ExactOrPrefix);
    return found ? found->art : QString();
}

int GETKLASSENID(const QString &className, const QString &dataFolder)
{
    const std::optional<QList<ClassDefinition>> definitions = readClassDefinitions(dataFolder);
    if (!definitions)
        return 0;
    // Only the exact name counts here, so a shortened class name gives 0 and not the ID of some
    // class that begins with it.
    const ClassDefinition *found = findClassDefinition(*definitions, className, ClassMatch::Exact);
    return found ? found->idKlasse : 0;
}

quint32 ISDA(const QString &klasse, const QString &zuname, const QString &vorname, const QString &dataFolder)
{
    if (dataFolder.isEmpty())
        return 0;
    const std::optional<QString> path =
        pathresolver::findExisting(pathresolver::resolveIn(dataFolder, kCandidateTable));
    if (!path)
        return 0;
    dbf::DBSERVER server(*path, true, true);
    if (!server.USED())
        return 0;
    using dbf::xbase::rtrim;
    for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP()) {
        // Only trailing blanks are dropped, as the fields are padded; leading blanks and letter
        // case must agree.
        if (rtrim(textOf(server, "KLASSE")) == rtrim(klasse) && rtrim(textOf(server, "ZUNAME_S")) == rtrim(zuname)
            && rtrim(textOf(server, "VORNAME_S")) == rtrim(vorname))
            return server.RECNO();
    }
    return 0;
}

std::optional<QDate> parseDateText(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks only the shape. "31.02.2026" passes it and is refused here because QDate
    // knows no such day.
    const QDate day(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString dateText(const QDate &day)
{
    if (!day.isValid())
        return QStringLiteral("  .  .    ");
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString GETSCHULJAHR(const QString &dataFolder)
{
    QString value;
    if (!dataFolder.isEmpty()) {
        const INIFILE settings(pathresolver::resolveIn(dataFolder, QStringLiteral("qvpw_hs.ini")));
        value = settings.GETSTRING(QStringLiteral("Setup"), QStringLiteral("Zeugnisdatum")).trimmed();
    }
    // With today in 2026 the date text ends in "26", which gives "2026".
    if (value.isEmpty())
        return QStringLiteral("20") + dateText(today()).right(2);
    // "15.07.2026" gives "2026".
    return value.right(4);
}

QString MAKESCHULJAHR(const QString &text)
{
    const std::optional<QDate> day = parseDateText(text);
    if (!day)
        return QString();
    return QStringLiteral("%1/%2").arg(day->year() - 1).arg(day->year());
}

bool DATUM_OK(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    if (parseDateText(text))
        return true;
    // The message is shown here, so a caller has only to act on the false result.
    UserInterface::current().information(QStringLiteral("Datumseingabe"),
                                         QStringLiteral("Bitte korrektes Datum eingeben !"));
    return false;
}

QString DATEASAGE(const QDate &birthDate)
{
    const QDate now = today();
    int age = 0;
    // Born on 20.11.2010, on 05.03.2026: 2026 - 2010 gives 16, and as March comes before November
    // one year is taken off, giving 15. The earlier birth year required here keeps the result from
    // falling below 0.
    if (birthDate.isValid() && birthDate.year() < now.year()) {
        age = now.year() - birthDate.year();
        if (now.month() < birthDate.month() || (now.month() == birthDate.month() && now.day() < birthDate.day()))
            --age;
    }
    // Three digits would break the fixed width of two characters.
    if (age >= 100)
        return QStringLiteral("**");
    return QString::number(age).rightJustified(2, u' ');
}

} // namespace domain
