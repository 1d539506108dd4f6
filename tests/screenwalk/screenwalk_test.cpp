// The program on a screen of 1024 x 768 pixels, walked as a school's exam
// secretary walks it: started from its installation, logged in, the shell
// maximised, then every command of the shell's menu and, in the windows
// they open, the buttons and menu items that open further windows and
// dialogs. Every window and dialog that shows on the way is checked (see
// screenfit.h): it fits the screen with a window manager's title bar, a
// window of the shell's work area fits the work area, every control is on
// the screen. At the end every form of the program has been seen.
#include "screenfit.h"

#include "base/installation.h"
#include "base/globalstore.h"
#include "app/shellmenu.h"
#include "app/windows/programstartup.h"
#include "app/windows/menshell.h"
#include "app/windows/winshell.h"
#include "candidate/windows/candidatecommands.h"
#include "data/schemaregistry.h"
#include "domain/documentopener.h"
#include "markentry/windows/markentrycommands.h"
#include "examplan/windows/examplancommands.h"
#include "mail/windows/dtaemail.h"
#include "maintenance/services/windows/maintenancecommands.h"
#include "maintenance/windows/qvapplication.h"
#include "masterdata/windows/masterdatacommands.h"
#include "platform/dbf/dbserver.h"
#include "print/windows/printinstaller.h"
#include "settings/windows/setupcommands.h"
#include "transfer/windows/exportcommands.h"
#include "domain/windows/dlgreihenfolge.h"
#include "maintenance/services/news.h"
#include "maintenance/services/windows/dlgshownachrichten.h"
#include "platform/system/pathresolver.h"
#include "base/inifile.h"
#include "settings/windows/setup.h"
#include "transfer/windows/dlgimporttexte.h"
#include "transfer/windows/dlgstartasv.h"

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <functional>

namespace {

using screenwalk::ScreenFit;

// Nothing leaves the machine: documents and web pages are only noted.
class NotedDocuments : public QObject, public DocumentOpener {
    Q_OBJECT
public:
    NotedDocuments()
    {
        DocumentOpener::install(this);
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }
    ~NotedDocuments() override
    {
        DocumentOpener::install(nullptr);
        for (const char *scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    bool open(const QString &path) override
    {
        opened << path;
        return true;
    }
    QStringList opened;

public slots:
    void openUrl(const QUrl &url) { opened << url.toString(); }
};

// Plays the user in front of every modal window: a scripted answer when
// the walk has one for it, else the way out a user takes (a box's escape
// button, Cancel). Every window is checked before it is answered.
class User : public QObject {
public:
    using Matches = std::function<bool(QWidget *)>;
    using Act = std::function<void(QWidget *)>;

    explicit User(ScreenFit &fit) : mFit(fit)
    {
        connect(&mTimer, &QTimer::timeout, this, &User::tick);
        mTimer.start(10);
    }

    // The next modal window that matches gets act instead of the way out.
    void answer(Matches matches, Act act) { mAnswers.push_back({std::move(matches), std::move(act)}); }
    // The answers no window has taken yet (the walk missed their window).
    int waitingAnswers() const { return int(mAnswers.size()); }
    // Runs once the shell shows and no modal window is open.
    std::function<void(WINSHELL &)> walk;
    QStringList boxes;

private:
    struct Answer {
        Matches matches;
        Act act;
    };

    void tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            // The walk begins in the program's message loop, once the
            // start-up's own steps are done.
            if (walk && !mWalking && QThread::currentThread()->loopLevel() == 1) {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (auto *shell = qobject_cast<WINSHELL *>(window); shell && shell->isVisible()) {
                        mWalking = true;
                        QMetaObject::invokeMethod(
                            this, [this, shell] { walk(*shell); }, Qt::QueuedConnection);
                        break;
                    }
                }
            }
            return;
        }
        // Marked on the window itself: a dialog on the stack may take the
        // place of one that has gone.
        if (!modal->isVisible())
            return;
        if (modal->property("walkAnswered").toBool()) {
            // An answer that left its window open: the way out, and a fault.
            if (modal == mLastAnswered && mSinceAnswer.elapsed() > 5000) {
                mFit.faults << mFit.step + QStringLiteral(": the walk's answer left %1 open")
                                               .arg(QString::fromLatin1(modal->metaObject()->className()));
                mSinceAnswer.restart();
                wayOut(modal);
            }
            return;
        }
        modal->setProperty("walkAnswered", true);
        mLastAnswered = modal;
        mSinceAnswer.restart();
        QApplication::processEvents();
        mFit.check(modal);
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
        for (auto it = mAnswers.begin(); it != mAnswers.end(); ++it) {
            if (it->matches(modal)) {
                // After this tick: an answer may open a modal window of its own.
                QMetaObject::invokeMethod(
                    this, [act = it->act, window = QPointer<QWidget>(modal)] {
                        if (window)
                            act(window);
                    },
                    Qt::QueuedConnection);
                mAnswers.erase(it);
                return;
            }
        }
        QMetaObject::invokeMethod(this, [window = QPointer<QWidget>(modal)] { wayOut(window); }, Qt::QueuedConnection);
    }

