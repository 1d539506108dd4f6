#include "ui/dlgprogress.h"
#include "ui/widgetuserinterface.h"
#include "uitesthelpers.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

QStringList buttonTexts(QWidget *box)
{
    QStringList texts;
    for (QPushButton *b : box->findChildren<QPushButton *>())
        texts << b->text();
    texts.sort();
    return texts;
}

void clickButton(QWidget *box, const QString &text)
{
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->text() == text)
            QTest::mouseClick(b, Qt::LeftButton);
}

class WidgetUserInterfaceTest : public ::testing::Test {
protected:
    WidgetUserInterfaceTest() { UserInterface::install(&ui); }
    ~WidgetUserInterfaceTest() override { UserInterface::install(nullptr); }
    WidgetUserInterface ui;
};

TEST_F(WidgetUserInterfaceTest, QuestionWithGermanButtons)
{
    QStringList texts;
    QString title;
    uitest::onNextModal([&](QWidget *box) {
        texts = buttonTexts(box);
        title = box->windowTitle();
        clickButton(box, QStringLiteral("Ja"));
    });
    EXPECT_EQ(UserInterface::current().question(QStringLiteral("Frage"), QStringLiteral("Weiter?")),
              UserInterface::Answer::Yes);
    EXPECT_EQ(texts, QStringList({QStringLiteral("Ja"), QStringLiteral("Nein")}));
    EXPECT_EQ(title, QStringLiteral("Frage"));

    uitest::onNextModal([&](QWidget *box) {
        texts = buttonTexts(box);
        clickButton(box, QStringLiteral("Abbrechen"));
    });
    EXPECT_EQ(ui.questionWithCancel(QStringLiteral("Frage"), QStringLiteral("Speichern?")),
              UserInterface::Answer::Cancel);
    EXPECT_EQ(texts, QStringList({QStringLiteral("Abbrechen"), QStringLiteral("Ja"), QStringLiteral("Nein")}));
}

TEST_F(WidgetUserInterfaceTest, MessageBoxesAreCentredOnTheActiveWindow)
{
    QWidget owner;
    owner.resize(400, 300);
    ASSERT_TRUE(uitest::showActive(owner));
    QWidget *parentSeen = nullptr;
    QStringList texts;
    uitest::onNextModal([&](QWidget *box) {
        parentSeen = box->parentWidget();
        texts = buttonTexts(box);
        clickButton(box, QStringLiteral("OK"));
    });
    ui.warning(QStringLiteral("Warnung"), QStringLiteral("Achtung"));
    EXPECT_EQ(parentSeen, &owner);
    EXPECT_EQ(texts, QStringList({QStringLiteral("OK")}));
}

TEST_F(WidgetUserInterfaceTest, StatusMessageGoesToTheActiveMainWindow)
{
    QMainWindow main;
    ASSERT_TRUE(uitest::showActive(main));
    ui.statusMessage(QStringLiteral("Bitte eine Zahl eingeben."));
    EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("Bitte eine Zahl eingeben."));
}

TEST_F(WidgetUserInterfaceTest, ProgressWindow)
{
    ui.progressStart(QStringLiteral("Datensicherung"), QStringLiteral("Dateien werden kopiert"), true);
    ASSERT_NE(ui.progressWindow(), nullptr);
    EXPECT_EQ(ui.progressWindow()->windowTitle(), QStringLiteral("Datensicherung"));
    EXPECT_TRUE(ui.progressUpdate(40, QStringLiteral("QVPW_HS.DBF")));
    EXPECT_EQ(ui.progressWindow()->percentText(), QStringLiteral("40 %"));
    EXPECT_EQ(ui.progressWindow()->messageText(), QStringLiteral("QVPW_HS.DBF"));
    ui.progressWindow()->PSHCANCEL();
    EXPECT_FALSE(ui.progressUpdate(50));
    ui.progressFinish();
    EXPECT_EQ(ui.progressWindow(), nullptr);
    EXPECT_TRUE(ui.progressUpdate(60));  // no window: nothing to cancel
}

}  // namespace

namespace {

TEST(WidgetUserInterfaceInstall, BecomesTheCurrentInterface)
{
    installWidgetUserInterface();
    EXPECT_NE(dynamic_cast<WidgetUserInterface *>(&UserInterface::current()), nullptr);
    UserInterface::install(nullptr);
}

}  // namespace
