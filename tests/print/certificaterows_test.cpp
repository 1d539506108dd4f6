// The subject rows of the laid-out certificates, read from the layout step's
// positioned items: for a candidate of each elective and for a
// Gemeinschaftsschule candidate with a profile subject, which rows of the
// right-hand column appear and which word each shows, against the mark fields
// of the candidate; the line of place and date on all three forms; the
// sentence of the Abgangszeugnis by result status; and the class runs, which
// leave out candidates still to sit the make-up date or withdrawn.
#include "print/certificaterun.h"
#include "print/certificateworkfile.h"

#include "certificatefolder.h"
#include "domain/markvalues.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <cmath>

using namespace print;
using certtest::Candidate;
using certtest::CertificateFolderTest;

namespace {

// One laid-out certificate: its text items and its lines.
struct Sheet {
    QList<report::Item> items;
    QList<report::Item> lines;

    struct Row {
        double y;
        QString label, word;
        friend bool operator==(const Row &, const Row &) = default;
    };
    // The rows of a subject column, top down: each label at labelX (a
    // wrapped label joined with blanks) with the word at wordX beside it,
    // between the heading of the subjects and the average (y on the paper).
    QList<Row> column(double labelX, double wordX, double from = 14 + 118, double to = 14 + 195) const
    {
        QList<Row> rows;
        for (const report::Item &label : items) {
            if (std::abs(label.rect.x() - labelX) > 0.01 || label.rect.y() < from || label.rect.y() >= to)
                continue;
            if (!rows.isEmpty() && label.rect.y() - rows.last().y < 4) {
                rows.last().label += QLatin1Char(' ') + label.text;
                continue;
            }
            QString word = QStringLiteral("<leer>");
            for (const report::Item &w : items)
                if (std::abs(w.rect.x() - wordX) < 0.01 && std::abs(w.rect.y() - label.rect.y()) < 0.01)
                    word = w.text;
            rows.append({label.rect.y(), label.text, word});
        }
        return rows;
    }
    // The tops of the lines starting at x.
    QList<double> linesAt(double x) const
    {
        QList<double> out;
        for (const report::Item &l : lines)
            if (std::abs(l.rect.left() - x) < 0.01)
                out << l.rect.top();
        return out;
    }
    double top(const QString &text) const
    {
        for (const report::Item &i : items)
            if (i.text == text)
                return i.rect.y();
        return -1;
    }

    QString surname;

    // The rows of the right-hand subject column (label at x 88, word at x
    // 138 of the form, after the left margin): label -> word. A label that
    // wraps is joined with blanks.
    QMap<QString, QString> rightColumn(double leftMargin) const
    {
        QMap<QString, QString> rows;
        const double labelX = leftMargin + 88;
        const double wordX = leftMargin + 138;
        for (const report::Item &label : items) {
            if (std::abs(label.rect.x() - labelX) > 0.01)
                continue;
            // A continuation line of a wrapped label belongs to the row above.
            bool continuation = false;
            for (const report::Item &other : items)
                if (&other != &label && std::abs(other.rect.x() - labelX) < 0.01 &&
                    other.rect.y() < label.rect.y() && label.rect.y() - other.rect.y() < 4)
                    continuation = true;
            if (continuation)
                continue;
            QString text = label.text;
            for (const report::Item &more : items)
                if (&more != &label && std::abs(more.rect.x() - labelX) < 0.01 && more.rect.y() > label.rect.y() &&
                    more.rect.y() - label.rect.y() < 4)
                    text += QLatin1Char(' ') + more.text;
            QString word = QStringLiteral("<leer>");
            for (const report::Item &w : items)
                if (std::abs(w.rect.x() - wordX) < 0.01 && std::abs(w.rect.y() - label.rect.y()) < 0.01)
                    word = w.text;
            rows.insert(text.trimmed(), word);
        }
        return rows;
    }

