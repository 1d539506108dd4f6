#include "transfer/windows/csvteacherrun.h"

#include "data/serverclasses.h"
#include "platform/dbf/dbserver.h"
#include "platform/system/pathresolver.h"
#include "transfer/csvimport.h"

#include <QDir>

namespace transfer {

bool runTeacherCsvImport(QWidget *owner, dbf::DBSERVER *teachers)
{
    (void)owner; // the file dialog belongs to the installed transfer windows
    if (teachers)
        return csvTeacherRun(*teachers).kind != ImportOutcome::Kind::Cancelled;
    // The window found no teachers file to show; the run opens it itself.
    dbf::DBSERVER own(pathresolver::resolve(QDir(data::currentDataFolder()).filePath(QStringLiteral("Lehrer.dbf"))), true);
    return csvTeacherRun(own).kind != ImportOutcome::Kind::Cancelled;
}

} // namespace transfer
