/*
 * Drives NETZ, the dialog for changing the data folder, with replaced services: a preset answer
 * instead of a folder chooser, and lists that record help calls and folder switches. The fixture
 * lays out the current folder and another one, each with two tables, and an ini file that names
 * the current one. A test opens the dialog, types or chooses a path, presses a button and then
 * looks at the fields, the messages, mSwitched or the ini file.
 */
#include "settings/windows/netz.h"

#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "recordinguserinterface.h"
#include "base/inifile.h"
#include "ui/slestandard.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class NetzDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        // The slash at the end belongs to the stored form: file names are appended directly, and
        // the tests compare the path with it.
        mOld = mRoot.filePath("alt") + "/";
        mOther = mRoot.filePath("anderer") + "/";
        for (const QString &folder : {mOld, mOther}) {
            // The folder has to exist before a table can be created in it.
            QDir().mkpath(folder);
            ASSERT_FALSE(dbf::TableFile::create(folder + "QVPW_HS.DBF", {{"ZUNAME_S", 'C', 30, 0}}).failed());
            ASSERT_FALSE(dbf::TableFile::create(folder + "QVHSUser.dbf", {{"USER", 'C', 100, 0},
                                                                           {"CHECKED_IN", 'L', 1, 0}})
                             .failed());
        }
        mIni = mRoot.filePath("ZODidar_OD.ini");
        INIFILE(mIni).WRITESTRING("Setup", "Datenverzeichnis", mOld);
        mServices.context.oldDataFolder = mOld;
        mServices.context.perMachineIni = mIni;
        mServices.context.identity = "PC07_anna";
        // Only notes the folder, so no data is really switched. The functions capture the fixture,
        // which must outlive the dialog.
        mServices.context.switchTo = [this](const QString &folder) { mSwitched.append(folder); };
        // Reads mChosen at the moment of the click, so a test can change the answer while the
        // dialog is open.
        mServices.chooseFolder = [this](QWidget *) { return mChosen; };
        mServices.openHelp = [this](const QString &keyword) { mHelp.append(keyword); };
    }
    std::unique_ptr<NETZ> open()
    {
        auto dialog = std::make_unique<NETZ>(nullptr, mServices);
        dialog->show();
        // Keyboard focus needs an active window; the write test checks where the focus ends up.
        QApplication::setActiveWindow(dialog.get());
        return dialog;
    }
    SLESTANDARD *field(QWidget *dialog, const char *name) { return dialog->findChild<SLESTANDARD *>(name); }
    void click(QWidget *dialog, const char *name)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(name), Qt::LeftButton);
    }

    QTemporaryDir mRoot;
    QString mOld, mOther, mIni;
    NetzServices mServices;
    RecordingUserInterface mUi;
    QStringList mSwitched;
    QStringList mHelp;
    QString mChosen;
};

} // namespace

TEST_F(NetzDialogTest, EveryControlHasItsNameAndCaption)
{
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), "Netzfunktionen einrichten");
    auto *tabs = dialog->findChild<QTabWidget *>("NETZTABCONTROL");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Datenpfad ändern");
    EXPECT_EQ(tabs->tabText(1), "Netzverzeichnis einrichten");
    EXPECT_EQ(tabs->currentIndex(), 0);
    const struct {
        const char *name;
        const char *text;
        const char *tip;
    } buttons[] = {{"PSHOK", "&OK", "Neueingaben speichern und Fenster schließen"},
                   {"PSHCANCEL", "&Abbrechen", "Vorgang abbrechen"},
                   {"PSHHILFE", "&Hilfe", "HIlfe aufrufen"},
                   {"PSHPFAD", "...", ""},
                   {"PSHPFADSERVER", "...", ""},
                   {"PSHTEST", "Auf uneingeschränkten Zugriff testen!", ""}};
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *button = dialog->findChild<QPushButton *>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        // An empty tip in the table means that the tooltip is not compared.
        if (*b.tip) {
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.tip));
        }
    }
    EXPECT_EQ(dialog->page1()->findChild<QLabel *>("FIXEDTEXT1")->text(),
              "Hier können Sie QV-Prüf-HS mittteilen, dass die Daten von einem anderen");
    // Both pages have a FIXEDTEXT7, so the search starts at the page and not at the dialog.
    EXPECT_EQ(dialog->page1()->findChild<QLabel *>("FIXEDTEXT7")->text(),
              "Angezeigt wird zuerst die aktuelle Einstellung.");
    EXPECT_EQ(dialog->page1()->findChild<QLabel *>("TXTPFADEINGABE")->text(), "Pfadeingabe:");
    EXPECT_EQ(dialog->page2()->findChild<QLabel *>("FIXEDTEXT7")->text(), "(kein UNC-Pfad, wie z.Bsp. \\\\Server\\Test  )");
    // The current setting on page 1, page 2 empty.
    EXPECT_EQ(field(dialog.get(), "SLEPFADNETZ")->text(), mOld);
    EXPECT_EQ(field(dialog.get(), "SLESERVERPFAD")->text(), "");
    click(dialog.get(), "PSHHILFE");
    EXPECT_EQ(mHelp, QStringList{"Vernetzung"});
}