    bool has(const QString &text) const
    {
        for (const report::Item &i : items)
            if (i.text == text)
                return true;
        return false;
    }
    bool contains(const QString &part) const
    {
        for (const report::Item &i : items)
            if (i.text.contains(part))
                return true;
        return false;
    }
};

class SheetSink final : public report::FormSink {
public:
    const report::TextMeasurer &measurer() const override { return mMeasurer; }
    bool available(report::FormOutput) const override { return true; }
    bool progress(const QString &, int) override { return true; }
    int deliver(const report::DisplayList &pages, report::FormOutput, const QString &) override
    {
        sheets.clear();
        for (const report::Page &page : pages.pages) {
            Sheet s;
            for (const report::Item &item : page.items) {
                if (item.kind == report::Item::Kind::Text)
                    s.items.append(item);
                else if (item.kind == report::Item::Kind::Line)
                    s.lines.append(item);
            }
            sheets.append(s);
        }
        return 0;
    }
    QList<Sheet> sheets;

private:
    report::FixedWidthMeasurer mMeasurer;
};

using Fields = QList<std::pair<QString, QVariant>>;

Candidate candidate(const char *klasse, const char *surname, double profile, Fields more)
{
    Candidate c{QString::fromUtf8(klasse), {}};
    c.fields = {{"ZUNAME_S", QString::fromUtf8(surname)}, {"VORNAME_S", "Kim"},
                {"PROFIL_ID", profile},                   {"BESTANDEN", true},
                {"RANGSTATUS", 1.0},                      {"ID_KLASSE", QString::fromUtf8(klasse) == "9" ? 2.0 : 1.0},
                {"XDEUTSCH", "gut"},                      {"XMATHE", "gut"},
                {"XENGLISCH", "gut"},                     {"XGDG", "ausreichend"}};
    c.fields += more;
    return c;
}

QString text(const Candidate &c, const char *field)
{
    for (const auto &[name, value] : c.fields)
        if (name == QLatin1String(field))
            return value.toString().trimmed();
    return QString();
}

class CertificateRowsTest : public CertificateFolderTest {
protected:
    void replaceCandidates(const QList<Candidate> &list)
    {
        QDir dir(mData.path());
        for (const QString &f : dir.entryList({QStringLiteral("QVPW_HS.*")}, QDir::Files))
            if (!f.endsWith(QLatin1String(".INI"), Qt::CaseInsensitive)) {
                ASSERT_TRUE(dir.remove(f)) << f.toStdString();
            }
        certtest::writeCandidates(mData.path(), list);
    }
    CertificatePrintSetup setup() const
    {
        CertificatePrintSetup s;
        s.workFolder = machineFolder();
        s.dataFolder = dataFolder();
        s.formFolder = dataFolder() + QStringLiteral("Formulare/");
        s.shippedFolder = QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare");
        s.pdfFolder = dataFolder();
        s.byBestand1 = false;
        return s;
    }
    static CertificateChoice choice(const char *recipient, int course, bool abgang, bool supplement = false,
                                    quint32 recno = 0)
    {
        CertificateChoice c;
        c.recipient = QString::fromUtf8(recipient);
        c.bildungsgangId = course;
        c.code = certificateCode(course, abgang, false, supplement);
        c.currentRecno = recno;
        return c;
    }
    // The sheets of a run, keyed by surname.
    QMap<QString, Sheet> run(const CertificateChoice &c, const QStringList &surnames)
    {
        QMap<QString, Sheet> out;
        const CertificateCommandResult r = ZEUGNIS(c, setup(), mSink);
        EXPECT_EQ(r.outcome, CertificateCommandResult::Outcome::Printed);
        for (const Sheet &s : mSink.sheets)
            for (const QString &name : surnames)
                if (s.contains(QStringLiteral("Kim ") + name))
                    out.insert(name, s);
        return out;
    }
    static constexpr double kLeftMargin = 22;  // hs_abschluss.crd and HS_Abgang.crd

    SheetSink mSink;
};

} // namespace

