// A permanent table's schema, written once as data: file names, field
// descriptions with caption and help id, the index file with its tags, and
// the default order. The server classes are made from it, and the database
// check compares the files of the data folder with it.
#pragma once

#include "platform/dbf/dbfstructure.h"

#include <QList>
#include <QString>

namespace data {

struct FieldDescription {
    dbf::FieldSpec spec;
    QString caption;  // "Kl Nr"
    QString helpId;   // "dbQVPW_HS_vo_KL_NR"
    QString picture;  // edit template; empty for most fields
};

struct IndexFile {
    QString name;     // as the class names it: "QVPW_HS", "Klassen.cdx"
    QString folder;   // empty: the table's own folder
    QList<dbf::TagSpec> tags;
};

struct TableSchema {
    QString className;      // generated class, "DBQVPW_HS_VO"
    QString thinClassName;  // thin class, "DBQVPW_HS"
    QString defaultName;    // the class's default file name, "QVPW_HS.DBF"
    QString openedName;     // what the thin class opens in the data folder, "QVPW_HS.dbf"
    QString label;          // caption and help id of the server, "dbQVPW_HS_vo"
    int defaultOrder = 1;   // 1-based tag number selected after opening; 0 none
    QList<FieldDescription> fields;
    QList<IndexFile> indexFiles;

    // The field rows in file order, as table creation and the check use them.
    dbf::Structure structure() const
    {
        dbf::Structure rows;
        rows.reserve(fields.size());
        for (const FieldDescription &f : fields)
            rows.append(f.spec);
        return rows;
    }

    // Bytes per record: the deletion flag plus every field's width.
    int recordLength() const
    {
        int length = 1;
        for (const FieldDescription &f : fields)
            length += f.spec.width;
        return length;
    }
};

} // namespace data
