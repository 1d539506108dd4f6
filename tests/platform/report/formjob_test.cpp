// The forms layer against a recording sink: start codes, the second card of
// a record, progress, the user's cancel and a new start after it, and the
// messages of the codes.
#include "platform/report/formjob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Runs print jobs against a sink that keeps what it is given, so pages, titles and progress can be
// checked without a printer. A job is started with a folder and form name, then takes the values
// of one record at a time and prints its cards, repeating while the code says another card
// follows. Progress is reported after each record and may cancel the run; otherwise ending the job
// hands the collected pages to the sink in a single delivery. The other tests cover the start
// codes and the message texts belonging to error codes.
class RecordingSink final : public FormSink {
public:
    const TextMeasurer &measurer() const override { return mMeasurer; }
    // The kind of output is ignored, so switching printerThere off makes a PDF run fail as well.
    bool available(FormOutput) const override { return printerThere; }
    bool progress(const QString &text, int percent) override
    {
        steps << QStringLiteral("%1 %2").arg(text).arg(percent);
        // Returning false asks for the cancel. The limit itself already cancels: with cancelAt at
        // 50, 25 percent goes on and 50 stops. The default of 1000 is out of reach for a
        // percentage.
        return percent < cancelAt;
    }
    // The three lists grow together, so equal indexes belong to the same delivery. The returned
    // code is what the job reports as the result of its end.
    int deliver(const DisplayList &pages, FormOutput output, const QString &title) override
    {
        delivered.append(pages);
        outputs.append(output);
        titles.append(title);
        return deliverResult;
    }

    bool printerThere = true;
    int cancelAt = 1000;
    int deliverResult = 0;
    QStringList steps;
    QList<DisplayList> delivered;
    QList<FormOutput> outputs;
    QStringList titles;

private:
    FixedWidthMeasurer mMeasurer;
};

// The third text exercises the formats: the number 2.3 comes out as 2,3 and the date value 2451158
// as 11.12.1998. The second text is meant for the values 2 and 3 only.
const char kTwoCards[] = R"({"format": "qvpruef-report", "version": 1, "title": "Zeugnis",
  "sheet": [
    {"height": 200, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 150, "h": 6, "text": "{Schuelerdaten.ZUNAME_S}, {Noten.1FS}"},
      {"type": "text", "x": 0, "y": 10, "w": 150, "h": 6, "text": "Abschrift",
       "if": "Sonstiges.Ausdruck = 2 or Sonstiges.Ausdruck = 3"},
      {"type": "text", "x": 0, "y": 20, "w": 150, "h": 6, "text": "{Sonstiges.SCHNITT_HS:note} {Schuelerdaten.GEB_DATUM:datum}"}]},
    {"height": 200, "elements": [
      {"type": "text", "x": 0, "y": 0, "w": 150, "h": 6, "text": "Rückseite {Schuelerdaten.ZUNAME_S}"}]}]})";

// Keeps the order of the items on the page, which the list comparisons depend on, and drops empty
// texts.
QStringList texts(const Page &page)
{
    QStringList out;
    for (const Item &i : page.items)
        if (i.kind == Item::Kind::Text && !i.text.isEmpty())
            out << i.text;
    return out;
}

