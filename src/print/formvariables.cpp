/*
 * Turns one record, given as a structure and values by position, into the variables a form can
 * name. The caller reads the school lines and the course id beforehand and passes them in, so
 * LLDEFINEDATA_X itself opens no file and can run for each record.
 */
#include "print/formvariables.h"

#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "base/inifile.h"

#include <QFile>

namespace print {

FormSchoolLines readFormSchoolLines(const QString &dataFolder)
{
    const INIFILE ini(pathresolver::resolveIn(dataFolder, QStringLiteral("QVPW_HS.INI")));
    const QString setup = QStringLiteral("Setup");
    return {ini.GETSTRING(setup, QStringLiteral("Schulname1")), ini.GETSTRING(setup, QStringLiteral("Schulname2")),
            ini.GETSTRING(setup, QStringLiteral("Schuljahr"))};
}

int formCourseId(const QString &dataFolder, int idKlasse)
{
    const QString classTable = pathresolver::resolveIn(dataFolder, QStringLiteral("Klassen.dbf"));
    // A missing table gives 592, while a table that does not open or lacks the class gives 0.
    if (!QFile::exists(classTable))
        return 592;
    dbf::DBSERVER server(classTable, true, true);
    if (!server.USED())
        return 0;
    for (server.GOTOP(); !server.ISEOF(); server.SKIP(1)) {
        // The first undeleted row with the id wins; later duplicates are not looked at.
        if (!server.DELETED() && server.FIELDGET(QStringLiteral("ID_KLASSE")).toInt() == idKlasse)
            return server.FIELDGET(QStringLiteral("ID_BILD")).toInt();
    }
    return 0;
}

QList<CertificateVariable> LLDEFINEDATA_X(const dbf::Structure &structure, const QVariantList &values,
                                          const FormSchoolLines &school, int courseId)
{
    QList<CertificateVariable> out;
    // The 6 stands for the fixed variables appended after the fields.
    out.reserve(structure.size() + 6);
    for (qsizetype i = 0; i < structure.size(); ++i) {
        const dbf::FieldSpec &f = structure[i];
        const QString name = f.name.toUpper();
        // A list shorter than the structure leaves an invalid value for the remaining fields, so
        // each field still gets its variable.
        QVariant value = i < values.size() ? values[i] : QVariant();
        // The computed course takes the place of whatever the record stores, in the variable only.
        if (name == QLatin1String("ID_BILD"))
            value = double(courseId);
        out.append({name, variableType(f.type), fieldValueText(f.type, f.decimals, value)});
    }
    out.append({QStringLiteral("Schuladresse.Zeile1"), VariableType::Text, school.zeile1});
    out.append({QStringLiteral("Schuladresse.Zeile2"), VariableType::Text, school.zeile2});
    out.append({QStringLiteral("Sonstiges.Schuljahr"), VariableType::Text, school.schuljahr});
    out.append({QStringLiteral("Sonstiges.Schulleiter"), VariableType::Text, QString()});
    out.append({QStringLiteral("Sonstiges.Klasse"), VariableType::Text, QString()});
    out.append({QStringLiteral("Sonstiges.Klassenlehrer"), VariableType::Text, QString()});
    return out;
}

} // namespace print
