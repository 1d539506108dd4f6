// The news dialog shows server texts as plain text and returns its button.
#include "maintenance/services/news.h"
#include "maintenance/services/windows/dlgshownachrichten.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Fills date and subject of the first news entry, shows the dialog and checks that the texts
// arrive literally. It runs once per button with a new dialog, since a click ends the dialog:
// PSHNACHRICHT has to give the result 1 and PSHCLOSE the result 2.
TEST(NewsDialog, PlainTextAndTheTwoButtons)
{
    maintenance::NewsFile news;
    news.datum[0] = QStringLiteral("01.03.2026");
    // With markup in the text, any interpretation as rich text would change what the editor
    // returns.
    news.thema[0] = QStringLiteral("<script>x</script><b>fett</b>");
    for (const int result : {1, 2}) {
        DLGSHOWNACHRICHTEN dialog;
        dialog.show(news);
        // The call above takes the news and hides the base class's show, so the window itself has
        // to be shown by the qualified name.
        dialog.QDialog::show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("QV-Nachrichten"));
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("TXTDATUM0"))->text(), QStringLiteral("01.03.2026"));
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("TXTDATUM0"))->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.findChild<QPlainTextEdit *>(QStringLiteral("MLETEXT0"))->toPlainText(),
                  QStringLiteral("<script>x</script><b>fett</b>"));
        // An entry that was never filled leaves its label empty.
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("TXTDATUM3"))->text(), QString());
        QTest::mouseClick(dialog.findChild<QPushButton *>(result == 1 ? QStringLiteral("PSHNACHRICHT")
                                                                     : QStringLiteral("PSHCLOSE")),
                          Qt::LeftButton);
        EXPECT_EQ(dialog.result(), result);
    }
}

} // namespace
