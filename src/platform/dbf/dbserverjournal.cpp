// The data server's part in taking back a change of several records (see
// changejournal.h): the old bytes go back where the change's bytes still are.
#include "platform/dbf/dbserver.h"

#include <cstring>

namespace dbf {

// Compares and writes under the record lock. A span whose after bytes no longer stand in the file
// is skipped, the other spans still go back, and skipping alone is no error.
bool DBSERVER::putBack(quint32 recno, const std::vector<WrittenBytes> &spans)
{
    const QString op = QStringLiteral("COMMIT");
    mLastError.reset();
    if (!ensureOpen(op) || !writeBack())
        return false;
    if (mFile->isReadOnly())
        return fail(mFile->needsWrite(op));
    const int length = mFile->recordLength();
    Result<quint32> count = mFile->refreshCount();
    if (!count)
        return fail(count.error());
    auto invalid = [&](const QString &what) {
        return fail(makeError(ErrorKind::InvalidArgument, op, mFile->path(),
                              QStringLiteral("Satz %1 der Tabelle %2: %3").arg(recno).arg(mFile->path(), what), 0, 0,
                              GenCodeArgument));
    };
    if (recno == 0 || recno > count.value())
        return invalid(QStringLiteral("den Satz gibt es nicht."));
    // Every span is checked before the lock, because its offset goes into raw memory copies below.
    // One width serves before and after, so they must be equally long. With a record length of 20,
    // offset 18 and 3 bytes end at 21 and are refused.
    for (const WrittenBytes &span : spans) {
        if (span.offset < 0 || span.before.size() != span.after.size() || span.offset + span.before.size() > length)
            return invalid(QStringLiteral("die Bytes liegen außerhalb des Satzes."));
    }
    if (Status s = mFile->lockRecord(recno); s.failed())
        return fail(s.error());
    // Releases the record on each return from here on, the early error returns included.
    struct Unlock {
        TableFile *file;
        quint32 recno;
        ~Unlock() { file->unlockRecord(recno); }
    } unlock{mFile.get(), recno};

    QByteArray fresh(length, Qt::Uninitialized);
    if (Status s = mFile->readRecord(recno, fresh.data()); s.failed())
        return fail(s.error());
    QByteArray updated = fresh;
    // Starts as an empty range that the spans put back widen: spans at 4 to 6 and 10 to 13 give
    // low 4 and high 13. If none is put back, high stays below low and nothing is written.
    int low = length;
    int high = 0;
    for (const WrittenBytes &span : spans) {
        const qsizetype width = span.after.size();
        if (width == 0 || std::memcmp(fresh.constData() + span.offset, span.after.constData(), size_t(width)) != 0)
            continue;
        std::memcpy(updated.data() + span.offset, span.before.constData(), size_t(width));
        low = std::min(low, span.offset);
        high = std::max(high, span.offset + int(width));
    }
    if (high <= low)
        return true;
    if (!writeRecord(recno, fresh, updated, low, high))
        return false;
    // The record in memory must follow when it is the one just changed, or it would keep the bytes
    // taken back.
    if (!mEof && mRecno == recno)
        mRecord = updated;
    if (mOrder)
        mOrder->forget();
    // mLastError was cleared at the start, so an error here comes from this call. After a
    // successful writeRecord only the kind Locked turns the result into false.
    return !mLastError.has_value() || mLastError->kind != ErrorKind::Locked;
}

} // namespace dbf
