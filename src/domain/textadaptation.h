// Adapts a prepared text block of the project assessment, written for a male
// candidate, to a female candidate by a fixed, ordered list of replacements.
#pragma once

#include <QString>

namespace domain {

// The text adapted to the candidate whose sex code is sexCode (GESCHLECHT):
// an empty text when text holds only blanks, tabs and line breaks; the
// replacements applied when sexCode begins with a lower-case "w"; the text
// unchanged otherwise. Never fails.
QString TEXTPARSE(const QString &text, const QString &sexCode);

} // namespace domain
