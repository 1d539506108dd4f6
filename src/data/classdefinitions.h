// The course-of-education cycle of the class definitions and the school type
// it writes into the candidates of a class.
#pragma once

#include <QString>

#include <optional>

namespace dbf {
class DBSERVER;
}

namespace data {

struct CourseOfEducation {
    QString name;       // BILDGANG: "Hauptschule", "Realschule", "Gemeinschaftsschule SI"
    int id = 0;         // ID_BILD: 592, 594, 9291
    QString schoolType; // ART / SCHULART: "2", "3", "7"
};

// The course that follows the shown one: empty or blank -> Hauptschule ->
// Realschule -> Gemeinschaftsschule SI -> Hauptschule (a text counts as one
// of them when it begins with its name). Nothing for any other text.
std::optional<CourseOfEducation> nextCourseOfEducation(const QString &shown);

// Writes schoolType into SCHULART of every candidate of the class, in the
// candidates file of dataFolder, and closes the file. A candidate belongs to
// the class by ID_KLASSE == classId; a class with id 0 has no id of its own
// (candidates imported without one all carry 0), so then the candidates
// whose KLASSE equals className with blanks trimmed are meant, and none
// when className is blank. Returns false when the file cannot be opened or
// a write fails.
bool SCHUELEREINTRAG(const QString &dataFolder, int classId, const QString &className, const QString &schoolType);

// The ID_KLASSE of a class about to be appended as record newRecno of the
// class file: the record number, unless a record (a deleted one included,
// whose candidates still carry its id) already holds that id, which happens
// in files copied from the school-records program; then the highest id plus
// one. Moves the server's record pointer.
int newClassId(dbf::DBSERVER &classes, quint32 newRecno);

} // namespace data
