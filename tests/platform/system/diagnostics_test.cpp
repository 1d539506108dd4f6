/*
 * Checks the trace output and the information box of the diagnostics module. Trace lines are
 * caught by a Qt message handler that stores category and text in one shared list, while scoped
 * helpers install the handler and set the logging rules for the length of a test. The information
 * box is checked through the recording user interface instead.
 */
#include "platform/system/diagnostics.h"

#include "recordinguserinterface.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct CapturedLine {
    QString category;
    QString text;
};

// A Qt message handler is a plain function pointer and can carry no state, so the lines go to this
// one list, shared by the tests.
QList<CapturedLine> &captured()
{
    static QList<CapturedLine> lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    captured().append({QString::fromLatin1(context.category ? context.category : ""), text});
}

class TraceCapture {
public:
    // Clearing the list here keeps lines of an earlier test out of the counts; the destructor puts
    // back the handler that was active before.
    TraceCapture() : mOld(qInstallMessageHandler(&capture)) { captured().clear(); }
    ~TraceCapture() { qInstallMessageHandler(mOld); }

private:
    QtMessageHandler mOld;
};

// Switches the trace categories on for one test.
class TraceRules {
public:
    explicit TraceRules(const char *rules) { QLoggingCategory::setFilterRules(QString::fromLatin1(rules)); }
    // Filter rules are global to the process. Resetting them to an empty set keeps one test's
    // traces from staying on in the next, which TracesAreOffByDefault relies on.
    ~TraceRules() { QLoggingCategory::setFilterRules(QString()); }
};

TEST(Diagnostics, TraceLinesCarryThePrefix)
{
    TraceRules on("qv.debug=true");
    TraceCapture trace;
    diagnostics::DEBUGOUT(QStringLiteral("Menü aufgebaut"));
    diagnostics::DEBUGOUT(QString());
    ASSERT_EQ(captured().size(), 2);
    EXPECT_EQ(captured().at(0).category, "qv");
    EXPECT_EQ(captured().at(0).text, "QV: Menü aufgebaut");
    EXPECT_EQ(captured().at(1).text, "QV: ");
}

// Nothing reaches the terminal unless the logging rules ask for it: no
// "qv: QV: test:" lines while a user works.
TEST(Diagnostics, TracesAreOffByDefault)
{
    TraceCapture trace;
    diagnostics::DEBUGOUT(diagnostics::lcQvKeys(), QStringLiteral("Taste 13"));
    diagnostics::DEBUGOUT(QStringLiteral("test: "));
    EXPECT_TRUE(captured().isEmpty());
    {
        // Only the qv.keys category is switched on. The call without a category logs under "qv"
        // and stays silent, so one line arrives, not two.
        TraceRules on("qv.keys.debug=true");
        diagnostics::DEBUGOUT(diagnostics::lcQvKeys(), QStringLiteral("Taste 13"));
        diagnostics::DEBUGOUT(QStringLiteral("test: "));
    }
    ASSERT_EQ(captured().size(), 1);
    EXPECT_EQ(captured().at(0).category, "qv.keys");
}

TEST(Diagnostics, InformationBox)
{
    RecordingUserInterface ui;
    diagnostics::INFOBOX(QStringLiteral("Zeugnis ohne Formular"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).kind, "information");
    EXPECT_EQ(ui.messages.at(0).text, "Zeugnis ohne Formular");
}

} // namespace