// For each elective and for a profile subject: the rows that appear in the
// right-hand column beside Biologie ... Sport, and the word of each, taken
// from the candidate's fields: Wahlpflichtfach XWP, Profilfach XPRO (only
// with a profile subject, "---" without a mark), Zweite Fremdsprache XFRZ
// ("---" without one), Projektprüfung the word of HPRO ("---" without one).
TEST_F(CertificateRowsTest, EveryElectiveAndProfileShowsItsOwnWordInEachRow)
{
    const QList<Candidate> list = {
        candidate("9a", "Technik", 9793,
                  {{"PROFIL", "Technik"}, {"XWP", "gut"}, {"XTE", "gut"}, {"XPRO", "---"}, {"HPRO", "2"}}),
        candidate("9a", "Aesalt", 26585,
                  {{"PROFIL", "Alltagskultur, Ernährung, Soziales"}, {"XWP", "befriedigend"},
                   {"XAES", "befriedigend"}, {"HPRO", "3"}}),
        candidate("9a", "Aesneu", 210001,
                  {{"PROFIL", "AES"}, {"XWP", "sehr gut"}, {"XAES", "sehr gut"}, {"XPRO", "---"}}),
        candidate("9a", "Franz", 9211,
                  {{"PROFIL", "Französisch"}, {"XWP", "ungenügend"}, {"XFRZ", "ungenügend"}, {"SPRACHE2", "A1"},
                   {"HPRO", "1"}, {"XGDG", "ausreichend"}}),
        candidate("9a", "Sportler", 210002,
                  {{"PROFIL", "Sport"}, {"XWP", "gut"}, {"HPRO", "4"}}),
        candidate("9", "Gemein", 9793,
                  {{"SCHULART", "7"}, {"PROFIL", "Technik"}, {"XWP", "mangelhaft"}, {"XTE", "mangelhaft"},
                   {"PROFFACH", "Naturwissenschaft und Technik"}, {"XPRO", "gut"}, {"HPRO", "5"}}),
        candidate("9", "Ohnenote", 210001,
                  {{"SCHULART", "7"}, {"PROFIL", "AES"}, {"XWP", "gut"}, {"XAES", "gut"}, {"PROFFACH", "Sport"},
                   {"HPRO", "6"}}),
    };
    replaceCandidates(list);
    const struct {
        const char *surname;
        QMap<QString, QString> rows;  // label -> word, as printed
    } expected[] = {
        {"Technik",
         {{"Wahlpflichtfach Technik", "gut"}, {"Zweite Fremdsprache", "---"}, {"Projektprüfung", "gut"}}},
        {"Aesalt",
         {{"Wahlpflichtfach Alltagskultur, Ernährung, Soziales", "befriedigend"}, {"Zweite Fremdsprache", "---"},
          {"Projektprüfung", "befriedigend"}}},
        {"Aesneu", {{"Wahlpflichtfach AES", "sehr gut"}, {"Zweite Fremdsprache", "---"}, {"Projektprüfung", "---"}}},
        {"Franz",
         {{"Wahlpflichtfach Französisch", "ungenügend"}, {"Zweite Fremdsprache A1", "ungenügend"},
          {"Projektprüfung", "sehr gut"}}},
        {"Sportler", {{"Wahlpflichtfach Sport", "gut"}, {"Zweite Fremdsprache", "---"}, {"Projektprüfung", "ausreichend"}}},
        {"Gemein",
         {{"Wahlpflichtfach Technik", "mangelhaft"}, {"Profilfach Naturwissenschaft und Technik", "gut"},
          {"Zweite Fremdsprache", "---"}, {"Projektprüfung", "mangelhaft"}}},
        {"Ohnenote",
         {{"Wahlpflichtfach AES", "gut"}, {"Profilfach Sport", "---"}, {"Zweite Fremdsprache", "---"},
          {"Projektprüfung", "ungenügend"}}},
    };
    const QStringList surnames{"Technik", "Aesalt", "Aesneu", "Franz", "Sportler", "Gemein", "Ohnenote"};
    QMap<QString, Sheet> sheets = run(choice("9a", 592, false), surnames);
    sheets.insert(run(choice("9", 9291, false), surnames));
    ASSERT_EQ(sheets.size(), 7);

    for (const auto &e : expected) {
        const QString surname = QString::fromUtf8(e.surname);
        SCOPED_TRACE(e.surname);
        QMap<QString, QString> rows = sheets.value(surname).rightColumn(kLeftMargin);
        for (const char *fixed : {"Biologie", "Musik", "Bildende Kunst", "Sport", "Informatik"})
            EXPECT_EQ(rows.remove(QString::fromUtf8(fixed)), 1) << fixed;
        EXPECT_EQ(rows, e.rows);

        // The same words follow from the candidate's mark fields.
        const Candidate *c = nullptr;
        for (const Candidate &one : list)
            if (text(one, "ZUNAME_S") == surname)
                c = &one;
        ASSERT_NE(c, nullptr);
        for (auto it = e.rows.begin(); it != e.rows.end(); ++it) {
            QString want;
            if (it.key().startsWith(QLatin1String("Wahlpflichtfach")))
                want = text(*c, "XWP");
            else if (it.key().startsWith(QLatin1String("Profilfach")))
                want = text(*c, "XPRO");
            else if (it.key().startsWith(QLatin1String("Zweite Fremdsprache")))
                want = text(*c, "XFRZ");
            else
                want = domain::markWord(domain::wholeMarkValue(text(*c, "HPRO")));
            EXPECT_EQ(it.value(), want.isEmpty() ? QStringLiteral("---") : want) << qPrintable(it.key());
        }
    }
}

