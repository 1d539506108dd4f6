/*
 * Decodes one field directly from a raw record in memory, following the stored block number into
 * the memo file for memo fields.
 */
#include "recordcontext.h"

#include "platform/dbf/fieldcodec.h"

namespace dbf {

QVariant BufferRecordContext::fieldValue(int index) const
{
    if (index < 0 || index >= mFields.size())
        return QVariant();
    const FieldLayout &f = mFields.at(index);
    if (f.offset + f.width > mRecord.size())
        return QVariant();
    if (f.type == 'M') {
        if (!mMemo)
            return QString();
        Result<QByteArrayView> bytes = mMemo->view(fieldcodec::memoBlock(f, mRecord.data() + f.offset));
        // Decoded at once, because the view holds only until the memo file's next read.
        return bytes ? fieldcodec::decodeMemo(*bytes) : QString();
    }
    return fieldcodec::decode(f, mRecord.data() + f.offset);
}

} // namespace dbf
