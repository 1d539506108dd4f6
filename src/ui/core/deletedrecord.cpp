/*
 * Recognises one kind of write error, discards the edits that can no longer be stored and tells
 * the user.
 */
#include "ui/core/deletedrecord.h"

#include "platform/dbf/dbserver.h"
#include "platform/system/userinterface.h"

bool dropEditsOfDeletedRecord(dbf::DBSERVER &server)
{
    const std::optional<dbf::Error> &error = server.lastError();
    if (!error || error->kind != dbf::ErrorKind::DeletedElsewhere)
        return false;
    // The text is copied first, because error may refer to state of the server that discardChanges
    // changes.
    const QString message = error->message;
    server.discardChanges();
    UserInterface::current().warning(QStringLiteral("Hinweis"), message);
    return true;
}
