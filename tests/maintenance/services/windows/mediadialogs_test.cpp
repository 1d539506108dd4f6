// The storage-medium chooser and the restore dialog, driven as a user would.
#include "maintenance/services/backuplayout.h"
#include "maintenance/services/mediumchoice.h"
#include "maintenance/services/windows/dlgkopierziel.h"
#include "maintenance/services/windows/dlgrestore.h"

#include "recordinguserinterface.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ostream>

// Checks the choice of a storage medium, first as the plain function preselectMedium with a table
// of cases, then in the chooser dialog, and finally the restore dialog over a medium with two
// prepared backups. Both dialogs are driven by clicks and report 1 for going on and 2 for
// cancelling, after which the chosen drive and day are read from them. Messages and answers go
// through a RecordingUserInterface. This function lets GoogleTest print a QString readably on
// failure; it stands outside the unnamed namespace so that it is found through the type of its
// argument.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

template <class T>
T *child(QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The restore dialog's controls by their names.
struct RestoreForm {
    // Looks up all controls at once and reports each missing one by name. The pointers belong to
    // the dialog, so the form must not be used after the dialog is gone.
    explicit RestoreForm(QWidget &d)
        : CMBDRIVES(child<QComboBox>(d, "CMBDRIVES")), TXTDATUM(child<QLabel>(d, "TXTDATUM")),
          TXTUHRZEIT(child<QLabel>(d, "TXTUHRZEIT")), TXTLAUFWERK(child<QLabel>(d, "TXTLAUFWERK")),
          TXTTAG1(child<QLabel>(d, "TXTTAG1")), TXTTAG2(child<QLabel>(d, "TXTTAG2")),
          TXTTAG3(child<QLabel>(d, "TXTTAG3")), RBDMONTAG(child<QRadioButton>(d, "RBDMONTAG")),
          RBDDIENSTAG(child<QRadioButton>(d, "RBDDIENSTAG")), RBDMITTWOCH(child<QRadioButton>(d, "RBDMITTWOCH")),
          RBDSONNTAG(child<QRadioButton>(d, "RBDSONNTAG")), RBDEIGEN(child<QRadioButton>(d, "RBDEIGEN")),
          PSHOK(child<QPushButton>(d, "PSHOK")), PSHCANCEL(child<QPushButton>(d, "PSHCANCEL"))
    {
    }
    QComboBox *CMBDRIVES;
    QLabel *TXTDATUM, *TXTUHRZEIT, *TXTLAUFWERK, *TXTTAG1, *TXTTAG2, *TXTTAG3;
    QRadioButton *RBDMONTAG, *RBDDIENSTAG, *RBDMITTWOCH, *RBDSONNTAG, *RBDEIGEN;
    QPushButton *PSHOK, *PSHCANCEL;
};

// Not in alphabetical order, so that the sorted lists expected below show that the sorting is done
// by the code under test.
const QStringList kAll = {"/media/anna/STICK", "/", "/home", "/media/anna/KARTE"};

TEST(MediumPreselection, FollowsTheLastBackupOnceABackupRan)
{
    const auto all = [] { return kAll; };
    // The inputs of one call and the expected outcome. The index selected refers to the sorted
    // entries, and -1 means that nothing is selected.
    struct Case {
        const char *what;
        QStringList offered;
        bool isBackup;
        QString last;
        QStringList entries;
        int selected;
    };
    // Before any backup the recorded drive is ignored: STICK is the last one, yet index 0, KARTE,
    // is selected. Afterwards the record counts, and a closing slash does not matter:
    // "/media/anna/STICK/" finds index 1. If the record is not among the offered drives, the list
    // grows to all drives; "/home" is found there at index 1, while "/media/fritz/ALT" is found
    // nowhere and gives -1.
    const Case cases[] = {
        {"before any backup: the first", {"/media/anna/STICK", "/media/anna/KARTE"}, false, "/media/anna/STICK",
         {"/media/anna/KARTE", "/media/anna/STICK"}, 0},
        {"no record: the first", {"/media/anna/STICK"}, true, "", {"/media/anna/STICK"}, 0},
        {"last backup present", {"/media/anna/STICK", "/media/anna/KARTE"}, true, "/media/anna/STICK/",
         {"/media/anna/KARTE", "/media/anna/STICK"}, 1},
        {"last backup a fixed disk: all drives", {"/media/anna/STICK"}, true, "/home",
         {"/", "/home", "/media/anna/KARTE", "/media/anna/STICK"}, 1},
        {"last backup absent: all drives, none", {"/media/anna/STICK"}, true, "/media/fritz/ALT",
         {"/", "/home", "/media/anna/KARTE", "/media/anna/STICK"}, -1},
        {"empty list", {}, false, "", {}, -1},
    };
    for (const Case &c : cases) {
        const auto result = maintenance::preselectMedium(c.offered, c.isBackup, c.last, all);
        EXPECT_EQ(result.entries, c.entries) << c.what;
        EXPECT_EQ(result.selected, c.selected) << c.what;
    }
}

TEST(DLGKOPIERZIEL, ChoosesCancelsAndShowsAllDrives)
{
    RecordingUserInterface ui;
    {
        DLGKOPIERZIEL dialog({"/media/anna/STICK", "/media/anna/KARTE"}, false, QString(), [] { return kAll; });
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Speichermedium"));
        auto *form = dialog.findChild<QPushButton *>(QStringLiteral("PSHALLE"));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->text(), QStringLiteral("alle Laufwerke anzeigen"));
        EXPECT_EQ(dialog.shownDrives(), (QStringList{"/media/anna/KARTE", "/media/anna/STICK"}));
        // No backup has run yet, so the first drive of the sorted list is preselected.
        EXPECT_EQ(dialog.ZIELDISK(), QStringLiteral("/media/anna/KARTE"));
        // Showing all drives drops the selection, so the target is empty until the user chooses
        // again.
        QTest::mouseClick(form, Qt::LeftButton);
        EXPECT_EQ(dialog.shownDrives(), (QStringList{"/", "/home", "/media/anna/KARTE", "/media/anna/STICK"}));
        EXPECT_EQ(dialog.ZIELDISK(), QString());
    }
    {
        DLGKOPIERZIEL dialog({"/media/anna/STICK"}, false, QString(), [] { return kAll; });
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("PSHCANCEL")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 2);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].title, QStringLiteral("Info"));
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("Vorgang durch Anwender abgebrochen."));
    }
    {
        // A double click chooses at once.
        DLGKOPIERZIEL dialog({"/media/anna/STICK", "/media/anna/KARTE"}, false, QString(), [] { return kAll; });
        dialog.show();
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("LSTDRIVES"));
        // The second entry is STICK, since the list is sorted. The rectangle is given in
        // coordinates of the viewport, so the clicks have to go there and not to the list widget.
        const QRect rect = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(dialog.ZIELDISK(), QStringLiteral("/media/anna/STICK"));
    }
    {
        // The close box: neither result, no message.
        ui.messages.clear();
        // A caller can thus tell closing the window from the cancel button, which returns 2 and
        // shows a message.
        DLGKOPIERZIEL dialog({"/media/anna/STICK"}, false, QString(), [] { return kAll; });
        dialog.show();
        dialog.close();
        EXPECT_NE(dialog.result(), 1);
        EXPECT_NE(dialog.result(), 2);
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

// Prepares a medium with backups in the slots 1 and 3, Monday and Wednesday, and a per-machine
// folder whose ini file names the Wednesday backup as the last one. The other slots have no marker
// file, which is what makes a day unavailable.
class RestoreDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        medium = dir.filePath(QStringLiteral("STICK"));
        perMachine = dir.filePath(QStringLiteral("Rechner"));
        QDir().mkpath(perMachine);
        for (int day : {1, 3}) {
            const QString slot = backuplayout::slotFolder(medium, day);
            QDir().mkpath(slot);
            // The two markers differ in upper and lower case, so the scan has to find the name in
            // either spelling, even on a file system that tells them apart.
            QFile marker(slot + (day == 1 ? QStringLiteral("/__backup.za_ri") : QStringLiteral("/__BACKUP.Za_RI")));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            // Date and time follow each other without a separator: "02.03.202608:00:01" is later
            // shown as "02.03.2026  /  08:00:01". The rest of the line does not appear in the
            // dialog.
            marker.write(day == 1 ? "02.03.202608:00:01S13.1.001" : "04.03.202614:05:09S13.1.001");
        }
        QFile ini(perMachine + QStringLiteral("/ZODidar_OD.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Sicherheitskopie]\r\nDatum=04.03.2026\r\nUhrzeit=14:05:09\r\nLaufwerk=" + medium.toUtf8() + "\r\n");
    }

    QTemporaryDir dir;
    QString medium;
    QString perMachine;
};