TEST_F(NetzDialogTest, FolderChoiceAndWriteTest)
{
    auto dialog = open();
    // Chosen without its last slash; the dialog must add it again, as the next comparison is with
    // mOther in full.
    mChosen = mOther.chopped(1);
    click(dialog.get(), "PSHPFAD");
    EXPECT_EQ(field(dialog.get(), "SLEPFADNETZ")->text(), mOther);
    // A UNC path is refused with a message, and the field goes back to the stored folder mOld, not
    // to mOther, which it held just before.
    mChosen = "//server/freigabe";
    click(dialog.get(), "PSHPFAD");
    EXPECT_EQ(field(dialog.get(), "SLEPFADNETZ")->text(), mOld);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_TRUE(mUi.messages[0].text.contains("UNC-Pfad"));
    // An empty answer clears the field instead of keeping the old path.
    mChosen = "";
    click(dialog.get(), "PSHPFAD");
    EXPECT_EQ(field(dialog.get(), "SLEPFADNETZ")->text(), "");
    // The field on the server page gets the path with its outer blanks removed but no slash added,
    // unlike the one on the first page.
    mChosen = " /mnt/server/neu ";
    click(dialog.get(), "PSHPFADSERVER");
    EXPECT_EQ(field(dialog.get(), "SLESERVERPFAD")->text(), "/mnt/server/neu");

    // The test button looks at the text in the field, so a path that was set but not saved can be
    // tried. Afterwards the focus returns to the field.
    field(dialog.get(), "SLEPFADNETZ")->setText(mOther);
    click(dialog.get(), "PSHTEST");
    EXPECT_EQ(mUi.messages.last().text, "Datenpfad ist in Ordnung!");
    EXPECT_TRUE(field(dialog.get(), "SLEPFADNETZ")->hasFocus());
}

TEST_F(NetzDialogTest, CancelSavesNothingAndSaysSo)
{
    auto dialog = open();
    field(dialog.get(), "SLEPFADNETZ")->setText(mOther);
    click(dialog.get(), "PSHCANCEL");
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, "Es wurden keine Einstellungen gespeichert!");
    // The path set above must not have reached the file.
    EXPECT_EQ(INIFILE(mIni).GETSTRING("Setup", "Datenverzeichnis"), mOld);
}

TEST_F(NetzDialogTest, OkAdoptsTypedFolderAndCloses)
{
    auto dialog = open();
    auto *path = field(dialog.get(), "SLEPFADNETZ");
    // Selecting first makes the typed text replace the old path instead of being added to it.
    path->selectAll();
    QTest::keyClicks(path, "//srv/share");
    click(dialog.get(), "PSHOK");
    // OK with a UNC path keeps the dialog open and restores the stored folder, so the second
    // attempt starts from mOld.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(path->text(), mOld);
    path->setText(mOther);
    click(dialog.get(), "PSHOK");
    EXPECT_FALSE(dialog->isVisible());
    // Exactly one entry: the refused path above must not have caused a switch.
    EXPECT_EQ(mSwitched, QStringList{mOther});
    EXPECT_EQ(INIFILE(mIni).GETSTRING("Setup", "Datenverzeichnis"), mOther);
}
