/*
 * Checks how SEFILEDIALOG turns its flags into file dialog settings and what it returns when
 * cancelled or accepted, and how MYFIXEDTEXT looks. SHOW returns only when the dialog has closed,
 * so each answer is queued with a zero-time timer before the call.
 */
#include "ui/myfixedtext.h"
#include "ui/sefiledialog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(SeFileDialog, OpenAndSaveFlags)
{
    QTemporaryDir folder;
    SEFILEDIALOG open(nullptr, folder.path());
    EXPECT_TRUE(open.FLAGS() & SEFILEDIALOG::FileMustExist);
    EXPECT_FALSE(open.FLAGS() & SEFILEDIALOG::HideReadOnly);
    EXPECT_TRUE(open.FLAGS() & SEFILEDIALOG::PathMustExist);
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    // With false as third argument the dialog saves, so the file need not exist yet.
    SEFILEDIALOG save(nullptr, folder.path(), false);
    EXPECT_FALSE(save.FLAGS() & SEFILEDIALOG::FileMustExist);
    EXPECT_TRUE(save.FLAGS() & SEFILEDIALOG::HideReadOnly);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
}

TEST(SeFileDialog, CancelLeavesTheNameEmpty)
{
    QTemporaryDir folder;
    SEFILEDIALOG dialog(nullptr, folder.path() + QStringLiteral("/*.RPT"));
    // Qt's own dialog is used so that the test can close it from code.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_FALSE(dialog.SHOW());
    EXPECT_TRUE(dialog.FILENAME().isEmpty());
}

TEST(SeFileDialog, ChosenFilesAreReturnedWithTheirFolder)
{
    QTemporaryDir folder;
    // Real files are needed because an open dialog starts with FileMustExist.
    for (const char *name : {"a.rpt", "b.rpt", "c.rpt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SEFILEDIALOG dialog(nullptr, folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFLAGS(dialog.FLAGS() | SEFILEDIALOG::AllowMultiSelect);
    QTimer::singleShot(0, &dialog, [&dialog, &folder] {
        // Several names go in as one text, each in quotes and separated by blanks.
        dialog.selectFile(QStringLiteral("\"a.rpt\" \"b.rpt\" \"c.rpt\""));
        // QFileDialog declares accept as protected, but as a slot it can be called by name.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ASSERT_TRUE(dialog.SHOW());
    QStringList files = dialog.FILENAMES();
    // Sorted so that the order of selection does not matter.
    files.sort();
    EXPECT_EQ(files, (QStringList{folder.filePath("a.rpt"), folder.filePath("b.rpt"), folder.filePath("c.rpt")}));
}

TEST(MyFixedText, LightGreyBackgroundAndCourier)
{
    MYFIXEDTEXT text;
    EXPECT_EQ(text.palette().color(QPalette::Window), QColor(236, 236, 236));
    EXPECT_EQ(text.font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(text.font().pointSize(), 9);
    EXPECT_TRUE(text.autoFillBackground());
}
