/*
 * Reads and changes INI files by parsing the whole file into an IniDocument for each operation.
 * The reading methods take no lock and turn a failed lookup into an empty result, which the typed
 * getters then convert. The WRITE methods convert their value and pass it to store, which refuses
 * unusable names and values; the DELETE methods go straight to modify. There the change runs as a
 * callback between reading and replacing, under the lock. The scramble functions at the end must
 * stay exact opposites, or stored passwords no longer read back.
 */
#include "inifile.h"

#include "inidocument.h"
#include "platform/system/cp1252.h"
#include "platform/system/pathresolver.h"
#include "platform/system/replacedfile.h"
#include "platform/system/systemerrortext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a write waits for another workstation's write of the same file.
int gLockAttempts = 500;
// With the default of 500 attempts a blocked write gives up after about 500 x 20 ms, or ten
// seconds.
constexpr int kLockPauseMs = 20;

// DOS code page 850, bytes 0x80 to 0xFF.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

QString decodeCp850(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        // char can be signed; without the cast a high byte would be negative, pass the test below
        // 0x80 and never reach the table.
        const auto u = static_cast<unsigned char>(b);
        out.append(u < 0x80 ? QChar(u) : QChar(kCp850High[u - 0x80]));
    }
    return out;
}

// Reverse of decodeCp850 by a linear search through the table. Each UTF-16 unit gives one byte,
// and a unit the table lacks becomes "?", so a surrogate pair turns into two of them.
QByteArray encodeCp850(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(static_cast<char>(c.unicode()));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 128; ++i) {
            if (kCp850High[i] == c.unicode()) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(byte);
    }
    return out;
}

QString properCase(const QString &text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isLetter()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            // A digit or an apostrophe does not begin a new word, but any other non-letter does:
            // "o'neil 3b-haus" becomes "O'neil 3b-Haus".
            wordStart = !c.isDigit() && c != QLatin1Char('\'');
        }
    }
    return out;
}

QString systemError(int error)
{
    return systemerror::text(error);
}

} // namespace

INIFILE::INIFILE(const QString &fileName)
{
    QString name = fileName;
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".INI");
    const QString normalised = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!normalised.contains(QLatin1Char('/')))
        name = QDir::currentPath() + QLatin1Char('/') + name;
    mFullPath = name;
}

int INIFILE::setLockAttempts(int attempts)
{
    // The count belongs to the process, not to one object, so it applies to later writes of every
    // INIFILE.
    return std::exchange(gLockAttempts, attempts);
}

bool INIFILE::exists() const
{
    return pathresolver::exists(mFullPath);
}

// A missing file, one that cannot be opened and a missing entry all give the same empty text, and
// lastError() is not touched, so a caller cannot tell these cases apart.
QString INIFILE::readValue(const QString &section, const QString &entry) const
{
    const std::optional<QString> path = pathresolver::findExisting(mFullPath);
    if (!path)
        return QString();
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const IniDocument doc = IniDocument::fromBytes(file.readAll());
    return doc.value(section, entry).value_or(QString()).left(IniDocument::maxValueLength);
}

QString INIFILE::GETSTRING(const QString &section, const QString &entry) const
{
    return readValue(section, entry);
}

