// The German words for what the system, Qt's files, libzip and libcurl
// report when a file or a connection fails. Every message of the program
// that names such a reason takes it from here, so that a full disk or a
// write-protected share reads the same everywhere and never ends in the
// system's English text ("No space left on device").
//
// Each text is a sentence without its final full stop, so that callers can
// put it after a colon or into brackets.
#pragma once

#include <QString>

class QFileDevice;

namespace systemerror {

// An error number of the system (errno): "Auf dem Datenträger ist kein
// Speicherplatz mehr frei" for ENOSPC, "Der Datenträger ist
// schreibgeschützt" for EROFS ...; "Systemfehler <n>" for a number without
// a text of its own.
QString text(int errnoValue);

// The last error of file (after a failed open, read, write or commit): the
// system's reason when Qt passed one on (for a write that ended short, the
// error number the write left), otherwise what kind of access failed ("Die
// Datei konnte nicht geschrieben werden"). Call it right after the failure.
QString text(const QFileDevice &file);

// An error text that Qt took from the system (QTemporaryDir::errorString()
// and the like), in German; a text that names no known reason is given back
// as it is.
QString qtText(const QString &errorString);

// A libzip error (ZIP_ER_...) and the system's error number it carries
// (0 when none): the system's reason where libzip failed on the file, the
// archive's own reason otherwise.
QString zipText(int zipError, int systemError);

// A libcurl result (CURLE_...): why the connection or transfer failed.
QString curlText(int curlCode);

} // namespace systemerror
