/*
 * Collects table-engine errors per thread for the innermost living capture, keeping the first;
 * captures nest, and each destructor restores the outer listener and target.
 */
#include "tableerrorcapture.h"

namespace {

thread_local std::optional<dbf::Error> *tInto = nullptr;

void keepFirst(const dbf::Error &error)
{
    if (tInto && !tInto->has_value())
        *tInto = error;
}

} // namespace

TableErrorCapture::TableErrorCapture(std::optional<dbf::Error> &into) : mOuter(tInto)
{
    into.reset();
    tInto = &into;
    mPrevious = dbf::setErrorListener(keepFirst);
}

TableErrorCapture::~TableErrorCapture()
{
    dbf::setErrorListener(mPrevious);
    tInto = mOuter;
}