    static void wayOut(QWidget *modal)
    {
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            QAbstractButton *button = box->escapeButton() ? box->escapeButton() : box->defaultButton();
            if (!button && !box->buttons().isEmpty())
                button = box->buttons().constFirst();
            if (button)
                button->click();
            else
                box->reject();
            return;
        }
        if (modal->inherits("DLGPASSWORT")) {
            // The program password of a new installation.
            if (auto *password = modal->findChild<QLineEdit *>(QStringLiteral("SLEPASSWORT")))
                password->setText(QStringLiteral("Start2026"));
            if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("PSHOK")))
                ok->click();
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            dialog->reject();
            return;
        }
        modal->close();
    }

    ScreenFit &mFit;
    QTimer mTimer;
    std::deque<Answer> mAnswers;
    QPointer<QWidget> mLastAnswered;
    QElapsedTimer mSinceAnswer;
    bool mWalking = false;
};

// The top widgets of the program's forms: what every walk must have seen.
QStringList programForms()
{
    QStringList forms;
    QDirIterator it(QStringLiteral(QV_SOURCE_DIR "/src"), {QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("widget")) {
                forms << xml.attributes().value(QStringLiteral("name")).toString();
                break;
            }
        }
    }
    forms.sort();
    return forms;
}

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

bool isA(QWidget *window, const char *className)
{
    return window && window->inherits(className);
}

// The walk's moves in the shell.
class Walk {
public:
    Walk(WINSHELL &shell, ScreenFit &fit, User &user) : mShell(shell), mFit(fit), mUser(user) {}

    // Chooses the shell's menu item of the event name.
    void command(const char *eventName)
    {
        mFit.step = QString::fromLatin1(eventName);
        QAction *item = nullptr;
        for (const MenuEntry &entry : shellMenuEntries())
            if (entry.kind == MenuEntryKind::Item && QByteArray(entry.eventName) == eventName)
                item = mShell.menu()->action(entry.id);
        ASSERT_NE(item, nullptr) << eventName;
        EXPECT_TRUE(item->isEnabled()) << eventName;
        item->trigger();
        settle();
    }
    // Runs what is waiting, then checks every window that shows.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        mFit.checkAll();
    }
    // The open window of the class (a window of its own or in the shell's
    // work area); nullptr when none shows.
    QWidget *window(const char *className) const
    {
        for (QMdiSubWindow *sub : mShell.mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->inherits(className))
                return sub->widget();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits(className))
                return top;
        return nullptr;
    }
    // Clicks the named button of window as the user does; what it opens is
    // answered meanwhile.
    void press(QWidget *window, const char *button, const char *step = nullptr)
    {
        if (step)
            mFit.step = QString::fromLatin1(step);
        ASSERT_NE(window, nullptr) << button;
        auto *control = window->findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(control, nullptr) << button;
        ASSERT_TRUE(control->isEnabled()) << button;
        control->click();
        settle();
    }
    // Runs a menu item of a data window (its own menu or the grid windows').
    void menuItem(QWidget *window, const char *eventName, const char *step)
    {
        mFit.step = QString::fromLatin1(step);
        ASSERT_NE(window, nullptr) << eventName;
        QAction *item = nullptr;
        for (QAction *action : window->window()->findChildren<QAction *>())
            if (action->objectName() == QLatin1String(eventName))
                item = action;
        ASSERT_NE(item, nullptr) << eventName;
        item->trigger();
        settle();
    }
    // Closes every window but the shell, as the user closes them.
    void closeWindows()
    {
        for (int round = 0; round < 3; ++round) {
            for (QMdiSubWindow *sub : mShell.mdiArea()->subWindowList())
                sub->close();
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top != &mShell && top->isVisible() && !top->inherits("QMenu"))
                    top->close();
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    WINSHELL &mShell;
    ScreenFit &mFit;
    User &mUser;
};

