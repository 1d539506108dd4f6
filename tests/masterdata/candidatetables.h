// Small candidate, class and teacher files for the master-data tests: a
// temporary data folder (CDATPFAD) with tables made from their schemas and
// the tags of their production index, filled by the test.
#pragma once

#include "base/globalstore.h"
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
        if (dbf::TableFile::create(file, schema.structure()).failed())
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

    // Klassen.dbf with one entry per (name, id) pair.
    bool classesWith(std::initializer_list<std::pair<const char *, int>> rows)
    {
        if (!create(data::klassenSchema()))
            return false;
        dbf::DBSERVER server(path(QStringLiteral("Klassen.dbf")));
        for (const auto &[name, id] : rows) {
            if (!server.APPEND())
                return false;
            server.FIELDPUT(QStringLiteral("KLASSE"), QString::fromUtf8(name));
            server.FIELDPUT(QStringLiteral("ID_KLASSE"), id);
            server.FIELDPUT(QStringLiteral("LEHRER1_ID"), 77);
        }
        return server.CLOSE();
    }

    // Barcode.dbf with the counter standing at barnr.
    bool counterAt(int barnr)
    {
        if (!create(data::barcodeSchema()))
            return false;
        dbf::DBSERVER server(path(QStringLiteral("Barcode.dbf")));
        if (!server.APPEND())
            return false;
        server.FIELDPUT(QStringLiteral("BARNR"), barnr);
        return server.CLOSE();
    }
    int counter() const
    {
        dbf::DBSERVER server(path(QStringLiteral("Barcode.dbf")), true, true);
        return server.FIELDGET(QStringLiteral("BARNR")).toInt();
    }

    // Field of record recno of a table, as text trimmed (numbers as digits).
    QString value(const QString &table, quint32 recno, const char *field) const
    {
        dbf::DBSERVER server(path(table), true, true);
        server.GOTO(recno);
        const QVariant v = server.FIELDGET(QString::fromLatin1(field));
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble());
        return v.toString().trimmed();
    }
    // Field of every record of a table in record order (deleted records as "<deleted>").
    QStringList column(const QString &table, const char *field) const
    {
        QStringList values;
        dbf::DBSERVER server(path(table), true, true);
        const quint32 count = server.RECCOUNT();
        for (quint32 r = 1; r <= count; ++r) {
            server.GOTO(r);
            if (server.DELETED()) {
                values.append(QStringLiteral("<deleted>"));
                continue;
            }
            const QVariant v = server.FIELDGET(QString::fromLatin1(field));
            values.append(v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString().trimmed());
        }
        return values;
    }

private:
    QTemporaryDir mDir;
};

} // namespace mdtest
