// Repairs of the exam data that the start-up runs (and the master-data
// window and the import after their work): school type and class level of
// candidates from their class definition, substitute subjects for the
// project that are not allowed, class ids, and class definitions of classes
// without candidates.
//
// Each repair works on whole files of the data folder, writes a field only
// when its value really changes, and can run any number of times: a second
// run changes nothing. Failures of the table engine go to its error
// listener; the repair then stops and returns false. The data folder
// defaults to the global value CDATPFAD.
#pragma once

#include "data/classlist.h"
#include "data/serverclasses.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace domain {

// Gives every candidate with an empty SCHULART the ART and STUFE (as KL_NR)
// of the definition of exactly its class (trimmed); of several definitions
// of one name the last in record order wins. Candidates whose class has no
// definition stay as they are. Does nothing, successfully, when Klassen.dbf
// does not exist.
bool CHECKMANUELLEEINGABE(const QString &dataFolder = data::currentDataFolder());

// Clears PRUEF_4 and ERSATZFACH of every candidate whose PRUEF_4 begins with
// "HDeutsch", "HEnglisch" or "HMathe", and when it cleared any, says how
// many in one information box ("Wichtige Information"). Returns the number
// cleared; nothing when the file could not be read or written.
std::optional<int> CHECKERSATZFACH(const QString &dataFolder = data::currentDataFolder());

// The message of CHECKERSATZFACH for count cleared candidates.
QString substituteSubjectMessage(int count);

// Gives every candidate whose ID_KLASSE is 0 the ID_KLASSE of the definition
// of exactly its class, when that is not 0.
bool CHECKKLASSENID(const QString &dataFolder = data::currentDataFolder());

// Keeps the class definitions whose trimmed name is an entry of classList
// (BEMERKUNG "X") and marks every other as deleted (BEMERKUNG empty). Does
// nothing, successfully, when classList is empty.
bool CLEARKLASSEN(const QStringList &classList = data::KLASSENLISTE(),
                  const QString &dataFolder = data::currentDataFolder());

} // namespace domain
