/*
 * Drives four modal-style choice dialogs with simulated mouse and keyboard input and checks their
 * captions, results and answers. Each dialog asks for two things, a value and the pupils it
 * applies to, and its OK button stays disabled until both are chosen. Three dialogs offer the
 * value as radio buttons and share table-driven tests built on a small factory and a common value
 * reader. The religion dialog uses a list instead, whose single and double clicks act differently
 * on OK, so it has its own fixture.
 */
#include "candidate/windows/dlgfremd.h"
#include "candidate/windows/dlgprofilfach.h"
#include "candidate/windows/dlgrelunt2.h"
#include "candidate/windows/dlgwahlpflicht.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Finds the button by object name, not by caption; the result is null if the dialog has no such
// child.
QPushButton *button(QDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QString::fromLatin1(name));
}

QRadioButton *radio(QDialog &dialog, const QString &name)
{
    return dialog.findChild<QRadioButton *>(name);
}

// Clicks as a user does: on the button's face.
void click(QAbstractButton *b)
{
    // The assertion leaves only this helper; the calling test records the failure and goes on.
    ASSERT_NE(b, nullptr);
    // A radio button reacts only on its indicator and text, so the middle of a wide one could
    // miss. At a height of 24 the click lands at (6, 12).
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The getter for the value has a different name in some dialogs, so the concrete type is found by
// cast. The last cast is unchecked and relies on the dialog being one of the four kinds that
// make() builds.
QString valueOf(ScopeDialogBase &dialog)
{
    if (auto *d = qobject_cast<DLGFREMD *>(&dialog))
        return d->FREMD();
    if (auto *d = qobject_cast<DLGWAHLPFLICHT *>(&dialog))
        return d->WAHL();
    if (auto *d = qobject_cast<DLGPROFILFACH *>(&dialog))
        return d->WAHL();
    return qobject_cast<DLGRELUNT2 *>(&dialog)->WAHL();
}

std::unique_ptr<ScopeDialogBase> make(masterdata::ScopeDialog kind)
{
    switch (kind) {
    case masterdata::ScopeDialog::ForeignLanguage:
        return std::make_unique<DLGFREMD>(nullptr);
    case masterdata::ScopeDialog::Elective:
        return std::make_unique<DLGWAHLPFLICHT>(nullptr);
    case masterdata::ScopeDialog::ProfileSubject:
        return std::make_unique<DLGPROFILFACH>(nullptr);
    // Religion leaves the switch for the return below, which also gives the function a result on
    // every path.
    case masterdata::ScopeDialog::Religion:
        break;
    }
    return std::make_unique<DLGRELUNT2>(nullptr);
}

// The kinds whose value is picked by radio button. Religion is absent because its list has no
// value buttons to loop over.
const masterdata::ScopeDialog kRadioDialogs[] = {masterdata::ScopeDialog::ForeignLanguage,
                                                 masterdata::ScopeDialog::Elective,
                                                 masterdata::ScopeDialog::ProfileSubject};

TEST(ScopeDialogs, LayoutOfEveryDialog)
{
    const struct {
        masterdata::ScopeDialog kind;
        const char *caption;
        const char *valueControl;
        // Null marks the dialog that has a list in place of a titled group, and selects the branch
        // in the loop.
        const char *valueCaption;
    } cases[] = {
        {masterdata::ScopeDialog::ForeignLanguage, "1. Fremdsprache eingeben", "RBGFREMD", "Fremdsprache wählen:"},
        {masterdata::ScopeDialog::Elective, "Wahlpflichtfach eingeben", "RBGWAHLPFLICHT", "Fach wählen:"},
        {masterdata::ScopeDialog::ProfileSubject, "Profilfach eingeben", "RBGPROFILFACH", "Fach wählen:"},
        {masterdata::ScopeDialog::Religion, "Religionsunterricht eingeben", "LBRELUNT", nullptr},
    };
    for (const auto &c : cases) {
        auto dialog = make(c.kind);
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
        if (c.valueCaption) {
            auto *group = dialog->findChild<QGroupBox *>(QString::fromLatin1(c.valueControl));
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->title(), QString::fromUtf8(c.valueCaption));
            for (const masterdata::ChoiceButton &b : masterdata::valueButtons(c.kind)) {
                QRadioButton *r = radio(*dialog, b.name);
                ASSERT_NE(r, nullptr) << qPrintable(b.name);
                EXPECT_EQ(r->text(), b.caption);
                // Radio buttons exclude each other among siblings of one parent. Separate groups
                // therefore let one value and one scope be checked at the same time.
                EXPECT_EQ(r->parentWidget(), group);
                EXPECT_FALSE(r->isChecked());
            }
        } else {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("LBRELUNT"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->count(), 11);
            EXPECT_TRUE(list->selectedItems().isEmpty());
            EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
            // Index 7 is the eighth entry, which the dialog answers as "8".
            EXPECT_EQ(list->item(7)->text(), QStringLiteral("kein Eintrag"));
            EXPECT_EQ(DLGRELUNT2::GETRELUNTER().size(), 11);
        }
        auto *scope = dialog->findChild<QGroupBox *>(QStringLiteral("RBGPUPIL"));
        ASSERT_NE(scope, nullptr);
        EXPECT_EQ(scope->title(), QStringLiteral("Eintrag bei welchem Schüler?"));
        for (const masterdata::ChoiceButton &b : masterdata::scopeButtons()) {
            QRadioButton *r = radio(*dialog, b.name);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->text(), b.caption);
            EXPECT_FALSE(r->isChecked());
        }
        EXPECT_EQ(button(*dialog, "PSHOK")->text(), QStringLiteral("OK"));
        EXPECT_EQ(button(*dialog, "PSHCANCEL")->text(), QStringLiteral("Abbrechen"));
        EXPECT_FALSE(button(*dialog, "PSHOK")->isEnabled());
        // "0" is the answer while nothing has been chosen, for the scope as well as for the value.
        EXPECT_EQ(dialog->PUPIL(), QStringLiteral("0"));
        EXPECT_EQ(valueOf(*dialog), QStringLiteral("0"));
    }
}

