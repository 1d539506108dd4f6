// Certificates of the fixture classes as PDF/A-1b files through the shipped
// templates, read back with poppler and qpdf: the file named as the dialog
// built it, one page per candidate with that candidate's names, birth date,
// mark words and average and nobody else's, the PDF/A properties, copies,
// the supplement, the current candidate with a namesake, and the failures
// that must leave no file.
#include "platform/report/windows/formoutput.h"
#include "print/certificaterun.h"
#include "print/certificateworkfile.h"

#include "../certificatefolder.h"
#include "pdftools.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

#include <sys/stat.h>

using namespace print;

namespace {

// Sets up the folders, program paths and INI entries that ZEUGNIS reads, with the certificates
// going into a temporary folder. The templates come from the source tree, so these tests also
// depend on the shipped forms.
class CertificatePdfTest : public certtest::CertificateFolderTest {
public:
    void SetUp() override
    {
        // The base fixture goes first, because the folders made next lie inside its data folder.
        CertificateFolderTest::SetUp();
        QDir(mData.path()).mkpath(QStringLiteral("Formulare"));
        QDir(mData.path()).mkpath(QStringLiteral("Zeugnisse"));
        SETGLOBAL(QStringLiteral("CFORMPFAD"), dataFolder() + QStringLiteral("Formulare/"));
        SETGLOBAL(QStringLiteral("CZEUGNISPFAD"), pdfFolder());
        SETGLOBAL(QStringLiteral("CPRGPFAD"), QStringLiteral(QV_SOURCE_DIR "/resources/"));
        SETGLOBAL(QStringLiteral("CPRUEFUNGSJAHR"), QStringLiteral("2026"));
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("2"));
        // The base INI is replaced by the entries that the text checks look for. E_1=A2, for
        // example, has to come out as "Sprachniveau Englisch (GER): A2".
        writeIni(QStringLiteral("Schulleiter=Dr. Maier\r\nVorsitz=Frau Roth\r\nSchuljahr=2025/2026\r\n"
                                "OrtDatum=Stuttgart, 24.07.2026\r\n[Sprachniveau]\r\nE_1=A2\r\n"));
    }
    void TearDown() override
    {
        // The globals outlive the fixture, and two of them point into its temporary folder, so
        // they are emptied before the base fixture is torn down.
        for (const char *key : {"CFORMPFAD", "CZEUGNISPFAD", "CPRGPFAD", "DATSORT"})
            SETGLOBAL(QString::fromLatin1(key), QString());
        CertificateFolderTest::TearDown();
    }
    QString pdfFolder() const { return dataFolder() + QStringLiteral("Zeugnisse/"); }

    // Builds the choice the way the dialog would hand it over, with code and file name derived
    // from the same arguments so that they cannot contradict each other. The class name serves as
    // recipient and as part of the file name. The supplement changes the file name only for course
    // 9291.
    CertificateChoice classChoice(const char *klasse, int course, bool abgang, bool copy, bool supplement = false)
    {
        CertificateChoice c;
        c.code = certificateCode(course, abgang, copy, supplement);
        c.recipient = QString::fromUtf8(klasse);
        c.bildungsgangId = course;
        c.pdf = true;
        c.pdfFileName = MAKE_EXPORTDATEINAME(QStringLiteral("2026"), abgang, supplement && course == 9291, copy, false,
                                             c.recipient, QString(), QString());
        return c;
    }
    // A file that cannot be read gives an empty text. A check that a word is absent therefore
    // proves something only beside a check that another word is present.
    QString pdfText(const QString &path)
    {
        return pdftools::text(path).value_or(QString());
    }
    // Keeps pictures of the pages for people to look at; no test reads them.
    void keepImages(const QString &pdf, const char *name)
    {
        const QString dir = QStringLiteral(SCREENSHOT_DIR);
        QDir().mkpath(dir);
        pdftools::pageImages(pdf, dir + QStringLiteral("/certificate-") + QLatin1String(name), 80);
    }

    // Lives as long as one test, so a PDF writer set in one test does not reach the next.
    report::WidgetFormSink mSink;
};

// Looks for one program of each package: pdftotext for the poppler tools, pdfinfo among them, and
// qpdf for itself.
bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

} // namespace

