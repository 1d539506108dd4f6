// Codes and value lists of the exam data files, written down once: the mark
// words, the sex, school-type, status and elective codes of the candidates
// file, the religion classes and foreign languages, the profile subjects of
// the Gemeinschaftsschule, the courses of education of the class definitions
// and the form of a barcode. Lists keep the order in which the program
// offers their entries.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace data {

// Mark words by whole mark: entry d for the digit d, "---" for 0.
const QStringList &markWords();

// The word for a whole mark read as its first character ("3 " gives
// "befriedigend"); "---" for an empty text, "0" or anything but 1 to 6.
QString markWordFor(const QString &wholeMark);

// SEX and GESCHLECHT of a candidate always agree: 0 "m", 1 "w", 2 "d", 3 "o".
// Every import, window and printout maps one to the other through this
// table. The imports read a sex by a letter each in its own way: the ASV-BW
// import takes a value beginning with "M" or "W" as it is written; the CSV
// import the first letter of the value, blanks and case ignored, as W, M, D
// or O ("weiblich" is W); the import from the school-records program fills
// an empty GESCHLECHT from SEX 0 or 1 only.
struct SexCode {
    int sex;             // SEX
    QString letter;      // GESCHLECHT, lower case
    QChar importLetter;  // the first letter an import reads for it
    bool asvBwImport;    // the ASV-BW import knows it
    bool recordsProgramImport;  // the import from the school-records program sets it from SEX
};
const QList<SexCode> &sexCodes();

// The code of a SEX value, or nullptr for any other number.
const SexCode *sexCodeOfNumber(int sex);

// The code of a GESCHLECHT letter as stored ("m", "w", "d", "o"; exact, lower
// case), or nullptr for anything else, an empty text included.
const SexCode *sexCodeOfLetter(const QString &letter);

// GEBURTSTAG, the birth date as the candidates file keeps it beside GEB_DATUM
// and the mail merge offers it: "DD.MM.YYYY"; empty for no date. Every
// writer of GEBURTSTAG (the master-data window, the imports) builds it here.
QString birthDateText(const QDate &birthDate);

enum class SexImport { AsvBw, Csv };
// The code an import reads from value (above), or nullptr when that import
// takes the value for no sex: then GESCHLECHT and SEX keep what the import
// writes without one.
const SexCode *importedSexCode(SexImport import, const QString &value);

// SCHULART of a candidate and ART of a class.
struct SchoolType {
    QString code;
    QString name;
};
const QList<SchoolType> &schoolTypes();
inline constexpr char kSchoolTypeHauptschule = '2';
inline constexpr char kSchoolTypeRealschule = '3';
inline constexpr char kSchoolTypeGemeinschaftsschule = '7';

// RANGSTATUS of a candidate. The result calculation writes the first three
// only while the stored status is below MakeUpExam.
enum RankStatus : int {
    RankIncomplete = 0,
    RankPassed = 1,
    RankFailed = 2,
    RankMakeUpExam = 3,  // "nimmt an Nachtermin teil"
    RankWithdrawn = 4,   // withdrew or did not sit the examination
};

// STAT_MUS: state of the music-subjects check.
enum MusicCheckState : int {
    MusicCheckNotRun = 0,
    MusicCheckAdvised = 1,
    MusicCheckFailedWithout = 2,
    MusicCheckPassedWithout = 3,
};

// Subject codes of the field names and the subject names the program shows.
struct SubjectCode {
    QString code;
    QString name;
};
const QList<SubjectCode> &subjectCodes();

// PROFIL_ID: the compulsory elective subject with the fields that hold it.
// 26585 and 210001 are the same elective. Any other code means none.
inline constexpr int kElectiveTechnik = 9793;
inline constexpr int kElectiveAes = 26585;
inline constexpr int kElectiveAesImported = 210001;
inline constexpr int kElectiveForeignLanguage = 9211;
inline constexpr int kElectiveSport = 210002;
struct Elective {
    int id;
    QString dialogName;  // PROFIL as the elective choice writes it; empty: not offered
    QString importName;  // PROFIL as the import derives it; empty: left unchanged
    QString yearMark;
    QString practicalMark;  // empty: none
    QString finalMark;      // empty: the year mark is final
    QString wholeMark;      // also copied to HWP
};
const QList<Elective> &electives();
// The elective of a code, nullptr for none.
const Elective *electiveById(int profilId);
bool isAesElective(int profilId);

// PROFGMSID and PROFFACH: profile subject of a Gemeinschaftsschule candidate.
struct ProfileSubject {
    int id;
    QString name;
    QString choice;  // "1" to "6" in the profile choice
};
const QList<ProfileSubject> &profileSubjects();
const ProfileSubject *profileSubjectById(int profGmsId);

// RELUNT_ID and RELUNTER: religion class. The field RELUNTER keeps the first
// eight characters of the short texts.
inline constexpr int kReligionEthics = 9685;
inline constexpr int kReligionNone = 9806;
struct ReligionClass {
    QString choice;      // "1" to "11"
    QString listText;
    int id;
    QString shortText;   // written by the master-data window
    QString importText;  // filled in by the school-records imports; empty: left empty
};
const QList<ReligionClass> &religionClasses();
const ReligionClass *religionClassById(int reluntId);

// The religion column of an ASV-BW export: its value, the short text and the
// code written for it. Other values are stored in lower case without a code.
struct AsvReligion {
    QString value;
    QString shortText;
    int id;
};
const QList<AsvReligion> &asvReligions();

// FREMD, SPRACHE1 and FR_SPR1_ID of the first foreign language.
struct ForeignLanguage {
    QString choice;  // "1", "2"
    QString letter;  // FREMD
    QString name;    // SPRACHE1
    int id;          // FR_SPR1_ID
};
const QList<ForeignLanguage> &foreignLanguages();

// The English fields and their saved copies while English is left out.
struct EnglishBackup {
    QString field;
    QString copy;
};
const QList<EnglishBackup> &englishBackups();

// ID_BILD and BILDGANG of a class. The rank is the leading digit of the
// certificate code; an id not listed has rank 0.
inline constexpr int kCourseHauptschule = 592;
inline constexpr int kCourseGemeinschaftsschule = 9291;
struct CourseOfEducation {
    int id;
    QString name;        // empty: comes only with copied data
    QString schoolType;  // ART; empty: not set by the class definition
    int certificateRank;
};
const QList<CourseOfEducation> &coursesOfEducation();
int certificateRank(int idBild);

// Barcodes: numbers written as seven digits padded with "0".
inline constexpr int kBarcodeDigits = 7;
inline constexpr int kLargestBarcode = 9999999;

// The barcode text of a number ("0000042" for 42). The number must lie
// from 0 to kLargestBarcode; returns nothing otherwise.
std::optional<QString> makeBarcode(int number);

// The text of a number left-padded with "0" to seven characters, as every
// barcode is written ("0000123"); longer numbers keep all their digits.
QString MAKEBARCODES(qint64 number);

// The number at the start of a barcode text, as the numeric value of a text
// reads it ("0000123" and "123 " give 123, "0000123A" gives 123); nothing
// when the text, leading blanks passed over, does not begin with a digit.
// Digits beyond the eighteenth are ignored.
std::optional<qint64> barcodeNumber(const QString &barcode);

} // namespace data
