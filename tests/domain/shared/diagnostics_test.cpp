/*
 * Checks the trace output, the information box and the barcode text. A message handler collects
 * Qt's log lines in a shared list, while logging rules decide which categories get that far. Both
 * are process-wide settings, so two small guard objects set them for a scope and undo them at its
 * end.
 */
#include "domain/barcodes.h"
#include "domain/diagnostics.h"

#include "recordinguserinterface.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct CapturedLine {
    QString category;
    QString text;
};

// Qt takes a plain function as its message handler, which can carry no state, so the lines go into
// this one static list.
QList<CapturedLine> &captured()
{
    static QList<CapturedLine> lines;
    return lines;
}

void capture(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    captured().append({QString::fromLatin1(context.category ? context.category : ""), text});
}

// Installs the handler and empties the list, so each test starts at zero; the destructor puts the
// previous handler back.
class TraceCapture {
public:
    TraceCapture() : mOld(qInstallMessageHandler(&capture)) { captured().clear(); }
    ~TraceCapture() { qInstallMessageHandler(mOld); }

private:
    QtMessageHandler mOld;
};

// Switches the trace categories on for one test.
class TraceRules {
public:
    explicit TraceRules(const char *rules) { QLoggingCategory::setFilterRules(QString::fromLatin1(rules)); }
    // Empty rules remove those of the test, which brings back the default state that other tests
    // rely on.
    ~TraceRules() { QLoggingCategory::setFilterRules(QString()); }
};

TEST(Diagnostics, TraceLinesCarryThePrefix)
{
    TraceRules on("qv.debug=true");
    TraceCapture trace;
    domain::DEBUGOUT(QStringLiteral("Menü aufgebaut"));
    // Empty text still gives a line, made of the prefix alone.
    domain::DEBUGOUT(QString());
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
    domain::DEBUGOUT(domain::lcQvKeys(), QStringLiteral("Taste 13"));
    domain::DEBUGOUT(QStringLiteral("test: "));
    EXPECT_TRUE(captured().isEmpty());
    {
        // Only the keys category is switched on, so the second line, sent without a category,
        // stays hidden and one line is captured.
        TraceRules on("qv.keys.debug=true");
        domain::DEBUGOUT(domain::lcQvKeys(), QStringLiteral("Taste 13"));
        domain::DEBUGOUT(QStringLiteral("test: "));
    }
    ASSERT_EQ(captured().size(), 1);
    EXPECT_EQ(captured().at(0).category, "qv.keys");
}

TEST(Diagnostics, InformationBox)
{
    RecordingUserInterface ui;
    domain::INFOBOX(QStringLiteral("Zeugnis ohne Formular"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages.at(0).kind, "information");
    EXPECT_EQ(ui.messages.at(0).text, "Zeugnis ohne Formular");
}

TEST(Barcodes, SevenDigitText)
{
    const struct {
        qint64 number;
        const char *text;
    } cases[] = {{0, "0000000"}, {42, "0000042"}, {300, "0000300"}, {9999999, "9999999"}, {10000000, ""}, {-1, ""}};
    // 9999999 is the last number that fits into seven digits; one more gives empty text rather
    // than a longer code.
    for (const auto &c : cases)
        EXPECT_EQ(domain::MAKEBARCODES(c.number), QString::fromLatin1(c.text)) << c.number;
}

} // namespace
