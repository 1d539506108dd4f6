// The reorganisation of the candidates file (REORGANISATION): opened for
// sole use, packed (the table engine writes table and index beside the old
// files under the same exclusive open and swaps them, so the file is never
// without its index), then the data-file check in every case. When another
// workstation or program has the file open it says so ("Hinweis") and
// leaves the file as it was.
#pragma once

#include <QString>

#include <functional>

namespace maintenance {

// dataFolder: the data directory; fileCheck: the shell's FILECHECK. True
// when every file of the list was packed.
bool REORGANISATION(const QString &dataFolder, const std::function<void()> &fileCheck);

} // namespace maintenance
