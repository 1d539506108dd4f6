// Mutated settings files: every entry is read, then one entry is written.
// A write that goes through gives its value back and changes no other
// entry; a refused write says why in German and leaves the file as it was;
// nothing but the file itself is ever left in its folder.
#include "base/inifile.h"

#include "mutator.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry of every section a "[" line names, as GETSTRING reads it.
QMap<QPair<QString, QString>, QString> entries(const QString &file, const QByteArray &bytes)
{
    // Section and key are put in capitals, so spellings that differ only in case meet in one
    // entry, as they do for INIFILE.
    QMap<QPair<QString, QString>, QString> all;
    INIFILE ini(file);
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]\\r\\n]*)\\]"), QRegularExpression::MultilineOption);
    // Latin-1 has a character for every byte value, so mutated bytes cannot make the decoding
    // fail.
    auto it = header.globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext()) {
        const QString section = it.next().captured(1).trimmed();
        // A section named by two headers is visited twice; insert replaces the value under an
        // existing key, so one entry remains.
        for (const QString &key : ini.GETSECTION(section))
            all.insert({section.toUpper(), key.toUpper()}, ini.GETSTRING(section, key));
    }
    return all;
}

// Each round writes a mutated seed to the file, records its entries, tries one write and compares
// the result with the record.
TEST(IniFuzz, MutatedFilesAreReadAndWrittenWithoutLosingAnEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("QVPW_HS.INI"));
    QByteArray seed;
    for (const char *name : {"windows_settings.ini", "window_positions.ini"})
        seed += readBytes(qvtest::fixturesFolder() + QStringLiteral("/ini/") + QString::fromLatin1(name));
    // readBytes gives an empty array for a missing fixture, and without a seed the rounds would
    // test next to nothing.
    ASSERT_FALSE(seed.isEmpty());
    // The values lead to both outcomes: 4095 characters can be stored, 4096 cannot. QString()
    // compares equal to the empty text read back.
    const QString values[] = {QStringLiteral("neu"), QStringLiteral(" mit Blanks "), QStringLiteral("\"gequotet\""),
                              QStringLiteral("Müller €"), QString(4095, QLatin1Char('x')), QString(4096, QLatin1Char('y')),
                              QString(1 << 20, QLatin1Char('z')), QStringLiteral("a\r\nb=c"), QStringLiteral("Łódź"),
                              QString()};
    // The pieces include the format's own signs and hard cases: 5000 letters exceed the read
    // limit, and bytes such as 0x81 have no character in Windows-1252.
    qvtest::Mutator mutator(11, {"\r\n", "\r", "\n", "[", "]", "=", "\"", ";", "[Setup]\r\n", "[setup]", "FuzzWert",
                                  QByteArray(5000, 'w'), QByteArray("\0", 1), "\x81\x8d\x8f\x90\x9d", "\xC3\xA4", " \t "});
    int inputs = 0, written = 0;
    for (; mutator.more(inputs, 25000); ++inputs) {
        const QByteArray bytes = mutator.mutate(seed);
        {
            // The inner block closes the file, and so flushes it, before INIFILE opens it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        const auto before = entries(file, bytes);
        for (const QString &v : before)
            EXPECT_LE(v.size(), 4095) << inputs;
        const QString value = values[mutator.below(int(std::size(values)))];
        INIFILE ini(file);
        const bool ok = ini.WRITESTRING(QStringLiteral("Setup"), QStringLiteral("FuzzWert"), value);
        if (ok) {
            ++written;
            EXPECT_EQ(ini.GETSTRING(QStringLiteral("Setup"), QStringLiteral("FuzzWert")), value) << inputs;
            // The entry just written is taken out of both maps, since it alone may differ.
            auto after = entries(file, readBytes(file));
            after.remove({QStringLiteral("SETUP"), QStringLiteral("FUZZWERT")});
            auto expected = before;
            expected.remove({QStringLiteral("SETUP"), QStringLiteral("FUZZWERT")});
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                EXPECT_EQ(after.value(it.key()), it.value())
                    << inputs << ": [" << it.key().first.toStdString() << "] " << it.key().second.toStdString();
        } else {
            const QString error = ini.lastError();
            // Asking for a German article at the start also rules out an empty message.
            EXPECT_TRUE(error.startsWith(QLatin1String("Der ")) || error.startsWith(QLatin1String("Die ")))
                << inputs << ": " << error.toStdString();
            EXPECT_EQ(readBytes(file), bytes) << inputs;
        }
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("QVPW_HS.INI")})
            << inputs;
    }
    std::cerr << "ini: " << inputs << " inputs, " << written << " written\n";
    // If each write were refused, the checks for stored values would not have run at all.
    EXPECT_GT(written, 0);
}

} // namespace
