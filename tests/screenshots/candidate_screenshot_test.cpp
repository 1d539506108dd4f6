// The candidate window on the X11 platform: each page for a chosen
// candidate, the list in the exam-number mode and the project page on its
// own. On every picture the page is shown, nothing sticks out and the texts
// fit their labels and buttons.
#include "screenshot.h"

#include "../candidate/windows/windowfixture.h"

#include <QLineEdit>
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

} // namespace
