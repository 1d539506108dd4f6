// Whether the program may write into a folder: the data folder of a network
// installation, the folder of the school-records program.
#pragma once

#include <QString>

// True when a file can be created in folder (given with or without a
// closing separator); the file is removed again at once. Shows no message.
bool CHECKQVPFAD(const QString &folder);
