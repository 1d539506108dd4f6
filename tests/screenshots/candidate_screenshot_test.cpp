// The candidate window on the X11 platform: each page for a chosen
// candidate, the list in the exam-number mode and the project page on its
// own. On every picture the page is shown, nothing sticks out and the texts
// fit their labels and buttons.
#include "screenshot.h"

#include "../candidate/windows/windowfixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace windowtest;

namespace {

class CandidateScreenshot : public CandidateWindowTest {
protected:
    void findCandidate(DTAFENSTER &window, const QString &surname)
    {
        auto *search = qobject_cast<QLineEdit *>(window.control(QStringLiteral("SUCHFELD")));
        ASSERT_NE(search, nullptr);
        search->setFocus(Qt::MouseFocusReason);
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        for (const QChar c : surname) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(search, &press);
        }
        ASSERT_EQ(window.server().FIELDGET("ZUNAME_S").toString().trimmed(), surname);
    }
    static void check(QWidget &window, const QString &name)
    {
        QApplication::processEvents();
        screenshot::expectNothingClipped(window);
        screenshot::expectTextsFit(window);
        screenshot::save(window, name.toLatin1().constData());
    }
};

TEST_F(CandidateScreenshot, EveryPageForAChosenCandidate)
{
    QV_NEED_X11();
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(screenshot::showAndWait(*window));
    screenshot::expectControls<QWidget>(*window, {"SUCHFELD"});
    const struct {
        int page;
        const char *surname;
        const char *file;
    } shots[] = {
        {1, "Berg", "candidate_page1_schooltype7_red"},
        {2, "Schulz", "candidate_page2_english_excluded"},
        {3, "Müller", "candidate_page3_oral"},
        {4, "Mürz", "candidate_page4_failed"},
        {5, "Nagel", "candidate_page5_compensated"},
        {5, "Mürz", "candidate_page5_failed_music"},
        {7, "Adler", "candidate_page7_text"},
    };
    for (const auto &shot : shots) {
        SCOPED_TRACE(shot.file);
        window->tabs()->setCurrentWidget(window->page(shot.page));
        findCandidate(*window, QString::fromUtf8(shot.surname));
        EXPECT_EQ(window->tabs()->currentWidget(), window->page(shot.page));
        EXPECT_TRUE(window->page(shot.page)->isVisible());
        check(*window, QString::fromLatin1(shot.file));
    }
    window->CAPTIONCLICK(QStringLiteral("PrNr"));
    QTest::keyClicks(window->control(QStringLiteral("SUCHFELD")), "7");
    check(*window, QStringLiteral("candidate_list_prnr"));

    // The project page has no tab; drawn on its own at the size of a page,
    // its controls lie inside it and their texts fit.
    QWidget *project = window->page(6);
    project->resize(window->page(1)->size());
    screenshot::save(*project, "candidate_page6_project");
    int controls = 0;
    for (const QWidget *child : project->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(project) || !child->parentWidget())
            continue;
        ++controls;
        EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
            << child->objectName().toStdString() << " sticks out of its parent";
        if (const auto *label = qobject_cast<const QLabel *>(child);
            label && !label->wordWrap() && !Qt::mightBeRichText(label->text())) {
            const QString text = QString(label->text()).remove(QLatin1Char('&'));
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), label->contentsRect().width())
                << "text of " << label->objectName().toStdString() << " is cut off";
        }
    }
    EXPECT_GT(controls, 0);
}

// The checks behind "&Überprüfen" and "&Musische Fächer": the recording user
// interface answers the boxes without showing them, so the pictures are of
// the window each check leaves behind.
TEST_F(CandidateScreenshot, WindowAfterTheChecks)
{
    QV_NEED_X11();
    {
        // Abel with only the music subjects bad; Kern lacks the geography mark.
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.GOTO(1));
        for (const char *field : {"DEUJ", "MATJ", "ENGJ", "TE", "TE_PRAKT"})
            ASSERT_TRUE(server.FIELDPUT(QString::fromLatin1(field), 3.0).isValid());
        for (const char *field : {"MUS", "BK", "SPO"})
            ASSERT_TRUE(server.FIELDPUT(QString::fromLatin1(field), 6.0).isValid());
        ASSERT_TRUE(server.FIELDPUT(QStringLiteral("BEMERKZEIL"), QStringLiteral(" Wort ")).isValid());
        ASSERT_TRUE(server.GOTO(9));
        ASSERT_TRUE(server.FIELDPUT(QStringLiteral("TE"), 2.0).isValid());
        ASSERT_TRUE(server.FIELDPUT(QStringLiteral("GEO"), 0.0).isValid());
        ASSERT_TRUE(server.CLOSE());
    }
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(screenshot::showAndWait(*window));
    screenshot::expectControls<QWidget>(*window, {"SUCHFELD", "PSHCHECK"});
    auto *checkButton = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHCHECK")));
    auto *musicButton = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHMUSISCH")));
    ASSERT_NE(checkButton, nullptr);
    ASSERT_NE(musicButton, nullptr);

    // The completeness check stops at the gap and shows its page.
    window->tabs()->setCurrentWidget(window->page(2));
    mUi.messages.clear();
    checkButton->click();
    bool gapReported = false;
    for (const auto &m : mUi.messages)
        gapReported |= m.kind == QLatin1String("error")
            && m.text == QStringLiteral("Noten im Fach GEOGRAPHIE unvollständig!");
    EXPECT_TRUE(gapReported);
    EXPECT_EQ(window->server().FIELDGET("ZUNAME_S").toString().trimmed(), QStringLiteral("Kern"));
    EXPECT_EQ(window->tabs()->currentWidget(), window->page(1));
    check(*window, QStringLiteral("candidate_check_gap"));

    // The music rule passes Abel: the hint says so and the remark is added.
    // The list is in class order now; step through it to Abel.
    window->GOTOP();
    for (int i = 0; i < 15 && window->server().FIELDGET("ZUNAME_S").toString().trimmed() != QStringLiteral("Abel"); ++i)
        window->SKIPNEXT();
    ASSERT_EQ(window->server().FIELDGET("ZUNAME_S").toString().trimmed(), QStringLiteral("Abel"));
    window->tabs()->setCurrentWidget(window->page(5));
    ASSERT_TRUE(musicButton->isVisible());
    auto *hint = qobject_cast<QLabel *>(window->pageControl(5, QStringLiteral("TXTMUSISCH")));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüfen!"));
    check(*window, QStringLiteral("candidate_music_before"));
    mUi.messages.clear();
    mUi.answers = {UserInterface::Answer::Yes};
    musicButton->click();
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.first().kind, QStringLiteral("question"));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüft -> bestanden!"));
    auto *remarks = qobject_cast<QPlainTextEdit *>(window->pageControl(5, QStringLiteral("BEMERKZEIL")));
    ASSERT_NE(remarks, nullptr);
    EXPECT_TRUE(remarks->isVisible());
    EXPECT_TRUE(remarks->toPlainText().contains(QStringLiteral("ohne die Fächer Musik und Sport")));
    check(*window, QStringLiteral("candidate_music_passed"));
}

} // namespace
