#include "data/windows/dlgklasse.h"
#include "data/windows/dlgklassendef.h"

#include "app/globalstore.h"
#include "data/classdefinitions.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "ui/grid/bbrowser.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Klassen.dbf with seven classes (ids 1..7) and a candidates file with
// candidates of classes 1 and 2 and one without a class id.
class ClassDefinitions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), mDir.path() + QLatin1Char('/'));
        ASSERT_FALSE(dbf::TableFile::create(classFile(), data::klassenSchema().structure()).has_value());
        ASSERT_FALSE(dbf::TableFile::create(candidateFile(), data::qvpwHsSchema().structure()).has_value());
        dbf::DBSERVER classes(classFile());
        for (int id = 1; id <= 7; ++id) {
            classes.APPEND();
            classes.FIELDPUT("KLASSE", QStringLiteral("9%1").arg(QChar(u'a' + id - 1)));
            classes.FIELDPUT("STUFE", 9.0);
            classes.FIELDPUT("ID_KLASSE", double(id));
        }
        classes.GOTO(2);
        classes.FIELDPUT("BILDGANG", QStringLiteral("Werkrealschule"));
        classes.CLOSE();
        dbf::DBSERVER candidates(candidateFile());
        for (int id : {1, 1, 2, 0}) {
            candidates.APPEND();
            if (id != 0)
                candidates.FIELDPUT("ID_KLASSE", double(id));
            candidates.FIELDPUT("SCHULART", QStringLiteral("9"));
        }
        candidates.CLOSE();
    }
    void TearDown() override { SETGLOBAL(QStringLiteral("CDATPFAD"), QString()); }

    QString classFile() const { return mDir.filePath(QStringLiteral("Klassen.dbf")); }
    QString candidateFile() const { return mDir.filePath(QStringLiteral("QVPW_HS.dbf")); }
    QVariant classField(quint32 recno, const char *field) const
    {
        dbf::DBSERVER server(classFile());
        server.GOTO(recno);
        return server.FIELDGET(QString::fromLatin1(field));
    }
    QStringList schoolTypes() const
    {
        QStringList types;
        dbf::DBSERVER server(candidateFile());
        for (bool ok = server.GOTOP(); ok && !server.ISEOF(); ok = server.SKIP(1))
            types << server.FIELDGET("SCHULART").toString();
        return types;
    }
    template <typename T> static T *child(DLGKLASSENDEF &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }

    QTemporaryDir mDir;
    RecordingUserInterface mUi;
};

TEST_F(ClassDefinitions, FormAndReadOnlyList)
{
    DLGKLASSENDEF dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Klassendefinitionen"));
    EXPECT_FALSE(dialog.isModal());
    auto *grid = child<BBROWSER>(dialog, "BBROWSER1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 7);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Klasse"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Stufe"));
    EXPECT_FALSE(grid->EDITABLE());
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(child<QLineEdit>(dialog, "KLASSE")->text().trimmed(), QStringLiteral("9a"));
    EXPECT_TRUE(child<QLineEdit>(dialog, "BILDGANG")->isReadOnly());
    EXPECT_EQ(child<QPushButton>(dialog, "PSHBILDGANG")->toolTip(), QStringLiteral("Bildungsgang ändern"));
    // The list's current row moves the edit fields along.
    grid->setCURRENTROW(2);
    EXPECT_EQ(child<QLineEdit>(dialog, "KLASSE")->text().trimmed(), QStringLiteral("9c"));
}

TEST_F(ClassDefinitions, NewClassIsDefinedSavedAndReadBack)
{
    {
        DLGKLASSENDEF dialog(nullptr);
        dialog.show();
        dialog.PSHNEU();
        ASSERT_NE(dialog.server(), nullptr);
        EXPECT_EQ(dialog.server()->RECNO(), 8u);
        auto *name = child<QLineEdit>(dialog, "KLASSE");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("10b"));
        child<QPushButton>(dialog, "PSHCLOSE")->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.server(), nullptr);
    }
    EXPECT_EQ(classField(8, "KLASSE").toString().trimmed(), QStringLiteral("10b"));
    EXPECT_DOUBLE_EQ(classField(8, "ID_KLASSE").toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(classField(8, "STUFE").toDouble(), 10.0);
    EXPECT_EQ(classField(8, "BILDGANG").toString().trimmed(), QString());

    // Opened again, the class is listed with its values.
    DLGKLASSENDEF again(nullptr);
    auto *grid = child<BBROWSER>(again, "BBROWSER1");
    EXPECT_EQ(grid->model()->rowCount(), 8);
    EXPECT_EQ(grid->model()->data(grid->model()->index(7, 0)).toString(), QStringLiteral("10b"));
    EXPECT_EQ(grid->model()->data(grid->model()->index(7, 1)).toString(), QStringLiteral("10"));
}