// Answers of the walk: the next window of the class gets act.
void onNext(User &user, const char *className, User::Act act)
{
    user.answer([className](QWidget *w) { return isA(w, className); }, std::move(act));
}

// Clicks a button of a modal window from inside its own event loop.
void click(QWidget *window, const char *button)
{
    if (auto *control = window->findChild<QAbstractButton *>(QString::fromLatin1(button)))
        control->click();
    else
        ADD_FAILURE() << "no button " << button << " on " << window->metaObject()->className();
}

// The next message box whose text holds part gets the answer of the button
// with that text.
void onNextBox(User &user, const QString &part, const QString &button)
{
    user.answer(
        [part](QWidget *w) { return isA(w, "QMessageBox") && static_cast<QMessageBox *>(w)->text().contains(part); },
        [button](QWidget *w) {
            for (QAbstractButton *b : static_cast<QMessageBox *>(w)->buttons())
                if (b->text() == button) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button " << button.toStdString();
        });
}

// Types path into a file dialog's name field and presses Enter, as the user does.
void typeFileName(QWidget *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name) {
        ADD_FAILURE() << "no name field in the file dialog";
        static_cast<QDialog *>(dialog)->reject();
        return;
    }
    name->setFocus();
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

// Types text into a cell of a grid of editable cells, as the user does (F2,
// the text, Enter).
void typeCell(QTableWidget *grid, int row, int column, const char *text)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *edit = QApplication::focusWidget();
    if (!edit || edit == grid) {
        ADD_FAILURE() << "no editor in cell " << row << "," << column;
        return;
    }
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

// Picks row of the first list of window and presses its OK button.
void pickAndConfirm(QWidget *window, int row, const char *ok)
{
    if (auto *list = window->findChild<QAbstractItemView *>()) {
        const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
        list->setCurrentIndex(index);
        if (auto *widgetList = qobject_cast<QListWidget *>(list))
            widgetList->setCurrentRow(row);
    }
    click(window, ok);
}

// A few teachers beside the demo candidates, as an import leaves them.
void writeTeachers()
{
    dbf::DBSERVER teachers(pathresolver::resolveIn(globalText(QStringLiteral("CDATPFAD")), QStringLiteral("Lehrer.dbf")));
    ASSERT_TRUE(teachers.USED());
    int id = 1;
    for (const auto &[surname, firstName] : {std::pair{"Sommer", "Frieda"}, std::pair{"Winter", "Kurt"}}) {
        ASSERT_TRUE(teachers.APPEND());
        teachers.FIELDPUT(QStringLiteral("LEHRER_ID"), double(id++));
        teachers.FIELDPUT(QStringLiteral("ZUNAME"), QString::fromLatin1(surname));
        teachers.FIELDPUT(QStringLiteral("VORNAME"), QString::fromLatin1(firstName));
    }
    ASSERT_TRUE(teachers.CLOSE());
}

} // namespace

