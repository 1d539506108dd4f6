#include "recordcontext.h"

#include "platform/dbf/fieldcodec.h"
#include "platform/system/cp1252.h"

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
        Result<QByteArray> bytes = mMemo->read(fieldcodec::memoBlock(f, mRecord.data() + f.offset));
        return bytes ? cp1252::decode(bytes.value()) : QString();
    }
    return fieldcodec::decode(f, mRecord.data() + f.offset);
}

} // namespace dbf