TEST_F(ClassDefinitions, EscapeAndCloseBoxKeepWhatWasTyped)
{
    for (const bool escape : {true, false}) {
        DLGKLASSENDEF dialog(nullptr);
        dialog.show();
        auto *level = child<QLineEdit>(dialog, "STUFE");
        level->setFocus();
        level->selectAll();
        QTest::keyClicks(level, escape ? QStringLiteral("8") : QStringLiteral("7"));
        if (escape)
            QTest::keyClick(level, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.server(), nullptr);
        EXPECT_DOUBLE_EQ(classField(1, "STUFE").toDouble(), escape ? 8.0 : 7.0);
    }
}

TEST_F(ClassDefinitions, DeletingLeavesCandidatesAndIdsAlone)
{
    {
        DLGKLASSENDEF dialog(nullptr);
        dialog.PSHKILL();
        EXPECT_EQ(child<BBROWSER>(dialog, "BBROWSER1")->model()->rowCount(), 6);
        dialog.PSHNEU();
        EXPECT_DOUBLE_EQ(dialog.server()->FIELDGET("ID_KLASSE").toDouble(), 8.0);
        dialog.close();
    }
    dbf::DBSERVER classes(classFile());
    classes.GOTO(1);
    EXPECT_TRUE(classes.DELETED());
    EXPECT_EQ(schoolTypes(), (QStringList{"9", "9", "9", "9"}));
}

TEST_F(ClassDefinitions, CourseOfEducationCycleWritesTheCandidates)
{
    DLGKLASSENDEF dialog(nullptr);
    auto *course = child<QLineEdit>(dialog, "BILDGANG");
    const struct {
        const char *name;
        double id;
        const char *type;
    } cycle[] = {{"Hauptschule", 592, "2"},
                 {"Realschule", 594, "3"},
                 {"Gemeinschaftsschule SI", 9291, "7"},
                 {"Hauptschule", 592, "2"}};
    for (const auto &step : cycle) {
        dialog.PSHBILDGANG();
        EXPECT_EQ(course->text().trimmed(), QString::fromLatin1(step.name));
        EXPECT_EQ(classField(1, "BILDGANG").toString().trimmed(), QString::fromLatin1(step.name));
        EXPECT_DOUBLE_EQ(classField(1, "ID_BILD").toDouble(), step.id);
        EXPECT_EQ(classField(1, "ART").toString(), QString::fromLatin1(step.type));
        EXPECT_DOUBLE_EQ(classField(1, "STUFE").toDouble(), 9.0);
        const QString type = QString::fromLatin1(step.type);
        EXPECT_EQ(schoolTypes(), (QStringList{type, type, "9", "9"}));
    }
    // A course outside the cycle: only the level changes.
    child<BBROWSER>(dialog, "BBROWSER1")->setCURRENTROW(1);
    dialog.server()->FIELDPUT("STUFE", 10.0);
    dialog.PSHBILDGANG();
    EXPECT_EQ(classField(2, "BILDGANG").toString().trimmed(), QStringLiteral("Werkrealschule"));
    EXPECT_DOUBLE_EQ(classField(2, "STUFE").toDouble(), 9.0);
    EXPECT_EQ(schoolTypes(), (QStringList{"2", "2", "9", "9"}));
}

// Renders both class dialogs into PNGs beside the build, for a look at the layout.
TEST_F(ClassDefinitions, Screenshots)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    DLGKLASSENDEF definitions(nullptr);
    definitions.show();
    QApplication::processEvents();
    EXPECT_TRUE(definitions.grab().save(QStringLiteral(SCREENSHOT_DIR "/dlgklassendef.png")));
    DLGKLASSE choice(nullptr, {QStringLiteral("9a"), QStringLiteral("9b"), QStringLiteral("10a"), QStringLiteral("ALLE")});
    choice.show();
    QApplication::processEvents();
    EXPECT_TRUE(choice.grab().save(QStringLiteral(SCREENSHOT_DIR "/dlgklasse.png")));
    choice.close();
}

TEST(CourseOfEducation, Cycle)
{
    const struct {
        const char *shown;
        const char *next;
    } cases[] = {{"", "Hauptschule"},
                 {"   ", "Hauptschule"},
                 {"Hauptschule", "Realschule"},
                 {"Realschule   ", "Gemeinschaftsschule SI"},
                 {"Gemeinschaftsschule SI", "Hauptschule"},
                 {"Werkrealschule", nullptr},
                 {"hauptschule", nullptr}};
    for (const auto &c : cases) {
        const auto next = data::nextCourseOfEducation(QString::fromLatin1(c.shown));
        if (!c.next) {
            EXPECT_FALSE(next.has_value()) << c.shown;
            continue;
        }
        ASSERT_TRUE(next.has_value()) << c.shown;
        EXPECT_EQ(next->name, QString::fromLatin1(c.next));
    }
}

TEST_F(ClassDefinitions, ClassIdZeroReachesCandidatesWithoutOne)
{
    EXPECT_TRUE(data::SCHUELEREINTRAG(mDir.path(), 0, QStringLiteral("3")));
    EXPECT_EQ(schoolTypes(), (QStringList{"9", "9", "9", "3"}));
    EXPECT_FALSE(data::SCHUELEREINTRAG(mDir.filePath(QStringLiteral("fehlt")), 1, QStringLiteral("3")));
}

} // namespace