// Every value and scope of the radio-button dialogs, chosen in both orders.
TEST(ScopeDialogs, EveryCodeInBothOrders)
{
    for (masterdata::ScopeDialog kind : kRadioDialogs) {
        for (const masterdata::ChoiceButton &value : masterdata::valueButtons(kind)) {
            for (const masterdata::ChoiceButton &scope : masterdata::scopeButtons()) {
                for (bool valueFirst : {true, false}) {
                    // A fresh dialog for each combination, since an earlier choice would already
                    // count towards enabling OK.
                    auto dialog = make(kind);
                    dialog->show();
                    SCOPED_TRACE(qPrintable(value.name + QLatin1Char('/') + scope.name));
                    click(radio(*dialog, valueFirst ? value.name : scope.name));
                    // One choice alone, whichever comes first, must not enable OK.
                    EXPECT_FALSE(button(*dialog, "PSHOK")->isEnabled());
                    click(radio(*dialog, valueFirst ? scope.name : value.name));
                    EXPECT_TRUE(button(*dialog, "PSHOK")->isEnabled());
                    click(button(*dialog, "PSHOK"));
                    EXPECT_FALSE(dialog->isVisible());
                    EXPECT_EQ(dialog->result(), ScopeDialogBase::kOk);
                    // The answers are read after the dialog has closed, as a caller would do.
                    EXPECT_EQ(valueOf(*dialog), value.code);
                    EXPECT_EQ(dialog->PUPIL(), scope.code);
                }
            }
        }
    }
}

// Once both choices are made, changing either keeps OK enabled, and the getters follow the newest
// click: RBDIMP replaces RBDNUT and gives "6", RBMARKIERTE replaces RBALLE and gives "4".
TEST(ScopeDialogs, ChangeAfterEnablingKeepsOkAndAnswersTheLastChoice)
{
    DLGPROFILFACH dialog(nullptr);
    dialog.show();
    click(radio(dialog, QStringLiteral("RBDNUT")));
    click(radio(dialog, QStringLiteral("RBALLE")));
    ASSERT_TRUE(button(dialog, "PSHOK")->isEnabled());
    click(radio(dialog, QStringLiteral("RBDIMP")));
    click(radio(dialog, QStringLiteral("RBMARKIERTE")));
    EXPECT_TRUE(button(dialog, "PSHOK")->isEnabled());
    EXPECT_EQ(dialog.WAHL(), QStringLiteral("6"));
    EXPECT_EQ(dialog.PUPIL(), QStringLiteral("4"));
}

// Escape and the close box share one result, kClosed, while the Cancel button has its own. A
// caller has to compare with kOk, because the getters still return the choices after a cancel.
TEST(ScopeDialogs, CancelCloseBoxAndEscapeAreNoOk)
{
    const struct {
        const char *how;
        int result;
    } cases[] = {{"cancel", ScopeDialogBase::kCancel}, {"escape", ScopeDialogBase::kClosed},
                 {"close", ScopeDialogBase::kClosed}};
    for (const auto &c : cases) {
        DLGFREMD dialog(nullptr);
        dialog.show();
        click(radio(dialog, QStringLiteral("RBDFRANZ")));
        click(radio(dialog, QStringLiteral("RBKLASSE")));
        const QString how = QString::fromLatin1(c.how);
        if (how == QLatin1String("cancel"))
            click(button(dialog, "PSHCANCEL"));
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible()) << c.how;
        EXPECT_EQ(dialog.result(), c.result) << c.how;
        // The choice as it stood stays readable.
        EXPECT_EQ(dialog.FREMD(), QStringLiteral("2"));
        EXPECT_EQ(dialog.PUPIL(), QStringLiteral("2"));
    }
}