// Place and date of issue on all three forms: both with a comma, the date
// alone without a place, the place alone when it already holds a date.
TEST_F(CertificateRowsTest, PlaceAndDateOfIssueOnAllThreeForms)
{
    const struct {
        const char *setup;
        const char *line;
    } settings[] = {
        {"Zeugnisdatum=15.07.2026\r\nOrtDatum=Stuttgart\r\n", "Stuttgart, 15.07.2026"},
        {"Zeugnisdatum=15.07.2026\r\n", "Datum: 15.07.2026"},
        {"Zeugnisdatum=15.07.2026\r\nOrtDatum=Stuttgart, 24.07.2026\r\n", "Stuttgart, 24.07.2026"},
    };
    const struct {
        const char *form;
        CertificateChoice choice;
        const char *surname;
    } forms[] = {
        {"Abschlusszeugnis", choice("9a", 592, false), "Zander"},
        {"Abgangszeugnis", choice("9a", 592, true), "Abel"},
        {"Beiblatt", choice("9", 9291, false, true), "Zander"},
    };
    for (const auto &s : settings) {
        writeIni(QString::fromUtf8(s.setup));
        for (const auto &f : forms) {
            SCOPED_TRACE(std::string(f.form) + " / " + s.line);
            ASSERT_EQ(ZEUGNIS(f.choice, setup(), mSink).outcome, CertificateCommandResult::Outcome::Printed);
            ASSERT_FALSE(mSink.sheets.isEmpty());
            const Sheet &sheet = mSink.sheets.first();
            EXPECT_TRUE(sheet.has(QString::fromUtf8(s.line)));
            // The date never twice, the place never without its date.
            int dates = 0;
            for (const report::Item &i : sheet.items)
                dates += i.text.count(QStringLiteral(".07.2026"));
            EXPECT_EQ(dates, 1);
            EXPECT_FALSE(sheet.has(QStringLiteral("Stuttgart")));
        }
    }
}

// The Abgangszeugnis says "nicht bestanden" only for a failed result; for an
// open result, the make-up date or a withdrawal the line stays empty.
TEST_F(CertificateRowsTest, AbgangszeugnisSentenceOnlyForAFailedResult)
{
    const QList<Candidate> list = {
        candidate("9a", "Offen", 9793, {{"RANGSTATUS", 0.0}, {"BESTANDEN", false}}),
        candidate("9a", "Durchgefallen", 9793, {{"RANGSTATUS", 2.0}, {"BESTANDEN", false}}),
        candidate("9a", "Nachtermin", 9793, {{"RANGSTATUS", 3.0}, {"BESTANDEN", false}}),
        candidate("9a", "Zurueck", 9793, {{"RANGSTATUS", 4.0}, {"BESTANDEN", false}, {"RUECKTRITT", true}}),
    };
    replaceCandidates(list);
    const QString sentence = QStringLiteral("Die Hauptschulabschlussprüfung wurde nicht bestanden.");
    const struct {
        quint32 recno;
        const char *surname;
        bool sentence;
    } cases[] = {{1, "Offen", false}, {2, "Durchgefallen", true}, {3, "Nachtermin", false}, {4, "Zurueck", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.surname);
        // Each chosen by hand, as the class run leaves out status 3 and 4.
        const QMap<QString, Sheet> sheets =
            run(choice("aktueller Schüler", 592, true, false, c.recno), {QString::fromUtf8(c.surname)});
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_EQ(sheets.first().has(sentence), c.sentence);
        EXPECT_TRUE(sheets.first().has(QStringLiteral("Abgangszeugnis")));
    }
    // The class run: open and failed only.
    const QMap<QString, Sheet> sheets =
        run(choice("9a", 592, true), {"Offen", "Durchgefallen", "Nachtermin", "Zurueck"});
    EXPECT_EQ(sheets.keys(), (QStringList{"Durchgefallen", "Offen"}));
    EXPECT_TRUE(sheets.value(QStringLiteral("Durchgefallen")).has(sentence));
    EXPECT_FALSE(sheets.value(QStringLiteral("Offen")).has(sentence));
}