TEST_F(RestoreDialog, ShowsTheLastBackupAndTheSlotsOfAChosenDrive)
{
    RecordingUserInterface ui;
    DLGRESTORE dialog({medium, QStringLiteral("/")}, perMachine);
    dialog.show();
    RestoreForm form(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sicherheitskopie einlesen"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.TXTDATUM->text(), QStringLiteral("04.03.2026"));
    EXPECT_EQ(form.TXTUHRZEIT->text(), QStringLiteral("14:05:09"));
    EXPECT_EQ(form.TXTLAUFWERK->text(), medium);
    // The last backup is only displayed. Its drive is not preselected, and without a scan the days
    // stay enabled, Tuesday included.
    EXPECT_EQ(form.CMBDRIVES->currentText(), QString());
    EXPECT_TRUE(form.RBDDIENSTAG->isEnabled());
    EXPECT_EQ(form.TXTTAG1->text(), QString());

    // "Weiter" without a drive, then without a day.
    QTest::mouseClick(form.PSHOK, Qt::LeftButton);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Bitte ein Laufwerk auswählen!"));
    const int index = form.CMBDRIVES->findText(medium);
    form.CMBDRIVES->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt sends only for a choice by the
    // user, so the test emits it to start the scan of the drive.
    emit form.CMBDRIVES->activated(index);
    EXPECT_EQ(form.TXTTAG1->text(), QStringLiteral("02.03.2026  /  08:00:01"));
    // A slot without a backup shows dashes, and its day is disabled below.
    EXPECT_EQ(form.TXTTAG2->text(), QStringLiteral("--  /  --"));
    EXPECT_EQ(form.TXTTAG3->text(), QStringLiteral("04.03.2026  /  14:05:09"));
    EXPECT_TRUE(form.RBDMONTAG->isEnabled());
    EXPECT_FALSE(form.RBDDIENSTAG->isEnabled());
    EXPECT_TRUE(form.RBDMITTWOCH->isEnabled());
    EXPECT_FALSE(form.RBDSONNTAG->isEnabled());
    // The scan leaves no day selected, so the dialog asks for one instead of going on.
    QTest::mouseClick(form.PSHOK, Qt::LeftButton);
    EXPECT_EQ(ui.messages.last().text, QStringLiteral("Es wurde kein Tag zum Einlesen gewählt."));

    // A day: No keeps the dialog open, Yes goes on.
    form.RBDMITTWOCH->click();
    // The question comes only after drive and day are both set.
    ui.answers = {UserInterface::Answer::No};
    QTest::mouseClick(form.PSHOK, Qt::LeftButton);
    EXPECT_EQ(ui.messages.last().title, QStringLiteral("Abfrage"));
    EXPECT_TRUE(dialog.isVisible());
    ui.answers = {UserInterface::Answer::Yes};
    QTest::mouseClick(form.PSHOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.LAUFWERK(), medium);
    // The day is returned as its slot number, so Wednesday is "3", matching the folder created in
    // SetUp.
    EXPECT_EQ(dialog.TAG(), QStringLiteral("3"));
}

TEST_F(RestoreDialog, CancelAndOwnFolder)
{
    RecordingUserInterface ui;
    {
        DLGRESTORE dialog({medium}, perMachine);
        dialog.show();
        RestoreForm(dialog).CMBDRIVES->setEditText(medium);  // typed: no scan
        EXPECT_EQ(RestoreForm(dialog).TXTTAG1->text(), QString());
        // Monday can be chosen because a typed drive is not scanned and the days remain enabled.
        RestoreForm(dialog).RBDMONTAG->click();
        // Cancel in the question ends the dialog with 2, whereas No keeps it open.
        ui.answers = {UserInterface::Answer::Cancel};
        QTest::mouseClick(RestoreForm(dialog).PSHOK, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 2);
    }
    {
        DLGRESTORE dialog({medium}, perMachine);
        dialog.show();
        RestoreForm(dialog).CMBDRIVES->setEditText(medium);
        // The user's own folder counts as day 8 and is accepted without a question, so no answer
        // is queued.
        RestoreForm(dialog).RBDEIGEN->click();
        // Removes the question recorded in the block above, so that the final check sees only this
        // dialog's messages.
        ui.messages.clear();
        QTest::mouseClick(RestoreForm(dialog).PSHOK, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(dialog.TAG(), QStringLiteral("8"));
        EXPECT_TRUE(ui.messages.isEmpty());
    }
    {
        DLGRESTORE dialog({medium}, perMachine);
        dialog.show();
        // The cancel button gives the same result as Cancel in the question.
        QTest::mouseClick(RestoreForm(dialog).PSHCANCEL, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), 2);
    }
}

} // namespace