TEST(ScreenWalk, EveryWindowAndDialogFitsA1024x768ScreenAsItsCommandOpensIt)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
    QTemporaryDir programFolder;
    ASSERT_TRUE(programFolder.isValid());
    copyFolder(QStringLiteral(QV_SOURCE_DIR "/resources"), programFolder.path());
    {
        // A backup password and an update server, so that backup, restore
        // and the update wizard get as far as their dialogs.
        QFile start(programFolder.filePath(QStringLiteral("QVStart.ini")));
        ASSERT_TRUE(start.open(QIODevice::ReadOnly));
        QByteArray bytes = start.readAll();
        start.close();
        bytes.replace("ZipPasswortSicherung=", "ZipPasswortSicherung=geheim1")
            .replace("UpdateHost=", "UpdateHost=update.invalid");
        ASSERT_TRUE(start.open(QIODevice::WriteOnly | QIODevice::Truncate));
        start.write(bytes);
    }
    installation::setProgramFolder(programFolder.path() + QLatin1Char('/'));
    addShellInstaller(installMarkEntryCommands);
    addShellInstaller(installCandidateCommands);
    addShellInstaller(installMasterDataCommands);
    addShellInstaller(installSetupCommands);
    addShellInstaller(print::installPrintCommands);
    addShellInstaller(installExamPlanCommands);
    addShellInstaller(installMaintenanceCommands);
    addShellInstaller(installMailCommands);
    addShellInstaller(installExportCommands);

    NotedDocuments documents;
    ScreenFit fit;
    fit.pictureFolder = QStringLiteral(SCREENSHOT_DIR);
    fit.step = QStringLiteral("start");
    User user(fit);
    // The steps; a step that fails ends them, and the program ends all the same.
    const auto steps = [&](WINSHELL &shell, Walk &walk) {
        shell.showMaximized();
        walk.settle();
        walk.command("DEMODATEI");
        walk.closeWindows();
        writeTeachers();
        // The demo class with its course of education, as the secretary
        // defines it in the master data, and the class ids corrected.
        walk.command("EDITSTAMMDATEN");
        walk.press(walk.window("DTASTAMMDATEN"), "PSHKLASSEN", "EDITSTAMMDATEN-Klassen");
        if (QWidget *classes = walk.window("DLGKLASSENDEF")) {
            walk.press(classes, "PSHNEU");
            auto *name = classes->findChild<QLineEdit *>(QStringLiteral("KLASSE"));
            ASSERT_NE(name, nullptr);
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("9Z"));
            QTest::keyClick(name, Qt::Key_Tab);
            walk.press(classes, "PSHBILDGANG");
        }
        walk.closeWindows();
        onNextBox(user, QStringLiteral("Klassen-IDs"), QStringLiteral("&Ja"));
        walk.command("KLASSEN_ID");
        walk.closeWindows();
        const QString sharedIni = pathresolver::resolveIn(globalText(QStringLiteral("CDATPFAD")), QStringLiteral("QVPW_HS.INI"));

        // The settings, every page; the school name's font dialog of the
        // page "Zeugnis" (its routine opens it).
        onNext(user, "SETUP", [&](QWidget *setup) {
            fit.step = QStringLiteral("EINSTELLUNG-Schulname");
            if (auto *page = setup->findChild<SETUP1_PAGE2 *>())
                page->PSHSCHRIFT(sharedIni);
            click(setup, "PSHCANCEL");
        });
        walk.command("EINSTELLUNG");

        // The candidate window: its pages, the search, the print choices of
        // the pages with what they ask, the certificate and its designer,
        // the hotline of its menu.
        walk.command("HAUPTFENSTER");
        QWidget *candidates = walk.window("DTAFENSTER");
        ASSERT_NE(candidates, nullptr);
        auto *pages = candidates->findChild<QTabWidget *>(QStringLiteral("TAB1"));
        ASSERT_NE(pages, nullptr);
        walk.menuItem(candidates, "DATENSATZSUCHEN", "HAUPTFENSTER-Suchen");
        walk.menuItem(candidates, "HOTLINE", "HAUPTFENSTER-Hotline");
        walk.closeWindows();
        // The demo candidates have no marks: certificates without the check
        // of the marks, as the settings allow.
        INIFILE(sharedIni).WRITEINT(QStringLiteral("Setup"), QStringLiteral("CheckVollstaendigkeit"), 1);
        walk.command("HAUPTFENSTER");
        candidates = walk.window("DTAFENSTER");
        ASSERT_NE(candidates, nullptr);
        pages = candidates->findChild<QTabWidget *>(QStringLiteral("TAB1"));
        pages->setCurrentIndex(0);
        onNext(user, "DLGDRUCKEN", [](QWidget *w) { pickAndConfirm(w, 0, "PSHOK"); });
        onNext(user, "DLGKLASSE", [](QWidget *w) { pickAndConfirm(w, 0, "PSHOK"); });
        walk.press(candidates, "PSHDRUCKEN", "HAUPTFENSTER-Drucken-Jahresnoten");
        pages->setCurrentIndex(2);
        onNext(user, "DLGDRUCKEN", [](QWidget *w) { pickAndConfirm(w, 0, "PSHOK"); });
        walk.press(candidates, "PSHDRUCKEN", "HAUPTFENSTER-Drucken-Korrekturlisten");
        onNext(user, "DLGDRUCKEN", [](QWidget *w) { pickAndConfirm(w, 1, "PSHOK"); });
        onNext(user, "DLGKLASSE", [](QWidget *w) { pickAndConfirm(w, 0, "PSHOK"); });
        walk.press(candidates, "PSHDRUCKEN", "HAUPTFENSTER-Drucken-Anmeldeformular");
        pages->setCurrentIndex(4);
        walk.press(candidates, "PSHMUSISCH", "HAUPTFENSTER-Musisch");
        onNext(user, "print::DLGDRUCKZEUGNIS", [](QWidget *w) { click(w, "PSHOK"); });
        walk.press(candidates, "PSHDRUCKEN", "HAUPTFENSTER-Zeugnis");
        INIFILE(sharedIni).WRITEINT(QStringLiteral("Setup"), QStringLiteral("Designer"), 1);
        onNext(user, "print::DLGDRUCKZEUGNIS", [](QWidget *w) { click(w, "PSHOK"); });
        walk.press(candidates, "PSHDRUCKEN", "HAUPTFENSTER-Zeugnis-Designer");
        INIFILE(sharedIni).WRITEINT(QStringLiteral("Setup"), QStringLiteral("Designer"), 0);
        walk.closeWindows();

        // The oral exam plan with its editors and choices.
        walk.command("PRUEFPLAN");
        QWidget *plan = walk.window("DTAPRUEF_PLAN");
        ASSERT_NE(plan, nullptr);
        onNext(user, "DLGDATEPICKER", [](QWidget *w) { click(w, "PBOK"); });
        onNext(user, "DTAPRUEFTAGE", [](QWidget *w) {
            // The first day from eight o'clock: six exams of twenty minutes.
            if (auto *days = w->findChild<QTableWidget *>(QStringLiteral("BBROWSER1"))) {
                typeCell(days, 0, 1, "0800");
                typeCell(days, 0, 2, "20");
                typeCell(days, 0, 3, "6");
            }
            click(w, "PSHCLOSE");
        });
        walk.press(plan, "PSHPRUEFTAGE", "PRUEFPLAN-Pruefungstage");
        onNext(user, "DTAPRUEFKOMMISSION", [&walk](QWidget *w) {
            // A commission for German on the first day.
            walk.press(w, "PSHKOMMNEU");
            if (auto *name = w->findChild<QLineEdit *>(QStringLiteral("BEZEICH"))) {
                QTest::keyClicks(name, QStringLiteral("Deutsch A"));
                QTest::keyClick(name, Qt::Key_Tab);
            }
            walk.press(w, "RBDEUTSCH");
            if (auto *commissions = w->findChild<QTableWidget *>(QStringLiteral("BBROWSERKOMMISSION"))) {
                commissions->setFocus();
                commissions->setCurrentCell(0, 2);
                QTest::keyClick(commissions, Qt::Key_Space);
            }
            walk.press(w, "PSHLEHRERHINZU", "PRUEFPLAN-Lehrer");
            click(w, "PSHCLOSE");
        });
        walk.press(plan, "PSHPRUEFKOMMISSIONEN", "PRUEFPLAN-Kommissionen");
        if (auto *cells = plan->findChild<QTableWidget *>(QStringLiteral("BBROWSER1"))) {
            EXPECT_GT(cells->columnCount(), 1) << "the commission is in the plan";
            cells->setCurrentCell(0, 1);
        }
        walk.press(plan, "PSHPRUEFLINGE", "PRUEFPLAN-Prueflinge");
        onNextBox(user, QStringLiteral("automatisch eintragen"), QStringLiteral("&Ja"));
        walk.press(plan, "PSHPRUEFLINGEAUTOMATISCH", "PRUEFPLAN-automatisch");
        walk.press(plan, "PSHPRINT", "PRUEFPLAN-Drucken");
        walk.closeWindows();

        // The mark grids.
        walk.command("PRUEFUNGSCHNELLEINGABE");
        walk.closeWindows();
        onNext(user, "DLGFACH", [](QWidget *w) { pickAndConfirm(w, 0, "PSHOK"); });
        walk.command("FACHJAHR");
        walk.closeWindows();
        onNext(user, "DLGFACH", [](QWidget *w) { pickAndConfirm(w, 0, "PSHOK"); });
        onNext(user, "DLGSM", [](QWidget *w) { click(w, "PSHSCHRIFT"); });
        walk.command("FACHPRUEF");
        walk.closeWindows();
        walk.command("KORREKTURNOTEN1");
        walk.press(walk.window("DTAKORREKTURNOTEN"), "PSHDRUCKEN", "KORREKTURNOTEN1-Drucken");
        walk.closeWindows();

        // The candidates' master data with its dialogs and the import's.
        walk.command("EDITSTAMMDATEN");
        QWidget *master = walk.window("DTASTAMMDATEN");
        ASSERT_NE(master, nullptr);
        walk.press(master, "PSHKLASSEN", "EDITSTAMMDATEN-Klassen");
        walk.press(master, "PSHPRUEFNR", "EDITSTAMMDATEN-Pruefungsnummer");
        for (const char *button : {"PSHRELUNT", "PSHFREMD", "PSHWAHLPFLICHT", "PSHPROFILFACH"})
            walk.press(master, button, (QByteArray("EDITSTAMMDATEN-") + button).constData());
        walk.menuItem(master, "DATENSATZSUCHEN", "EDITSTAMMDATEN-Suchen");
        walk.press(master, "PSHWORD", "EDITSTAMMDATEN-Word");
        walk.press(master, "PSHDRUCKEN", "EDITSTAMMDATEN-Drucken");
        onNext(user, "DLGEINLESEN", [](QWidget *w) {
            click(w, "RBQVDIREKT");
            click(w, "PSHOK");
        });
        walk.press(master, "PSHEINLESEN", "EDITSTAMMDATEN-Einlesen");
        walk.closeWindows();
        walk.command("EDITSTAMMDATENL");
        walk.press(walk.window("DTASTAMMDATENL"), "PSHEINLESEN", "EDITSTAMMDATENL-Einlesen");
        walk.closeWindows();

        // E-mail, documents, export, classes, free data access, designer.
        walk.command("EMAIL_VERSAND");
        walk.press(walk.window("DTAEMAIL"), "PSHMAILSETUP", "EMAIL_VERSAND-Einstellungen");
        walk.closeWindows();
        walk.command("AUSDRUCKE");
        walk.press(walk.window("DTAAUSDRUCKE"), "PSHNEU", "AUSDRUCKE-Neu");
        walk.closeWindows();
        for (const char *command : {"EXPORT_QVZEUGNIS", "KILLKLASSE", "INFO"}) {
            walk.command(command);
            walk.closeWindows();
        }
        onNext(user, "QFileDialog", [](QWidget *w) {
            typeFileName(w, pathresolver::resolveIn(globalText(QStringLiteral("CDATPFAD")), QStringLiteral("QVPW_HS.dbf")));
        });
        walk.command("FREIERZUGRIFF");
        walk.closeWindows();
        onNext(user, "QFileDialog", [](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            const QStringList templates =
                QDir(globalText(QStringLiteral("CREPPFAD"))).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
            if (templates.isEmpty()) {
                ADD_FAILURE() << "no list template in the report folder";
                dialog->reject();
                return;
            }
            typeFileName(dialog, QDir(globalText(QStringLiteral("CREPPFAD"))).filePath(templates.constFirst()));
        });
        walk.command("OPENREPORT");
        walk.closeWindows();

        // Maintenance, users, settings of the workstation, help.
        onNext(user, "DLGKOPIERZIEL", [](QWidget *w) { pickAndConfirm(w, 0, "PSHOK"); });
        walk.command("RESTORE");
        walk.closeWindows();
        for (const char *command :
             {"REORGANISATION", "FILECHECKMENU", "PROTOKOLL", "BENUTZERZAHL", "BACKUP", "NEUPASSWORT",
              "NETZWERK", "HELPINDEX", "QVHANDBUCH", "HELPABOUTDIALOG", "INETUPDATE", "HOTLINEDIREKT", "GETQVFEEDS",
              "INTERNETHOTLINE", "QVINTERNET", "PRUEFORDNUNG", "NVORDNUNG", "SHOWPATCHES", "SYSTEMINFO"}) {
            walk.command(command);
            walk.closeWindows();
        }

        // An error that escapes to the message loop: the error dialog, ignored.
        fit.step = QStringLiteral("Fehler");
        onNext(user, "DLGERROR", [](QWidget *w) { click(w, "PSHIGNORE"); });
        QTimer::singleShot(0, &shell, [] { throw std::runtime_error("Probe für den Fehlerdialog"); });
        walk.settle();
        QTest::qWait(0);
        walk.closeWindows();

        // Dialogs that no command opens, shown as their routines would.
        fit.step = QStringLiteral("ohne-Befehl");
        {
            DLGREIHENFOLGE order(&shell);
            order.exec();
        }
        {
            DLGSTARTASV asv(&shell);
            asv.exec();
        }
        {
            DLGIMPORTTEXTE texts(&shell);
            texts.exec();
        }
        {
            // The news of the news check, which needs the maker's server.
            maintenance::NewsFile file;
            file.id = 7;
            for (int i = 0; i < 4; ++i) {
                file.datum[i] = QStringLiteral("0%1.03.2026").arg(i + 1);
                file.thema[i] = QStringLiteral("Neue Vorlage für die Prüfungsprotokolle der Kommunikationsprüfung");
            }
            DLGSHOWNACHRICHTEN news(&shell);
            news.show(file);
            news.exec();
        }
    };
    user.walk = [&](WINSHELL &shell) {
        Walk walk(shell, fit, user);
        steps(shell, walk);
        walk.closeWindows();
        fit.step = QStringLiteral("ENDE");
        onNextBox(user, QStringLiteral("Programm wirklich beenden?"), QStringLiteral("&Ja"));
        shell.close();
    };
    auto *app = qobject_cast<QvApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(runProgram(*app), 0);

    EXPECT_EQ(user.waitingAnswers(), 0) << "windows the walk expected did not open";
    for (const QString &fault : fit.faults)
        ADD_FAILURE() << fault.toStdString();
    QStringList missing;
    for (const QString &form : programForms()) {
        // A form is seen in its window's widgets, or as its window's class.
        QString window = form;
        window.remove(QRegularExpression(QStringLiteral("_VO$")));
        if (!fit.seen.contains(form) && !fit.seen.contains(window))
            missing << form;
    }
    EXPECT_TRUE(missing.isEmpty()) << "never shown: " << missing.join(QStringLiteral(", ")).toStdString();
    installation::setProgramFolder(QString());
}

#include "screenwalk_test.moc"
