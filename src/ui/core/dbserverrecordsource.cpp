/*
 * Passes a data window's field access and moves on to a table cursor and turns the cursor's
 * notices into the moved signal. A move emits aboutToMove, so that pending edits can still reach
 * the old record, and then steps the server. Failures come back as false, with the server's
 * message kept in mError for errorText.
 */
#include "ui/core/dbserverrecordsource.h"

#include "platform/dbf/tablefile.h"
#include "ui/core/deletedrecord.h"

DbServerRecordSource::DbServerRecordSource(dbf::DBSERVER &server, QObject *parent)
    : RecordSource(parent), mServer(server)
{
    mServer.attach(this);
}

// The server outlives the adapter and would otherwise go on notifying a destroyed observer.
DbServerRecordSource::~DbServerRecordSource() { mServer.detach(this); }

std::optional<UiFieldSpec> DbServerRecordSource::fieldSpec(const QString &name) const
{
    const int pos = mServer.FIELDPOS(name);
    if (pos <= 0)
        return std::nullopt;
    UiFieldSpec spec;
    const QString type = mServer.FIELDINFO(dbf::DBS_TYPE, pos).toString();
    spec.type = type.isEmpty() ? QLatin1Char('C') : type[0].toUpper();
    // Float fields are numbers as far as the window is concerned.
    if (spec.type == QLatin1Char('F'))
        spec.type = QLatin1Char('N');
    spec.length = mServer.FIELDINFO(dbf::DBS_LEN, pos).toInt();
    spec.decimals = mServer.FIELDINFO(dbf::DBS_DEC, pos).toInt();
    return spec;
}

QVariant DbServerRecordSource::fieldGet(const QString &name) const
{
    if (mServer.FIELDPOS(name) <= 0 || mServer.ISEOF())
        return {};
    return mServer.FIELDGET(name);
}

QString DbServerRecordSource::readOnlyReason() const
{
    const dbf::TableFile *file = mServer.tableFile();
    // A file that is read-only without a warning gives no reason, so an empty text does not prove
    // that the table can be written.
    if (!file || !file->isReadOnly() || !file->warning())
        return {};
    return file->warning()->message;
}

bool DbServerRecordSource::fieldPut(const QString &name, const QVariant &value)
{
    mError.clear();
    if (mServer.FIELDPOS(name) <= 0) {
        mError = QStringLiteral("Das Feld %1 gibt es in der Tabelle nicht.").arg(name);
        return false;
    }
    // While the flag is set, notify ignores FieldChanged, so the window's own write does not come
    // back to it as a moved signal.
    mPutting = true;
    const QVariant stored = mServer.FIELDPUT(name, value);
    mPutting = false;
    // An invalid result means the server refused the value; its own message is preferred to the
    // general sentence.
    if (!stored.isValid()) {
        const auto &error = mServer.lastError();
        mError = error ? error->message : QStringLiteral("Der Wert passt nicht in das Feld %1.").arg(name);
        return false;
    }
    return true;
}

// The step comes as a function because it may have to run twice. aboutToMove is emitted once only,
// before the first try, so the second try follows the dropping of the edits directly.
bool DbServerRecordSource::move(const std::function<bool()> &step)
{
    emit aboutToMove();
    bool ok = step();
    // The record left was deleted elsewhere: its edits are said to be lost,
    // and the move goes on.
    if (!ok && dropEditsOfDeletedRecord(mServer))
        ok = step();
    if (!ok && mServer.lastError())
        mError = mServer.lastError()->message;
    return ok;
}

// COMMIT uses this instead of move: a record deleted elsewhere is reported as a failure, with no
// edits dropped and no second try.
bool DbServerRecordSource::finishMove(bool ok)
{
    if (!ok && mServer.lastError())
        mError = mServer.lastError()->message;
    return ok;
}

bool DbServerRecordSource::SKIP(int count)
{
    return move([this, count] { return mServer.SKIP(count); });
}

bool DbServerRecordSource::GOTOP()
{
    return move([this] { return mServer.GOTOP(); });
}

bool DbServerRecordSource::GOBOTTOM()
{
    return move([this] { return mServer.GOBOTTOM(); });
}

bool DbServerRecordSource::GOTO(quint32 recno)
{
    return move([this, recno] { return mServer.GOTO(recno); });
}

bool DbServerRecordSource::COMMIT()
{
    emit aboutToMove();
    return finishMove(mServer.COMMIT());
}

void DbServerRecordSource::notify(dbf::DBSERVER &, dbf::Notification what, quint32)
{
    // Changes made by others through the same server also reach the window as moved, as do
    // appending, deleting and a reset. Closed emits nothing.
    switch (what) {
    case dbf::Notification::FieldChanged:
        if (!mPutting)
            emit RecordSource::moved();
        break;
    case dbf::Notification::RecordMoved:
    case dbf::Notification::RecordAppended:
    case dbf::Notification::RecordDeleted:
    case dbf::Notification::FileChanged:
    case dbf::Notification::Reset:
        emit RecordSource::moved();
        break;
    case dbf::Notification::Closed:
        break;
    }
}