TEST_F(CertificatePdfTest, ClassCertificatesArePdfaWithOnlyThatClass)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils and qpdf come with tools/setup";
    const CertificateChoice choice = classChoice("9a", 592, false, false);
    // The name is put together from the year, the kind of certificate, the note on the supplement
    // and the class.
    EXPECT_EQ(choice.pdfFileName, QStringLiteral("2026_Abschluss_ohneBeiblatt_9a.PDF"));
    const CertificateCommandResult r = ZEUGNIS(choice, certificateSetup(), mSink);
    ASSERT_EQ(r.outcome, CertificateCommandResult::Outcome::Printed) << mSink.lastError().toStdString();
    const QString pdf = pdfFolder() + choice.pdfFileName;
    ASSERT_TRUE(QFile::exists(pdf));
    // The result names the file that was really written, and it must be the path made from the
    // folder and the name in the choice.
    EXPECT_EQ(r.print.pdfPath, pdf);
    EXPECT_EQ(pdftools::pageCount(pdf), 2);  // Zander and Özdemir passed, Abel did not
    const QString text = pdfText(pdf);
    // The words cover the parts of a page that come from different sources: fixed template text,
    // the candidate's data, mark words and averages with a decimal comma, and the names and dates
    // from the INI.
    for (const char *want : {"Baden-Württemberg", "Abschlusszeugnis", "der Hauptschule", "Klassenstufe 9",
                             "Paul Zander", "Aylin Özdemir", "geboren am 04.03.2010 in Ulm", "31.12.2009",
                             "Die Hauptschulabschlussprüfung wurde bestanden.", "befriedigend", "sehr gut",
                             "2,3", "1,7", "Hat sich engagiert.", "Schulchor", "Frau Kern", "Dr. Maier",
                             "Frau Roth", "Stuttgart, 24.07.2026", "Werkrealschule am See", "Notenstufen",
                             "Sprachniveau Englisch (GER): A2", "Religionslehre (ev)"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    // "Abschrift" and "gez." belong to copies and must not get onto an original.
    for (const char *absent : {"Abel", "O'Neil", "Abschrift", "gez.", "Sean", "4,6"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // Each page holds one candidate.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // The text tool ends each page with a form feed, so splitting there gives one string per page.
    ASSERT_GE(pages.size(), 2);
    // Comparing two truth values with != is an exclusive or: the first page holds exactly one of
    // the two names. Which of them comes first is left open.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Zander")) != pages[0].contains(QStringLiteral("Özdemir")));

    // The PDF/A properties.
    const QString meta = pdftools::run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf}).value_or(QString());
    EXPECT_TRUE(meta.contains(QStringLiteral("pdfaid:part")) && meta.contains(QStringLiteral("1"))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral("pdfaid:conformance")));
    const auto fonts = pdftools::fonts(pdf);
    ASSERT_TRUE(fonts.has_value());
    // PDF/A wants each font used to be embedded, so that the page looks the same on a machine
    // without these fonts.
    EXPECT_TRUE(pdftools::allFontsEmbedded(*fonts));
    EXPECT_TRUE(pdftools::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).has_value());
    const QString json = pdftools::run(QStringLiteral("qpdf"), {QStringLiteral("--json"), pdf}).value_or(QString());
    // PDF/A asks for an output intent that fixes the meaning of the colours, marked GTS_PDFA1, and
    // it forbids encryption.
    EXPECT_TRUE(json.contains(QStringLiteral("/OutputIntents")));
    EXPECT_TRUE(json.contains(QStringLiteral("GTS_PDFA1")));
    EXPECT_FALSE(json.contains(QStringLiteral("/Encrypt")));
    // No soft mask but the "none" that PDF/A-1 allows, no transparency group.
    EXPECT_EQ(json.count(QStringLiteral("/SMask")), json.count(QStringLiteral("\"/SMask\": \"/None\"")))
        << json.mid(json.indexOf(QStringLiteral("/SMask")) - 200, 400).toStdString();
    EXPECT_FALSE(json.contains(QStringLiteral("/Transparency")));
    keepImages(pdf, "abschluss");
    // The question came after the complete file, No by default.
    ASSERT_FALSE(mUi.messages.isEmpty());
    EXPECT_EQ(mUi.messages.last().title, QStringLiteral("Abfrage"));
    // The question names the file and its folder in the platform's notation, so the expected text
    // is built from the same two values.
    EXPECT_EQ(mUi.messages.last().text, openFolderQuestion(choice.pdfFileName, QDir::toNativeSeparators(pdfFolder())));
}

