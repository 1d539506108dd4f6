/*
 * Turns a message with placeholders into the text for one candidate. PERSONALISIEREN wraps the
 * candidates table and the exam plan in callbacks; personalise then replaces the single-field
 * placeholders first and the blocks after them, each block built by a function of its own. The
 * mark tables at the top fix which lines a block can hold and in what order. An absent field
 * arrives as an invalid QVariant, which turns into empty text, 0 or false instead of an error.
 */
#include "mail/placeholders.h"

#include "examplan/planstore.h"
#include "examplan/slottimes.h"
#include "platform/dbf/dbserver.h"
#include "ui/core/numberformat.h"

namespace mail {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kGap = QStringLiteral("   ");

// field is a column name in plain ASCII, label the UTF-8 text printed beside the mark.
struct MarkLine {
    const char *field;
    const char *label;
};

// Year marks: every line, always.
const MarkLine kYearMarks[] = {
    {"RELJ", "Religionslehre"},
    {"ETHJ", "Ethik"},
    {"DEUJ", "Deutsch"},
    {"ENGJ", "1. Fremdsprache"},
    {"MATJ", "Mathematik"},
    {"GES", "Geschichte"},
    {"GEO", "Geographie"},
    {"GK", "Gemeinschaftskunde"},
    {"WBS", "Wirtschaft / Berufs und Studienorientierung"},
    {"PROFJ", "Profilfach"},
    {"INF", "Wahlfach Informatik"},
    {"PHY", "Physik"},
    {"CH", "Chemie"},
    {"BIO", "Biologie"},
    {"MUS", "Musik"},
    {"BK", "Bildende Kunst"},
    {"SPO", "Sport"},
    {"TE", "WPF Technik"},
    {"AES", "WPF Alltagskultur, Ernährung, Spziales"},
    {"FRZ", "WPF 2. Fremdsprache"},
    {"WPF_SPORT", "WPF Sport"},
};

// Written exam marks: only above 0.
const MarkLine kWrittenMarks[] = {
    {"DEUS", "Deutsch"},
    {"ENGS", "1. Fremdsprache"},
    {"MATS", "Mathematik"},
    {"WPF_SPOS", "WPF Sport"},
};

// Final marks; a null field stands for the empty line.
struct FinalLine {
    const char *field;
    const char *label;
    // False limits the line to marks whose finalMarkValue is above 0, so an empty optional subject
    // leaves no line.
    bool always;
};
const FinalLine kFinalMarks[] = {
    {"HDEUTSCH", "Deutsch", true},
    {"HENGLISCH", "1. Fremdsprache", true},
    {"HMATHE", "Mathematik", true},
    {"HTE", "WPF Technik", false},
    {"HAES", "WPF Alltagskultur, Ernährung, Spziales", false},
    {"HFRZ", "WPF 2. Fremdsprache", false},
    {"HSPO_WPF", "WPF Sport", false},
    {nullptr, nullptr, true},
    {"HRELIGION", "Religionslehre", false},
    {"HETHIK", "Ethik", false},
    {"HGES", "Geschichte", true},
    {"HGEO", "Geographie", true},
    {"HGK", "Gemeinschaftskunde", true},
    {"HWBS", "Wirtschaft / Berufs und Studienorientierung", true},
    {"HPHY", "Physik", true},
    {"HCH", "Chemie", true},
    {"HBIO", "Biologie", true},
    {"HMUS", "Musik", true},
    {"HBK", "Bildende Kunst", true},
    {"HSPO", "Sport", true},
    {"HINF", "Wahlfach Informatik", false},
    {"HPROF", "Profilfach", false},
};

QString name(const char *field)
{
    return QString::fromLatin1(field);
}

// A missing field or a text that is no number gives 0, which the year marks print and the written
// marks leave out.
double numberOf(const PersonalData &data, const char *field)
{
    return data.field(name(field)).toDouble();
}

// A numeric mark with its one decimal in the program's number format.
QString markText(double value)
{
    // QString::number writes a point whatever the locale, so swapping that one character is
    // enough: 2.5 becomes "2,5" when the separator is a comma.
    QString text = QString::number(value, 'f', 1);
    text.replace(u'.', numberSettings().decimalSeparator);
    return text;
}

QString line(const QString &value, const char *label)
{
    // The label is decoded as UTF-8 because some hold umlauts. The line brings its own CR LF, so a
    // block is built by plain appending.
    return value + kGap + QString::fromUtf8(label) + kCrLf;
}

// The number a stored final mark stands for: "  2" gives 2; blanks, "---"
// and anything not starting with a digit give 0.
double finalMarkValue(const QString &stored)
{
    QString digits;
    for (const QChar c : stored.trimmed()) {
        if (c.isDigit())
            digits += c;
        else if ((c == u',' || c == u'.') && !digits.contains(u'.'))
            digits += u'.';
        else
            break;
    }
    return digits.toDouble();
}

// The three characters of a final mark as stored.
QString finalMarkText(const QVariant &value)
{
    const QString text = value.toString();
    // Cutting or padding to three characters keeps the labels in step: "2" becomes a 2 and two
    // blanks. Leading blanks of the stored text stay.
    return text.size() >= 3 ? text.left(3) : text.leftJustified(3);
}

QString examBlock(const PersonalData &data)
{
    const QString barcode = data.field(QStringLiteral("BARCODE")).toString().trimmed();
    QString block;
    // An empty barcode is not searched for, as it would match plan rows whose barcode is blank.
    if (!barcode.isEmpty() && data.planRows) {
        for (const PlannedExam &exam : data.planRows()) {
            // An exam dated today is still listed; earlier days and invalid dates drop out.
            if (exam.barcode.trimmed() != barcode || !exam.date.isValid() || exam.date < data.today)
                continue;
            const QString time = data.slotTime ? data.slotTime(exam.date, exam.slot) : QStringLiteral("??");
            block += (exam.subject == 1 ? QStringLiteral("Deutsch") : QStringLiteral("Mathe")) +
                     QStringLiteral(" am ") + exam.date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" um ") +
                     time + QStringLiteral(" Uhr") + kCrLf;
        }
    }
    // The notice has no CR LF at its end, unlike a list of exams.
    return block.isEmpty() ? QStringLiteral("Es liegen keine Prüfungstermine vor.") : block;
}