// Class runs of the Abschluss- and Abgangszeugnis leave out candidates with
// a status of 3 or more, whatever BESTANDEN says so far: no certificate
// before the make-up exam. The supplement and a candidate chosen by hand are
// printed as chosen.
TEST_F(CertificateRowsTest, ClassRunsLeaveOutTheMakeUpDateAndWithdrawals)
{
    replaceCandidates({
        candidate("9a", "Fertig", 9793, {}),
        candidate("9a", "Nachtermin", 9793, {{"RANGSTATUS", 3.0}, {"BESTANDEN", true}}),
        candidate("9a", "Vonhand", 9793, {{"RANGSTATUS", 5.0}, {"BESTANDEN", true}}),
        candidate("9a", "Nachfail", 9793, {{"RANGSTATUS", 3.0}, {"BESTANDEN", false}}),
        candidate("9a", "Durch", 9793, {{"RANGSTATUS", 2.0}, {"BESTANDEN", false}}),
        candidate("9", "Gms", 9793, {{"RANGSTATUS", 3.0}, {"BESTANDEN", true}}),
    });
    auto who = [this](const CertificateChoice &c) {
        QStringList names;
        for (const Record &r : certificateCandidates(dataFolder(), c, certificateRow(c.code)))
            names << textOf(r, QStringLiteral("ZUNAME_S"));
        return names;
    };
    EXPECT_EQ(who(choice("9a", 592, false)), QStringList{"Fertig"});
    EXPECT_EQ(who(choice("9a", 592, true)), QStringList{"Durch"});
    EXPECT_EQ(who(choice("9", 9291, false, true)), QStringList{"Gms"});
    EXPECT_EQ(who(choice("aktueller Schüler", 592, false, false, 2)), QStringList{"Nachtermin"});
    // Nobody left of class 9 for the Abschlusszeugnis: the message, no run.
    mUi.messages.clear();
    EXPECT_EQ(ZEUGNIS(choice("9", 9291, false), setup(), mSink).outcome,
              CertificateCommandResult::Outcome::NoCandidates);
    ASSERT_EQ(mUi.messages.size(), 1);
    EXPECT_EQ(mUi.messages[0].text, noCertificateCandidatesText());
}

namespace {

const char kLevels[] = "\r\n[Sprachniveau]\r\nE_1=A2\r\nE_2=B1\r\nF_1=A1\r\nF_2=A2\r\nS_1=A1\r\nS_2=A2\r\n";

// Candidates of one class for the language, religion and profile rows:
// surname -> what their certificate states.
struct Expected {
    const char *surname;
    QStringList levels;     // the level lines, top down
    QString firstLeftRow;   // "label|word" of the first row of the left column
    int leftRows;           // rows of the left column
};

QList<Candidate> ownSubjectCandidates(bool passed)
{
    const Fields result = {{"BESTANDEN", passed}, {"RANGSTATUS", passed ? 1.0 : 2.0}};
    auto c = [&](const char *surname, double profile, Fields more) {
        return candidate("9a", surname, profile, more + result);
    };
    return {
        c("Englisch", 9793, {{"SPRACHE1", "Englisch"}, {"RELUNT_ID", 1.0}, {"XRELIGION", "gut"}, {"XETHIK", "---"}}),
        c("Befreit", 9793, {{"SPRACHE1", "Englisch"}, {"NO_ENGLISH", true}, {"RELUNT_ID", 1.0}, {"XRELIGION", "gut"}}),
        c("Franz", 9211,
          {{"SPRACHE1", "Englisch"}, {"SPRACHE2", "Französisch"}, {"PROFIL", "Französisch"}, {"XWP", "gut"},
           {"XFRZ", "gut"}, {"RELUNT_ID", 1.0}, {"XRELIGION", "befriedigend"}}),
        c("Ohne", 9793, {{"SPRACHE1", "Englisch"}, {"RELUNT_ID", 9806.0}, {"RELUNTER", "kE"},
                         {"XRELIGION", "---"}, {"XETHIK", "---"}}),
        c("Ethik", 9793, {{"SPRACHE1", "Englisch"}, {"RELUNT_ID", 9685.0}, {"RELUNTER", "Ethik"},
                          {"XRELIGION", "---"}, {"XETHIK", "sehr gut"}}),
    };
}

const QString kEnglishLevel = QStringLiteral("Sprachniveau Englisch (GER): A2 B1");
const QString kFrenchLevel = QStringLiteral("Sprachniveau Französisch (GER): A1 A2");

const Expected kOwnSubjects[] = {
    {"Englisch", {kEnglishLevel}, "Religionslehre|gut", 10},
    {"Befreit", {}, "Religionslehre|gut", 10},
    {"Franz", {kEnglishLevel, kFrenchLevel}, "Religionslehre|befriedigend", 10},
    {"Ohne", {kEnglishLevel}, "Deutsch|gut", 9},
    {"Ethik", {kEnglishLevel}, "Ethik|sehr gut", 10},
};

} // namespace

