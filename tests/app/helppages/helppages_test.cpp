// The shipped help pages: every keyword that a window opens the help at has
// its own page, the pages are readable German HTML, and no link of the
// contents page or the manual leads nowhere.
#include "base/globalstore.h"
#include "app/windows/helpcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <gtest/gtest.h>

#include <iterator>
#include <utility>

namespace {

const QString kProgramFolder = QStringLiteral(QV_SOURCE_DIR "/resources/");
const QString kHelpFolder = kProgramFolder + QStringLiteral("help/");

// The keywords the windows hand to the help command, as they spell them:
// the candidate window per tab page, the master-data windows, the plan
// windows, the settings, password and network dialogs and the list of
// mail-merge documents with its two dialogs. "Eingene Ausdrucke" is spelt so
// by its dialog.
const char *const kKeywords[] = {
    "Jahresnoten",       "Prüfungsfächer",      "Noteneingabe",        "Übersicht",
    "Zeugnis",           "Stammdaten",          "Prüfungstage",        "Prüfungskommission",
    "Prüfungsplan",      "Einstellungen",       "Passwort",            "Vernetzung",
    "Ausdrucke einbinden", "Eingene Ausdrucke", "Ausdruck festlegen",
};

QString readUtf8(const QString &path, bool *valid)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *valid = false;
        return {};
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    *valid = !decoder.hasError();
    return text;
}

QStringList pages()
{
    return QDir(kHelpFolder).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

// The local targets of the page's links, decoded, each with its anchor (empty
// when it has none); links to the web or to mail addresses are left out.
QList<std::pair<QString, QString>> localLinks(const QString &html)
{
    QList<std::pair<QString, QString>> links;
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (target.contains(QLatin1Char(':')) || target.startsWith(QLatin1Char('#')))
            continue;
        links.append({QUrl::fromPercentEncoding(target.section(QLatin1Char('#'), 0, 0).toUtf8()),
                      target.section(QLatin1Char('#'), 1)});
    }
    return links;
}

class HelpPagesTest : public ::testing::Test {
protected:
    void SetUp() override { SETGLOBAL(QStringLiteral("CPRGPFAD"), kProgramFolder); }
    void TearDown() override { SETGLOBAL(QStringLiteral("CPRGPFAD"), QString()); }
};

} // namespace

TEST_F(HelpPagesTest, EveryKeywordHasItsOwnPage)
{
    for (const char *keyword : kKeywords) {
        const QString name = QString::fromUtf8(keyword);
        const QString page = helpPagePath(name);
        EXPECT_EQ(QFileInfo(page).fileName(), name + QStringLiteral(".html")) << keyword;
    }
    EXPECT_EQ(QFileInfo(helpPagePath(QString())).fileName(), QStringLiteral("index.html"));
    EXPECT_TRUE(QFileInfo::exists(kHelpFolder + QStringLiteral("Handbuch.html")));
}

TEST_F(HelpPagesTest, EveryPageIsUtf8WithTitleAndText)
{
    const QStringList all = pages();
    ASSERT_GE(all.size(), int(std::size(kKeywords)) + 2);
    static const QRegularExpression title(QStringLiteral("<title>\\s*[^<\\s][^<]*</title>"));
    static const QRegularExpression paragraph(QStringLiteral("<p>\\s*[^<\\s]"));
    static const QRegularExpression charset(QStringLiteral("<meta charset=\"utf-8\">"));
    for (const QString &name : all) {
        bool valid = false;
        const QString html = readUtf8(kHelpFolder + name, &valid);
        EXPECT_TRUE(valid) << name.toStdString();
        EXPECT_TRUE(title.match(html).hasMatch()) << name.toStdString();
        EXPECT_TRUE(paragraph.match(html).hasMatch()) << name.toStdString();
        EXPECT_TRUE(charset.match(html).hasMatch()) << name.toStdString();
    }
}

TEST_F(HelpPagesTest, NoPageNamesProgramsWeDoNotUse)
{
    static const QRegularExpression foreign(
        QStringLiteral("\\b(Word|WinWord|Excel|Notepad|Explorer|List & Label|List &amp; Label|Windows)\\b"));
    for (const QString &name : pages()) {
        bool valid = false;
        const QString html = readUtf8(kHelpFolder + name, &valid);
        const auto match = foreign.match(html);
        EXPECT_FALSE(match.hasMatch()) << name.toStdString() << ": " << match.captured(0).toStdString();
    }
}

TEST_F(HelpPagesTest, LinksLeadToExistingPagesAndAnchors)
{
    for (const QString &name : pages()) {
        bool valid = false;
        const QString html = readUtf8(kHelpFolder + name, &valid);
        for (const auto &[page, anchor] : localLinks(html)) {
            const std::string link = name.toStdString() + " -> " + page.toStdString() + "#" + anchor.toStdString();
            ASSERT_TRUE(QFileInfo::exists(kHelpFolder + page)) << link;
            if (!anchor.isEmpty()) {
                const QString target = readUtf8(kHelpFolder + page, &valid);
                EXPECT_TRUE(target.contains(QStringLiteral("id=\"") + anchor + QLatin1Char('"'))) << link;
            }
        }
    }
}

TEST_F(HelpPagesTest, ContentsPageLinksEveryKeywordPage)
{
    bool valid = false;
    QStringList linked;
    for (const auto &[page, anchor] : localLinks(readUtf8(kHelpFolder + QStringLiteral("index.html"), &valid)))
        linked << page;
    ASSERT_TRUE(valid);
    for (const char *keyword : kKeywords)
        EXPECT_TRUE(linked.contains(QString::fromUtf8(keyword) + QStringLiteral(".html"))) << keyword;
    EXPECT_TRUE(linked.contains(QStringLiteral("Handbuch.html")));
}