QString yearBlock(const PersonalData &data)
{
    QString block;
    // There is no filter here: a missing mark still gets its line, printed as 0 with one decimal.
    for (const MarkLine &m : kYearMarks)
        block += line(markText(numberOf(data, m.field)), m.label);
    return block;
}

QString writtenBlock(const PersonalData &data)
{
    QString block;
    for (const MarkLine &m : kWrittenMarks) {
        const double value = numberOf(data, m.field);
        if (value > 0)
            block += line(markText(value), m.label);
    }
    return block;
}

// PDEU and PMAT decide whether a line appears, not the mark: a set flag without a mark prints 0
// with one decimal, and a mark without its flag is left out.
QString oralBlock(const PersonalData &data)
{
    QString block;
    if (data.field(QStringLiteral("PDEU")).toBool())
        block += line(markText(numberOf(data, "DEUM")), "Deutsch");
    if (data.field(QStringLiteral("PMAT")).toBool())
        block += line(markText(numberOf(data, "MATM")), "Mathematik");
    return block.isEmpty() ? QStringLiteral("Keine mündliche Prüfungen") : block;
}

QString finalBlock(const PersonalData &data)
{
    QString block;
    for (const FinalLine &m : kFinalMarks) {
        // Handled before the field is read, because this entry has no name or label to pass on.
        // The blank line appears even if no optional subject was printed above it.
        if (!m.field) {
            block += kCrLf;
            continue;
        }
        const QVariant value = data.field(name(m.field));
        // An obligatory subject with an empty mark prints three blanks in place of the mark.
        if (m.always || finalMarkValue(value.toString()) > 0)
            block += line(finalMarkText(value), m.label);
    }
    return block;
}

// No notice stands in for a missing mark here: the placeholder simply vanishes from the text.
QString communicationBlock(const PersonalData &data)
{
    const double value = numberOf(data, "DEZ_ENGL");
    return value > 0 ? line(markText(value), "1. Fremdsprache") : QString();
}

} // namespace

// This list is separate from the two tables in personalise, so a new placeholder must be entered
// here and there.
QStringList placeholderNames()
{
    return {QStringLiteral("<VORNAME>"),         QStringLiteral("<NACHNAME>"),
            QStringLiteral("<KLASSE>"),          QStringLiteral("<BARCODE>"),
            QStringLiteral("<GEBURTSTAG>"),      QStringLiteral("<GEBURTSORT>"),
            QStringLiteral("<GESCHLECHT>"),      QStringLiteral("<PRÜFUNGEN>"),
            QStringLiteral("<JAHRESNOTEN>"),     QStringLiteral("<SCHRIFTLICHENOTEN>"),
            QStringLiteral("<MÜNDLICHENOTEN>"),  QStringLiteral("<ENDNOTEN>"),
            QStringLiteral("<KOMMUNIKATIONSPRÜFUNG>")};
}

