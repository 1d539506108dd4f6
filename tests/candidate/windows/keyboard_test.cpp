// The candidate window without the mouse: opened by Alt+P in the shell,
// moved with F5 to F8, searched with Alt+U, paged with Ctrl+Tab, walked with
// Tab, ticked with Space, answered with Enter and Escape, closed with Alt+S.
#include "windowfixture.h"

#include "app/windows/winshell.h"
#include "app/windows/helpcommands.h"
#include "ui/widgetuserinterface.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QMenuBar>
#include <QSignalSpy>
#include <QUrl>
#include <QToolBar>

using namespace windowtest;

namespace {

class KeyboardTest : public CandidateWindowTest {
protected:
    void SetUp() override
    {
        CandidateWindowTest::SetUp();
        installCandidateCommands(mShellWindow);
        mShellWindow.show();
        QApplication::setActiveWindow(&mShellWindow);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mShellWindow));
    }
    void TearDown() override
    {
        for (QMdiSubWindow *sub : mShellWindow.findChild<QMdiArea *>()->subWindowList())
            sub->close();
        CandidateWindowTest::TearDown();
    }

    // The widget that gets the keys: the focus widget of the active window.
    QWidget *focus()
    {
        // Offscreen, a closed message box gives the activation back to nobody.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(&mShellWindow);
        QWidget *w = QApplication::focusWidget();
        return w ? w : QApplication::activeWindow();
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = focus();
        ASSERT_NE(target, nullptr) << "no focus for key " << key;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    DTAFENSTER *window() const { return mShellWindow.findChild<DTAFENSTER *>(); }
    QString surname() const { return window()->server().FIELDGET("ZUNAME_S").toString().trimmed(); }
    // Answers the next modal box with a key once it shows.
    void answerNextBox(int key)
    {
        QTimer::singleShot(0, [key] {
            QWidget *box = QApplication::activeModalWidget();
            if (box)
                QTest::keyClick(box, Qt::Key(key));
        });
    }
    // The names of the controls Tab reaches from a page's start, in order.
    QStringList tabWalk(int page, int steps)
    {
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            press(Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            while (w && !window()->pageControl(page, w->objectName()) && w->parentWidget())
                w = w->parentWidget();
            names << (w ? w->objectName() : QString());
        }
        return names;
    }

    // The name of the control with the focus: a control of the page or of
    // the frame, "TAB1" for the tab bar.
    QString focusName(int page) const
    {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (qobject_cast<QTabBar *>(w) && w->parentWidget() == window()->tabs())
                return QStringLiteral("TAB1");
            if (!w->objectName().isEmpty()
                && (window()->pageControl(page, w->objectName()) == w || window()->control(w->objectName()) == w))
                return w->objectName();
        }
        return QString();
    }
    // The names Tab (or Shift+Tab) reaches, one per key.
    QStringList walk(int page, int steps, bool backwards = false)
    {
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            if (backwards)
                press(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                press(Qt::Key_Tab);
            names << focusName(page);
        }
        return names;
    }

    WidgetUserInterface mWidgets;
    WINSHELL mShellWindow{QString()};
};

std::string joined(const QStringList &names)
{
    return names.join(QLatin1Char(' ')).toStdString();
}

// The tab order of each page's fields as the forms' tables give it.
const std::vector<std::pair<int, QStringList>> &pageTabOrders()
{
    static const std::vector<std::pair<int, QStringList>> orders = {
        {1, {"RELJ", "ETHJ", "DEUJ", "ENGJ", "MATJ", "GES", "GEO", "GK", "WBS", "PHY", "PROFJ", "CH", "BIO", "MUS", "BK",
             "SPO", "KEIN_SPO", "TE", "AES", "FRZ", "WPF_SPORT", "INF", "MIT_INF", "PROFFACH"}},
        {2, {"PDEU", "PMAT", "NO_ENGLISH"}},
        {3, {"DEZ_ENGL", "DEUS", "ENGS", "MATS", "DEUM", "MATM", "TE_PRAKT", "AES_PRAKT", "SPO_PRAKT"}},
        {4, {"PROFFACH"}},
        {5, {"AGZEIL", "BEMERKZEIL", "DUGL"}},
        {7, {"ZERTIFIKAT"}},
    };
    return orders;
}

} // namespace