// GoogleTest creates this object anew for each test, so folders and recorded deliveries do not
// carry over. A job is a local of the test and is destroyed before the sink it refers to.
class FormJobTest : public ::testing::Test {
protected:
    // The shipped folder stays empty here, so a form found in these tests comes from the forms
    // folder unless the test adds a shipped copy. A fatal failure in this method keeps the test
    // body from running.
    void SetUp() override
    {
        ASSERT_TRUE(mForms.isValid());
        ASSERT_TRUE(mShipped.isValid());
        write(mForms.path(), "zeugnis.crd", kTwoCards);
    }
    static void write(const QString &folder, const char *name, const QByteArray &bytes)
    {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // beginRecord opens the record before its values are defined. Numbers are passed as text with
    // a decimal point, and the names must match the placeholders in the form.
    void defineRecord(FormJob &job, const char *surname, int ausdruck)
    {
        job.beginRecord();
        job.define(QStringLiteral("Schuelerdaten.ZUNAME_S"), FormValueType::Text, QString::fromUtf8(surname));
        job.define(QStringLiteral("Noten.1FS"), FormValueType::Text, QStringLiteral("gut"));
        job.define(QStringLiteral("Sonstiges.Ausdruck"), FormValueType::Number, QString::number(ausdruck));
        job.define(QStringLiteral("Sonstiges.SCHNITT_HS"), FormValueType::Number, QStringLiteral("2.3"));
        job.define(QStringLiteral("Schuelerdaten.GEB_DATUM"), FormValueType::Date, QStringLiteral("2451158"));
    }
    // Runs the part of the loop a certificate print runs; the codes seen.
    QList<int> run(FormJob &job, const QStringList &surnames, int ausdruck = 0)
    {
        QList<int> codes;
        int result = 0;
        // A result other than 0 ends the loop, so later records are not printed and the code goes
        // on to end.
        for (int k = 0; k < surnames.size() && result == 0; ++k) {
            defineRecord(job, surnames[k].toUtf8().constData(), ausdruck);
            // One call prints one card. With two cards the first call returns kFormPrintAgain and
            // the second 0, which ends the inner loop.
            while ((result = job.printRecord()) == kFormPrintAgain)
                codes << result;
            codes << result;
            // Multiplying before the division keeps the integer percentage useful: two records
            // give 50 and 100, three give 33, 66 and 100.
            if (!job.progress(QStringLiteral("Ausgabe erfolgt"), (k + 1) * 100 / int(surnames.size()))) {
                // A cancelled run returns without calling end, so the tests can check what the
                // cancel alone has done.
                codes << kFormCancelled;
                return codes;
            }
        }
        codes << job.end(result);
        return codes;
    }

    QTemporaryDir mForms;
    QTemporaryDir mShipped;
    RecordingSink mSink;
};

} // namespace

TEST_F(FormJobTest, EachRecordPrintsBothCardsWithItsOwnValues)
{
    FormJob job(mSink);
    // The name is padded and written in other letter case than the file zeugnis.crd, and has to be
    // found all the same.
    ASSERT_EQ(job.start(mForms.path(), QStringLiteral("  Zeugnis.CRD "), mShipped.path(), FormOutput::Pdf,
                        QStringLiteral("PDF-Export")),
              kFormOk);
    const QList<int> codes = run(job, {QStringLiteral("Abel"), QStringLiteral("Zander")}, 2);
    // Each record adds kFormPrintAgain for its first card and 0 for its second; the last 0 comes
    // from end.
    EXPECT_EQ(codes, (QList<int>{kFormPrintAgain, 0, kFormPrintAgain, 0, 0}));
    EXPECT_EQ(mSink.steps, (QStringList{"Ausgabe erfolgt 50", "Ausgabe erfolgt 100"}));
    ASSERT_EQ(mSink.delivered.size(), 1);
    EXPECT_EQ(mSink.outputs.first(), FormOutput::Pdf);
    EXPECT_EQ(mSink.titles.first(), QStringLiteral("PDF-Export"));
    const DisplayList &pages = mSink.delivered.first();
    // Two records with two cards each make four pages in one delivery, record by record.
    ASSERT_EQ(pages.pages.size(), 4);
    EXPECT_EQ(texts(pages.pages[0]), (QStringList{"Abel, gut", "Abschrift", "2,3 11.12.1998"}));
    EXPECT_EQ(texts(pages.pages[1]), QStringList{"Rückseite Abel"});
    EXPECT_EQ(texts(pages.pages[2]).first(), QStringLiteral("Zander, gut"));
    EXPECT_EQ(texts(pages.pages[3]), QStringList{"Rückseite Zander"});
}

TEST_F(FormJobTest, TheConditionLeavesOutTheCopyMarkOnAnOriginal)
{
    FormJob job(mSink);
    ASSERT_EQ(job.start(mForms.path(), QStringLiteral("zeugnis.crd"), mShipped.path(), FormOutput::Preview,
                        QStringLiteral("Vorschau")),
              kFormOk);
    run(job, {QStringLiteral("Abel")}, 0);
    ASSERT_EQ(mSink.delivered.size(), 1);
    EXPECT_FALSE(texts(mSink.delivered.first().pages[0]).contains(QStringLiteral("Abschrift")));
}

