// As a user works it: the candidate window's "&Drucken", the print
// selection, the class choice, the preview, the system's print dialog with
// "print to file", for the participant list and the result sheet of a class.
// Every dialog is the real one; a driver clicks through them as they come up.
#include "candidate/windows/dtafenster.h"
#include "data/windows/dlgklasse.h"
#include "platform/report/windows/reportpreview.h"
#include "print/windows/dlgdrucken.h"
#include "print/windows/printcommand.h"
#include "print/windows/widgetprintchoices.h"

#include "../printfolder.h"
#include "pdftools.h"
#include "waitfor.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Acts on each modal dialog as it comes up, one step per dialog.
class ModalDriver {
public:
    using Step = std::function<bool(QWidget *modal)>;  // true when it acted

    // Looks for an active modal dialog every 20 ms. The timer also fires in the nested event loop
    // of an open dialog, which is how a step gets to run while the code that opened the dialog is
    // still waiting.
    explicit ModalDriver(QList<Step> steps) : mSteps(std::move(steps))
    {
        mTimer.setInterval(20);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // A dialog already acted on may stay active for some ticks while it closes, and the
            // next step must not be tried on it.
            if (!modal || mNext >= mSteps.size() || modal == mLast)
                return;
            // A step that returns false stays next and is tried again on the following tick. The
            // index moves on after the step has returned, so a step must not open a dialog itself:
            // the timer would run the same step again inside it.
            if (mSteps[mNext](modal)) {
                // Holds the dialog of the step just done. Once the print dialog has been handled,
                // the preview differs from it and can be acted on a second time.
                mLast = modal;
                ++mNext;
            }
        });
        mTimer.start();
    }
    bool done() const { return mNext == mSteps.size(); }
    // The dialog acted on last may come up again (the preview after printing).
    void allowSameDialog() { mLast = nullptr; }

private:
    QList<Step> mSteps;
    qsizetype mNext = 0;
    // Compared by address and not dereferenced, so it may outlast its dialog.
    QWidget *mLast = nullptr;
    QTimer mTimer;
};

class UserJourneyTest : public printtest::PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        // Replaces the answering fakes with the real dialogs, after the base class has set up its
        // own.
        mChoices.install(&mRealChoices);
        report::ReportOutput::install(&mRealOutput);
        DTAFENSTER::setPrintCommand([](DTAFENSTER &window, int page) { print::PSHDRUCKEN(&window, window.server(), page); });
    }
    void TearDown() override
    {
        DTAFENSTER::setPrintCommand({});
        // The installed output is a member of this fixture and must not stay registered once the
        // fixture is gone.
        report::ReportOutput::install(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintFolderTest::TearDown();
    }

    // The steps from the print selection's entry to a PDF at path.
    QList<ModalDriver::Step> printToPdf(int entry, const QString &path, ModalDriver *&driver)
    {
        // Five steps in the order the dialogs come up: selection, class, preview, print dialog,
        // preview again. The list is built before its driver exists, so the driver is taken by
        // reference and read when the step runs.
        return {
            [entry](QWidget *w) {
                auto *d = qobject_cast<DLGDRUCKEN *>(w);
                if (!d)
                    return false;
                auto *list = d->findChild<QListWidget *>(QStringLiteral("LSTAUSWAHL"));
                // Entries count from 1 and list rows from 0, so entry 1 is row 0.
                list->setCurrentRow(entry - 1);
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
                return true;
            },
            [](QWidget *w) {
                auto *d = qobject_cast<DLGKLASSE *>(w);
                if (!d)
                    return false;
                auto *list = d->findChild<QListWidget *>(QStringLiteral("LSTKLASSEN"));
                // Matched by its start, so an item may carry more text than the class name.
                const auto items = list->findItems(QStringLiteral("9a"), Qt::MatchStartsWith);
                list->setCurrentItem(items.value(0));
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("PSHOK")), Qt::LeftButton);
                return true;
            },
            [](QWidget *w) {
                auto *d = qobject_cast<report::ReportPreviewDialog *>(w);
                if (!d)
                    return false;
                // The action's dialog is modal itself: start it after this step.
                QTimer::singleShot(0, d, [d] { d->findChild<QAction *>(QStringLiteral("actPrint"))->trigger(); });
                return true;
            },
            [this, path, &driver](QWidget *w) {
                auto *d = qobject_cast<QPrintDialog *>(w);
                if (!d)
                    return false;
                // These are the object names inside Qt's own print dialog. If one is not found the
                // step does not act, and the wait for done() in the test runs out.
                auto *printers = d->findChild<QComboBox *>(QStringLiteral("printers"));
                auto *file = d->findChild<QLineEdit *>(QStringLiteral("filename"));
                if (!printers || !file)
                    return false;
                printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)"
                // On a desktop (xcb) the dialog proposes the print file's name.
                if (QGuiApplication::platformName() == QLatin1String("xcb"))
                    proposals << file->text();
                // Set after the choice of printer and after the proposal is noted, which it
                // overwrites.
                file->setText(path);
                d->accept();
                driver->allowSameDialog();
                return true;
            },
            [](QWidget *w) {
                auto *d = qobject_cast<report::ReportPreviewDialog *>(w);
                if (!d)
                    return false;
                // Closing the preview lets the button's click() in the test return at last.
                d->findChild<QAction *>(QStringLiteral("actClose"))->trigger();
                return true;
            },
        };
    }

    // Gets one name per printout on xcb and stays empty on other platforms.
    QStringList proposals;
    print::WidgetPrintChoices mRealChoices{[] { return nullptr; }};
    report::WidgetReportOutput mRealOutput;
};

} // namespace

