// The tables the report designer offers: the five tables of the oral exam
// plan (INITRDDDBS) and the candidates file, from which lists are printed
// as well, each with its fields and the records its preview shows.
#pragma once

#include "platform/report/formdesigner.h"

#include <QList>
#include <QString>

// One row of the designer's table list: the table's full file name in the
// data directory, its description, its driver ("DBFCDX") and a flag the
// designer keeps (FALSE).
struct RddDbsRow {
    QString file;
    QString description;
    QString driver;
    bool flag = false;
};

// The five tables of the oral exam plan in dataFolder.
QList<RddDbsRow> INITRDDDBS(const QString &dataFolder);

// The designer's tables: the rows' tables, then the candidates file of
// dataFolder. A table read shared and read-only: its fields, and at most
// maxRecords of its records that are not deleted; a table that cannot be
// opened offers nothing.
QList<report::DesignerTable> designerTables(const QString &dataFolder, const QList<RddDbsRow> &rows,
                                            int maxRecords = 500);
