// The placeholders of the serial e-mail: a message with "<VORNAME>",
// "<PRÜFUNGEN>", "<ENDNOTEN>" … turned into the text for one candidate.
//
// personalise is free of tables and widgets: it reads the candidate's fields
// through a reader and the oral-exam plan through a callback that it calls
// only when the text asks for the exam dates. PERSONALISIEREN is the
// program's road over the current record of the candidates table, the plan
// table PruefSchueler.dbf and the slot times of the plan.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

namespace dbf {
class DBSERVER;
}

namespace mail {

// One row of the oral-exam plan, as far as the mail needs it.
struct PlannedExam {
    QString barcode;
    QDate date;
    int slot = 0;
    int subject = 0; // 1 German, anything else mathematics
};

struct PersonalData {
    // The current candidate's value of a field of the candidates file.
    std::function<QVariant(const QString &field)> field;
    // Every row of the plan in the order of its cell key (date first). Read
    // only when the text holds "<PRÜFUNGEN>".
    std::function<QList<PlannedExam>()> planRows;
    // The start time of a slot on an exam day ("08:30", "??" for a day the
    // plan does not know).
    std::function<QString(const QDate &day, int slot)> slotTime;
    // Exams on this day or later are listed.
    QDate today;
};

// The thirteen placeholders in the order in which they are replaced.
QStringList placeholderNames();

// text with every placeholder replaced (exact and case-sensitive, every
// occurrence). A block's data are read only when the text holds it.
QString personalise(const QString &text, const PersonalData &data);

// The text for the current record of candidates (a table of the candidates
// file), with the plan of the data folder and today's date.
QString PERSONALISIEREN(const dbf::DBSERVER &candidates, const QString &text,
                        const QDate &today = QDate::currentDate());

// The sample message of the window's "Beispiel Serien-Mail" (CR LF lines) and
// its subject.
QString sampleMessage();
QString sampleSubject();

} // namespace mail
