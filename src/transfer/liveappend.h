// The imports into the live candidates or teachers file (the CSV and the
// ASV-BW import). The new records are appended in place, as other
// workstations keep working on the file, as one change under the table
// engine's change journal (platform/dbf/changejournal.h): after a failure,
// and after a kill at any point, the file shows what it showed before, with
// whatever other workstations wrote meanwhile. When the user confirmed it,
// the present records go first, in the same change. Each new record is
// filled by the caller's step; the barcodes it draws stay drawn (the
// counter never goes down).
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace dbf {
class DBSERVER;
}

namespace transfer {

struct LiveAppend {
    int count = 0;           // records to append
    bool replace = false;    // the present records go first; refused when count is 0
    QString progressCaption; // a progress window with this caption; none when empty
    // Fills the index-th new record (from 0), on which the target stands;
    // the reason when it cannot.
    std::function<std::optional<QString>(int index)> fill;
};

// Appends to target (open shared and writable) whole or not at all. Nothing,
// or the German reason why nothing was appended (then nothing was deleted
// either): a file without a record to replace the present ones with is
// refused before anything is deleted.
std::optional<QString> appendWholeOrNothing(dbf::DBSERVER &target, const LiveAppend &append);

// The reason when a replacing import brings no record.
QString nothingToReplaceWithText();

// Test seam: called after each record is filled (n from 1); true makes the
// append fail there.
void setLiveAppendFaultHook(std::function<bool(int n)> hook);

} // namespace transfer
