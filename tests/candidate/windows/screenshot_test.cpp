// Pictures of the candidate window for a look at layout, lamps and colours:
// each page for a chosen candidate, the list in the exam-number mode and the
// project page on its own. Saved as PNG beside the build; run under Xvfb with
// QT_QPA_PLATFORM=xcb for pictures as the desktop draws them.
#include "windowfixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

using namespace windowtest;

namespace {

class CandidateScreenshots : public CandidateWindowTest {
protected:
    void findCandidate(DTAFENSTER &window, const QString &surname)
    {
        auto *search = qobject_cast<QLineEdit *>(window.control(QStringLiteral("SUCHFELD")));
        search->setFocus(Qt::MouseFocusReason);
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Delete);
        for (const QChar c : surname) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(search, &press);
        }
        ASSERT_EQ(window.server().FIELDGET("ZUNAME_S").toString().trimmed(), surname);
    }
    void save(QWidget *w, const QString &name)
    {
        QApplication::processEvents();
        const QPixmap picture = w->grab();
        ASSERT_FALSE(picture.isNull());
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
    }
};

} // namespace

TEST_F(CandidateScreenshots, EveryPageForAChosenCandidate)
{
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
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
        save(window, QString::fromLatin1(shot.file));
    }
    window->CAPTIONCLICK(QStringLiteral("PrNr"));
    QTest::keyClicks(window->control(QStringLiteral("SUCHFELD")), "7");
    save(window, QStringLiteral("candidate_list_prnr"));

    QWidget *project = window->page(6);
    project->resize(window->page(1)->size());
    save(project, QStringLiteral("candidate_page6_project"));
}
