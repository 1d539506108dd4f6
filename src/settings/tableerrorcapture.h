// Keeps the first table-engine error of an operation for its caller: while a
// capture is alive, the engine's errors go into it instead of to the
// process-wide listener, and the operation reports the error through its
// own result (the caller hands it to the central error handler).
#pragma once

#include "platform/dbf/dbferror.h"

#include <optional>

class TableErrorCapture {
public:
    explicit TableErrorCapture(std::optional<dbf::Error> &into);
    ~TableErrorCapture();
    TableErrorCapture(const TableErrorCapture &) = delete;
    TableErrorCapture &operator=(const TableErrorCapture &) = delete;

private:
    std::optional<dbf::Error> *mOuter;
    dbf::ErrorListener mPrevious;
};
