// Work areas: tables opened by alias, one of them selected, and the
// functions that act on the selected one. The program's own code uses data
// servers; work areas serve the few routines written against them (the
// append from an old table). One GUI thread; the areas are process-wide.
#pragma once

#include "platform/dbf/dbserver.h"

#include <memory>

namespace dbf {

// Opens file in a work area under alias (the file's base name when empty)
// and selects it; with newArea false it replaces the selected area's table.
// exclusive asks for exclusive use. False with lastAreaError() on failure.
bool DBUSEAREA(bool newArea, const QString &file, const QString &alias = QString(), bool exclusive = false,
               bool readOnly = false);
// Selects the area of alias (any case); false when there is none.
bool DBSELECTAREA(const QString &alias);
// Order 0 is record order; the index layer adds others.
bool DBSETORDER(int order);
// Closes the selected area; false when none is selected.
bool DBCLOSEAREA();
// Closes every area.
void DBCLOSEALL();

// The selected area's server, or nullptr.
DBSERVER *DBSELECTED();
// The alias of the selected area, empty when none.
QString ALIASSELECTED();

// Functions on the selected area (false, 0 or invalid when none is selected).
quint32 LASTREC();
bool DBGOTOP();
bool DBGOBOTTOM();
bool DBSKIP(int count = 1);
bool DBAPPEND();
bool DBEOF();
int DBFCOUNT();
QString DBFIELDNAME(int position);
QVariant DBFIELDGET(int position);
QVariant DBFIELDPUT(int position, const QVariant &value);

// The error of the last failed work-area call.
std::optional<Error> lastAreaError();

} // namespace dbf
