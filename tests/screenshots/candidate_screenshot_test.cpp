// The candidate window on the X11 platform: each page for a chosen
// candidate, the list in the exam-number mode and the project page on its
// own. On every picture the page is shown, nothing sticks out and the texts
// fit their labels and buttons.
#include "screenshot.h"

#include "../candidate/windows/windowfixture.h"

#include "app/windows/winshell.h"
#include "masterdata/windows/dtastammdaten.h"
#include "masterdata/windows/masterdatacommands.h"
#include "ui/ccbuttonsle.h"
#include "ui/dlgprogress.h"
#include "ui/widgetuserinterface.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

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
    // The window with a box over it, as the screen shows them: each drawn at
    // its place, saved as SCREENSHOT_DIR/name.png.
    static QImage saveOver(QWidget &window, QWidget &box, const char *name)
    {
        const QRect windowArea = window.geometry();
        const QRect boxArea = box.geometry();
        const QRect all = windowArea.united(boxArea);
        QImage picture(all.size(), QImage::Format_RGB32);
        picture.fill(Qt::darkGray);
        {
            QPainter painter(&picture);
            painter.drawPixmap(windowArea.topLeft() - all.topLeft(), window.grab());
            painter.drawPixmap(boxArea.topLeft() - all.topLeft(), box.grab());
        }
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        EXPECT_TRUE(picture.save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name))));
        return picture;
    }
    static void check(QWidget &window, const QString &name)
    {
        QApplication::processEvents();
        screenshot::expectNothingClipped(window);
        screenshot::expectTextsFit(window);
        screenshot::expectLabelsReadable(window);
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
// The class field is an edit with a drop-down arrow on its button: the
// picture shows a black triangle pointing down on the grey face.
TEST_F(CandidateScreenshot, TheClassFieldShowsItsArrow)
{
    QV_NEED_X11();
    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(screenshot::showAndWait(*window));
    auto *klasse = qobject_cast<CCDROPDOWNSLE *>(window->control(QStringLiteral("KLASSE")));
    ASSERT_NE(klasse, nullptr);
    const QImage image = screenshot::save(*window, "candidate_class_field");
    const QPoint button = klasse->mapTo(window, klasse->buttonRect().topLeft());
    const QPolygon triangle = klasse->trianglePoints(false).translated(button);
    // Seven pixels wide at the top, one at the tip: filled, at least as many
    // black pixels as the triangle has rows of its width.
    EXPECT_GE(screenshot::pixelsOf(image, triangle.boundingRect(), Qt::black), 12);
    const QRect face = QRect(button, klasse->buttonRect().size()).adjusted(2, 2, -3, -6);
    EXPECT_GT(screenshot::pixelsOf(image, face, QColor(192, 192, 192)), face.width() * face.height() / 2);
    // Below the triangle the face is grey again: it points down.
    const QRect below(triangle.boundingRect().left(), triangle.boundingRect().bottom() + 2, 7, 2);
    EXPECT_EQ(screenshot::pixelsOf(image, below, Qt::black), 0);
}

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

// The boxes of the two checks over the window, as the program shows them
// (the widget user interface, not the recording one): the progress window
// of "&Überprüfen" while it runs, the error box at the gap it finds, and the
// question of "&Musische Fächer". Each is grabbed while it is open, then
// answered by its key. Xvfb draws no title bars, so the captions are checked
// rather than seen.
TEST_F(CandidateScreenshot, BoxesOfTheChecksOverTheWindow)
{
    QV_NEED_X11();
    {
        // Abel with only the music subjects bad.
        dbf::DBSERVER server(candidatesFile());
        ASSERT_TRUE(server.GOTO(1));
        for (const char *field : {"DEUJ", "MATJ", "ENGJ", "TE", "TE_PRAKT"})
            ASSERT_TRUE(server.FIELDPUT(QString::fromLatin1(field), 3.0).isValid());
        for (const char *field : {"MUS", "BK", "SPO"})
            ASSERT_TRUE(server.FIELDPUT(QString::fromLatin1(field), 6.0).isValid());
        // Every candidate of the technical elective gets its mark, so that the
        // run goes on to Schulz, who lacks the geography mark (the last class
        // in the list's order).
        for (quint32 recno = 5; recno <= 15; ++recno) {
            ASSERT_TRUE(server.GOTO(recno));
            ASSERT_TRUE(server.FIELDPUT(QStringLiteral("TE"), 2.0).isValid());
        }
        ASSERT_TRUE(server.GOTO(8));
        ASSERT_TRUE(server.FIELDPUT(QStringLiteral("GEO"), 0.0).isValid());
        ASSERT_TRUE(server.CLOSE());
    }
    WidgetUserInterface widgets;
    UserInterface::install(&widgets);
    struct Restore {
        UserInterface *ui;
        ~Restore() { UserInterface::install(ui); }
    } restore{&mUi};

    DTAFENSTER *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(screenshot::showAndWait(*window));
    window->activateWindow();
    QApplication::setActiveWindow(window);
    auto *checkButton = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHCHECK")));
    auto *musicButton = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHMUSISCH")));
    ASSERT_NE(checkButton, nullptr);
    ASSERT_NE(musicButton, nullptr);

    // Watches for the progress window and the boxes while the checks run
    // (the progress window lets the waiting events run once per candidate).
    struct Seen {
        QString progressTitle;
        int progressBar = -1;
        bool progressModal = false;
        QStringList boxes;
        QList<QMessageBox::Icon> icons;
        QStringList defaults;
    } seen;
    bool busy = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (busy)
            return;
        busy = true;
        // The progress window a few candidates into the run.
        auto *progress = window->findChild<DLGPROGRESS *>();
        if (progress && progress->isVisible() && seen.progressTitle.isEmpty() && progress->barValue() >= 8) {
            if (QTest::qWaitForWindowExposed(progress)) {
                seen.progressTitle = progress->windowTitle();
                seen.progressBar = progress->barValue();
                seen.progressModal = progress->windowModality() == Qt::WindowModal;
                screenshot::expectNothingClipped(*progress);
                screenshot::expectTextsFit(*progress);
                saveOver(*window, *progress, "candidate_check_progress");
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // A box is centred on the active window. Xvfb has no window
            // manager that gives the activation back to the window when the
            // progress window closes, so a box without an owner is put where
            // it comes on a desktop: centred on the window.
            if (!box->parentWidget())
                box->move(window->geometry().center() - QPoint(box->width() / 2, box->height() / 2));
            if (QTest::qWaitForWindowExposed(box)) {
                const char *names[] = {"candidate_check_gap_box", "candidate_music_question", "candidate_music_result_box"};
                seen.boxes << box->text();
                seen.icons << box->icon();
                seen.defaults << (box->defaultButton() ? box->defaultButton()->text() : QString());
                screenshot::expectNothingClipped(*box);
                screenshot::expectTextsFit(*box, {QStringLiteral("qt_msgbox_label")});
                if (seen.boxes.size() <= 3)
                    saveOver(*window, *box, names[seen.boxes.size() - 1]);
                QTest::keyClick(box, Qt::Key_Return);
            }
        }
        busy = false;
    });
    watcher.start(0);

    // "&Überprüfen" from "Prüfungsnoten": the progress window runs on until
    // the gap of Schulz, then the error box.
    window->tabs()->setCurrentWidget(window->page(3));
    checkButton->click();
    EXPECT_EQ(seen.progressTitle, QStringLiteral("Überprüfung läuft..."));
    EXPECT_GE(seen.progressBar, 8);
    EXPECT_TRUE(seen.progressModal);
    ASSERT_EQ(seen.boxes.size(), 1);
    EXPECT_EQ(seen.boxes[0], QStringLiteral("Noten im Fach GEOGRAPHIE unvollständig!"));
    EXPECT_EQ(seen.icons[0], QMessageBox::Critical);
    EXPECT_EQ(window->server().FIELDGET("ZUNAME_S").toString().trimmed(), QStringLiteral("Schulz"));

    // "&Musische Fächer" for Abel: the question (Enter: its default "Ja"),
    // then the box with the outcome.
    window->GOTOP();
    for (int i = 0; i < 15 && window->server().FIELDGET("ZUNAME_S").toString().trimmed() != QStringLiteral("Abel"); ++i)
        window->SKIPNEXT();
    ASSERT_EQ(window->server().FIELDGET("ZUNAME_S").toString().trimmed(), QStringLiteral("Abel"));
    window->tabs()->setCurrentWidget(window->page(5));
    ASSERT_TRUE(musicButton->isVisible());
    window->activateWindow();
    QApplication::setActiveWindow(window);
    musicButton->click();
    watcher.stop();
    ASSERT_EQ(seen.boxes.size(), 3);
    EXPECT_TRUE(seen.boxes[1].contains(QStringLiteral("zur Berechnung des Prüfungsergebnisses gestrichen werden?")));
    EXPECT_EQ(seen.icons[1], QMessageBox::Question);
    EXPECT_EQ(seen.defaults[1], QStringLiteral("&Ja"));
    EXPECT_EQ(seen.boxes[2], QStringLiteral("Damit ist die Prüfung BESTANDEN!"));
    auto *hint = qobject_cast<QLabel *>(window->pageControl(5, QStringLiteral("TXTMUSISCH")));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Musische Fächer überprüft -> bestanden!"));
}

} // namespace

