// Qt's standard dialogs speak German once the program has loaded Qt's own
// translations; the test fails (it does not skip) when the file is missing,
// since then every file dialog of the program would be English.
#include "ui/qttranslations.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt marks the shortcut letter with an ampersand, so a button may carry "&Ja"; without it the
// comparison does not depend on which letter was chosen.
QString withoutMnemonic(QString text)
{
    return text.remove(u'&');
}

// Collects the labels at every depth below the widget, so the test need not know how Qt nests its
// dialog.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts << withoutMnemonic(label->text());
    return texts;
}

class QtTranslations : public ::testing::Test {
protected:
    // Runs once, before the first test: the widgets take their texts from the installed
    // translations while they are built, so loading them later would come too late.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(installGermanQtTranslations(*qApp))
            << "qtbase_de.qm missing in " << qtTranslationsFolder().toStdString()
            << " (Debian package qt6-translations-l10n, see tools/setup)";
    }
};

TEST_F(QtTranslations, FileDialogSpeaksGerman)
{
    QTemporaryDir folder;
    QFileDialog dialog(nullptr, QString(), folder.path(), QStringLiteral("CSV-Dateien (*.csv)"));
    // A native dialog would have no Qt labels and buttons to search and would bring the desktop's
    // own texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.show();
    const QStringList texts = labelTexts(dialog);
    EXPECT_TRUE(texts.contains(QStringLiteral("Suchen in:"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Dateien des Typs:"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Files of type:")));
    QStringList buttons;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        buttons << withoutMnemonic(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("Öffnen"))) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Abbrechen"))) << buttons.join(u'|').toStdString();
}

TEST_F(QtTranslations, MessageBoxButtonsSpeakGerman)
{
    // Title and question are passed in already German and prove nothing; only the standard buttons
    // get their texts from Qt.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Abfrage"), QStringLiteral("Weiter?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.show();
    EXPECT_EQ(withoutMnemonic(box.button(QMessageBox::Yes)->text()), QStringLiteral("Ja"));
    EXPECT_EQ(withoutMnemonic(box.button(QMessageBox::No)->text()), QStringLiteral("Nein"));
}

TEST_F(QtTranslations, LineEditContextMenuSpeaksGerman)
{
    QLineEdit edit(QStringLiteral("Text"));
    edit.selectAll();
    // Qt hands the menu over to the caller, so it has to be deleted here.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    // An action's text may carry its shortcut after a tab, as in "Ausschneiden", tab, "Ctrl+X";
    // only the part before the tab is compared.
    for (const QAction *action : menu->actions())
        actions << withoutMnemonic(action->text()).section(u'\t', 0, 0);
    EXPECT_TRUE(actions.contains(QStringLiteral("Ausschneiden"))) << actions.join(u'|').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("Einfügen"))) << actions.join(u'|').toStdString();
}

} // namespace