TEST_F(KeyboardTest, TheWholeWindowWithoutTheMouse)
{
    UserInterface::install(&mWidgets);
    // Alt+P in the shell opens the window on the first candidate.
    press(Qt::Key_P, Qt::AltModifier);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window()->isVisible(); }, 2000));
    EXPECT_EQ(surname(), QStringLiteral("Kern"));
    EXPECT_FALSE(mShellWindow.findChild<QToolBar *>()->isVisible());

    // F7, F8, F6, F5.
    press(Qt::Key_F7);
    EXPECT_EQ(surname(), QStringLiteral("Nagel"));
    press(Qt::Key_F8);
    const QString last = surname();
    press(Qt::Key_F6);
    EXPECT_NE(surname(), last);
    press(Qt::Key_F5);
    EXPECT_EQ(surname(), QStringLiteral("Kern"));

    // Alt+U puts the focus into the search field; typing seeks surnames.
    press(Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window()->control(QStringLiteral("SUCHFELD")));
    QTest::keyClicks(focus(), "Abel");
    EXPECT_EQ(surname(), QStringLiteral("Abel"));
    EXPECT_EQ(QApplication::focusWidget(), window()->control(QStringLiteral("SUCHFELD")));

    // Page 1 after a refresh: the next Tab reaches its first field, and Tab
    // walks the table's order, leaving out what is switched off.
    window()->BUTTONS();
    EXPECT_EQ(tabWalk(1, 4), (QStringList{"RELJ", "DEUJ", "ENGJ", "MATJ"}));  // ETHJ is off for Abel
    // Space ticks "Attest": sport goes off.
    for (int i = 0; i < 40 && QApplication::focusWidget() != window()->pageControl(1, QStringLiteral("KEIN_SPO")); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window()->pageControl(1, QStringLiteral("KEIN_SPO")));
    press(Qt::Key_Space);
    EXPECT_TRUE(window()->server().FIELDGET("KEIN_SPO").toBool());
    EXPECT_FALSE(window()->pageControl(1, QStringLiteral("SPO"))->isEnabled());
    press(Qt::Key_Space);
    EXPECT_TRUE(window()->pageControl(1, QStringLiteral("SPO"))->isEnabled());

    // Ctrl+Tab through the six pages.
    QList<int> pages;
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        pages << window()->pageNumber();
    }
    EXPECT_EQ(pages, (QList<int>{2, 3, 4, 5, 7, 1}));

    // Page 2: the English exclusion asked by keys. Enter takes the default No.
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(window()->pageNumber(), 2);
    EXPECT_EQ(tabWalk(2, 3), (QStringList{"PDEU", "PMAT", "NO_ENGLISH"}));
    answerNextBox(Qt::Key_Return);
    press(Qt::Key_Space);
    EXPECT_FALSE(window()->server().FIELDGET("NO_ENGLISH").toBool());
    // Escape says No as well.
    answerNextBox(Qt::Key_Escape);
    press(Qt::Key_Space);
    EXPECT_FALSE(window()->server().FIELDGET("NO_ENGLISH").toBool());
    // Left moves to "Ja", Enter presses it.
    QString answered;
    QTimer::singleShot(0, [&answered] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        QWidget *inBox = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(inBox, Qt::Key_Backtab, Qt::ShiftModifier);
        inBox = box->focusWidget() ? box->focusWidget() : box;
        if (auto *button = qobject_cast<QPushButton *>(inBox))
            answered = button->text();
        QTest::keyClick(inBox, Qt::Key_Return);
    });
    press(Qt::Key_Space);
    EXPECT_EQ(answered, QStringLiteral("&Ja"));
    EXPECT_TRUE(window()->server().FIELDGET("NO_ENGLISH").toBool());
    EXPECT_DOUBLE_EQ(window()->server().FIELDGET("ENGJ").toDouble(), 0.0);
    // Unticking: Escape keeps the exclusion.
    answerNextBox(Qt::Key_Escape);
    press(Qt::Key_Space);
    EXPECT_TRUE(window()->server().FIELDGET("NO_ENGLISH").toBool());
    EXPECT_TRUE(qobject_cast<QCheckBox *>(window()->pageControl(2, QStringLiteral("NO_ENGLISH")))->isChecked());

    // Page 3: Tab order of the marks that are on (Technik practical for Abel).
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(window()->pageNumber(), 3);
    EXPECT_EQ(tabWalk(3, 5), (QStringList{"DEZ_ENGL", "DEUS", "ENGS", "MATS", "TE_PRAKT"}));

    // The class field: Down jumps to the next class.
    const QString klasse = window()->server().FIELDGET("KLASSE").toString().trimmed();
    window()->control(QStringLiteral("KLASSE"))->findChild<QLineEdit *>()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    EXPECT_NE(window()->server().FIELDGET("KLASSE").toString().trimmed(), klasse);

    // The buttons' Alt letters (a button clicks a moment after its key):
    // Drucken hands the page to the print command; Überprüfen (from the
    // exam marks) stops at the first candidate without an elective mark, in
    // the name order the search left the list in.
    QList<int> printedPages;
    DTAFENSTER::setPrintCommand([&printedPages](DTAFENSTER &, int page) { printedPages.append(page); });
    QStringList boxes;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&boxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answerer.start(10);
    const int pageBeforePrint = window()->pageNumber();
    press(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&printedPages] { return printedPages.size() == 1; }, 2000));
    DTAFENSTER::setPrintCommand({});
    EXPECT_EQ(printedPages, QList<int>{pageBeforePrint});
    EXPECT_TRUE(boxes.isEmpty());
    press(Qt::Key_Udiaeresis, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.size() == 1; }, 2000));
    EXPECT_EQ(boxes.last(), QStringLiteral("Noten im WAHLPFLICHTFACH unvollständig!"));
    answerer.stop();
    EXPECT_EQ(surname(), QStringLiteral("Adler"));
    EXPECT_EQ(window()->pageNumber(), 1);

    // Alt+H: the menu "&Hilfe" of the menu bar and the button "&Hilfe" share
    // the key; the key is ambiguous, so neither runs at once: the first press
    // gives the button the focus, and Space then opens the page's help. The
    // menu stays reachable by F10 or Alt and the arrow keys.
    auto *help = qobject_cast<QPushButton *>(window()->control(QStringLiteral("PSHHILFE")));
    QSignalSpy helpClicks(help, &QPushButton::clicked);
    press(Qt::Key_H, Qt::AltModifier);
    // A mnemonic that clicks presses the button down at once and releases it
    // by a timer; a button that is not down has no click on its way.
    EXPECT_FALSE(help->isDown());
    EXPECT_EQ(helpClicks.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), help);
    press(Qt::Key_Space);
    EXPECT_EQ(helpClicks.count(), 1);
    // Alt+B opens the menu "&Bearbeiten"; Right reaches "&Hilfe".
    press(Qt::Key_B, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return mShellWindow.menuBar()->activeAction() != nullptr; }, 1000));
    press(Qt::Key_Right);
    ASSERT_NE(mShellWindow.menuBar()->activeAction(), nullptr);
    EXPECT_EQ(mShellWindow.menuBar()->activeAction()->text(), QStringLiteral("&Hilfe"));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);

    // Alt+S closes the window: toolbar back, flag down.
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return window() == nullptr || !window()->isVisible(); }, 2000));
    EXPECT_TRUE(mShellWindow.findChild<QToolBar *>()->isVisible());
    EXPECT_FALSE(globalFlag(QStringLiteral("FENSTEROFFEN")));
    UserInterface::install(&mUi);
}

