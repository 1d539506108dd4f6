// The completeness check of the candidate window ("&Überprüfen"): which mark
// of a candidate is still missing. Two tables of rows, tested in their order;
// the first row whose condition holds names the gap. A mark is missing when
// its numeric field holds 0 (a blank field reads 0).
//
// The scan runs on a cursor of its own over the candidates file, never on the
// window's server: the window's list, filter and notifications stay as they
// are while it runs, and the window moves once, to the result.
#pragma once

#include "domain/candidaterecord.h"

#include <QString>

#include <functional>
#include <optional>

namespace dbf {
class DBSERVER;
}

namespace candidate {

// The message of the first missing annual mark (pages 1 and 2 enter them),
// or none.
std::optional<QString> missingAnnualMark(const domain::CandidateRecord &record);
// The message of the first missing exam mark (page 3), or none.
std::optional<QString> missingExamMark(const domain::CandidateRecord &record);

struct CompletenessGap {
    quint32 recno = 0;  // the candidate with the gap
    int page = 1;       // 1: annual marks, 3: exam marks
    QString message;
};

struct CompletenessResult {
    std::optional<CompletenessGap> gap;  // none: nothing missing
    QString readError;                   // not empty: the scan could not read the file
};

// Walks the cursor from its first record in its order: pass 1 over the annual
// marks of every candidate, then, with examMarks, pass 2 over the exam marks.
// Withdrawn candidates (RUECKTRITT) are not visited; candidates with
// RANGSTATUS 3 or more are visited but passed over. visited hears the visit
// counter (1, 2, ...) once per visited candidate, running on into pass 2.
// The cursor is only read.
CompletenessResult scanCompleteness(dbf::DBSERVER &cursor, bool examMarks,
                                    const std::function<void(unsigned)> &visited = {});

// The count of the progress window: six times the records of the file.
unsigned completenessProgressCount(unsigned recordCount);

} // namespace candidate