// Collects leading digits and stops at the first other character: "12abc" gives 12, while "-5"
// stops at once and gives 0.
quint32 INIFILE::GETINT(const QString &section, const QString &entry) const
{
    const QString value = readValue(section, entry);
    quint64 number = 0;
    for (QChar c : value) {
        // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong number; hence the ASCII limit.
        if (!c.isDigit() || c.unicode() > 0x7F)
            break;
        number = number * 10 + static_cast<quint64>(c.unicode() - '0');
        // Checked after each digit, the number is at most 4294967295 before the next
        // multiplication, so the 64-bit sum cannot overflow however long the text is.
        if (number > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return static_cast<quint32>(number);
}

QString INIFILE::GETSTRINGCRYPT(const QString &section, const QString &entry) const
{
    return DECRYPT(readValue(section, entry));
}

bool INIFILE::GETLOGIC(const QString &section, const QString &entry) const
{
    return USUAL2LOGIC(readValue(section, entry));
}

QString INIFILE::GETPATH(const QString &section, const QString &entry) const
{
    QString value = readValue(section, entry);
    if (!value.endsWith(QLatin1Char('/')))
        value += QLatin1Char('/');
    return value;
}

QStringList INIFILE::GETSECTION(const QString &section) const
{
    const std::optional<QString> path = pathresolver::findExisting(mFullPath);
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDocument::fromBytes(file.readAll()).keys(section);
}

QString INIFILE::GETSTRINGPROPER(const QString &section, const QString &entry) const
{
    return properCase(readValue(section, entry));
}

QString INIFILE::GETSTRINGUPPER(const QString &section, const QString &entry) const
{
    return readValue(section, entry).toUpper();
}

QString INIFILE::GETSTRINGOEM(const QString &section, const QString &entry) const
{
    // The value is turned back into its Windows-1252 bytes, and those are then read as code page
    // 850.
    return decodeCp850(cp1252::encode(readValue(section, entry)));
}

bool INIFILE::WRITESTRING(const QString &section, const QString &entry, const QString &value)
{
    return store(section, entry, value);
}

bool INIFILE::WRITEINT(const QString &section, const QString &entry, qint64 number)
{
    return store(section, entry, QString::number(number));
}

bool INIFILE::WRITELOGIC(const QString &section, const QString &entry, bool value)
{
    return store(section, entry, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

bool INIFILE::WRITESTRINGCRYPT(const QString &section, const QString &entry, const QString &value)
{
    // Has to come before IVOCRYPT, which would turn such a character into "?" without notice and
    // so store a different password.
    if (!cp1252::canEncode(value)) {
        mLastError = QStringLiteral("Der Wert für %1 enthält Zeichen, die nicht gespeichert werden können.").arg(entry);
        return false;
    }
    const QString scrambled = IVOCRYPT(value);
    // Scrambling can itself produce a line break: a tab (code 9) in first place becomes 10, a line
    // feed. Testing here gives a message about the password instead of the general one from store.
    if (!IniDocument::valueIsStorable(scrambled)) {
        mLastError = QStringLiteral("Das Passwort für \"%1\" kann in dieser Form nicht gespeichert werden. "
                                    "Bitte wählen Sie ein anderes.")
                         .arg(entry);
        return false;
    }
    return store(section, entry, scrambled);
}

bool INIFILE::WRITESTRINGPROPER(const QString &section, const QString &entry, const QString &value)
{
    return store(section, entry, properCase(value));
}

bool INIFILE::WRITESTRINGUPPER(const QString &section, const QString &entry, const QString &value)
{
    return store(section, entry, value.toUpper());
}

bool INIFILE::WRITESTRINGOEM(const QString &section, const QString &entry, const QString &value)
{
    return store(section, entry, cp1252::decode(encodeCp850(value)));
}

bool INIFILE::DELETEENTRY(const QString &section, const QString &entry)
{
    // A false from removeKey counts as "nothing changed", so modify leaves the file alone and
    // still reports success. The names are not checked as in store, since no new text enters the
    // file.
    return modify([&](IniDocument &doc) { return doc.removeKey(section, entry); });
}

bool INIFILE::DELETESECTION(const QString &section)
{
    return modify([&](IniDocument &doc) { return doc.removeSection(section); });
}

// All checks run before modify, so a refused value costs no lock and never touches the file. Each
// refusal sets lastError().
bool INIFILE::store(const QString &section, const QString &entry, const QString &value)
{
    // A name that would not read back as itself could split the line and
    // inject entries of its own; it is refused like a bad value.
    for (const auto &[kind, name] : {std::pair{QStringLiteral("Abschnittsname"), section},
                                     std::pair{QStringLiteral("Eintragsname"), entry}}) {
        if (!IniDocument::nameIsStorable(name)) {
            QString shown = name;
            shown.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            mLastError = QStringLiteral("Der %1 \"%2\" kann in %3 nicht gespeichert werden: er ist leer, hat "
                                        "Leerzeichen am Anfang oder Ende, beginnt mit \"[\" oder \";\" oder enthält "
                                        "einen Zeilenumbruch, \"=\" oder \"]\".")
                             .arg(kind, shown, QFileInfo(mFullPath).fileName());
            return false;
        }
    }
    // A value of exactly maxValueLength still passes, matching the cut in readValue.
    if (value.size() > IniDocument::maxValueLength) {
        // It would be written whole and read back cut short.
        mLastError = QStringLiteral("Der Wert für \"%1\" im Abschnitt [%2] ist mit %3 Zeichen zu lang für %4 "
                                    "(höchstens %5 Zeichen).")
                         .arg(entry, section)
                         .arg(value.size())
                         .arg(QFileInfo(mFullPath).fileName())
                         .arg(IniDocument::maxValueLength);
        return false;
    }
    if (!IniDocument::valueIsStorable(value)) {
        mLastError = QStringLiteral("Der Wert für \"%1\" im Abschnitt [%2] enthält einen Zeilenumbruch und kann "
                                    "in %3 nicht gespeichert werden.")
                         .arg(entry, section, QFileInfo(mFullPath).fileName());
        return false;
    }
    if (!cp1252::canEncode(value) || !cp1252::canEncode(entry) || !cp1252::canEncode(section)) {
        mLastError = QStringLiteral("Der Wert für \"%1\" im Abschnitt [%2] enthält Zeichen, die in %3 nicht "
                                    "gespeichert werden können.")
                         .arg(entry, section, QFileInfo(mFullPath).fileName());
        return false;
    }
    // Comparing the lines before and after tells whether anything changed, so storing what is
    // already there need not replace the file. Capturing by reference works because modify runs
    // the callback before it returns.
    return modify([&](IniDocument &doc) {
        const QStringList before = doc.lines();
        doc.setValue(section, entry, value);
        return doc.lines() != before;
    });
}

// The one route by which this class changes a file. The folder is checked first, then the lock is
// taken and the file read, changed and replaced; a failure at any of these checks returns false
// with lastError() set.
bool INIFILE::modify(const std::function<bool(IniDocument &)> &change)
{
    mLastError.clear();
    const QString fileName = QFileInfo(mFullPath).fileName();
    const QString target = pathresolver::resolve(mFullPath);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        mLastError = QStringLiteral("Die Einstellungsdatei %1 kann nicht geschrieben werden: der Ordner %2 "
                                    "existiert nicht.")
                         .arg(fileName, QDir::toNativeSeparators(folder));
        return false;
    }
    // Write through a symbolic link to the file it names; the one writer at
    // a time removes what a killed writer left.
    ReplacedFile locked(target, gLockAttempts, kLockPauseMs);
    const QString path = locked.path();
    switch (locked.failure()) {
    case ReplacedFile::Failure::None:
        break;
    case ReplacedFile::Failure::Open:
        mLastError = QStringLiteral("Die Einstellungsdatei %1 kann nicht geschrieben werden: %2")
                         .arg(QDir::toNativeSeparators(path), systemError(locked.errorNumber()));
        return false;
    case ReplacedFile::Failure::Locked:
        mLastError = QStringLiteral("Die Einstellungsdatei %1 wird gerade von einem anderen Arbeitsplatz "
                                    "geschrieben. Bitte versuchen Sie es noch einmal.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    case ReplacedFile::Failure::Unsettled:
        mLastError = QStringLiteral("Die Einstellungsdatei %1 kann nicht gesperrt werden.")
                         .arg(QDir::toNativeSeparators(path));
        return false;
    }

    // Must be read under the lock: if another writer added a key while this one waited, that key
    // is in doc and survives the replacement.
    IniDocument doc = IniDocument::fromBytes(locked.read());
    if (!change(doc))
        return true;
    if (!locked.replace(doc.toBytes())) {
        mLastError = QStringLiteral("Die Einstellungsdatei %1 kann nicht geschrieben werden (%2). Sie bleibt "
                                    "unverändert.")
                         .arg(QDir::toNativeSeparators(path), systemError(locked.errorNumber()));
        return false;
    }
    return true;
}

// The stored type picks the rule: numbers must equal 1, so 2 and -1 are false, and a text must
// match a list word as a whole, without trimming, so " ja" is false. An invalid QVariant falls to
// the default.
bool USUAL2LOGIC(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() == 1.0;
    case QMetaType::QString: {
        static const QStringList kTrue = {QStringLiteral("ein"), QStringLiteral("on"), QStringLiteral("ja"),
                                          QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("j"),
                                          QStringLiteral("y"), QStringLiteral("1")};
        return kTrue.contains(value.toString().toLower());
    }
    default:
        return false;
    }
}

// For the bytes "ab", 0, "c", 0, 0 the loop takes 0 to 2, then 3 to 4, and stops at 5 with two
// texts. A last text without its zero byte runs to the end of the buffer.
QStringList PSZ2ARRAY(const QByteArray &buffer)
{
    QStringList texts;
    qsizetype start = 0;
    while (start < buffer.size()) {
        qsizetype end = buffer.indexOf('\0', start);
        if (end < 0)
            end = buffer.size();
        // An empty text closes the list, so bytes after it are not looked at.
        if (end == start)
            break;
        texts.append(cp1252::decode(QByteArrayView(buffer).sliced(start, end - start)));
        start = end + 1;
    }
    return texts;
}

// For example "AB" becomes "BD": 65 + 1 = 66 and 66 + 2 = 68.
QString IVOCRYPT(const QString &text)
{
    const QByteArray plain = cp1252::encode(text);
    QByteArray out;
    out.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // The shift is at most 254 and starts over, with 0 at position 255 and 1 at position 256.
        // The sum is thus at most 509, and one subtraction is enough; code 255 in first place
        // gives 256 and then 1.
        int n = static_cast<unsigned char>(plain[i]) + static_cast<int>((i + 1) % 255);
        if (n > 255)
            n -= 255;
        out.append(static_cast<char>(n));
    }
    return cp1252::decode(out);
}

QString DECRYPT(const QString &text)
{
    const QByteArray stored = cp1252::encode(text);
    QByteArray out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        int n = static_cast<unsigned char>(stored[i]) - static_cast<int>((i + 1) % 255);
        // Undoes the wrap: a stored 1 in first place gives 0 and becomes 255 again.
        if (n < 1)
            n += 255;
        out.append(static_cast<char>(n));
    }
    return cp1252::decode(out);
}
