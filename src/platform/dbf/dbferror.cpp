/*
 * Builds error values, words them in German and passes them to a single listener. makeOsError
 * chooses kind, text and codes from an errno and leaves the filling to makeError. Building an
 * error notifies nobody; that takes a call to reportError, which reads the listener kept here as
 * shared state.
 */
#include "dbferror.h"

#include "platform/system/systemerrortext.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace dbf {

namespace {
// While this is null, reportError drops the notification and still returns the error.
ErrorListener gListener = nullptr;
}

Error makeError(ErrorKind kind, const QString &operation, const QString &fileName, const QString &message,
                int osCode, int subCode, int genCode, const QString &field)
{
    Error e;
    e.kind = kind;
    e.operation = operation;
    e.fileName = fileName;
    e.osCode = osCode;
    e.subCode = subCode;
    e.genCode = genCode;
    e.field = field;
    e.message = message;
    return e;
}

Error makeOsError(const QString &operation, const QString &fileName, int errnoValue, const QString &what)
{
    const QString reason = systemerror::text(errnoValue);
    // The three permission cases all store 5 as osCode, so EROFS survives only in the reason text;
    // the default case keeps errno itself.
    switch (errnoValue) {
    case ENOENT:
        return makeError(ErrorKind::MissingTable, operation, fileName,
                         QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(fileName), OsFileNotFound, 0,
                         GenCodeOpen);
    case EACCES:
    case EPERM:
    case EROFS:
        return makeError(ErrorKind::Io, operation, fileName,
                         QStringLiteral("Keine Berechtigung für %1 (%2): %3").arg(fileName, what, reason), 5, 0,
                         GenCodeOpen);
    default:
        return makeError(ErrorKind::Io, operation, fileName,
                         QStringLiteral("Fehler beim %1 von %2: %3").arg(what, fileName, reason), errnoValue, 0,
                         GenCodeWrite);
    }
}

QString deletedElsewhereText()
{
    return QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht. Die Änderung "
                          "wurde nicht gespeichert.");
}

QString refusalText(const Error &error)
{
    // A sharing conflict replaces the stored message and names the file without its folder.
    if (error.isSharingConflict())
        return QStringLiteral("Die Datei %1 wird gerade an einem anderen Arbeitsplatz bearbeitet.")
            .arg(QFileInfo(error.fileName).fileName());
    return error.message;
}

QString describe(const Error &error)
{
    // The three strings go in together; each later arg fills the lowest marker left, so the order
    // osCode, subCode, genCode matters.
    QString text = QStringLiteral("%1: %2 [Datei %3, OS %4, Subcode %5, Gencode %6")
                       .arg(error.operation, error.message, error.fileName)
                       .arg(error.osCode)
                       .arg(error.subCode)
                       .arg(error.genCode);
    if (!error.field.isEmpty())
        text += QStringLiteral(", Feld ") + error.field;
    return text + QLatin1Char(']');
}

ErrorListener setErrorListener(ErrorListener listener)
{
    // Returning the previous listener lets a caller put it back later.
    ErrorListener old = gListener;
    gListener = listener;
    return old;
}

// Returns its own argument, so the reference lives no longer than the caller's error.
const Error &reportError(const Error &error)
{
    if (gListener)
        gListener(error);
    return error;
}

} // namespace dbf