TEST_F(FormJobTest, CancelEndsSilentlyAndANewStartWorks)
{
    FormJob job(mSink);
    // Four records report 25, 50, 75 and 100 percent, so the cancel falls after the second one,
    // when pages have already been collected.
    mSink.cancelAt = 50;
    ASSERT_EQ(job.start(mForms.path(), QStringLiteral("zeugnis.crd"), mShipped.path(), FormOutput::Pdf, QString()),
              kFormOk);
    const QList<int> codes = run(job, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                       QStringLiteral("D")});
    EXPECT_EQ(codes.last(), kFormCancelled);
    EXPECT_TRUE(mSink.delivered.isEmpty());
    // The refused progress call alone must stop the job, since run has not called end at this
    // point.
    EXPECT_FALSE(job.running());
    EXPECT_EQ(job.end(), kFormCancelled) << "nothing is delivered after a cancel";
    EXPECT_TRUE(mSink.delivered.isEmpty());

    mSink.cancelAt = 1000;
    ASSERT_EQ(job.start(mForms.path(), QStringLiteral("zeugnis.crd"), mShipped.path(), FormOutput::Pdf, QString()),
              kFormOk);
    run(job, {QStringLiteral("E")});
    ASSERT_EQ(mSink.delivered.size(), 1);
    // One record gives two pages. More would mean that pages of the cancelled run had survived the
    // new start on the same job.
    EXPECT_EQ(mSink.delivered.first().pages.size(), 2);
}

