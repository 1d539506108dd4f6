// The news check with a fake server: equal IDs show nothing, unequal ones
// (also lower) show the dialog; the ID is written only after the news page
// was asked for; an old news file goes only once the server is reached.
#include "maintenance/services/news.h"

#include "base/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct News : ::testing::Test {
    void SetUp() override
    {
        folder = dir.filePath(QStringLiteral("Update/"));
        QDir().mkpath(folder);
        shared = dir.filePath(QStringLiteral("QVPW_HS.INI"));
        services.updateFolder = folder;
        services.sharedIni = shared;
        services.newsPage = QStringLiteral("https://www.beispiel.de/offsite/page-2/");
        services.connect = [this] {
            ++connects;
            return reachable;
        };
        services.fetch = [this](const QString &local) {
            ++fetches;
            if (serverFile.isNull())
                return false;
            QFile f(local);
            f.open(QIODevice::WriteOnly);
            f.write(serverFile);
            return true;
        };
        services.showDialog = [this](const maintenance::NewsFile &news) {
            shown.append(news);
            return answer;
        };
        services.openUrl = [this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        };
    }
    void storedId(int id) { INIFILE(shared).WRITEINT(QStringLiteral("QVNachrichten"), QStringLiteral("ID"), id); }
    quint32 stored() const { return INIFILE(shared).GETINT(QStringLiteral("QVNachrichten"), QStringLiteral("ID")); }

    QTemporaryDir dir;
    QString folder, shared;
    maintenance::NewsServices services;
    QByteArray serverFile;
    bool reachable = true;
    int connects = 0;
    int fetches = 0;
    int answer = 2;
    QList<maintenance::NewsFile> shown;
    QStringList opened;
};

TEST_F(News, EqualShowsNothingUnequalShowsTheDialogAndOnlyTheNewsPageAcknowledges)
{
    serverFile = "[QVNachrichten]\r\nID=8\r\nDatum=01.03.2026\r\nThema=<b>Neu</b> & wichtig\r\nDatum1=01.02.2026\r\n"
                 "Thema1=Vorher\r\nDatum2=01.01.2026\r\nThema2=Davor\r\n";
    storedId(8);
    EXPECT_TRUE(maintenance::CHECKQVNACHRICHTEN(services));
    EXPECT_TRUE(shown.isEmpty());

    storedId(7);
    answer = 2;  // "Schließen"
    EXPECT_TRUE(maintenance::CHECKQVNACHRICHTEN(services));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].datum[0], QStringLiteral("01.03.2026"));
    EXPECT_EQ(shown[0].thema[0], QStringLiteral("<b>Neu</b> & wichtig"));
    EXPECT_EQ(shown[0].thema[2], QStringLiteral("Davor"));
    EXPECT_EQ(shown[0].datum[3], QString());
    EXPECT_EQ(stored(), 7u);
    EXPECT_TRUE(opened.isEmpty());

    answer = 1;  // "Benachrichtung gleich anzeigen"
    maintenance::CHECKQVNACHRICHTEN(services);
    EXPECT_EQ(stored(), 8u);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://www.beispiel.de/offsite/page-2/")});

    // A lower ID on the server is news too.
    storedId(9);
    shown.clear();
    maintenance::CHECKQVNACHRICHTEN(services);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(News, AFailedDownloadShowsNothingAndLeavesNoOldFile)
{
    QFile old(folder + QStringLiteral("QVNachrichten.inf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[QVNachrichten]\r\nID=3\r\n");
    old.close();
    serverFile = QByteArray();  // null: the download fails
    EXPECT_FALSE(maintenance::CHECKQVNACHRICHTEN(services));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("QVNachrichten.inf")));
}

// The server cannot be reached: nothing is shown, nothing fetched, and the
// news file of the last check stays as it was.
TEST_F(News, AnUnreachableServerLeavesTheOldFile)
{
    const QByteArray oldNews = "[QVNachrichten]\r\nID=3\r\nThema=Alt\r\n";
    QFile old(folder + QStringLiteral("QVNachrichten.inf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(oldNews);
    old.close();
    storedId(2);
    serverFile = "[QVNachrichten]\r\nID=8\r\n";
    reachable = false;
    EXPECT_FALSE(maintenance::CHECKQVNACHRICHTEN(services));
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), oldNews);
    old.close();
    EXPECT_EQ(stored(), 2u);

    // Once reachable, the new file replaces the old one.
    reachable = true;
    EXPECT_TRUE(maintenance::CHECKQVNACHRICHTEN(services));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].id, 8);
}

} // namespace
