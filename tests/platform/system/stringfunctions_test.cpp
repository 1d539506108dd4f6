// Text, path and file functions.
#include "platform/system/stringfunctions.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Input and expected result, both UTF-8, for functions that take a single text.
struct Case {
    const char *in;
    const char *out;
};

TEST(StringFunctions, CheckPath)
{
    // Blanks at both ends are dropped, then a slash is added unless one is there: " /srv/data "
    // becomes "/srv/data/". A path that is empty or only blanks therefore ends up as "/".
    const Case cases[] = {{" /srv/data ", "/srv/data/"}, {"/srv/data/", "/srv/data/"}, {"", "/"}, {"   ", "/"},
                          {"relativ", "relativ/"}};
    for (const Case &c : cases)
        EXPECT_EQ(CHECKPATH(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(StringFunctions, String2Array)
{
    // Empty parts are kept, so "a;b;;c" gives four parts and "a;" gives two. An empty text gives
    // one empty part, not an empty list. Blanks around each part are removed.
    const struct {
        const char *text;
        const char *delimiter;
        QStringList parts;
    } cases[] = {
        {"1.2.3", ".", {"1", "2", "3"}},
        {"x", ".", {"x"}},
        {"a;b;;c", ";", {"a", "b", "", "c"}},
        {"a;", ";", {"a", ""}},
        {"", ",", {""}},
        {" a , b ", ",", {"a", "b"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(STRING2ARRAY(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiter)), c.parts) << c.text;
    // Without a delimiter the text is split at commas.
    EXPECT_EQ(STRING2ARRAY(QStringLiteral("a,b")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(StringFunctions, Token)
{
    // Parts count from 1, and a smaller number is taken as 1, so 0 and -3 both give "a". A number
    // past the last part gives an empty text. Unlike STRING2ARRAY, the blanks stay: part 2 of " a
    // , b" is " b".
    const struct {
        const char *text;
        int n;
        const char *delimiter;
        const char *out;
    } cases[] = {
        {"a,b,c", 2, ",", "b"}, {"a,b,c", 4, ",", ""}, {"a,,c", 2, ",", ""}, {"10;20", 2, ";", "20"},
        {" a , b", 2, ",", " b"}, {"a,b", 0, ",", "a"}, {"a,b", -3, ",", "a"}, {"", 1, ",", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TOKEN(QString::fromUtf8(c.text), c.n, QString::fromUtf8(c.delimiter)), QString::fromUtf8(c.out))
            << c.text << " " << c.n;
        // The same lookup with delimiter and number swapped; both must agree.
        EXPECT_EQ(TOKEN2(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiter), c.n), QString::fromUtf8(c.out));
    }
}

TEST(StringFunctions, FileBaseNameAndExtension)
{
    // The extension starts at the last dot of the last path part and includes that dot, so
    // "x.tar.gz" splits into "x.tar" and ".gz", and ".profile" is all extension. Dots in folder
    // names do not count, and the colon in "C:readme" ends the folder part just as a slash does.
    const struct {
        const char *path;
        const char *base;
        const char *extension;
    } cases[] = {
        {"C:\\data\\QVPW_HS.DBF", "QVPW_HS", ".DBF"},
        {"/srv/data/QVPW_HS.DBF", "QVPW_HS", ".DBF"},
        {"x.tar.gz", "x.tar", ".gz"},
        {"C:readme", "readme", ""},
        {"C:\\a.b\\file", "file", ""},
        {"/a.b/file", "file", ""},
        {"file.", "file", "."},
        {".profile", "", ".profile"},
        {"/srv/data/", "", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FILEBASENAME(QString::fromUtf8(c.path)), QString::fromUtf8(c.base)) << c.path;
        EXPECT_EQ(FILEEXTENSION(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
    }
}

TEST(StringFunctions, PathRoot)
{
    // A drive counts only with a backslash behind it: "d:\x" gives "D:", in upper case and without
    // the backslash, while "C:" alone gives nothing. A network path keeps server and share, so
    // "\\srv\data\exam\x.dbf" is cut to "\\srv\data". Relative paths have no root.
    const Case cases[] = {{"/srv/x", "/"},
                          {"/", "/"},
                          {"d:\\x", "D:"},
                          {"data\\x", ""},
                          {"data/x", ""},
                          {"C:", ""},
                          {"\\\\srv\\data\\exam\\x.dbf", "\\\\srv\\data"},
                          {"\\\\srv\\data\\", "\\\\srv\\data"},
                          {"\\\\srv", "\\\\srv"}};
    for (const Case &c : cases)
        EXPECT_EQ(PATHROOT(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(StringFunctions, JoinPath)
{
    // Folder and name meet with exactly one slash, even if both bring their own, and backslashes
    // become slashes. A closing slash is dropped from the result except where it is the root
    // itself, as in "/" and "C:/".
    const struct {
        const char *folder;
        const char *name;
        const char *out;
    } cases[] = {
        {"/srv/data/", "/x.dbf", "/srv/data/x.dbf"},
        {"C:\\data\\", "\\x.dbf", "C:/data/x.dbf"},
        {"/srv/data", "x.dbf", "/srv/data/x.dbf"},
        {"", "x", "x"},
        {"/", "", "/"},
        {"C:/", "", "C:/"},
        {"/srv/data", "", "/srv/data"},
        {"/srv/data/", "", "/srv/data"},
        {"/srv", "sub/", "/srv/sub"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JOINPATH(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.out))
            << c.folder << " + " << c.name;
}

TEST(StringFunctions, TempFileName)
{
    QTemporaryDir dir;
    QString name = QStringLiteral("unverändert");
    // The name comes back through the first argument. Of the longer prefix only the first three
    // letters are required below, and the file must already exist, empty, when the call returns.
    ASSERT_TRUE(TEMPFILENAME(name, QStringLiteral("QVPRUEF"), dir.path()));
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QLatin1String("QVP")));
    EXPECT_TRUE(name.endsWith(QLatin1String(".TMP")));
    EXPECT_EQ(QFileInfo(name).size(), 0);

    QString inTemp;
    // No folder is given here, so the cleanup of dir cannot be relied on and the test removes the
    // file itself.
    ASSERT_TRUE(TEMPFILENAME(inTemp, QStringLiteral("x"), QString()));
    EXPECT_TRUE(QFileInfo(inTemp).isFile());
    QFile::remove(inTemp);

    QString unchanged = QStringLiteral("bleibt");
    // On failure the caller's text has to stay as it was, not be emptied or half filled.
    EXPECT_FALSE(TEMPFILENAME(unchanged, QStringLiteral("x"), dir.path() + QStringLiteral("/fehlt")));
    EXPECT_EQ(unchanged, QStringLiteral("bleibt"));
}

TEST(StringFunctions, DiskFreeBytes)
{
    QTemporaryDir dir;
    EXPECT_GT(DISKFREEBYTES(dir.path()), 0u);
    // A missing path reports 0 and not the free space of the nearest folder that exists, although
    // dir itself has some.
    EXPECT_EQ(DISKFREEBYTES(dir.path() + QStringLiteral("/fehlt/gar/nicht")), 0u);
}

} // namespace