TEST_F(KeyboardTest, TheShellWillNotCloseWhileTheWindowIsOpen)
{
    press(Qt::Key_P, Qt::AltModifier);
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(mShellWindow.close());
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_TRUE(mUi.messages.last().text.startsWith(QStringLiteral("Bitte zuerst das Fenster schließen.")));
    EXPECT_TRUE(mUi.messages.last().text.contains(QStringLiteral("Prüfung")));
    // A second Alt+P brings the open window to the front, it opens no other.
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(mShellWindow.findChildren<DTAFENSTER *>().size(), 1);
}

// Alt+M on the result page: every box and question of the music rule
// answered by Enter (the default button) or Escape.
TEST_F(KeyboardTest, MusicRuleAnsweredByEnterAndEscape)
{
    UserInterface::install(&mWidgets);
    press(Qt::Key_P, Qt::AltModifier);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window()->isVisible(); }, 2000));
    window()->GOTOP();
    for (int i = 0; i < 15 && surname() != QStringLiteral("Mürz"); ++i)
        window()->SKIPNEXT();
    ASSERT_EQ(surname(), QStringLiteral("Mürz"));
    window()->tabs()->setCurrentWidget(window()->page(5));
    const quint32 recno = window()->server().RECNO();

    // Each box as it shows: its text, then the next key of the list.
    QStringList boxes;
    QList<int> keys;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&boxes, &keys] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            if (keys.isEmpty())
                return;
            boxes << box->text();
            QTest::keyClick(box, Qt::Key(keys.takeFirst()));
        }
    });
    answerer.start(10);

    // Enter says Yes to the question (its default); Escape closes the result box.
    keys = {Qt::Key_Return, Qt::Key_Escape};
    press(Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.size() == 2; }, 3000));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("zur Berechnung des Prüfungsergebnisses gestrichen werden?")));
    EXPECT_EQ(boxes[1], QStringLiteral("Auch damit ist die Prüfung NICHT BESTANDEN!"));
    EXPECT_EQ(stored(recno, QStringLiteral("STAT_MUS")).toInt(), 2);

    // Again: already carried out (Enter), and Escape says No to the reset.
    boxes.clear();
    keys = {Qt::Key_Return, Qt::Key_Escape};
    press(Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&boxes] { return boxes.size() == 2; }, 3000));
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], QStringLiteral("Überprüfung wurde bereits durchgeführt."));
    EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Soll die Überprüfung zurückgesetzt werden")));
    EXPECT_EQ(stored(recno, QStringLiteral("STAT_MUS")).toInt(), 2);

    // Alt+Ü is off on the result page: nothing shows.
    EXPECT_FALSE(window()->control(QStringLiteral("PSHCHECK"))->isEnabled());
    answerer.stop();
    UserInterface::install(&mUi);
}

