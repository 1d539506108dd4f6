// The exam statistics per class (print group 4, "Statistik"): the figures of
// the conference, computed from the candidates without any window.
//
// Only candidates with a result status below 3 count. "Gesamtzahl" and "WRS"
// split them by WRS; everything else looks at those without WRS: passed and
// failed per class, the passed candidates spread over their averages rounded
// to whole marks 1 to 4 (a 5 is in no column), the class averages, the
// sorted list of passed candidates and the list of failed ones.
//
// A class row matches on the whole class name, never on a prefix, and every
// class of the class list gets its row. The label column is as wide as the
// longest class name present, at least seven characters, so with short class
// names every row is exactly 76 characters.
#pragma once

#include "print/candidatesource.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace print {

struct StatisticsRow {
    QString label;                 // the class name as stored, trailing blanks removed
    int passed = 0;
    std::array<int, 4> grades{};   // whole averages 1 to 4
    double averageSum = 0;         // SCHNITT summed over the passed candidates
    int failed = 0;
    QString text;                  // the printed row
};

struct ExamStatistics {
    int gesamtzahl = 0;  // status below 3, WRS false
    int wrs = 0;         // status below 3, WRS true
    int bestanden = 0;   // of gesamtzahl, passed
    QList<StatisticsRow> rows;  // one per class, in class-list order
    StatisticsRow totals;       // label "Gesamt"
    int labelWidth = 7;
    QStringList passedLines;  // sorted, each with CR LF
    QStringList failedLines;  // in record order, each with CR LF
    QString bester() const { return passedLines.join(QString()); }
    QString fail() const { return failedLines.join(QString()); }
};

// The statistics of candidates (any order: the pass order is the order
// given) over the class list classList (entries as listed; "ALLE" and empty
// entries are left out).
ExamStatistics computeExamStatistics(const std::vector<Record> &candidates, const QStringList &classList);

// One row text: label left-aligned in labelWidth places, then the figures;
// the replacements of zero figures by " - " and " --- " are made in the
// figures only, never in the label.
QString statisticsRowText(const QString &label, int labelWidth, int passed, const std::array<int, 4> &grades,
                          double average, int failed);

// The passed and failed candidate lines, of fixed widths: a name too long
// for its place ends with "…".
QString passedCandidateLine(double schnitt, const QString &storedClass, const QString &firstName,
                            const QString &surname);
QString failedCandidateLine(const QString &storedClass, const QString &firstName, const QString &surname);

// A mark with one decimal and the decimal comma, right-aligned in three
// places ("2,4").
QString markWithComma(double value);

} // namespace print
