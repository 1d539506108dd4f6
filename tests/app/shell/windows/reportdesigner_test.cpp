// The report designer as a user reaches it: the shell started with
// "/LOCALDEV" has "Daten → Reportgenerator"; the file dialog on the report
// folder's templates is answered by keyboard; the designer shows the list
// with the plan table's records, a column is changed in the column table by
// keyboard, previewed, saved beside the previous file and read back; the
// toolbar is hidden while the designer is open. A broken template is named
// and not opened.
#include "base/globalstore.h"
#include "app/shellmenu.h"
#include "app/windows/myreport.h"
#include "app/windows/menshell.h"
#include "app/windows/winshell.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/rpreport.h"
#include "recordinguserinterface.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// A small valid list with one heading text and two columns bound to the fields TAG and RAUM of the
// table that SetUp creates. The checks of the .bak copy and of the unsaved template compare
// against these exact bytes, so the constant is both input and expected output.
const char kTemplate[] = R"({"format": "qvpruef-report", "version": 1, "title": "Prüfungstage",
 "page": {"size": "A4", "margins": [10, 10, 10, 20]},
 "pageHeader": {"height": 10, "elements": [{"type": "text", "x": 0, "y": 0, "w": 100, "h": 5, "text": "Prüfungstage"}]},
 "detail": {"rowHeight": 5, "headingHeight": 6, "columns": [
   {"caption": "Tag", "width": 30, "value": "{TAG}"},
   {"caption": "Raum", "width": 30, "value": "{RAUM}"}]}})";

// Records what the preview would show.
class RecordingOutput : public report::ReportOutput {
public:
    // The constructor installs this object as the report output and the destructor takes it off
    // again, so previews are captured for as long as the object lives. It has to exist before a
    // preview is triggered.
    RecordingOutput() { install(this); }
    ~RecordingOutput() override { install(nullptr); }
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    // 210 mm, the width of A4, at 25.4 mm per inch: about 8.27 inches.
    double defaultPaperWidthInches() const override { return 210.0 / 25.4; }
    // Flattens all pages of one preview into a single list of texts and leaves out items of other
    // kinds. Each call adds one entry to titles and one to shown, at the same index.
    void preview(const report::DisplayList &pages, const report::PreviewRequest &request) override
    {
        titles << request.windowTitle;
        QStringList texts;
        for (const report::Page &page : pages.pages)
            for (const report::Item &item : page.items)
                if (item.kind == report::Item::Kind::Text)
                    texts << item.text;
        shown << texts;
    }
    QStringList titles;
    QList<QStringList> shown;

private:
    report::FixedWidthMeasurer mMeasurer;
};

