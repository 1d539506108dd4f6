/*
 * Holds the code tables as static lists inside functions, each built on the first call and shared
 * by later callers, and searches them from front to back. The lookup functions return a pointer
 * into such a list, which the caller must not delete, or nullptr when no row matches, so the
 * result has to be tested before use. The remaining functions turn marks, dates and barcode
 * numbers into text, and barcode text back into a number.
 */
#include "codetables.h"

namespace data {

// The position in the list is the mark itself. markWordFor indexes with the digit it has read, so
// the seven words must keep their order and number.
const QStringList &markWords()
{
    static const QStringList words = {
        QStringLiteral("---"), QStringLiteral("sehr gut"), QStringLiteral("gut"),
        QStringLiteral("befriedigend"), QStringLiteral("ausreichend"), QStringLiteral("mangelhaft"),
        QStringLiteral("ungenügend"),
    };
    return words;
}

QString markWordFor(const QString &wholeMark)
{
    const QString text = wholeMark.trimmed();
    if (text.isEmpty())
        return markWords().first();
    // digitValue gives -1 for a character that is no digit, so the range test below catches
    // letters and signs along with 0, 7, 8 and 9. Only the first character counts: "2,5" gives
    // "gut".
    const int digit = text.at(0).digitValue();
    if (digit < 1 || digit > 6)
        return markWords().first();
    return markWords().at(digit);
}

const QList<SexCode> &sexCodes()
{
    // The import letters are upper case because importedSexCode turns a CSV value into upper case
    // before comparing; a lower-case letter here would never match a CSV value.
    static const QList<SexCode> codes = {
        {0, QStringLiteral("m"), u'M', true, true},
        {1, QStringLiteral("w"), u'W', true, true},
        {2, QStringLiteral("d"), u'D', false, false},
        {3, QStringLiteral("o"), u'O', false, false},
    };
    return codes;
}

const SexCode *sexCodeOfNumber(int sex)
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would be dead once the loop moves on.
    for (const SexCode &code : sexCodes()) {
        if (code.sex == sex)
            return &code;
    }
    return nullptr;
}

const SexCode *sexCodeOfLetter(const QString &letter)
{
    for (const SexCode &code : sexCodes()) {
        if (code.letter == letter)
            return &code;
    }
    return nullptr;
}

