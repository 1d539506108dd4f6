// Case-insensitive file lookup. Files of the data and per-machine folders are
// spelt in several letter cases by the program and by the school's other
// software (QVPW_HS.DBF next to qvpw_hs.ini), while Linux file names are case
// sensitive. Every lookup goes through here: an existing file or folder is
// found whatever the case of each path component, and a name that does not
// exist yet keeps the spelling it was given, so new files are created as
// named.
#pragma once

#include <QString>
#include <optional>

namespace pathresolver {

// The existing path that matches path component by component, ignoring letter
// case; an exact match of a component wins over a case-insensitive one.
// Returns nothing when some component does not exist. Backslashes count as
// separators, so Windows-style relative paths from settings files resolve too.
std::optional<QString> findExisting(const QString &path);

// Like findExisting, but never fails: the longest existing prefix is resolved
// and the remaining components are kept as given. Use it for files that are
// about to be created or opened.
QString resolve(const QString &path);

// Resolves name inside folder, e.g. resolve(dataFolder, "Klassen.dbf").
QString resolveIn(const QString &folder, const QString &name);

// True when path exists in any letter case.
bool exists(const QString &path);

} // namespace pathresolver
