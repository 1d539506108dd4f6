// The course-of-education cycle of the class definitions and the school type
// it writes into the candidates of a class.
#pragma once

#include <QString>

#include <optional>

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

// Writes schoolType into SCHULART of every candidate whose ID_KLASSE is
// classId, in the candidates file of dataFolder, and closes the file.
// Returns false when the file cannot be opened or a write fails.
bool SCHUELEREINTRAG(const QString &dataFolder, int classId, const QString &schoolType);

} // namespace data