TEST_F(CertificatePdfTest, CopiesSupplementAndCurrentCandidate)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils and qpdf come with tools/setup";
    // A copy of the Abgangszeugnis of 9a: Abel only.
    CertificateChoice copy = classChoice("9a", 592, true, true);
    // The copy carries "ABSCHRIFT" at the end of its name, so it does not overwrite the original
    // of the same class.
    EXPECT_EQ(copy.pdfFileName, QStringLiteral("2026_Abgang_ohneBeiblatt_9a_ABSCHRIFT.PDF"));
    ASSERT_EQ(ZEUGNIS(copy, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    QString text = pdfText(pdfFolder() + copy.pdfFileName);
    // On a copy the signatures are given as "gez." and the name. The place for the official seal
    // is left out, as the check for "(Dienstsiegel)" below shows.
    for (const char *want : {"Abgangszeugnis", "Abschrift", "gez. Frau Kern", "gez. Dr. Maier", "Ben Abel",
                             "wurde nicht bestanden"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    EXPECT_FALSE(text.contains(QStringLiteral("Zander")));
    EXPECT_FALSE(text.contains(QStringLiteral("(Dienstsiegel)")));
    keepImages(pdfFolder() + copy.pdfFileName, "abgang-abschrift");

    // The supplement of the 9291 class "9".
    CertificateChoice supplement = classChoice("9", 9291, false, false, true);
    EXPECT_EQ(supplement.code, 411010);
    EXPECT_EQ(supplement.pdfFileName, QStringLiteral("2026_Beiblatt_Zertifikat_Profilfach_9.PDF"));
    ASSERT_EQ(ZEUGNIS(supplement, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    text = pdfText(pdfFolder() + supplement.pdfFileName);
    EXPECT_TRUE(text.contains(QStringLiteral("Zertifikat Profilfach")));
    EXPECT_TRUE(text.contains(QStringLiteral("der Gemeinschaftsschule")));
    EXPECT_TRUE(text.contains(QStringLiteral("Paul Zander")));
    EXPECT_FALSE(text.contains(QStringLiteral("Özdemir")));
    keepImages(pdfFolder() + supplement.pdfFileName, "beiblatt");

    // "aktueller Schüler" on Paul Zander of 9a, whose namesake is in 9: one certificate.
    CertificateChoice current;
    // The recipient is the text of the list entry and not a class, so the candidate has to be
    // found by another way: by the record number in currentRecno. The class and the name are given
    // to the file name separately.
    current.recipient = QString::fromUtf8(kCurrentCandidateEntry);
    current.bildungsgangId = 592;
    current.code = certificateCode(592, false, false, false);
    current.pdf = true;
    current.currentRecno = 1;
    current.pdfFileName = MAKE_EXPORTDATEINAME(QStringLiteral("2026"), false, false, false, true, QStringLiteral("9a"),
                                               QStringLiteral("Zander"), QStringLiteral("Paul"));
    EXPECT_EQ(current.pdfFileName, QStringLiteral("2026_Abschluss_ohneBeiblatt_9a_Zander_Paul.PDF"));
    ASSERT_EQ(ZEUGNIS(current, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    // One page shows that the record number decided. A search by name would also have found the
    // namesake.
    EXPECT_EQ(pdftools::pageCount(pdfFolder() + current.pdfFileName), 1);
    text = pdfText(pdfFolder() + current.pdfFileName);
    // Either form of the given names is accepted here; only the surname and the class are fixed.
    EXPECT_TRUE(text.contains(QStringLiteral("Paul Friedrich Zander")) || text.contains(QStringLiteral("Paul Zander")));
    EXPECT_TRUE(text.contains(QStringLiteral("Klasse 9a")));
    // The entry's text stands in the recipient field, where a class name would otherwise be, and
    // must not be printed as one.
    EXPECT_FALSE(text.contains(QStringLiteral("aktueller Schüler")));
}

TEST_F(CertificatePdfTest, FailuresLeaveNoFileAndAskNothing)
{
    const QString readOnlyName = QStringLiteral("2026_Abschluss_ohneBeiblatt_9a.PDF");
    // Each case gives a preparation, the outcome and the start of the message. The cases run in
    // this order on the same fixture, so what one preparation changes is still there for those
    // after it.
    const struct {
        const char *what;
        std::function<void(CertificatePdfTest &)> prepare;
        CertificateCommandResult::Outcome outcome;
        QString message;
    } cases[] = {
        {"all passed, Abgangszeugnis", [](CertificatePdfTest &) {}, CertificateCommandResult::Outcome::NoCandidates,
         noCertificateCandidatesText()},
        {"unknown course", [](CertificatePdfTest &) {}, CertificateCommandResult::Outcome::NoForm,
         noCertificateFormText()},
        {"full disk", [](CertificatePdfTest &t) {
             // The writer reports failure in the two ways the sink expects: it fills in the error
             // text and returns false.
             t.mSink.setPdfWriter([](const report::DisplayList &, const QString &, const QString &, QString *e) {
                 *e = QStringLiteral("Auf dem Datenträger ist kein Platz.");
                 return false;
             });
         }, CertificateCommandResult::Outcome::PrintFailed, report::FORMERRORTEXT(-13, QStringLiteral("9a"), QString())},
        {"read-only file", [&](CertificatePdfTest &t) {
             QFile f(t.pdfFolder() + readOnlyName);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("alt");
             f.close();
             f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         }, CertificateCommandResult::Outcome::PrintFailed, report::FORMERRORTEXT(-13, QStringLiteral("9a"), QString())},
    };
    int i = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        mUi.messages.clear();
        c.prepare(*this);
        // The choice depends on the position in the list, so a case inserted above has to be
        // matched here. The first asks for the leaving certificate of a class in which nobody
        // failed, its name with an apostrophe in it. The second has course 0, for which there is
        // no form.
        CertificateChoice choice = i == 0   ? classChoice("9'b", 594, true, false)
                                   : i == 1 ? classChoice("9a", 0, false, false)
                                            : classChoice("9a", 592, false, false);
        ++i;
        // Taken after the preparation, so a file that the preparation itself put there does not
        // count as a product of the run.
        const QStringList before = QDir(pdfFolder()).entryList(QDir::Files);
        const CertificateCommandResult r = ZEUGNIS(choice, certificateSetup(), mSink);
        EXPECT_EQ(r.outcome, c.outcome);
        // Exactly one message, the notice: the question whether to open the folder must not follow
        // a failure.
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Hinweis"));
        // Only the start is compared, so that details may follow the fixed text.
        EXPECT_TRUE(mUi.messages[0].text.startsWith(c.message)) << mUi.messages[0].text.toStdString();
        EXPECT_EQ(QDir(pdfFolder()).entryList(QDir::Files), before) << "no file, no partial file";
    }
    QFile old(pdfFolder() + readOnlyName);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alt"));
}

TEST_F(CertificatePdfTest, ACancelInTheProgressLeavesNoFile)
{
    // The test's user interface answers with a cancel once the progress reaches half, when the run
    // is already under way.
    mUi.cancelAtPercent = 50;
    const CertificateChoice choice = classChoice("9a", 592, false, false);
    const CertificateCommandResult r = ZEUGNIS(choice, certificateSetup(), mSink);
    // A cancel has a code of its own and is the user's own wish, so it brings no message, unlike
    // the failures above.
    EXPECT_EQ(r.print.code, report::kFormCancelled);
    EXPECT_TRUE(mUi.messages.isEmpty());
    EXPECT_TRUE(QDir(pdfFolder()).entryList(QDir::Files).isEmpty());
}

// The coat of arms is the school's own picture in the forms folder: printed
// when [TEMP] Wappen is 1, left out when it is 0, and when the school has put
// none there the place stays empty and the certificate comes out all the
// same. A picture with transparency still gives a file without soft masks or
// transparency groups (PDF/A-1).
TEST_F(CertificatePdfTest, TheCoatOfArmsComesFromTheFormsFolderWhenSwitchedOn)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils and qpdf come with tools/setup";
    // Prints once with the given [TEMP] entry and counts the images in the file. It returns -1
    // when printing or reading fails, so that a failure is not taken for a page without pictures.
    // The qpdf output goes back through json for further checks.
    const auto imagesIn = [this](const char *temp, std::optional<QString> *json) -> int {
        writeIni(QStringLiteral("Schulleiter=Dr. Maier\r\n[TEMP]\r\n") + QString::fromLatin1(temp));
        const CertificateChoice choice = classChoice("9a", 592, false, false);
        // The file name is the same on each call. Without removing the old file a later count
        // might still read the earlier one.
        QFile::remove(pdfFolder() + choice.pdfFileName);
        if (ZEUGNIS(choice, certificateSetup(), mSink).outcome != CertificateCommandResult::Outcome::Printed)
            return -1;
        *json = pdftools::run(QStringLiteral("qpdf"), {QStringLiteral("--json"), pdfFolder() + choice.pdfFileName});
        return json->has_value() ? int(json->value().count(QStringLiteral("\"/Subtype\": \"/Image\""))) : -1;
    };
    std::optional<QString> json;
    // No picture in the forms folder yet.
    EXPECT_EQ(imagesIn("Wappen=1\r\n", &json), 0);

    // A clear margin of 10 pixels surrounds a chequered field whose pixels are by turns solid and
    // half clear: at (10, 10) the sum 20 is even and gives alpha 128, at (11, 10) it gives 255.
    // Half clear pixels are what a PDF writer would normally store with a soft mask.
    QImage arms(120, 140, QImage::Format_ARGB32);
    arms.fill(Qt::transparent);
    for (int y = 10; y < 130; ++y)
        for (int x = 10; x < 110; ++x)
            arms.setPixelColor(x, y, QColor(200, 160, 0, (x + y) % 2 ? 255 : 128));
    ASSERT_TRUE(arms.save(dataFolder() + QStringLiteral("Formulare/Wappen.png")));
    const int shown = imagesIn("Wappen=1\r\n", &json);
    // At least one, since the picture may be put on each page or shared between them.
    EXPECT_GE(shown, 1);
    keepImages(pdfFolder() + QStringLiteral("2026_Abschluss_ohneBeiblatt_9a.PDF"), "wappen");
    ASSERT_TRUE(json.has_value());
    EXPECT_EQ(json->count(QStringLiteral("/SMask")), json->count(QStringLiteral("\"/SMask\": \"/None\"")));
    EXPECT_FALSE(json->contains(QStringLiteral("/Transparency")));
    EXPECT_FALSE(json->contains(QStringLiteral("/Encrypt")));
    // The picture still lies in the folder, so only the switch can have taken it out. The next
    // line shows that a missing entry counts as off.
    EXPECT_EQ(imagesIn("Wappen=0\r\n", &json), 0);
    EXPECT_EQ(imagesIn("", &json), 0);
}

// A certificates folder the user may not write into: the export message,
// no file, no question. The superuser may write anywhere, so the run goes
// without privileges.
TEST_F(CertificatePdfTest, AReadOnlyCertificatesFolderGivesTheExportMessageAndNoFile)
{
    // The part run as another user reads the program's forms from a copy:
    // the checkout may lie where others may not enter.
    QTemporaryDir program;
    // CPRGPFAD is then pointed at this copy, with the closing slash that the other folder settings
    // have too.
    ASSERT_TRUE(qvtest::copyTree(QStringLiteral(QV_SOURCE_DIR "/resources"), program.path()));
    SETGLOBAL(QStringLiteral("CPRGPFAD"), program.path() + QLatin1Char('/'));
    const CertificateChoice choice = classChoice("9a", 592, false, false);
    // The settings are read before the privileges are dropped, so that the run inside tests the
    // writing of the file and not the reading of the INI.
    const CertificatePrintSetup setup = certificateSetup();
    // 0555 lets everybody list and enter the folder and nobody write into it.
    ASSERT_EQ(::chmod(QFile::encodeName(pdfFolder()).constData(), 0555), 0);
    const auto ran = qvtest::runWithoutPrivileges({mData.path(), mMachine.path(), program.path()}, [&] {
        const CertificateCommandResult r = ZEUGNIS(choice, setup, mSink);
        EXPECT_EQ(r.outcome, CertificateCommandResult::Outcome::PrintFailed);
        EXPECT_EQ(r.print.code, report::kFormExportError);
        // A failed ASSERT leaves only the lambda, so the folder gets its write permission back in
        // any case.
        ASSERT_EQ(mUi.messages.size(), 1);
        EXPECT_EQ(mUi.messages[0].title, QStringLiteral("Hinweis"));
        EXPECT_EQ(mUi.messages[0].text, report::FORMERRORTEXT(-13, QStringLiteral("9a"), QString()));
    });
    ::chmod(QFile::encodeName(pdfFolder()).constData(), 0755);
    // The skip comes after the permissions are restored, for a machine on which the run could not
    // change its user.
    if (ran == qvtest::Privileges::Impossible)
        GTEST_SKIP() << "no unprivileged user";
    // Hidden files are listed too, so that a temporary file with a leading dot would be found.
    EXPECT_TRUE(QDir(pdfFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

namespace {

// The first word right of the first word label on page, on its line, up to
// maxX points.
std::optional<pdftools::Word> wordAfter(const QList<pdftools::Word> &words, int page, const QString &label,
                                       double maxX)
{
    // Only the first word equal to label counts. If nothing suitable stands to its right, the
    // search ends there and does not go on to a later occurrence of the label.
    for (const pdftools::Word &l : words) {
        if (l.page != page || l.text != label)
            continue;
        // Two words share a line when their middles lie less than 3 points apart. The result is
        // the first match in the order of the list, and maxX keeps the right half of the page out
        // of the search.
        for (const pdftools::Word &w : words)
            if (w.page == page && std::abs(w.box.center().y() - l.box.center().y()) < 3 && w.box.left() > l.box.right() &&
                w.box.right() < maxX)
                return w;
        return std::nullopt;
    }
    return std::nullopt;
}

// A point is 1/72 inch and an inch has 25.4 mm, so one millimetre is about 2.83 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

bool fontListed(const QStringList &fonts, const char *name)
{
    // The first column of a line is the font name. It is searched and not compared, because an
    // embedded subset has a prefix before its name, as in "ABCDEF+LiberationSerif".
    for (const QString &line : fonts)
        if (line.section(QLatin1Char(' '), 0, 0).contains(QLatin1String(name)))
            return true;
    return false;
}

} // namespace

TEST_F(CertificatePdfTest, FontAndAlignmentSettingsOverrideTheTemplate)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils and qpdf come with tools/setup";
    const QString base = QStringLiteral("Schulleiter=Dr. Maier\r\n");
    // The mark box of Englisch on the leaving certificate: 52 mm into the
    // text area (left margin 22 mm), 33 mm wide.
    const double boxLeft = (22 + 52) * kPointsPerMm;
    // The box runs from 74 mm to 107 mm, so its middle is at 90.5 mm, about 256.5 points. The
    // limit below is 107 mm as well, the right edge of the box, which keeps the search inside it.
    const double boxCentre = (22 + 52 + 33.0 / 2) * kPointsPerMm;
    const double middle = (22 + 85) * kPointsPerMm;
    struct Printed {
        pdftools::Word mark;
        QStringList fonts;
    };
    // Prints the class with the given [TEMP] lines and returns the place of one known mark with
    // the fonts of the file. Any step that fails gives no value, which each caller asserts before
    // it reads the result. The optional name keeps a picture of the pages.
    const auto print = [&](const QString &temp, const char *look = nullptr) -> std::optional<Printed> {
        writeIni(base + temp);
        const CertificateChoice choice = classChoice("9a", 592, false, false);
        if (ZEUGNIS(choice, certificateSetup(), mSink).outcome != CertificateCommandResult::Outcome::Printed)
            return std::nullopt;
        const QString pdf = pdfFolder() + choice.pdfFileName;
        if (look)
            keepImages(pdf, look);
        const auto words = pdftools::words(pdf);
        const auto fonts = pdftools::fonts(pdf);
        if (!words || !fonts || !pdftools::allFontsEmbedded(*fonts))
            return std::nullopt;
        // Paul Zander's English mark.
        int page = 0;
        // The order of the candidates is not taken for granted, so the page is found by the
        // surname.
        for (const pdftools::Word &w : *words)
            if (page == 0 && w.text == QLatin1String("Zander"))
                page = w.page;
        const auto mark = wordAfter(*words, page, QStringLiteral("Englisch"), middle);
        // The word is checked before its place is used, since measurements of another word would
        // mean nothing. ASSERT cannot be used in a lambda that returns a value, so the failure is
        // added by hand.
        if (!mark || mark->text != QLatin1String("befriedigend")) {
            ADD_FAILURE() << "English mark: " << (mark ? mark->text.toStdString() : std::string("none"));
            return std::nullopt;
        }
        return Printed{*mark, *fonts};
    };

    // The print without settings is the measure for the later ones: its mark begins at the left
    // edge of the box, within 1.5 points or about half a millimetre.
    const auto plain = print(QString());
    ASSERT_TRUE(plain.has_value());
    EXPECT_NEAR(plain->mark.box.left(), boxLeft, 1.5);
    EXPECT_TRUE(fontListed(plain->fonts, "LiberationSerif")) << plain->fonts.join('\n').toStdString();
    EXPECT_FALSE(fontListed(plain->fonts, "DejaVu"));

    // Marks centred, another installed face.
    const auto set = print(QStringLiteral("[TEMP]\r\nZentriert=1\r\nFontname=DejaVu Sans\r\n"), "zentriert");
    ASSERT_TRUE(set.has_value());
    EXPECT_NEAR(set->mark.box.center().x(), boxCentre, 1.5);
    // The centre alone would also fit a left-aligned word that fills the box. The shift of more
    // than 3 points shows that the word really moved.
    EXPECT_GT(set->mark.box.left(), boxLeft + 3);
    EXPECT_TRUE(fontListed(set->fonts, "DejaVuSans")) << set->fonts.join('\n').toStdString();
    EXPECT_FALSE(fontListed(set->fonts, "LiberationSerif")) << set->fonts.join('\n').toStdString();

    // A bigger size in the template's face: the mark grows by 13/11.
    const auto sized = print(QStringLiteral("[TEMP]\r\nFontsize=13\r\n"));
    ASSERT_TRUE(sized.has_value());
    // The template sets the marks at 11 points, so 13 makes them about 1.18 times as high and as
    // wide. Comparing ratios avoids depending on the measures of the font.
    EXPECT_NEAR(sized->mark.box.height() / plain->mark.box.height(), 13.0 / 11.0, 0.03);
    EXPECT_NEAR(sized->mark.box.width() / plain->mark.box.width(), 13.0 / 11.0, 0.03);
    EXPECT_NEAR(sized->mark.box.left(), boxLeft, 1.5);
    EXPECT_TRUE(fontListed(sized->fonts, "LiberationSerif"));

    // An office font prints in its Liberation twin; "0" is not centred.
    const auto office = print(QStringLiteral("[TEMP]\r\nZentriert=0\r\nFontname=Arial\r\n"));
    ASSERT_TRUE(office.has_value());
    EXPECT_NEAR(office->mark.box.left(), boxLeft, 1.5);
    EXPECT_TRUE(fontListed(office->fonts, "LiberationSans"));
    EXPECT_FALSE(fontListed(office->fonts, "LiberationSerif")) << office->fonts.join('\n').toStdString();

    // A face the system lacks and a size out of range leave the template's.
    const auto unusable = print(QStringLiteral("[TEMP]\r\nFontname=Gibt Es Nicht\r\nFontsize=500\r\n"));
    // Both settings are unusable, yet printing succeeds and the mark keeps its font, height and
    // place. The run neither fails nor takes a face of the system's choosing.
    ASSERT_TRUE(unusable.has_value());
    EXPECT_TRUE(fontListed(unusable->fonts, "LiberationSerif"));
    EXPECT_NEAR(unusable->mark.box.height(), plain->mark.box.height(), 0.5);
    EXPECT_NEAR(unusable->mark.box.left(), boxLeft, 1.5);
}

TEST_F(CertificatePdfTest, AMissingBirthDatePlaceOrSchoolYearLeavesNoStrayWords)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils and qpdf come with tools/setup";
    // Changes one field of one record directly in the table. The server is closed again each time,
    // so that the next certificate run finds the change stored.
    const auto change = [&](quint32 recno, const char *field, const QVariant &value) {
        dbf::DBSERVER server(dataFolder() + QStringLiteral("QVPW_HS.dbf"));
        ASSERT_TRUE(server.USED());
        ASSERT_TRUE(server.GOTO(recno));
        server.FIELDPUT(QString::fromLatin1(field), value);
        ASSERT_TRUE(server.CLOSE());
    };
    // Aylin Özdemir without a date, Ben Abel (nothing entered) with a date only.
    change(2, "GEB_DATUM", QVariant(QDate()));
    const CertificateChoice passed = classChoice("9a", 592, false, false);
    ASSERT_EQ(ZEUGNIS(passed, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    QString text = pdfText(pdfFolder() + passed.pdfFileName);
    EXPECT_TRUE(text.contains(QStringLiteral("geboren am 04.03.2010 in Ulm")));
    EXPECT_TRUE(text.contains(QStringLiteral("geboren in Stuttgart"))) << text.toStdString();
    // Checks that no "am" is left hanging before "in". The pattern allows any white space between
    // them, a line break included.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("geboren am\\s+in"))));

    // The leaving certificate is used because this candidate did not pass and would not appear on
    // the other one.
    const CertificateChoice notPassed = classChoice("9a", 592, true, false);
    ASSERT_EQ(ZEUGNIS(notPassed, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    text = pdfText(pdfFolder() + notPassed.pdfFileName);
    EXPECT_TRUE(text.contains(QStringLiteral("Ben Abel")));
    EXPECT_FALSE(text.contains(QStringLiteral("geboren"))) << "neither date nor place: no line";

    change(4, "GEB_DATUM", QDate(2009, 5, 6));
    ASSERT_EQ(ZEUGNIS(notPassed, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    text = pdfText(pdfFolder() + notPassed.pdfFileName);
    // Captures the rest of the line after the date. With a date but no place it must not go on
    // with "in" and nothing behind it.
    const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("geboren am 06.05.2009([^\\n]*)")).match(text);
    ASSERT_TRUE(line.hasMatch()) << text.toStdString();
    EXPECT_FALSE(line.captured(1).contains(QStringLiteral(" in"))) << line.captured(0).toStdString();

    // Without a school year in the settings the class stands alone.
    writeIni(QStringLiteral("Schulleiter=Dr. Maier\r\n"));
    // The settings are fetched again for this call, so the INI just written, which has no
    // Schuljahr entry, applies to it.
    ASSERT_EQ(ZEUGNIS(passed, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    text = pdfText(pdfFolder() + passed.pdfFileName);
    EXPECT_TRUE(text.contains(QStringLiteral("Klasse 9a")));
    EXPECT_FALSE(text.contains(QStringLiteral("Schuljahr")));
}

TEST_F(CertificatePdfTest, LongRemarksStayInsideTheirBoxAndAreCutVisibly)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils and qpdf come with tools/setup";
    // 2,000 characters of remarks and of activities with line breaks for Paul Zander.
    QString remarks;
    // Each line carries the length of the text before it: the first is "Bemerkung 0", the next two
    // are numbered 33 and 67. In the printed text one can see how far the remarks got.
    while (remarks.size() < 2000)
        remarks += QStringLiteral("Bemerkung %1 über das Schuljahr.\r\n").arg(remarks.size());
    remarks.truncate(2000);
    {
        dbf::DBSERVER server(dataFolder() + QStringLiteral("QVPW_HS.dbf"));
        ASSERT_TRUE(server.USED());
        ASSERT_TRUE(server.GOTO(1));
        server.FIELDPUT(QStringLiteral("BEMERKZEIL"), remarks);
        // The activities get the same text with "AG" for "Bemerkung", so that the words of the two
        // boxes can be told apart on the page.
        server.FIELDPUT(QStringLiteral("AGZEIL"), QString(remarks).replace(QStringLiteral("Bemerkung"), QStringLiteral("AG")));
        ASSERT_TRUE(server.CLOSE());
    }
    const CertificateChoice choice = classChoice("9a", 592, false, false);
    ASSERT_EQ(ZEUGNIS(choice, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    const QString pdf = pdfFolder() + choice.pdfFileName;
    EXPECT_EQ(pdftools::pageCount(pdf), 2) << "one page per candidate, nothing runs over";
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Bemerkung 0 über das Schuljahr.")));
    EXPECT_FALSE(text.contains(QStringLiteral("Bemerkung 1980")));
    // U+2026 is the ellipsis as one character. Both boxes are overfull, so each has to contribute
    // at least one.
    EXPECT_GE(text.count(QChar(0x2026)), 2) << "both boxes end with an ellipsis";
    // What is printed stays above the place and date.
    const auto words = pdftools::words(pdf);
    ASSERT_TRUE(words.has_value());
    int page = 0;
    // The long texts belong to one candidate only, so the first page with the word "Bemerkung" is
    // the one to measure.
    for (const pdftools::Word &w : *words)
        if (page == 0 && w.text == QLatin1String("Bemerkung"))
            page = w.page;
    // Positions grow downwards, so the lowest remark is the greatest bottom edge, and it has to be
    // smaller than the top edge of the place.
    double placeTop = 0, lowestRemark = 0;
    for (const pdftools::Word &w : *words) {
        if (w.page != page)
            continue;
        if (w.text == QLatin1String("Stuttgart,"))
            placeTop = w.box.top();
        if (w.text == QLatin1String("Bemerkung") || w.text == QLatin1String("AG"))
            lowestRemark = std::max(lowestRemark, w.box.bottom());
    }
    // Still 0 would mean that the place was not found on this page, and the comparison below would
    // say nothing.
    ASSERT_GT(placeTop, 0);
    EXPECT_LT(lowestRemark, placeTop);
}

// The subject rows and the place and date line as the PDF reads: the elective
// once, the profile subject with its own word, the project exam with the
// word of its mark, "---" for a second language the candidate does not
// take, and place and date of issue together.
TEST_F(CertificatePdfTest, RowsOfElectiveProfileProjectAndLanguageReadRight)
{
    ASSERT_TRUE(havePoppler()) << "poppler-utils and qpdf come with tools/setup";
    // The place and the date of issue come from two entries here, while the other tests have both
    // in OrtDatum. On the page they must read "Stuttgart, 15.07.2026".
    writeIni(QStringLiteral("Zeugnisdatum=15.07.2026\r\nOrtDatum=Stuttgart\r\nSchuljahr=2025/2026\r\n"));
    {
        dbf::DBSERVER server(dataFolder() + QStringLiteral("QVPW_HS.dbf"));
        ASSERT_TRUE(server.USED());
        ASSERT_TRUE(server.GOTO(1));  // Paul Zander: Technik, profile subject "Technik Profil"
        // The elective's word is stored twice, in XWP and XTE, and may appear only once. XPRO is
        // the word of the profile subject, while the project exam takes its word from the mark in
        // HPRO: 1 has to print as "sehr gut" although XPRO says "gut".
        server.FIELDPUT(QStringLiteral("XWP"), QStringLiteral("ausreichend"));
        server.FIELDPUT(QStringLiteral("XTE"), QStringLiteral("ausreichend"));
        server.FIELDPUT(QStringLiteral("XPRO"), QStringLiteral("gut"));
        server.FIELDPUT(QStringLiteral("HPRO"), QStringLiteral("1"));
        // An emptied XFRZ has to print as "---" in the row of the second language.
        server.FIELDPUT(QStringLiteral("XFRZ"), QString());
        server.FIELDPUT(QStringLiteral("XGDG"), QStringLiteral("mangelhaft"));
        ASSERT_TRUE(server.CLOSE());
    }
    const CertificateChoice choice = classChoice("9a", 592, false, false);
    ASSERT_EQ(ZEUGNIS(choice, certificateSetup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
    const QString text = pdfText(pdfFolder() + choice.pdfFileName);
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QString zander;
    // The rows are looked for on this candidate's page only, since the other pages have the same
    // labels.
    for (const QString &page : pages)
        if (page.contains(QStringLiteral("Paul Zander")))
            zander = page;
    ASSERT_FALSE(zander.isEmpty()) << text.toStdString();
    // The gap between the label and its word varies with the layout, hence the \s+. In the second
    // pattern "gut" has to follow the label directly, so "sehr gut" would not match.
    for (const char *row : {"Wahlpflichtfach Technik\\s+ausreichend", "Profilfach Technik Profil\\s+gut\\b",
                            "Projektprüfung\\s+sehr gut", "Zweite Fremdsprache B1\\s+---",
                            "Stuttgart, 15\\.07\\.2026"})
        EXPECT_TRUE(zander.contains(QRegularExpression(QString::fromUtf8(row)))) << row << "\n"
                                                                                   << zander.toStdString();
    // The key of the mark words at the foot ("ausreichend (4)") aside.
    zander.remove(QRegularExpression(QStringLiteral("\\w+ \\(\\d\\)")));
    EXPECT_EQ(zander.count(QStringLiteral("ausreichend")), 1) << "the elective once";
    // XGDG was set to a word that no other field of this record was given in the test, so that it
    // would be noticed if it reached the page.
    EXPECT_FALSE(zander.contains(QStringLiteral("mangelhaft"))) << "never the word of the overall average";
}
