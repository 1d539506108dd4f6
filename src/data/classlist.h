// The program-wide class list: every class name of the candidates file once,
// in the German order of the names, followed by "ALLE", which the callers
// read as every class. The class choice, the printouts and the imports take
// their classes from it.
//
// Class names are kept whole as the file holds them (14 characters, padded
// with blanks): names longer than seven characters or with quotes stay
// distinct and intact, and callers compare them trimmed and whole.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace data {

// The last entry of the class list.
inline const char kAllClasses[] = "ALLE";

// True when two class names are the same class: equal once leading and
// trailing blanks are removed.
bool sameClassName(const QString &a, const QString &b);

// The class list of the candidates file of dataFolder: each distinct KLASSE
// value (compared trimmed) once, as first stored, in the German order of the
// names, then "ALLE". Records marked as deleted and candidates without a
// class are passed over, so an empty file, or one whose records are all
// deleted, gives just "ALLE". Nothing when the file cannot be opened (the
// error goes to the error listener).
std::optional<QStringList> readClassList(const QString &dataFolder);

// The class list as last built (just "ALLE" before the first build).
const QStringList &KLASSENLISTE();

// Rebuilds the class list from the candidates file of the data folder of the
// global value store. When the file cannot be opened the list is left as it
// was.
void GETEXISTKLASSEN();

} // namespace data