QString personalise(const QString &text, const PersonalData &data)
{
    QString result = text;
    // These placeholders are plain ASCII and can be decoded as Latin-1; the ones with umlauts
    // stand in the block table as QString literals.
    const std::pair<const char *, const char *> personal[] = {
        {"<VORNAME>", "VORNAME_S"},   {"<NACHNAME>", "ZUNAME_S"},     {"<KLASSE>", "KLASSE"},
        {"<BARCODE>", "BARCODE"},     {"<GEBURTSTAG>", "GEBURTSTAG"}, {"<GEBURTSORT>", "GEBURTSORT"},
        {"<GESCHLECHT>", "GESCHLECHT"},
    };
    for (const auto &[placeholder, field] : personal) {
        const QString key = QString::fromLatin1(placeholder);
        if (result.contains(key))
            result.replace(key, data.field(name(field)).toString().trimmed());
    }
    const std::pair<QString, QString (*)(const PersonalData &)> blocks[] = {
        {QStringLiteral("<PRÜFUNGEN>"), examBlock},
        {QStringLiteral("<JAHRESNOTEN>"), yearBlock},
        {QStringLiteral("<SCHRIFTLICHENOTEN>"), writtenBlock},
        {QStringLiteral("<MÜNDLICHENOTEN>"), oralBlock},
        {QStringLiteral("<ENDNOTEN>"), finalBlock},
        {QStringLiteral("<KOMMUNIKATIONSPRÜFUNG>"), communicationBlock},
    };
    for (const auto &[placeholder, make] : blocks) {
        if (result.contains(placeholder))
            result.replace(placeholder, make(data));
    }
    return result;
}

QString PERSONALISIEREN(const dbf::DBSERVER &candidates, const QString &text, const QDate &today)
{
    PersonalData data;
    // FIELDPOS guards FIELDGET, so a table without the column gives an empty value. The captured
    // reference to candidates is needed only during this call, as data ends with it.
    data.field = [&candidates](const QString &field) {
        return candidates.FIELDPOS(field) > 0 ? candidates.FIELDGET(field) : QVariant();
    };
    data.planRows = [] {
        QList<PlannedExam> exams;
        // examBlock does not sort, so the order of readPlanRows is the order of the dates in the
        // mail.
        for (const examplan::PlanRow &row : examplan::readPlanRows())
            exams.append({row.barcode, row.date, row.slot, row.subject});
        return exams;
    };
    data.slotTime = [](const QDate &day, int slot) { return examplan::PRUEFZEITVONSLOT(day, slot); };
    data.today = today;
    return personalise(text, data);
}

QString sampleSubject()
{
    return QStringLiteral("Beispiels-Mail");
}

QString sampleMessage()
{
    // The text uses all thirteen placeholders, so a sample mail shows what each one yields. The
    // lines are decoded as UTF-8 so that the umlauts match the keys in personalise, and the last
    // empty entry ends the message with a blank line.
    static const char *const lines[] = {
        "Prüfling: <NACHNAME>, <VORNAME> (<KLASSE>)",
        "",
        "Liebe(r) <VORNAME>,",
        "",
        "Hier sind deine Prüfungstermine:",
        "<PRÜFUNGEN>",
        "",
        "Weitere mögliche Variablen:",
        "Barcode: <BARCODE>",
        "Geburtstag: <GEBURTSTAG>",
        "Geburtsort: <GEBURTSORT>",
        "Geschlecht: <GESCHLECHT>",
        "",
        "Jahresnoten aller Fächer:",
        "<JAHRESNOTEN>",
        "",
        "Schriftiche Noten:",
        "<SCHRIFTLICHENOTEN>",
        "",
        "Mündliche Noten:",
        "<MÜNDLICHENOTEN>",
        "",
        "Endnoten aller Fächer:",
        "<ENDNOTEN>",
        "",
        "Kommunikations-Prüfung:",
        "<KOMMUNIKATIONSPRÜFUNG>",
        "",
    };
    QString text;
    for (const char *l : lines)
        text += QString::fromUtf8(l) + kCrLf;
    return text;
}

} // namespace mail
