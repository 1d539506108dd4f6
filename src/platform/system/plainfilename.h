// Names read from files the program does not fully trust (journals, staging
// lists, archives, settings of the shared data folder) that stand for a file
// beside them. Such a name must never reach outside its folder: it is a bare
// file name, and the entry it names is not a link that could point elsewhere.
#pragma once

#include <QString>
#include <optional>

namespace plainfilename {

// True for a bare file name: not empty, not "." or "..", no separator ('/',
// '\\'), no drive colon, no control character (NUL included).
bool isPlainFileName(const QString &name);

// folder/name when name is plain and no symbolic link stands there (a name
// that does not exist yet is fine); nullopt otherwise. The folder itself is
// taken as given.
std::optional<QString> pathInFolder(const QString &folder, const QString &name);

} // namespace plainfilename
