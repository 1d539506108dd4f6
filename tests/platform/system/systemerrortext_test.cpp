#include "platform/system/systemerrortext.h"

#include <QFile>
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

namespace {

struct Reason {
    int code;
    const char *german;  // a word the German text must hold
};

// The reasons a school meets on a share or a stick.
constexpr Reason kReasons[] = {
    {ENOSPC, "kein Speicherplatz"}, {EROFS, "schreibgeschützt"},     {EACCES, "Berechtigung"},
    {EPERM, "Berechtigung"},        {EDQUOT, "Kontingent"},          {EIO, "Ein-/Ausgabefehler"},
    {EBUSY, "verwendet"},           {ETXTBSY, "verwendet"},          {EFBIG, "zu groß"},
};

} // namespace

// Every reason reads in German, whether it comes as the system's number, as
// the text Qt took from the system, or inside a libzip error.
TEST(SystemErrorText, TheReasonsOfAShareReadInGermanFromEverySource)
{
    for (const Reason &r : kReasons) {
        SCOPED_TRACE(r.code);
        const QString german = systemerror::text(r.code);
        EXPECT_TRUE(german.contains(QString::fromUtf8(r.german))) << german.toStdString();
        EXPECT_FALSE(german.contains(QString::fromLocal8Bit(std::strerror(r.code)))) << german.toStdString();
        EXPECT_FALSE(german.endsWith(QLatin1Char('.')));
        EXPECT_EQ(systemerror::qtText(QString::fromLocal8Bit(std::strerror(r.code))), german);
        EXPECT_EQ(systemerror::zipText(ZIP_ER_WRITE, r.code), german);
    }
    EXPECT_EQ(systemerror::qtText(QStringLiteral("No space left on device")), systemerror::text(ENOSPC));
    EXPECT_EQ(systemerror::text(4711), QStringLiteral("Systemfehler 4711"));
    // A text naming no known reason stays as it is.
    EXPECT_EQ(systemerror::qtText(QStringLiteral("Etwas anderes")), QStringLiteral("Etwas anderes"));
}

TEST(SystemErrorText, AFullDeviceWrittenThroughQtSaysSo)
{
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray bytes(4096, 'x');
    EXPECT_NE(full.write(bytes), bytes.size());
    EXPECT_EQ(systemerror::text(full), systemerror::text(ENOSPC));

    QFile missing(QStringLiteral("/nonexistent-folder/file"));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(systemerror::text(missing), systemerror::text(ENOENT));
}

TEST(SystemErrorText, ArchiveAndConnectionFailuresHaveGermanReasons)
{
    EXPECT_EQ(systemerror::zipText(ZIP_ER_WRONGPASSWD, 0), QStringLiteral("Das Kennwort des Archivs ist falsch"));
    EXPECT_EQ(systemerror::zipText(ZIP_ER_WRITE, 0), QStringLiteral("Das Archiv konnte nicht geschrieben werden"));
    EXPECT_EQ(systemerror::curlText(CURLE_COULDNT_RESOLVE_HOST), QStringLiteral("Der Server wurde nicht gefunden"));
    EXPECT_EQ(systemerror::curlText(CURLE_OPERATION_TIMEDOUT),
              QStringLiteral("Zeitüberschreitung: der Server antwortet nicht"));
    EXPECT_TRUE(systemerror::curlText(CURLE_PEER_FAILED_VERIFICATION).contains(QStringLiteral("Zertifikat")));
    EXPECT_TRUE(systemerror::curlText(CURLE_SEND_ERROR).contains(QStringLiteral("Verbindung")));
}