namespace {

// The frame the shell put around a data window.
QMdiSubWindow *frameOf(QWidget *window)
{
    return window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
}

// A data window in the shell: whole in the visible part when it fits,
// centred there; else at its top-left corner with the area's scroll bars,
// so that its own top-left part (list of names, record buttons) shows.
void expectPlacedInTheShell(WINSHELL &shell, QWidget *window)
{
    QMdiSubWindow *frame = frameOf(window);
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    const QRect visible = shell.mdiArea()->viewport()->rect();
    const QRect placed = frame->geometry();
    if (placed.width() <= visible.width() && placed.height() <= visible.height()) {
        EXPECT_TRUE(visible.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                              << placed.height() << " in " << visible.width() << "x" << visible.height();
        EXPECT_LE(std::abs(placed.center().x() - visible.center().x()), 2);
    } else {
        EXPECT_EQ(placed.topLeft(), QPoint(0, 0));
        if (placed.width() > visible.width()) {
            EXPECT_TRUE(shell.mdiArea()->horizontalScrollBar()->isVisible());
        }
        if (placed.height() > visible.height()) {
            EXPECT_TRUE(shell.mdiArea()->verticalScrollBar()->isVisible());
        }
    }
}

} // namespace

// On the test run's 1280x1024 screen: the candidate window and the
// master-data window open where the user sees them, in the shell of its
// default size and in the maximised shell.
TEST_F(CandidateScreenshot, DataWindowsOpenWhereTheUserSeesThem)
{
    QV_NEED_X11();
    WINSHELL shell{QString()};
    installMasterDataCommands(shell);
    shell.move(0, 0);
    ASSERT_TRUE(screenshot::showAndWait(shell));
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "shell maximised" : "shell in its default size");
        if (maximised) {
            // Xvfb has no window manager to maximise it: the shell takes the
            // screen's whole available area, as a maximised window does.
            shell.setGeometry(shell.screen()->availableGeometry());
            QApplication::processEvents();
        }
        DTAFENSTER *candidate = HAUPTFENSTER(shell);
        ASSERT_NE(candidate, nullptr);
        expectPlacedInTheShell(shell, candidate);
        // The list's names are in sight.
        const QRect visible = shell.mdiArea()->viewport()->rect();
        const QPoint listCorner = candidate->mapTo(shell.mdiArea()->viewport(), QPoint(0, 0));
        EXPECT_GE(listCorner.x(), 0);
        EXPECT_GE(listCorner.y(), 0);
        EXPECT_LT(listCorner.x(), visible.width());
        screenshot::save(shell, maximised ? "placement_candidate_maximised" : "placement_candidate");
        frameOf(candidate)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        shell.dispatch(QStringLiteral("EDITSTAMMDATEN"));
        QApplication::processEvents();
        auto *masterData = shell.findChild<DTASTAMMDATEN *>();
        ASSERT_NE(masterData, nullptr);
        expectPlacedInTheShell(shell, masterData);
        screenshot::save(shell, maximised ? "placement_stammdaten_maximised" : "placement_stammdaten");
        masterData->PSHCLOSE();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
