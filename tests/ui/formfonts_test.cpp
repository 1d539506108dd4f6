// Every form of the program names only fonts that the project installs
// (tools/setup: fonts-liberation), so that a form looks the same on every
// desktop and its texts keep the room they were laid out for.
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(FormFonts, EveryFormNamesAnInstalledLiberationFont)
{
    const QRegularExpression family(QStringLiteral("<family>([^<]*)</family>"));
    int forms = 0;
    QDirIterator it(QStringLiteral(QV_SOURCE_DIR "/src"), {QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++forms;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = family.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            SCOPED_TRACE(path.toStdString());
            EXPECT_TRUE(name.startsWith(QLatin1String("Liberation "))) << name.toStdString();
            EXPECT_TRUE(QFontDatabase::hasFamily(name)) << name.toStdString();
        }
    }
    EXPECT_GT(forms, 50);
}