TEST_F(UserJourneyTest, ParticipantListAndResultSheetOfAClassIntoPdfFiles)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext comes with tools/setup (poppler-utils)";
    auto *window = new DTAFENSTER(nullptr, std::make_unique<dbf::DBSERVER>(candidatesFile()));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    auto *print = qobject_cast<QPushButton *>(window->control(QStringLiteral("PSHDRUCKEN")));
    ASSERT_NE(print, nullptr);

    const QString participants = mDir.filePath(QStringLiteral("Teilnehmerliste 9a.pdf"));
    ModalDriver *driver = nullptr;
    {
        ModalDriver d(printToPdf(1, participants, driver));
        // Set before any event loop runs, so the print dialog's step finds a valid pointer.
        driver = &d;
        // click() does not return until the last dialog is closed. Started from the event loop, it
        // leaves the test free to wait for the driver.
        QTimer::singleShot(0, print, [print] { print->click(); });
        QV_ASSERT_EVENTUALLY_T(d.done(), 20000);
        // done() is already true when the last step has acted, while its dialog may still be
        // closing. The driver's block must not end before that.
        QV_ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
    }
    // Tab index 3 is page 4. The same button and the same entry 1 now lead to the result sheet.
    window->tabs()->setCurrentIndex(3);
    ASSERT_EQ(window->pageNumber(), 4);
    const QString result = mDir.filePath(QStringLiteral("Ergebnis 9a.pdf"));
    {
        // Until the next line driver still holds the address of the first driver, which is gone.
        ModalDriver d(printToPdf(1, result, driver));
        driver = &d;
        QTimer::singleShot(0, print, [print] { print->click(); });
        QV_ASSERT_EVENTUALLY_T(d.done(), 20000);
        QV_ASSERT_EVENTUALLY(QApplication::activeModalWidget() == nullptr);
    }
    window->close();
    if (!proposals.isEmpty()) {
        // One proposal per printout, each the print file's name with the ending pdf:
        // "Teilnehm.PRN" gives "Teilnehm.pdf".
        ASSERT_EQ(proposals.size(), 2);
        EXPECT_TRUE(proposals[0].endsWith(QStringLiteral("/Teilnehm.pdf"))) << qPrintable(proposals[0]);
        EXPECT_TRUE(proposals[1].endsWith(QStringLiteral("/Ergebnis.pdf"))) << qPrintable(proposals[1]);
    }

    const QString shots = QStringLiteral(SCREENSHOT_DIR);
    const auto first = pdftools::text(participants);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->contains(QStringLiteral("Teilnehmerliste")));
    EXPECT_TRUE(first->contains(QStringLiteral("Zander")));
    // Ozan is in class 9, not 9a, so the class choice did limit the list.
    EXPECT_FALSE(first->contains(QStringLiteral("Ozan")));
    pdftools::pageImages(participants, shots + QStringLiteral("/journey-teilnehmer"), 60);
    const auto second = pdftools::text(result);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->contains(QStringLiteral("Prüfungsergebnis")));
    EXPECT_TRUE(second->contains(QStringLiteral("Werkrealschule am Zürichsee-Ufer")));
    EXPECT_TRUE(second->contains(QStringLiteral("Özdemir")));
    EXPECT_FALSE(second->contains(QStringLiteral("Abel")));  // withdrawn
    pdftools::pageImages(result, shots + QStringLiteral("/journey-ergebnis"), 60);
}
