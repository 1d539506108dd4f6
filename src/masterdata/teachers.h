// The rules of the teachers window over Lehrer.dbf: adding an entry with
// the next barcode, deleting after a question, and removing on closing the
// entries the window added whose names stayed empty.
#pragma once

#include "platform/dbf/dbserver.h"

#include <QList>
#include <QString>

namespace masterdata {

class TeacherEntries {
public:
    explicit TeacherEntries(dbf::DBSERVER &server) : mServer(server) {}

    // Appends an empty teacher with the next barcode (seven digits), goes
    // to the first record of the order and says how to fill it in. False,
    // with nothing appended, when no barcode can be drawn.
    bool add();
    // Asks ("Abfrage", No preselected) and deletes the current teacher.
    bool removeCurrent();
    // The entries added by this window whose surname and first name are
    // both still empty are deleted. Returns how many.
    int discardEmptyAdded();

    const QList<quint32> &added() const { return mAdded; }

private:
    dbf::DBSERVER &mServer;
    QList<quint32> mAdded;
};

QString teacherAddedMessage();
QString deleteTeacherQuestion(const QString &firstName, const QString &surname);

} // namespace masterdata
