// The program's four archive operations: the backup pair (ZIPPEN,
// UNZIPPEN) with the backup archive password and the export pair
// (ZIPPENEXPORT, UNZIPPENEXPORT) with the export archive password. Each
// shows the busy box while it works and the wait cursor. The passwords come
// from the installation file when the operation runs (the password argument
// of the callers is not used) and appear in no message or log.
//
// Sound forms beyond the plain pack and unpack: a pack replaces an archive
// of that name only when the new one was written completely; an unpack
// refuses unsafe entry names and links, writes nothing outside the target
// and takes only the entries the caller names (all when it names none).
// A failure returns false after a German message (title "Hinweis").
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace maintenance {

bool ZIPPEN(const QString &folder, const QString &archive, const QString &passwordArgument, const QString &message);
bool UNZIPPEN(const QString &archive, const QString &folder, const QString &passwordArgument, const QString &message,
              const std::function<bool(const QString &entry)> &wanted = {});
bool ZIPPENEXPORT(const QString &folder, const QString &archive, const QString &passwordArgument,
                  const QString &message);
bool UNZIPPENEXPORT(const QString &archive, const QString &folder, const QString &passwordArgument,
                    const QString &message, const std::function<bool(const QString &entry)> &wanted = {});

// The busy-box text of an operation: the message and " Bitte warten...".
QString busyTextFor(const QString &message);

// The message shown when the installation file holds no password for a pair.
QString missingBackupPasswordText();
QString missingExportPasswordText();

} // namespace maintenance
