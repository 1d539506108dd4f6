// The teachers' CSV run of the teachers window's "Einlesen": the file
// choice, the confirmation and the reading into the window's table.
#pragma once

class QWidget;
namespace dbf {
class DBSERVER;
}

namespace transfer {

// Runs the teachers' CSV import owned by owner into teachers (the open
// teachers window's table; nullptr when it has none). False when the run
// ended before anything was read (the confirmation answered No).
bool runTeacherCsvImport(QWidget *owner, dbf::DBSERVER *teachers);

} // namespace transfer
