// The candidate window's "&Drucken" with the list printing installed.
#include "candidate/windows/dtafenster.h"
#include "print/windows/printcommand.h"

#include "../printfolder.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Puts a hook in the place of the selection dialog: it notes the page it was asked for and answers
// with entry. An empty entry is a cancel.
class CandidateWindowPrintTest : public printtest::PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        SETGLOBAL(QStringLiteral("LFOCUS"), true);
        print::setPrintSelectionHook([this](int page) {
            pagesAsked << page;
            return entry;
        });
        DTAFENSTER::setPrintCommand([](DTAFENSTER &window, int page) { print::PSHDRUCKEN(&window, window.server(), page); });
    }
    // Both hooks outlive the test and one of them holds this fixture, so they are cleared first.
    // Closing the window only schedules its deletion; the posted event is delivered here, so that
    // the window and the server it owns are gone before the base fixture is torn down.
    void TearDown() override
    {
        DTAFENSTER::setPrintCommand({});
        print::setPrintSelectionHook({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintFolderTest::TearDown();
    }
    std::optional<int> entry = 1;
    QList<int> pagesAsked;
};

} // namespace

TEST_F(CandidateWindowPrintTest, PrintButtonOpensTheSelectionOfThePageAndPrints)
{
    auto server = std::make_unique<dbf::DBSERVER>(candidatesFile());
    auto *window = new DTAFENSTER(nullptr, std::move(server));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    ASSERT_EQ(window->pageNumber(), 1);
    mChoices.classAnswer = QStringLiteral("9a");
    auto *button = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHDRUCKEN")));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(pagesAsked, QList<int>{1});
    ASSERT_EQ(mOutput.previews.size(), 1);
    EXPECT_EQ(mOutput.previews[0].second.caption, QStringLiteral("Teilnehmerliste"));
    EXPECT_TRUE(mUi.progressCaptions.isEmpty());

    // Page 3: recalculation first, and the window stays on its candidate.
    window->tabs()->setCurrentIndex(2);
    ASSERT_EQ(window->pageNumber(), 3);
    window->server().GOTO(4);
    entry = 7;
    button->click();
    EXPECT_EQ(pagesAsked, (QList<int>{1, 3}));
    // Page 1 printed without a progress window, so this single caption belongs to the
    // recalculation for page 3.
    EXPECT_EQ(mUi.progressCaptions, QStringList{"Notenberechnung"});
    EXPECT_EQ(window->server().RECNO(), 4u);
    EXPECT_EQ(mOutput.previews.size(), 2);
    EXPECT_TRUE(globalFlag(QStringLiteral("LFOCUS")));

    // A cancel on page 3: nothing.
    const QByteArray before = candidatesHash();
    entry.reset();
    button->click();
    EXPECT_EQ(mOutput.previews.size(), 2);
    EXPECT_EQ(mUi.progressCaptions.size(), 1);
    // An unchanged table shows that the recalculation waits for the selection and does not run
    // when it is cancelled.
    EXPECT_EQ(candidatesHash(), before);
    window->close();
}