// Gives each test a report folder with one valid template, a table with two records and a visible
// shell with the designer command installed. The tests reach the designer through the shell's
// menu, and openDesigner() finds its window again among the application's top-level widgets.
class ReportDesigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        // The trailing slash lets the tests append file names directly.
        mReports = mData.path() + QStringLiteral("/Report/");
        ASSERT_TRUE(QDir().mkpath(mReports));
        writeFile(mReports + QStringLiteral("PP_Tage.rpt"), kTemplate);
        const QString days = mData.filePath(QStringLiteral("PruefTage.dbf"));
        ASSERT_FALSE(dbf::TableFile::create(days, {{"TAG", 'C', 12, 0}, {"RAUM", 'C', 6, 0}}).failed());
        {
            dbf::DBSERVER table(days);
            // The two records are distinct in both fields, so the preview check can take Montag
            // from the first and B2 from the second and knows that both were read.
            for (const auto &[tag, raum] : {std::pair{"Montag", "A1"}, std::pair{"Dienstag", "B2"}}) {
                ASSERT_TRUE(table.APPEND());
                table.FIELDPUT("TAG", QString::fromLatin1(tag));
                table.FIELDPUT("RAUM", QString::fromLatin1(raum));
            }
            table.CLOSE();
        }
        SETGLOBAL(QStringLiteral("CDATPFAD"), mData.path() + QLatin1Char('/'));
        SETGLOBAL(QStringLiteral("CREPPFAD"), mReports);
        // Choosing a template makes the report folder the current directory of the whole process,
        // so the old one is kept for TearDown.
        mCurrent = QDir::currentPath();
        installReportDesignerCommand(mShell);
        mShell.show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Removes a designer that a failed test left open. deleteLater() keeps the widgets alive
        // while the list is walked; the posted deletions run right after the loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<MYREPORT *>(w))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Leaves the report folder before mData removes it, since some platforms refuse to delete
        // a current directory.
        QDir::setCurrent(mCurrent);
        SETGLOBAL(QStringLiteral("CDATPFAD"), QVariant());
        SETGLOBAL(QStringLiteral("CREPPFAD"), QVariant());
    }
    // ASSERT_TRUE needs a function returning void. A failure leaves only this helper; the calling
    // test goes on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a comparison with the template fails
        // cleanly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static MYREPORT *openDesigner()
    {
        // Only visible windows count, so a closed designer that still waits for its deletion is
        // already treated as gone.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<MYREPORT *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    // Chooses "Daten → Reportgenerator" and types fileName into the file dialog.
    void chooseTemplate(const QString &fileName)
    {
        // The menu item opens a modal dialog, and trigger() does not return until that dialog is
        // closed. The answer is therefore queued beforehand and runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, [fileName, this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            mDialogFolder = dialog->directory().absolutePath();
            // fileNameEdit is the object name Qt gives the line edit in its own file dialog; a
            // native dialog has no such child.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                // Without this the modal dialog would stay open and trigger() would never return.
                dialog->reject();
                return;
            }
            name->setFocus();
            QTest::keyClicks(name, fileName);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QAction *item = mShell.menu()->action(kReportDesignerItem);
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
    }
    // Types text into the focused widget, key by key.
    static void type(const QString &text)
    {
        // The focus widget is looked up anew for each character, in case a key moves the focus.
        // toLatin1() limits the text to Latin-1 characters.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    RecordingUserInterface mUi;
    QTemporaryDir mData;
    QString mReports;
    QString mCurrent;
    QString mDialogFolder;
    // Started with /LOCALDEV, without which the menu has no designer item. Declared last, so the
    // shell is destroyed before the data folder and the recording interface.
    WINSHELL mShell{QStringLiteral("qvpw_hs /LOCALDEV")};
};

} // namespace