QString birthDateText(const QDate &birthDate)
{
    return birthDate.isValid() ? birthDate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The import kind decides twice: how the value is prepared and which rows may match. " weiblich"
// read as Csv becomes "WEIBLICH" and finds the row with SEX 1; read as AsvBw it keeps its leading
// blank and finds nothing. "D" finds SEX 2 as Csv but nothing as AsvBw, since that row has
// asvBwImport false.
const SexCode *importedSexCode(SexImport import, const QString &value)
{
    const QString read = import == SexImport::Csv ? value.trimmed().toUpper() : value;
    // front() below requires a text that is not empty, and a CSV value of blanks alone is empty by
    // now.
    if (read.isEmpty())
        return nullptr;
    for (const SexCode &code : sexCodes()) {
        if (read.front() == code.importLetter && (import == SexImport::Csv || code.asvBwImport))
            return &code;
    }
    return nullptr;
}

const QList<SchoolType> &schoolTypes()
{
    // The codes are the same characters as the kSchoolType constants in the header, so both places
    // have to change together.
    static const QList<SchoolType> types = {
        {QStringLiteral("2"), QStringLiteral("Hauptschule")},
        {QStringLiteral("3"), QStringLiteral("Realschule")},
        {QStringLiteral("7"), QStringLiteral("Gemeinschaftsschule SI")},
    };
    return types;
}

const QList<SubjectCode> &subjectCodes()
{
    // TE, AES, FRZ and WPF_SPORT are also the yearMark fields in electives(); a code renamed here
    // must be renamed there as well.
    static const QList<SubjectCode> codes = {
        {QStringLiteral("REL"), QStringLiteral("Religionslehre")},
        {QStringLiteral("ETH"), QStringLiteral("Ethik")},
        {QStringLiteral("DEU"), QStringLiteral("Deutsch")},
        {QStringLiteral("ENG"), QStringLiteral("Englisch")},
        {QStringLiteral("MAT"), QStringLiteral("Mathematik")},
        {QStringLiteral("GES"), QStringLiteral("Geschichte")},
        {QStringLiteral("GEO"), QStringLiteral("Geographie")},
        {QStringLiteral("GK"), QStringLiteral("Gemeinschaftskunde")},
        {QStringLiteral("WBS"), QStringLiteral("WBS")},
        {QStringLiteral("PHY"), QStringLiteral("Physik")},
        {QStringLiteral("CH"), QStringLiteral("Chemie")},
        {QStringLiteral("BIO"), QStringLiteral("Biologie")},
        {QStringLiteral("MUS"), QStringLiteral("Musik")},
        {QStringLiteral("BK"), QStringLiteral("Bildende Kunst")},
        {QStringLiteral("SPO"), QStringLiteral("Sport")},
        {QStringLiteral("TE"), QStringLiteral("Technik")},
        {QStringLiteral("AES"), QStringLiteral("AES")},
        {QStringLiteral("FRZ"), QStringLiteral("Französisch")},
        {QStringLiteral("INF"), QStringLiteral("Wahlfach Informatik")},
        {QStringLiteral("PROF"), QStringLiteral("Profilfach (GMS)")},
        {QStringLiteral("WPF_SPORT"), QStringLiteral("Sport WPF")},
    };
    return codes;
}

const QList<Elective> &electives()
{
    static const QString aes = QStringLiteral("Alltagskultur, Ernährung, Soziales");
    // The two AES rows differ only in id and dialogName. The empty dialogName keeps the second out
    // of the choice, so AES is offered once, while electiveById finds the subject's fields under
    // either id.
    static const QList<Elective> list = {
        {kElectiveTechnik, QStringLiteral("Technik"), QStringLiteral("Technik"), QStringLiteral("TE"),
         QStringLiteral("TE_PRAKT"), QStringLiteral("TED"), QStringLiteral("HTE")},
        {kElectiveAes, aes, aes, QStringLiteral("AES"), QStringLiteral("AES_PRAKT"), QStringLiteral("AESD"),
         QStringLiteral("HAES")},
        {kElectiveAesImported, QString(), aes, QStringLiteral("AES"), QStringLiteral("AES_PRAKT"),
         QStringLiteral("AESD"), QStringLiteral("HAES")},
        // The choice writes the other language than SPRACHE1 ("Fremdsprache"
        // when SPRACHE1 is neither); the import always "Französisch".
        {kElectiveForeignLanguage, QStringLiteral("Fremdsprache"), QStringLiteral("Französisch"),
         QStringLiteral("FRZ"), QString(), QString(), QStringLiteral("HFRZ")},
        {kElectiveSport, QStringLiteral("Sport"), QString(), QStringLiteral("WPF_SPORT"),
         QStringLiteral("SPO_PRAKT"), QStringLiteral("SPOD"), QStringLiteral("HSPO_WPF")},
    };
    return list;
}

const Elective *electiveById(int profilId)
{
    for (const Elective &elective : electives()) {
        if (elective.id == profilId)
            return &elective;
    }
    return nullptr;
}

// Code that asks for AES has to go through this test, as comparing PROFIL_ID with one of the two
// constants would miss candidates carrying the other.
bool isAesElective(int profilId)
{
    return profilId == kElectiveAes || profilId == kElectiveAesImported;
}

const QList<ProfileSubject> &profileSubjects()
{
    static const QList<ProfileSubject> subjects = {
        {200010, QStringLiteral("Naturwissenschaft und Technik"), QStringLiteral("1")},
        {200011, QStringLiteral("Musik"), QStringLiteral("2")},
        {200012, QStringLiteral("Bildende Kunst"), QStringLiteral("3")},
        {200013, QStringLiteral("Sport"), QStringLiteral("4")},
        {200014, QStringLiteral("Spanisch"), QStringLiteral("5")},
        {200015, QStringLiteral("Informatik-Mathematik-Physik"), QStringLiteral("6")},
    };
    return subjects;
}

const ProfileSubject *profileSubjectById(int profGmsId)
{
    for (const ProfileSubject &subject : profileSubjects()) {
        if (subject.id == profGmsId)
            return &subject;
    }
    return nullptr;
}

const QList<ReligionClass> &religionClasses()
{
    // The choice numbers follow the order of the rows, but the ids do not, so a row is found by
    // searching for its id and not by calculating a position. Ethics is the one row with an empty
    // importText.
    static const QList<ReligionClass> classes = {
        {QStringLiteral("1"), QStringLiteral("Evangelischer Religionsunterricht"), 807, QStringLiteral("ev"),
         QStringLiteral("ev")},
        {QStringLiteral("2"), QStringLiteral("Römisch-katholischer Religionsunterricht"), 808,
         QStringLiteral("rk"), QStringLiteral("rk")},
        {QStringLiteral("3"), QStringLiteral("Ethikunterricht"), kReligionEthics, QStringLiteral("Ethik"),
         QString()},
        {QStringLiteral("4"), QStringLiteral("Alevitischer Religionsunterricht"), 9700, QStringLiteral("Alev. RU"),
         QStringLiteral("alev. RU")},
        {QStringLiteral("5"), QStringLiteral("Islamischer Religionsunterricht"), 9701, QStringLiteral("Isl. RU"),
         QStringLiteral("isl. RU")},
        {QStringLiteral("6"), QStringLiteral("Syrisch-orthodoxer Religionsunterricht"), 9781,
         QStringLiteral("Syr.-orth. RU"), QStringLiteral("syr-orth. RU")},
        {QStringLiteral("7"), QStringLiteral("Jüdischer Religionsunterricht"), 9790, QStringLiteral("Jüd. RU"),
         QStringLiteral("jüd. RU")},
        {QStringLiteral("8"), QStringLiteral("kein Eintrag"), kReligionNone, QStringLiteral("kE"),
         QStringLiteral("kE")},
        {QStringLiteral("9"), QStringLiteral("Alt-katholischer Religionsunterricht"), 10076,
         QStringLiteral("Alt-kath. RU"), QStringLiteral("alt-kath. RU")},
        {QStringLiteral("10"), QStringLiteral("Orthodoxer Religionsunterricht"), 26343, QStringLiteral("Orth. RU"),
         QStringLiteral("ortho. RU")},
        {QStringLiteral("11"), QStringLiteral("Konfessionell-kooperativer Religionsunterricht"), 26523,
         QStringLiteral("Konf.-koop. RU"), QStringLiteral("kk. RU")},
    };
    return classes;
}

const ReligionClass *religionClassById(int reluntId)
{
    for (const ReligionClass &religion : religionClasses()) {
        if (religion.id == reluntId)
            return &religion;
    }
    return nullptr;
}

const QList<AsvReligion> &asvReligions()
{
    // The three ids also occur in religionClasses(), so religionClassById leads from an entry here
    // to its full row: "eth" carries 9685, which is "Ethikunterricht" there.
    static const QList<AsvReligion> list = {
        {QStringLiteral("ev"), QStringLiteral("ev"), 807},
        {QStringLiteral("rk"), QStringLiteral("rk"), 808},
        {QStringLiteral("eth"), QStringLiteral("Ethik"), kReligionEthics},
    };
    return list;
}

const QList<ForeignLanguage> &foreignLanguages()
{
    static const QList<ForeignLanguage> languages = {
        {QStringLiteral("1"), QStringLiteral("E"), QStringLiteral("Englisch"), 1532},
        {QStringLiteral("2"), QStringLiteral("F"), QStringLiteral("Französisch"), 1542},
    };
    return languages;
}

const QList<EnglishBackup> &englishBackups()
{
    // The pairs are written out because the copy's name follows no single pattern: ENGJ is saved
    // in ENGJ_BK, but DEZ_ENGL in DEZ_ENGLBK and HENGLISCH in HENGL_BK.
    static const QList<EnglishBackup> pairs = {
        {QStringLiteral("DEZ_ENGL"), QStringLiteral("DEZ_ENGLBK")},
        {QStringLiteral("ENGJ"), QStringLiteral("ENGJ_BK")},
        {QStringLiteral("ENGS"), QStringLiteral("ENGS_BK")},
        {QStringLiteral("ENGPL"), QStringLiteral("ENGPL_BK")},
        {QStringLiteral("ENGD"), QStringLiteral("ENGD_BK")},
        {QStringLiteral("HENGLISCH"), QStringLiteral("HENGL_BK")},
    };
    return pairs;
}

const QList<CourseOfEducation> &coursesOfEducation()
{
    // The row for 9268 has neither name nor school type; it is listed so that certificateRank can
    // give 2 for it.
    static const QList<CourseOfEducation> courses = {
        {kCourseHauptschule, QStringLiteral("Hauptschule"), QStringLiteral("2"), 1},
        {9268, QString(), QString(), 2},
        {594, QStringLiteral("Realschule"), QStringLiteral("3"), 3},
        {kCourseGemeinschaftsschule, QStringLiteral("Gemeinschaftsschule SI"), QStringLiteral("7"), 4},
    };
    return courses;
}

// Listed courses rank from 1 to 4, so the 0 for an unknown id sorts below all of them.
int certificateRank(int idBild)
{
    for (const CourseOfEducation &course : coursesOfEducation()) {
        if (course.id == idBild)
            return course.certificateRank;
    }
    return 0;
}

std::optional<QString> makeBarcode(int number)
{
    // The field width in arg pads but never cuts, so without the upper limit 10000000 would come
    // out with eight digits.
    if (number < 0 || number > kLargestBarcode)
        return std::nullopt;
    return QStringLiteral("%1").arg(number, kBarcodeDigits, 10, QLatin1Char('0'));
}

// Unlike makeBarcode this refuses no number: rightJustified leaves a longer text whole, so
// 12345678 keeps its eight digits.
QString MAKEBARCODES(qint64 number)
{
    return QString::number(number).rightJustified(kBarcodeDigits, QLatin1Char('0'));
}

std::optional<qint64> barcodeNumber(const QString &barcode)
{
    qsizetype i = 0;
    while (i < barcode.size() && barcode.at(i) == u' ')
        ++i;
    // The index test comes first because a text of blanks alone has been used up by now. isDigit
    // also accepts the digits of other scripts, which the test against 127 excludes.
    if (i >= barcode.size() || !barcode.at(i).isDigit() || barcode.at(i).unicode() > 127)
        return std::nullopt;
    qint64 value = 0;
    int digits = 0;
    for (; i < barcode.size(); ++i) {
        const QChar c = barcode.at(i);
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        // Eighteen digits always fit into a qint64, whose limit has nineteen, so value cannot
        // overflow. Later digits are still stepped over: a text of twenty digits gives the number
        // formed by its first eighteen.
        if (digits < 18)
            value = value * 10 + (c.unicode() - '0');
        ++digits;
    }
    return value;
}

} // namespace data
