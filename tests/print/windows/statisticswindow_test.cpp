// The statistics from the candidate window's "&Drucken" on the overview
// page: the window keeps its candidate, its filter and its order.
#include "candidate/windows/dtafenster.h"
#include "print/windows/printcommand.h"

#include "../printfolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Presses the real print button of the candidate window on page 4 and checks that the window's
// record, order and filter survive the printout. The print command hook passes the window's own
// server to PSHDRUCKEN(), the selection hook answers with entry in place of the dialog, and the
// fixture's output records the preview. Both hooks are global, so TearDown() has to remove them.
class StatisticsWindowTest : public printtest::PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        SETGLOBAL(QStringLiteral("LFOCUS"), true);
        // The hook reads entry when it is called, so a test can still change it after SetUp().
        print::setPrintSelectionHook([this](int) { return entry; });
        DTAFENSTER::setPrintCommand([](DTAFENSTER &window, int page) { print::PSHDRUCKEN(&window, window.server(), page); });
    }
    void TearDown() override
    {
        DTAFENSTER::setPrintCommand({});
        print::setPrintSelectionHook({});
        // A window with WA_DeleteOnClose is deleted by a posted event. No event loop runs here, so
        // it is delivered by hand before the base class tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintFolderTest::TearDown();
    }
    std::optional<int> entry = 2;
};

// Gives an empty text for a null pointer or a widget that is not a line edit.
QString shown(QWidget *w)
{
    auto *edit = qobject_cast<QLineEdit *>(w);
    return edit ? edit->text().trimmed() : QString();
}

} // namespace

TEST_F(StatisticsWindowTest, CandidateFilterAndOrderStayAfterTheStatistics)
{
    auto *window = new DTAFENSTER(nullptr, std::make_unique<dbf::DBSERVER>(candidatesFile()));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->CAPTIONCLICK(QStringLiteral("PrNr"));
    const QString order = window->server().ORDERNAME();
    // Without a named order the later comparison would prove nothing.
    ASSERT_FALSE(order.isEmpty());
    window->server().SETFILTER([](const dbf::DBSERVER &s) {
        return s.FIELDGET(QStringLiteral("KLASSE")).toString().trimmed() == QLatin1String("9a");
    });
    ASSERT_TRUE(window->server().GOTO(2));
    window->tabs()->setCurrentWidget(window->page(4));
    ASSERT_EQ(window->pageNumber(), 4);
    ASSERT_EQ(shown(window->control(QStringLiteral("ZUNAME_S"))), QStringLiteral("Özdemir"));

    qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHDRUCKEN")))->click();

    ASSERT_EQ(mOutput.previews.size(), 1);
    EXPECT_EQ(mOutput.previews[0].second.caption, QStringLiteral("Prüfungsstatistik"));
    // Every candidate counted, not only those the window's filter shows.
    bool allClasses = false;
    // The class "10 Übergangskl" lies outside the 9a filter. Its name is 14 characters long and
    // fills its column, so the bar follows without a blank.
    for (const report::Item &item : mOutput.previews[0].first.pages[0].items)
        allClasses = allClasses || item.text.startsWith(QStringLiteral("10 Übergangskl|"));
    EXPECT_TRUE(allClasses);
    EXPECT_EQ(window->server().RECNO(), 2u);
    EXPECT_EQ(window->server().ORDERNAME(), order);
    EXPECT_TRUE(window->server().hasFilter());
    EXPECT_EQ(shown(window->control(QStringLiteral("ZUNAME_S"))), QStringLiteral("Özdemir"));
    // Moves the window's record, so it comes after the checks of the current candidate.
    window->server().GOTOP();
    int visible = 0;
    for (bool ok = true; ok && !window->server().ISEOF(); ok = window->server().SKIP(1))
        ++visible;
    EXPECT_EQ(visible, 3);  // the 9a filter still holds
    window->close();
}
