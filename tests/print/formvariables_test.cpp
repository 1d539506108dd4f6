// The variables of an exam-form record: bare field names with their value
// texts, the six fixed variables, and the course id computed in memory
// without writing to the candidates file or the settings.
#include "print/formvariables.h"

#include "formsfolder.h"
#include "print/formworkfile.h"

#include <QCryptographicHash>

using namespace print;
using formstest::FormsFolderTest;

namespace {

// FIELDGET counts fields from 1 while the list counts from 0, so field i ends up at values[i - 1].
// The order is that of DBSTRUCT(), which lets the structure and the values be handed over side by
// side.
QVariantList currentValues(dbf::DBSERVER &server)
{
    QVariantList values;
    for (int i = 1; i <= server.FCOUNT(); ++i)
        values.append(server.FIELDGET(i));
    return values;
}

// Searches by exact name and returns the first match. The text "<missing>" keeps an absent
// variable apart from one defined with an empty value, so a comparison with QString() also proves
// that the variable exists.
QString valueOf(const QList<CertificateVariable> &vars, const char *name)
{
    for (const CertificateVariable &v : vars)
        if (v.name == QLatin1String(name))
            return v.value;
    return QStringLiteral("<missing>");
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

TEST_F(FormsFolderTest, WorkFileRecordGivesBareNamesAndTheSixFixedVariables)
{
    // The create has to come first, because the fill works on an existing file and gives no count
    // without one.
    ASSERT_TRUE(CREATE_LL_REPORTDRUCK(machineFolder()));
    ASSERT_EQ(FILLREPORTDRUCK_X(machineFolder(), dataFolder(), classSelection(QStringLiteral("9'b"))), 2);
    dbf::DBSERVER work(reportDruckPath(machineFolder()), true, true);
    ASSERT_TRUE(work.USED());
    ASSERT_TRUE(work.SKIP(1)); // O'Neil, after Kurz
    const QVariantList values = currentValues(work);
    // The fill leaves ID_KLASSE empty: no class has id 0; without Klassen.dbf 592.
    const int course = formCourseId(dataFolder(), values[2].toInt());
    EXPECT_EQ(course, 592);
    // The course is computed beforehand and handed in; it comes out again as ID_BILD, "592" in the
    // table below.
    const QList<CertificateVariable> vars =
        LLDEFINEDATA_X(work.DBSTRUCT(), values, readFormSchoolLines(dataFolder()), course);
    // The record's 213 fields take indexes 0 to 212 and the fixed variables 213 to 218, so 219
    // entries in all.
    ASSERT_EQ(vars.size(), 213 + 6);
    for (int i = 0; i < 213; ++i)
        EXPECT_EQ(vars[i].name, reportDruckStructure()[i].name) << i + 1;
    struct Row {
        const char *name;
        const char *value;
        VariableType type;
    };
    // The rows cover how a value becomes text by field type: numbers keep their field's decimals
    // (an empty ZUSATZ11 gives "0.00", ID_KLASSE "0"), an empty date gives no text and an empty
    // logical "FALSE".
    const Row rows[] = {
        {"KLASSE", "9'b", VariableType::Text},
        {"ZUNAME_S", "O'Neil", VariableType::Text},
        {"THEMA1", "Brückenbau", VariableType::Text},
        {"SEX", "3", VariableType::Number},
        {"GESCHLECHT", "o", VariableType::Text},
        {"ID_KLASSE", "0", VariableType::Number},
        {"ID_BILD", "592", VariableType::Number},
        {"ZUSATZ11", "0.00", VariableType::Number},
        {"GEB_DATUM", "", VariableType::Date},
        {"HAFTPFL", "FALSE", VariableType::Logical},
        {"BEMERKUNG", "", VariableType::Text},
        {"SADRESS1", "Werkrealschule am See", VariableType::Text},
        {"SCHULJAHR", "2025/2026", VariableType::Text},
        {"Schuladresse.Zeile1", "Werkrealschule am See", VariableType::Text},
        {"Schuladresse.Zeile2", "Seestraße 1, 88045 Friedrichshafen", VariableType::Text},
        {"Sonstiges.Schuljahr", "2025/2026", VariableType::Text},
        {"Sonstiges.Schulleiter", "", VariableType::Text},
        {"Sonstiges.Klasse", "", VariableType::Text},
        {"Sonstiges.Klassenlehrer", "", VariableType::Text},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Searches here rather than through valueOf because the type is checked as well as the
        // value.
        const auto it = std::find_if(vars.begin(), vars.end(),
                                     [&](const CertificateVariable &v) { return v.name == QString::fromUtf8(r.name); });
        // Has to stop the test: the iterator is dereferenced next, and end() must not be.
        ASSERT_NE(it, vars.end());
        EXPECT_EQ(it->value, QString::fromUtf8(r.value));
        EXPECT_EQ(it->type, r.type);
    }
    EXPECT_EQ(vars[213].name, QStringLiteral("Schuladresse.Zeile1"));
    EXPECT_EQ(vars[218].name, QStringLiteral("Sonstiges.Klassenlehrer"));

    // With Klassen.dbf, a class id of 0 finds no class: 0.
    certtest::writeClasses(mData.path());
    EXPECT_EQ(formCourseId(dataFolder(), 0), 0);
}

TEST_F(FormsFolderTest, CandidatesFileRecordGetsItsCourseWithoutAnyWrite)
{
    certtest::writeClasses(mData.path());
    const QString ini = QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.INI"));
    // The hashes are taken after the classes file is written and before the table is opened, so a
    // difference can only come from the steps in the block.
    const QByteArray before = fileHash(candidatesFile());
    const QByteArray indexBefore = fileHash(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.cdx")));
    const QByteArray iniBefore = fileHash(ini);
    {
        dbf::DBSERVER candidates(candidatesFile(), true, true);
        ASSERT_TRUE(candidates.USED());
        ASSERT_TRUE(candidates.GOTO(5)); // O'Neil of 9'b, class id 3
        const QVariantList values = currentValues(candidates);
        const int course = formCourseId(dataFolder(), candidates.FIELDGET(QStringLiteral("ID_KLASSE")).toInt());
        EXPECT_EQ(course, 594);
        const QList<CertificateVariable> vars =
            LLDEFINEDATA_X(candidates.DBSTRUCT(), values, readFormSchoolLines(dataFolder()), course);
        EXPECT_EQ(valueOf(vars, "ID_BILD"), QStringLiteral("594"));
        EXPECT_EQ(valueOf(vars, "ZUNAME_S"), QStringLiteral("O'Neil"));
        EXPECT_EQ(valueOf(vars, "Sonstiges.Klasse"), QString());
        // The candidates file has its own layout, so the count is derived from FCOUNT() instead of
        // the work file's 213.
        EXPECT_EQ(vars.size(), candidates.FCOUNT() + 6);
    }
    // Compared only after the block has closed the table, so that anything written on closing
    // would show too.
    EXPECT_EQ(fileHash(candidatesFile()), before);
    EXPECT_EQ(fileHash(QDir(dataFolder()).filePath(QStringLiteral("QVPW_HS.cdx"))), indexBefore);
    EXPECT_EQ(fileHash(ini), iniBefore) << "no settings key is written";
}

TEST(FormVariables, EmptyRecordDefinesEveryFieldWithItsEmptyValue)
{
    const QList<CertificateVariable> vars = LLDEFINEDATA_X(reportDruckStructure(), {}, {}, 0);
    ASSERT_EQ(vars.size(), 219);
    EXPECT_EQ(valueOf(vars, "KLASSE"), QString());
    EXPECT_EQ(valueOf(vars, "SEX"), QStringLiteral("0"));
    EXPECT_EQ(valueOf(vars, "NOSECOND"), QStringLiteral("FALSE"));
    EXPECT_EQ(valueOf(vars, "Schuladresse.Zeile1"), QString());
}