// Both certificate forms as shipped: a language level only for a language
// the candidate takes, neither a religion nor an ethics row for a candidate
// who has neither ("kE"), and no empty row anywhere: the rows of each
// subject column and the level lines follow each other without a gap, and
// every underline belongs to a row.
TEST_F(CertificateRowsTest, ShippedFormsStateOnlyTheCandidatesOwnLanguagesAndSubjects)
{
    writeIni(QString::fromLatin1(kLevels));
    const struct {
        const char *form;
        bool passed;
        bool abgang;
        double levelTop;  // the first level line on the form
    } forms[] = {{"Abschlusszeugnis", true, false, 203}, {"Abgangszeugnis", false, true, 196}};
    constexpr double top = 14;  // top margin of both forms
    QStringList surnames;
    for (const Expected &e : kOwnSubjects)
        surnames << QString::fromUtf8(e.surname);
    for (const auto &f : forms) {
        replaceCandidates(ownSubjectCandidates(f.passed));
        const QMap<QString, Sheet> sheets = run(choice("9a", 592, f.abgang), surnames);
        ASSERT_EQ(sheets.size(), 5) << f.form;
        for (const Expected &e : kOwnSubjects) {
            SCOPED_TRACE(std::string(f.form) + " / " + e.surname);
            const Sheet &sheet = sheets.value(QString::fromUtf8(e.surname));
            // The level lines, one under the other from the first place on.
            QStringList levels;
            for (const report::Item &i : sheet.items)
                if (i.text.startsWith(QLatin1String("Sprachniveau")))
                    levels << i.text;
            EXPECT_EQ(levels, e.levels);
            for (int k = 0; k < levels.size(); ++k)
                EXPECT_DOUBLE_EQ(sheet.top(levels[k]), top + f.levelTop + 4.5 * k) << qPrintable(levels[k]);
            EXPECT_DOUBLE_EQ(sheet.top(QStringLiteral("Bemerkungen:")), top + f.levelTop + 4.5 * levels.size() + 0.5);
            EXPECT_FALSE(sheet.contains(QStringLiteral("Spanisch")));

            // Left column: no religion or ethics row for "kE", rows without a gap.
            const QList<Sheet::Row> left = sheet.column(kLeftMargin, kLeftMargin + 52);
            ASSERT_EQ(left.size(), e.leftRows);
            EXPECT_EQ(left.first().label + QLatin1Char('|') + left.first().word, e.firstLeftRow);
            int religionOrEthics = 0;
            QList<double> underlines;
            for (int k = 0; k < left.size(); ++k) {
                EXPECT_DOUBLE_EQ(left[k].y, top + 120 + 7.5 * k) << qPrintable(left[k].label);
                religionOrEthics += left[k].label.startsWith(QLatin1String("Religion")) || left[k].label == QLatin1String("Ethik");
                underlines << left[k].y + 5;
            }
            EXPECT_EQ(religionOrEthics, e.leftRows - 9);
            EXPECT_EQ(sheet.linesAt(kLeftMargin + 52), underlines);

            // Right column: no Profilfach without a profile subject, no gap
            // before "Zweite Fremdsprache".
            const QList<Sheet::Row> right = sheet.column(kLeftMargin + 88, kLeftMargin + 138);
            ASSERT_EQ(right.size(), 8);
            underlines.clear();
            for (int k = 0; k < right.size(); ++k) {
                EXPECT_DOUBLE_EQ(right[k].y, top + 120 + 7.5 * k) << qPrintable(right[k].label);
                EXPECT_FALSE(right[k].label.startsWith(QLatin1String("Profilfach")));
                underlines << right[k].y + 5;
            }
            EXPECT_TRUE(right[5].label.startsWith(QLatin1String("Zweite Fremdsprache"))) << qPrintable(right[5].label);
            EXPECT_EQ(sheet.linesAt(kLeftMargin + 138), underlines);
        }
    }
}

