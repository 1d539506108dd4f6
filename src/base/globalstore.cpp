/*
 * Keeps named values in one process-wide list, created on first access, and reads, writes or
 * releases them through FUNGLOBAL, which the short functions after it call with a fixed action. A
 * read that finds no entry falls back to the installation settings, which are fetched anew each
 * time. GENERATEGLOBALS stores the built-in values, and a GUI provider must be registered before
 * it runs for its values to be included. MarkChecksOff switches one flag in the same list off for
 * the length of a scope.
 */
#include "globalstore.h"

#include "installation.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

namespace {

struct Entry {
    QString key;
    QVariant value;
};

std::unique_ptr<QList<Entry>> gStore;
GuiGlobalsProvider gGuiProvider;

QList<Entry> &store()
{
    if (!gStore)
        gStore = std::make_unique<QList<Entry>>();
    return *gStore;
}

qsizetype findKey(const QList<Entry> &entries, const QString &key)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Values that are installation settings read when used, never kept.
std::optional<QVariant> installationValue(const QString &key)
{
    if (key.compare(QLatin1String("ZIPPW"), Qt::CaseInsensitive) == 0)
        return QVariant(installation::backupArchivePassword());
    if (key.compare(QLatin1String("ZIPPWEXPORT"), Qt::CaseInsensitive) == 0)
        return QVariant(installation::exportArchivePassword());
    if (key.compare(QLatin1String("CURLUPDATE"), Qt::CaseInsensitive) == 0)
        return QVariant(installation::updateAddress());
    return std::nullopt;
}

} // namespace

QVariant FUNGLOBAL(const QString &key, const QVariant &value, GlobalAction action)
{
    // Handled before store() is called, so a release does not first create an empty list; key and
    // value are ignored.
    if (action == GlobalAction::ReleaseAll) {
        gStore.reset();
        return QVariant();
    }
    QList<Entry> &entries = store();
    const qsizetype pos = findKey(entries, key);
    if (action == GlobalAction::Get) {
        if (pos >= 0)
            return entries[pos].value;
        return installationValue(key).value_or(QVariant());
    }
    if (pos < 0) {
        // Only a new key is added in upper case; findKey ignores case, so a later write in another
        // spelling reaches this entry and keeps its place.
        entries.append({key.toUpper(), value});
        return value;
    }
    QVariant previous = entries[pos].value;
    entries[pos].value = value;
    return previous;
}

QVariant GETGLOBAL(const QString &key)
{
    return FUNGLOBAL(key, QVariant(), GlobalAction::Get);
}

QVariant SETGLOBAL(const QString &key, const QVariant &value)
{
    return FUNGLOBAL(key, value, GlobalAction::Set);
}

QVariant ADDGLOBAL(const QString &key, const QVariant &value)
{
    return FUNGLOBAL(key, value, GlobalAction::Add);
}

void AXITGLOBAL()
{
    FUNGLOBAL(QString(), QVariant(), GlobalAction::ReleaseAll);
}

QString globalText(const QString &key)
{
    return GETGLOBAL(key).toString();
}

double globalNumber(const QString &key)
{
    return GETGLOBAL(key).toDouble();
}

bool globalFlag(const QString &key)
{
    return GETGLOBAL(key).toBool();
}

namespace {

const QString kMarkChecksKey = QStringLiteral("LFOCUS");

} // namespace

MarkChecksOff::MarkChecksOff() : mBefore(GETGLOBAL(kMarkChecksKey))
{
    SETGLOBAL(kMarkChecksKey, false);
}

MarkChecksOff::~MarkChecksOff()
{
    // An invalid mBefore means the key was absent, which differs from a stored false. An inner
    // guard saved false and puts false back, so the checks resume only when the outermost guard
    // ends.
    SETGLOBAL(kMarkChecksKey, mBefore.isValid() ? mBefore : QVariant(true));
}

bool markChecksOn()
{
    return globalFlag(kMarkChecksKey);
}

QStringList globalKeys()
{
    QStringList keys;
    for (const Entry &e : store())
        keys.append(e.key);
    return keys;
}

bool ISINSTANCEINLIST(const QObject *object, const QStringList &classNames)
{
    if (!object)
        return false;
    // metaObject() is virtual and gives the run-time class; a class without Q_OBJECT reports its
    // nearest base that has it.
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return classNames.contains(name, Qt::CaseInsensitive);
}

void setGuiGlobalsProvider(GuiGlobalsProvider provider)
{
    gGuiProvider = std::move(provider);
}

void GENERATEGLOBALS()
{
    // The name has 11 characters, so one blank is added to reach 12.
    ADDGLOBAL(QStringLiteral("QVEXE"), QString::fromLatin1(kProgramFile).leftJustified(12, QLatin1Char(' ')));
    ADDGLOBAL(QStringLiteral("QVPRGNAME"), QString::fromLatin1(kProgramName));
    ADDGLOBAL(QStringLiteral("QVVERSION"), QString::fromLatin1(kProgramVersion));
    ADDGLOBAL(QStringLiteral("ERSTELLUNGSDATUM"), QString::fromLatin1(kBuildDate));
    ADDGLOBAL(QStringLiteral("QVINIDATEI"), QString::fromLatin1(kWindowPositionFile));
    // Reads back two entries stored above, so it must follow them; the result is
    // "ZU-Zurivorazarerezu HAUPTSCHULE 13.1.001".
    ADDGLOBAL(QStringLiteral("QVTITEL"), globalText(QStringLiteral("QVPRGNAME")) + QStringLiteral(" HAUPTSCHULE ")
                                             + globalText(QStringLiteral("QVVERSION")));
    if (gGuiProvider) {
        for (const auto &[key, value] : gGuiProvider())
            ADDGLOBAL(key, value);
    }
    ADDGLOBAL(QStringLiteral("CPRUEFUNGSJAHR"), QString::fromLatin1(kExamYear));
}