TEST_F(FormJobTest, StartCodes)
{
    write(mForms.path(), "kaputt.crd", R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": "x"}]})");
    write(mForms.path(), "leer.crd", R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10}]})");
    write(mForms.path(), "liste.crd",
          R"({"format": "qvpruef-report", "version": 1, "detail": {"columns": [{"caption": "A", "value": "{A}"}]}})");
    // Content that is not JSON counts as another program's file and gives kFormMissing, whereas a
    // report with faulty content gives kFormDamaged.
    write(mForms.path(), "fremd.crd", "\x01\x02 kein JSON");
    write(mForms.path(), "ausbruch.crd",
          R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10, "elements": [
              {"type": "image", "x": 0, "y": 0, "w": 10, "h": 10, "file": "../geheim.png"}]}]})");
    write(mForms.path(), "gross.crd",
          R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10, "elements": [
              {"type": "image", "x": 0, "y": 0, "w": 10, "h": 10, "file": "Wappen.png"}]}]})");
    {
        QFile big(QDir(mForms.path()).filePath(QStringLiteral("Wappen.png")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Setting the size gives the file its length without writing image data. One byte above
        // the limit is the smallest size that must be refused.
        ASSERT_TRUE(big.resize(kMaxFormImageBytes + 1));
    }
    // An image named inside the forms folder that is a link out of it.
    write(mShipped.path(), "geheim.png", "nicht fuer Formulare");
    ASSERT_TRUE(QFile::link(QDir(mShipped.path()).filePath(QStringLiteral("geheim.png")),
                            QDir(mForms.path()).filePath(QStringLiteral("Verweis.png"))));
    // The form writes the name in lower case while the link starts with a capital. If the lookup
    // missed it, the image would count as absent and the start would succeed, as for ohnebild.crd.
    write(mForms.path(), "verweis.crd",
          R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10, "elements": [
              {"type": "image", "x": 0, "y": 0, "w": 10, "h": 10, "file": "verweis.png"}]}]})");
    // An SVG in the forms folder may draw files from outside it; one under
    // a raster name is no better.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
                           "height='10'><image width='10' height='10' xlink:href='file://"
                           + QFile::encodeName(QDir(mShipped.path()).filePath(QStringLiteral("geheim.png"))) + "'/></svg>";
    write(mForms.path(), "Wappen.svg", svg);
    // The same SVG under a raster name shows that the content decides, not the ending.
    write(mForms.path(), "Siegel.png", svg);
    write(mForms.path(), "svg.crd",
          R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10, "elements": [
              {"type": "image", "x": 0, "y": 0, "w": 10, "h": 10, "file": "Wappen.svg"}]}]})");
    write(mForms.path(), "svgalspng.crd",
          R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10, "elements": [
              {"type": "image", "x": 0, "y": 0, "w": 10, "h": 10, "file": "Siegel.png"}]}]})");
    // A missing image leaves its place empty: the coat of arms the school has not put there yet.
    write(mForms.path(), "ohnebild.crd",
          R"({"format": "qvpruef-report", "version": 1, "sheet": [{"height": 10, "elements": [
              {"type": "image", "x": 0, "y": 0, "w": 10, "h": 10, "file": "Fehlt.png"}]}]})");
    const struct {
        const char *file;
        bool printer;
        int code;
    } cases[] = {
        {"zeugnis.crd", true, kFormOk},     {"zeugnis.crd", false, kFormNoPrinter}, {"fehlt.crd", true, kFormMissing},
        {"kaputt.crd", true, kFormDamaged}, {"leer.crd", true, kFormEmpty},        {"liste.crd", true, kFormDamaged},
        {"fremd.crd", true, kFormMissing},  {"ausbruch.crd", true, kFormDamaged},  {"gross.crd", true, kFormDamaged},
        {"verweis.crd", true, kFormDamaged}, {"ohnebild.crd", true, kFormOk},
        {"svg.crd", true, kFormDamaged},     {"svgalspng.crd", true, kFormDamaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        mSink.printerThere = c.printer;
        // A new job for each case, so neither a running state nor a fault text is left from the
        // one before.
        FormJob job(mSink);
        const int code = job.start(mForms.path(), QString::fromLatin1(c.file), mShipped.path(), FormOutput::Pdf,
                                   QString());
        EXPECT_EQ(code, c.code);
        if (code == kFormDamaged || code == kFormEmpty) {
            EXPECT_TRUE(job.fault().contains(QString::fromLatin1(c.file))) << job.fault().toStdString();
        }
        if (QLatin1String(c.file) == QLatin1String("verweis.crd")) {
            EXPECT_TRUE(job.fault().contains(QStringLiteral("außerhalb des Formularordners"))) << job.fault().toStdString();
        }
        // The prefix matches both SVG cases, svg.crd and svgalspng.crd, which must give the same
        // reason.
        if (QLatin1String(c.file).startsWith(QLatin1String("svg"))) {
            EXPECT_TRUE(job.fault().contains(QStringLiteral("ist kein Bild im Format PNG, JPEG oder BMP")))
                << job.fault().toStdString();
        }
        // Only a successful start leaves the job running; after any other code in the table it is
        // idle.
        EXPECT_EQ(job.running(), code == kFormOk);
    }
    // Another program's file of that name gives the shipped copy and stays as it is.
    write(mShipped.path(), "fremd.crd", kTwoCards);
    FormJob job(mSink);
    mSink.printerThere = true;
    EXPECT_EQ(job.start(mForms.path(), QStringLiteral("fremd.crd"), mShipped.path(), FormOutput::Pdf, QString()),
              kFormOk);
    QFile other(QDir(mForms.path()).filePath(QStringLiteral("fremd.crd")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("\x01\x02 kein JSON"));
}

TEST_F(FormJobTest, ASinkFailureIsTheRunsResult)
{
    FormJob job(mSink);
    // The records themselves print without error; the code appears only when end delivers the
    // pages, and has to come back unchanged.
    mSink.deliverResult = kFormExportError;
    ASSERT_EQ(job.start(mForms.path(), QStringLiteral("zeugnis.crd"), mShipped.path(), FormOutput::Pdf, QString()),
              kFormOk);
    EXPECT_EQ(run(job, {QStringLiteral("A")}).last(), kFormExportError);
}

TEST(FormErrorText, MessagesOfTheCodes)
{
    // The text for a code without a message of its own, with the number filled in; -5 stands for
    // that case in the table.
    const QString general = QStringLiteral("Es ist ein Fehler beim Aufrufen des Zeugnisformulars aufgetreten.\r\n"
                                           "Fehlercode: -5\r\n\r\nAusdruck nicht möglich.");
    // Codes are written as plain numbers and texts are compared in full, so a changed number, line
    // break or comma fails the test.
    const struct {
        int code;
        QString text;
    } rows[] = {
        {-11, QStringLiteral("Der Ausdruck kann nicht erfolgen,\r\nda kein Drucker gefunden werden kann!\r\n\r\n"
                             "Installieren Sie einen Drucker.")},
        {-22, QStringLiteral("Das aufgerufene Zeugnisformular ist im,\r\nFormularverzeichnis nicht zu finden!\r\n\r\n"
                             "Ausdruck nicht möglich.")},
        {-23, QStringLiteral("Das aufgerufene Zeugnisformular enthält Angaben,\r\nwelche zur Klasse 9a nicht passen!"
                             "\r\n\r\nZugeordnetes Zeugnisformular:\r\n- hs_abschluss.crd\r\nZuordnung des "
                             "Zeugnisformular überprüfen!\r\n\r\nAusdruck nicht möglich.")},
        {-29, QStringLiteral("Das aufgerufene Zeugnisformular hat,\r\nkeinerlei Objekte!\r\n\r\nAusdruck nicht möglich.")},
        {-99, QStringLiteral("Die Ausgabe wurde durch den Anwender unterbrochen.")},
        {-5, general},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FORMERRORTEXT(row.code, QStringLiteral("9a"), QStringLiteral(" hs_abschluss.crd ")), row.text)
            << row.code;
    // Without a form name the message still needs an entry in its list, and a fixed word takes the
    // place. In the table the name is passed with blanks around it, which must not appear in the
    // text.
    EXPECT_TRUE(FORMERRORTEXT(-23, QStringLiteral("9a"), QString()).contains(QStringLiteral("- unbekannt\r\n")));
}