TEST_F(ReportDesigner, OpenEditPreviewSaveAndReadBackByKeyboard)
{
    RecordingOutput output;
    chooseTemplate(QStringLiteral("PP_Tage.rpt"));
    // Comparing QDir objects instead of strings makes the trailing slash of mReports irrelevant,
    // which absolutePath() does not return.
    EXPECT_EQ(QDir(mDialogFolder), QDir(mReports));
    EXPECT_EQ(QDir::current(), QDir(mReports));
    MYREPORT *designer = openDesigner();
    // If no designer appeared, the last recorded message is printed, as it may say why the
    // template was refused.
    ASSERT_NE(designer, nullptr) << (mUi.messages.isEmpty() ? std::string() : mUi.messages.last().text.toStdString());
    EXPECT_FALSE(mShell.toolBar()->isVisible());
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Reportgenerator - PP_Tage.rpt"));
    // The plan table's fields are offered, its records shown.
    EXPECT_EQ(designer->designer().fields(), (QStringList{"TAG", "RAUM"}));

    // The caption of the second column, typed into the column table.
    auto *columns = designer->findChild<QTableWidget *>(QStringLiteral("columns"));
    ASSERT_NE(columns, nullptr);
    QApplication::setActiveWindow(designer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(designer));
    columns->setFocus();
    // Each row of this table describes one report column, so cell (1, 0) is what
    // column(1)->caption returns further down.
    columns->setCurrentCell(1, 0);
    QTest::keyClick(columns, Qt::Key_F2);
    // F2 opens the cell's editor, which takes the focus. Without it the following keys would go to
    // the table itself.
    ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    // Selects the old caption "Raum" so that the typed text replaces it instead of being added to
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Zimmer"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The table takes the typed text once the key's posted commit has run.
    QApplication::processEvents();
    ASSERT_EQ(designer->designer().column(1)->caption, QStringLiteral("Zimmer"));
    EXPECT_TRUE(designer->designer().modified());
    EXPECT_EQ(designer->windowTitle(), QStringLiteral("Reportgenerator - PP_Tage.rpt *"));

    // Alt+V previews the list with the table's records (a button clicks a
    // moment after its key).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&output] { return !output.shown.isEmpty(); }));
    // The heading, an untouched caption, the edited caption and one value from each record.
    // "Zimmer" shows that the preview uses the edit although it is not saved yet.
    for (const char *text : {"Prüfungstage", "Tag", "Zimmer", "Montag", "B2"})
        EXPECT_TRUE(output.shown.first().contains(QString::fromUtf8(text))) << text;

    // Alt+S saves beside the previous file, which stays as a copy.
    const QString path = mReports + QStringLiteral("PP_Tage.rpt");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    // The cleared modified flag marks the end of the save; the files are read only after that.
    ASSERT_TRUE(QTest::qWaitFor([designer] { return !designer->designer().modified(); }));
    EXPECT_EQ(readFile(path + QStringLiteral(".bak")), QByteArray(kTemplate));
    // The saved file is parsed again instead of compared byte by byte, so the check depends on the
    // caption and not on how the JSON is laid out.
    const report::ReadResult back = report::readTemplate(readFile(path));
    ASSERT_EQ(back.status, report::ReadResult::Status::Ok);
    EXPECT_EQ(back.report.detail->columns.at(1).caption, QStringLiteral("Zimmer"));

    // Alt+I closes; the toolbar comes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return openDesigner() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mShell.toolBar()->isVisible());
    EXPECT_TRUE(mUi.messages.isEmpty());
}

TEST_F(ReportDesigner, AChangedTemplateAsksBeforeClosingAndCancelKeepsItOpen)
{
    chooseTemplate(QStringLiteral("PP_Tage.rpt"));
    MYREPORT *designer = openDesigner();
    ASSERT_NE(designer, nullptr);
    // Changes the report directly, without the keyboard: the caption goes from "Tag" to
    // "Wochentag", while the width 30 and the value {TAG} are those of the template.
    ASSERT_TRUE(designer->designer().setColumn(0, QStringLiteral("Wochentag"), 30, report::Align::Left,
                                               QStringLiteral("{TAG}")));
    // The answer has to be in place before close(), which asks the question and acts on it within
    // the same call. Cancel makes close() return false.
    mUi.answers = {UserInterface::Answer::Cancel};
    EXPECT_FALSE(designer->close());
    EXPECT_EQ(openDesigner(), designer);
    EXPECT_FALSE(mShell.toolBar()->isVisible());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.first().text,
              QStringLiteral("Die Vorlage „PP_Tage.rpt“ wurde geändert.\nSollen die Änderungen gespeichert werden?"));
    // No discards the change: the window closes, the template keeps its bytes and no .bak file is
    // written.
    mUi.answers = {UserInterface::Answer::No};
    EXPECT_TRUE(designer->close());
    // No deferred delete has been delivered at this point, so the toolbar returns with the close
    // itself and not with the deletion of the window.
    EXPECT_TRUE(mShell.toolBar()->isVisible());
    EXPECT_EQ(readFile(mReports + QStringLiteral("PP_Tage.rpt")), QByteArray(kTemplate));
    EXPECT_FALSE(QFile::exists(mReports + QStringLiteral("PP_Tage.rpt.bak")));
}