TEST(ScopeDialogs, ArrowKeysChooseAndCount)
{
    DLGWAHLPFLICHT dialog(nullptr);
    dialog.show();
    dialog.activateWindow();
    // Keyboard handling depends on focus, so the window must be active before keys are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    click(radio(dialog, QStringLiteral("RBDTE")));
    // The Down key moves to the next button of the group and checks it. The value becomes "2"
    // without a click, and it counts as a choice when the scope follows.
    QTest::keyClick(radio(dialog, QStringLiteral("RBDTE")), Qt::Key_Down);
    EXPECT_EQ(dialog.WAHL(), QStringLiteral("2"));
    click(radio(dialog, QStringLiteral("RBAKTUELL")));
    EXPECT_TRUE(button(dialog, "PSHOK")->isEnabled());
    EXPECT_EQ(dialog.PUPIL(), QStringLiteral("1"));
}

// Opens a new religion dialog for each test, so no selection carries over. The list belongs to the
// dialog; the fixture only keeps a pointer to it.
class ReligionDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDialog.show();
        mList = mDialog.findChild<QListWidget *>(QStringLiteral("LBRELUNT"));
        ASSERT_NE(mList, nullptr);
    }
    // The point is in viewport coordinates, which is why the clicks go to the viewport and not to
    // the list itself.
    QPoint centre(int row) { return mList->visualItemRect(mList->item(row)).center(); }
    void singleClick(int row)
    {
        // Scrolling comes first, because a row out of sight has its centre outside the viewport
        // and the click would miss it.
        mList->scrollToItem(mList->item(row));
        QTest::mouseClick(mList->viewport(), Qt::LeftButton, {}, centre(row));
    }
    void doubleClick(int row)
    {
        // The plain click selects the row before the double click arrives on the same spot.
        singleClick(row);
        QTest::mouseDClick(mList->viewport(), Qt::LeftButton, {}, centre(row));
    }

    DLGRELUNT2 mDialog{nullptr};
    QListWidget *mList = nullptr;
};

// The answer is the position counted from 1, as "0" means no choice: row 0 gives "1" and row 10
// gives "11". Reordering the entries would therefore change the codes.
TEST_F(ReligionDialog, EveryEntryAnswersItsPosition)
{
    const QStringList entries = DLGRELUNT2::GETRELUNTER();
    ASSERT_EQ(entries.size(), 11);
    EXPECT_EQ(entries.at(0), QStringLiteral("Evangelischer Religionsunterricht"));
    EXPECT_EQ(entries.at(10), QStringLiteral("Konfessionell-kooperativer Religionsunterricht"));
    click(radio(mDialog, QStringLiteral("RBAKTUELL")));
    for (int row = 0; row < 11; ++row) {
        doubleClick(row);
        EXPECT_EQ(mDialog.WAHL(), QString::number(row + 1));
        EXPECT_EQ(mList->item(row)->text(), entries.at(row));
    }
    EXPECT_TRUE(mDialog.isVisible());  // a double click never ends the dialog
}

// With the scope already chosen, a single click updates the value at once but leaves OK disabled.
// Clicking the same scope button again is enough to enable it.
TEST_F(ReligionDialog, SingleClickAfterTheScopeWaitsForTheNextEvent)
{
    click(radio(mDialog, QStringLiteral("RBKLASSE")));
    singleClick(7);
    EXPECT_EQ(mDialog.WAHL(), QStringLiteral("8"));
    EXPECT_FALSE(button(mDialog, "PSHOK")->isEnabled());
    click(radio(mDialog, QStringLiteral("RBKLASSE")));
    EXPECT_TRUE(button(mDialog, "PSHOK")->isEnabled());
}

// Unlike a single click, a double click enables OK immediately, yet the dialog stays open until OK
// is pressed. Row 9 answers "10" and RBALLE answers "3".
TEST_F(ReligionDialog, DoubleClickAfterTheScopeEnablesOk)
{
    click(radio(mDialog, QStringLiteral("RBALLE")));
    doubleClick(9);
    EXPECT_TRUE(button(mDialog, "PSHOK")->isEnabled());
    EXPECT_TRUE(mDialog.isVisible());
    click(button(mDialog, "PSHOK"));
    EXPECT_EQ(mDialog.result(), ScopeDialogBase::kOk);
    EXPECT_EQ(mDialog.WAHL(), QStringLiteral("10"));
    EXPECT_EQ(mDialog.PUPIL(), QStringLiteral("3"));
}

// In this order no extra click is needed, because the scope click comes last and finds the entry
// already selected.
TEST_F(ReligionDialog, EntryFirstThenScope)
{
    singleClick(10);
    EXPECT_FALSE(button(mDialog, "PSHOK")->isEnabled());
    click(radio(mDialog, QStringLiteral("RBMARKIERTE")));
    EXPECT_TRUE(button(mDialog, "PSHOK")->isEnabled());
    EXPECT_EQ(mDialog.WAHL(), QStringLiteral("11"));
}

} // namespace