namespace {

// The shipped form as a school changes it in the designer: its own words and
// a smaller font for the level lines, which it moves to the right half of
// the page.
QByteArray schoolChangedForm(const QString &shipped)
{
    QFile file(shipped);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject form = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray sheets = form.value(QStringLiteral("sheet")).toArray();
    QJsonObject card = sheets.first().toObject();
    QJsonArray elements;
    for (const QJsonValue v : card.value(QStringLiteral("elements")).toArray()) {
        QJsonObject e = v.toObject();
        QString text = e.value(QStringLiteral("text")).toString();
        const QString condition = e.value(QStringLiteral("if")).toString();
        if (text.startsWith(QLatin1String("Sprachniveau ")) || condition.startsWith(QLatin1String("Sprachniveau."))) {
            text.replace(QStringLiteral("Sprachniveau Englisch (GER): "), QStringLiteral("Niveau Englisch: "));
            text.replace(QStringLiteral("Sprachniveau Französisch (GER): "), QStringLiteral("Niveau Französisch: "));
            text.replace(QStringLiteral("Sprachniveau Spanisch (GER): "), QStringLiteral("Niveau Spanisch: "));
            e.insert(QStringLiteral("x"), 88);
            e.insert(QStringLiteral("w"), 82);
            if (e.value(QStringLiteral("type")).toString() == QLatin1String("text"))
                e.insert(QStringLiteral("font"), QStringLiteral("small"));
        }
        if (text == QLatin1String("Religionslehre"))
            text = QStringLiteral("Religion");
        if (e.contains(QStringLiteral("text")))
            e.insert(QStringLiteral("text"), text);
        elements.append(e);
    }
    card.insert(QStringLiteral("elements"), elements);
    sheets.replace(0, card);
    form.insert(QStringLiteral("sheet"), sheets);
    return QJsonDocument(form).toJson();
}

} // namespace

// A form the school changed itself: the variables carry the rules, so its
// rows, wherever the school put them and whatever they say, state no level
// of a language not taken and no religion or ethics row for "kE", and its
// rows still close up.
TEST_F(CertificateRowsTest, ASchoolsOwnFormStatesOnlyTheCandidatesOwnLanguagesAndSubjects)
{
    writeIni(QString::fromLatin1(kLevels));
    QDir(dataFolder()).mkpath(QStringLiteral("Formulare"));
    const QByteArray form =
        schoolChangedForm(QStringLiteral(QV_SOURCE_DIR "/resources/000/Formulare/hs_abschluss.crd"));
    ASSERT_FALSE(form.isEmpty());
    QFile own(dataFolder() + QStringLiteral("Formulare/hs_abschluss.crd"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(form);
    own.close();
    replaceCandidates(ownSubjectCandidates(true));
    QStringList surnames;
    for (const Expected &e : kOwnSubjects)
        surnames << QString::fromUtf8(e.surname);
    const QMap<QString, Sheet> sheets = run(choice("9a", 592, false), surnames);
    ASSERT_EQ(sheets.size(), 5);
    constexpr double top = 14;
    for (const Expected &e : kOwnSubjects) {
        SCOPED_TRACE(e.surname);
        const Sheet &sheet = sheets.value(QString::fromUtf8(e.surname));
        QStringList levels;
        for (const report::Item &i : sheet.items)
            if (i.text.startsWith(QLatin1String("Niveau ")))
                levels << i.text;
        QStringList want;
        for (QString l : e.levels)
            want << l.replace(QStringLiteral("Sprachniveau "), QStringLiteral("Niveau ")).remove(QStringLiteral(" (GER)"));
        EXPECT_EQ(levels, want);
        for (int k = 0; k < levels.size(); ++k)
            EXPECT_DOUBLE_EQ(sheet.top(levels[k]), top + 203 + 4.5 * k) << qPrintable(levels[k]);
        const QList<Sheet::Row> left = sheet.column(kLeftMargin, kLeftMargin + 52);
        ASSERT_EQ(left.size(), e.leftRows);
        QString first = QString(e.firstLeftRow).replace(QStringLiteral("Religionslehre"), QStringLiteral("Religion"));
        EXPECT_EQ(left.first().label + QLatin1Char('|') + left.first().word, first);
        for (int k = 0; k < left.size(); ++k)
            EXPECT_DOUBLE_EQ(left[k].y, top + 120 + 7.5 * k) << qPrintable(left[k].label);
    }
}