// Tab and Shift+Tab on every page, for a candidate of school type "7" (the
// profile subject shown on pages 1 and 4) and one of another type: from the
// page (where the focus rests after the page is selected) Tab reaches the
// page's fields that are on in the tables' order, then the status boxes;
// Shift+Tab goes back the same way to the tab bar. The memo texts pass Tab on
// and the list passes it to the search field.
TEST_F(KeyboardTest, TabAndShiftTabWalkEveryPage)
{
    UserInterface::install(&mWidgets);
    press(Qt::Key_P, Qt::AltModifier);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window()->isVisible(); }, 2000));

    for (const char *who : {"Kern", "Berg"}) {
        SCOPED_TRACE(who);
        press(Qt::Key_U, Qt::AltModifier);
        QTest::keyClicks(focus(), who);
        ASSERT_EQ(surname(), QString::fromLatin1(who));
        const QString memoBefore = window()->server().FIELDGET("AGZEIL").toString();
        for (const auto &[page, order] : pageTabOrders()) {
            SCOPED_TRACE(page);
            // The page chosen by Ctrl+Tab, or refreshed when it is shown already.
            if (window()->pageNumber() == page)
                window()->BUTTONS();
            while (window()->pageNumber() != page)
                press(Qt::Key_Tab, Qt::ControlModifier);
            QStringList expected;
            for (const QString &name : order) {
                QWidget *w = window()->pageControl(page, name);
                ASSERT_NE(w, nullptr) << name.toStdString();
                if (w->isVisible() && w->isEnabled())
                    expected << name;
            }
            if (page == 4) {
                EXPECT_EQ(expected.isEmpty(), QString::fromLatin1(who) != QStringLiteral("Berg"));
            }
            if (page == 5) {
                EXPECT_EQ(joined(expected), "AGZEIL BEMERKZEIL DUGL");
            }
            expected << QStringLiteral("RUECKTRITT");
            EXPECT_EQ(joined(walk(page, int(expected.size()))), joined(expected));
            // Back from the status box through the page's fields to the tab bar.
            QStringList back(expected.rbegin() + 1, expected.rend());
            back << QStringLiteral("TAB1");
            EXPECT_EQ(joined(walk(page, int(back.size()), true)), joined(back));
            // And forward again into the page.
            EXPECT_EQ(joined(walk(page, 1)), expected.first().toStdString());
        }
        EXPECT_EQ(window()->server().FIELDGET("AGZEIL").toString(), memoBefore);
        EXPECT_EQ(surname(), QString::fromLatin1(who));
    }

    // The frame after the status boxes: the list, which passes Tab on to the
    // search field, and the button that ends the search.
    press(Qt::Key_Tab, Qt::ControlModifier);  // page 1
    ASSERT_EQ(window()->pageNumber(), 1);
    window()->control(QStringLiteral("RUECKTRITT"))->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(joined(walk(1, 4)), "CHKNACHTERMIN BBROWSER SUCHFELD PSHSUCHEBEENDEN");
    UserInterface::install(&mUi);
}
