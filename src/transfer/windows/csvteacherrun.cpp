#include "transfer/windows/csvteacherrun.h"

#include "platform/system/userinterface.h"

namespace transfer {

bool runTeacherCsvImport(QWidget *owner, dbf::DBSERVER *teachers)
{
    (void)owner;
    (void)teachers;
    UserInterface::current().information(
        QStringLiteral("Information"),
        QStringLiteral("Das Einlesen der Lehrerdaten aus einer CSV-Datei ist in dieser Programmversion noch nicht "
                       "verfügbar."));
    return false;
}

} // namespace transfer
