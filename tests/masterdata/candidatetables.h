// Small candidate, class and teacher files for the master-data tests: a
// temporary data folder (CDATPFAD) with tables made from their schemas and
// the tags of their production index, filled by the test.
#pragma once

#include "app/globalstore.h"
#include "data/schemaregistry.h"
#include "platform/dbf/dbserver.h"
#include "platform/dbf/tablefile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace mdtest {

struct Candidate {
    const char *klasse;
    const char *zuname;
    const char *vorname;
    const char *geschlecht = "m";
};

class DataFolder {
public:
    DataFolder()
    {
        EXPECT_TRUE(mDir.isValid());
        SETGLOBAL(QStringLiteral("CDATPFAD"), folder());
    }
    ~DataFolder() { SETGLOBAL(QStringLiteral("CDATPFAD"), QVariant()); }
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;

    QString folder() const { return mDir.path() + QLatin1Char('/'); }
    QString path(const QString &name) const { return mDir.filePath(name); }

    // Creates the schema's table with the tags of the index named after it.
    bool create(const data::TableSchema &schema)
    {
        const QString file = path(schema.openedName);
        if (dbf::TableFile::create(file, schema.structure()).has_value())
            return false;
        dbf::DBSERVER server(file, false);
        if (!server.USED())
            return false;
        const QString base = QFileInfo(schema.openedName).completeBaseName();
        for (const data::IndexFile &index : schema.indexFiles) {
            if (!index.folder.isEmpty() || QFileInfo(index.name).completeBaseName().compare(base, Qt::CaseInsensitive) != 0)
                continue;
            for (const dbf::TagSpec &tag : index.tags) {
                if (!server.CREATEORDER(tag.name, QString(), tag.key, tag.unique))
                    return false;
            }
        }
        return server.CLOSE();
    }

    QString candidates() const { return path(QStringLiteral("QVPW_HS.dbf")); }

    // Candidates file with the given records (in record order).
    bool candidatesWith(std::initializer_list<Candidate> rows)
    {
        if (!create(data::qvpwHsSchema()))
            return false;
        dbf::DBSERVER server(candidates());
        for (const Candidate &c : rows) {
            if (!server.APPEND())
                return false;
            server.FIELDPUT(QStringLiteral("KLASSE"), QString::fromUtf8(c.klasse));
            server.FIELDPUT(QStringLiteral("ZUNAME_S"), QString::fromUtf8(c.zuname));
            server.FIELDPUT(QStringLiteral("VORNAME_S"), QString::fromUtf8(c.vorname));
            server.FIELDPUT(QStringLiteral("GESCHLECHT"), QString::fromUtf8(c.geschlecht));
            server.FIELDPUT(QStringLiteral("SEX"), QString::fromUtf8(c.geschlecht) == QLatin1String("w") ? 1 : 0);
        }
        return server.CLOSE();
    }

private:
    QTemporaryDir mDir;
};

} // namespace mdtest