TEST_F(ReportDesigner, ABrokenTemplateIsNamedAndNotOpened)
{
    // This is well-formed JSON with the same format name and version as kTemplate, so the refusal
    // has to come from the content of the report.
    writeFile(mReports + QStringLiteral("Kaputt.rpt"),
              R"({"format": "qvpruef-report", "version": 1, "detail": {"columns": [{"value": "{$Geheim}"}]}})");
    chooseTemplate(QStringLiteral("Kaputt.rpt"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openDesigner(), nullptr);
    EXPECT_TRUE(mShell.toolBar()->isVisible());
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages.first().kind, QStringLiteral("warning"));
    EXPECT_TRUE(mUi.messages.first().text.contains(QStringLiteral("Kaputt.rpt"))) << mUi.messages.first().text.toStdString();
}

TEST_F(ReportDesigner, CancellingTheFileDialogChangesNothing)
{
    // Queued before the trigger because the modal dialog blocks until it is answered. Escape goes
    // to the dialog itself, so no file name field is needed.
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    mShell.menu()->action(kReportDesignerItem)->trigger();
    EXPECT_EQ(openDesigner(), nullptr);
    EXPECT_TRUE(mShell.toolBar()->isVisible());
    EXPECT_TRUE(mUi.messages.isEmpty());
}

// While a designer is open, "Reportgenerator" is greyed in the shell's menu
// (a closing grid that gives the menu back leaves it so) and the command,
// given all the same, brings that designer to the front instead of a second
// one; the toolbar stays hidden until the designer closes.
TEST_F(ReportDesigner, OneDesignerAtATimeAndTheToolbarComesBackWithItsClose)
{
    chooseTemplate(QStringLiteral("PP_Tage.rpt"));
    MYREPORT *designer = openDesigner();
    ASSERT_NE(designer, nullptr);
    // The action is kept for the whole test, so the same menu item is seen greyed while the
    // designer is open and enabled after it closes.
    QAction *item = mShell.menu()->action(kReportDesignerItem);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(mShell.toolBar()->isVisible());

    // Alt+D in the shell opens "Daten", where the item is greyed.
    QApplication::setActiveWindow(&mShell);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mShell));
    QTest::keyClick(&mShell, Qt::Key_D, Qt::AltModifier);
    QMenu *data = mShell.menu()->popup(9188);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([data] { return data->isVisible(); }));
    EXPECT_TRUE(data->actions().contains(item));
    EXPECT_FALSE(item->isEnabled());
    // The first Escape closes the popup, the second takes the keyboard focus off the menu bar, so
    // later keys are not read as menu navigation.
    QTest::keyClick(data, Qt::Key_Escape);
    QTest::keyClick(&mShell, Qt::Key_Escape);

    mShell.releaseMenu(QString());
    EXPECT_FALSE(item->isEnabled());
    bool fileDialogShown = false;
    // A guard against hanging: if the command did open a file dialog, this would note it and
    // dismiss it, and the test would fail at the check below instead of blocking.
    QTimer::singleShot(0, [&fileDialogShown] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            fileDialogShown = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    mShell.dispatch(QStringLiteral("OPENREPORT"));
    // Gives the queued guard its turn before its result is read.
    QApplication::processEvents();
    EXPECT_FALSE(fileDialogShown);
    int designers = 0;
    // openDesigner() stops at the first match, so the visible designers are counted here. The
    // condition covers both the cast and the visibility: a hidden designer adds 0.
    for (QWidget *w : QApplication::topLevelWidgets())
        designers += dynamic_cast<MYREPORT *>(w) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(designers, 1);
    EXPECT_TRUE(QTest::qWaitFor([designer] { return QApplication::activeWindow() == designer; }));
    EXPECT_FALSE(mShell.toolBar()->isVisible());

    // Alt+I closes it: the toolbar and the item come back.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : designer, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return openDesigner() == nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mShell.toolBar()->isVisible());
    EXPECT_TRUE(item->isEnabled());
}

TEST(ReportDesignerMenu, WithoutLocaldevTheShellHasNoReportDesigner)
{
    // Does without the fixture, whose shell is started with /LOCALDEV.
    WINSHELL shell{QStringLiteral("qvpw_hs")};
    EXPECT_EQ(shell.menu()->action(kReportDesignerItem), nullptr);
}
