/*
 * Turns error numbers and English error texts of the system, Qt, libzip and libcurl into German
 * wording. text(int) is the hub: the other public functions go through it where they can arrive at
 * an errno value, and otherwise use words for their own kind of error or, in qtText, the text they
 * were given. Qt hands on the system's reason as text, so codeOf looks that text up backwards to
 * recover the number. Nothing is stored between calls, but the overload for files also reads
 * errno, which a later system call may change.
 */
#include "systemerrortext.h"

#include <QFileDevice>

#include <curl/curl.h>
#include <zip.h>

#include <cerrno>
#include <cstring>

namespace systemerror {

namespace {

// The error numbers a file or folder of the program can meet, in the order
// a reverse look-up of Qt's English text tries them.
constexpr int kFileErrors[] = {ENOSPC, EDQUOT, EROFS,  EACCES, EPERM,  EIO,       EBUSY,  ETXTBSY, EFBIG,
                               ENOENT, EEXIST, EISDIR, ENOTDIR, ENAMETOOLONG, EMFILE, ENFILE, ENOMEM, EXDEV,
                               ENOTEMPTY, ELOOP, ENODEV, ENXIO, ESTALE, EAGAIN, EINVAL, ETIMEDOUT, EINTR};

// Qt's own English wording for a few error numbers (qt_error_string), which
// it uses instead of the system's text.
struct QtWording {
    int code;
    const char *text;
};
// ENOSPC stands here twice because two wordings lead to it. codeOf compares these entries with the
// whole message; a reason with other words before it is left to its strerror loop.
constexpr QtWording kQtWordings[] = {
    {EACCES, "Permission denied"},
    {EMFILE, "Too many open files"},
    {ENOENT, "No such file or directory"},
    {ENOSPC, "No space left on device"},
    {ENOSPC, "Partial write. Partition full?"},
};

// The error number whose text Qt put into message, or 0.
int codeOf(const QString &message)
{
    const QString trimmed = message.trimmed();
    // 0 means "no match". No failed call reports 0 as its error number, so callers can use the
    // result directly as a condition.
    if (trimmed.isEmpty())
        return 0;
    for (const QtWording &w : kQtWordings)
        if (trimmed.compare(QLatin1String(w.text), Qt::CaseInsensitive) == 0)
            return w.code;
    // strerror follows the locale of the process, so its texts are fetched at each call and not
    // held in a table. endsWith also finds a reason that follows other words: in an English locale
    // "rename: Invalid cross-device link" gives EXDEV. The first code in kFileErrors that fits
    // wins.
    for (int code : kFileErrors) {
        const QString system = QString::fromLocal8Bit(std::strerror(code));
        if (trimmed.compare(system, Qt::CaseInsensitive) == 0 || trimmed.endsWith(system, Qt::CaseInsensitive))
            return code;
    }
    return 0;
}

QString fileErrorKindText(QFileDevice::FileError error)
{
    // Without a default label the compiler can warn when Qt gains a new enumerator. Such a value
    // ends, like UnspecifiedError, at the return below the switch.
    switch (error) {
    case QFileDevice::NoError:
        return QString();
    case QFileDevice::ReadError:
        return QStringLiteral("Die Datei konnte nicht gelesen werden");
    case QFileDevice::WriteError:
        return QStringLiteral("Die Datei konnte nicht geschrieben werden");
    case QFileDevice::FatalError:
        return QStringLiteral("Schwerer Fehler beim Zugriff auf die Datei");
    case QFileDevice::ResourceError:
        return QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei oder es fehlen Systemmittel");
    case QFileDevice::OpenError:
        return QStringLiteral("Die Datei konnte nicht geöffnet werden");
    case QFileDevice::AbortError:
        return QStringLiteral("Der Vorgang wurde abgebrochen");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Zeitüberschreitung beim Zugriff auf die Datei");
    case QFileDevice::RemoveError:
        return QStringLiteral("Die Datei konnte nicht gelöscht werden");
    case QFileDevice::RenameError:
        return QStringLiteral("Die Datei konnte nicht umbenannt werden");
    case QFileDevice::PositionError:
        return QStringLiteral("Die Position in der Datei konnte nicht gesetzt werden");
    case QFileDevice::ResizeError:
        return QStringLiteral("Die Größe der Datei konnte nicht geändert werden");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Die Zugriffsrechte der Datei konnten nicht gesetzt werden");
    case QFileDevice::CopyError:
        return QStringLiteral("Die Datei konnte nicht kopiert werden");
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("Unbekannter Fehler beim Zugriff auf die Datei");
}

} // namespace

QString text(int errnoValue)
{
    // zipText and the callers of codeOf filter out 0 before they come here, because 0 gives
    // "Unbekannter Fehler" and not an empty text. Codes that share a value on some platform cannot
    // both have a case, as the switch would not compile.
    switch (errnoValue) {
    case 0:
        return QStringLiteral("Unbekannter Fehler");
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei");
    case EDQUOT:
        return QStringLiteral("Der Speicherplatz, der Ihnen auf dem Datenträger zusteht, ist aufgebraucht "
                              "(Kontingent überschritten)");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert: die Berechtigung fehlt");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler beim Zugriff auf den Datenträger");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade von einem anderen Programm verwendet");
    // A lock attempt that does not wait fails with EAGAIN while someone else holds the lock.
    // ReplacedFile also sets it when the file was replaced again and again, so its errorNumber()
    // gives the same words for that. EWOULDBLOCK has the same value on Linux and needs no case.
    case EAGAIN:
        return QStringLiteral("Die Datei ist gerade gesperrt");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß für den Datenträger");
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner wurde nicht gefunden");
    case EEXIST:
        return QStringLiteral("Eine Datei dieses Namens ist bereits vorhanden");
    case EISDIR:
        return QStringLiteral("An dieser Stelle liegt ein Ordner, keine Datei");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus");
    case EXDEV:
        return QStringLiteral("Die Datei kann nicht auf einen anderen Datenträger verschoben werden");
    case ENOTEMPTY:
        return QStringLiteral("Der Ordner ist nicht leer");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen im Pfad");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("Das Gerät ist nicht vorhanden");
    case ESTALE:
        return QStringLiteral("Die Verbindung zur Datei auf dem Netzlaufwerk ist verloren gegangen");
    case ETIMEDOUT:
        return QStringLiteral("Zeitüberschreitung");
    case EINTR:
        return QStringLiteral("Der Vorgang wurde unterbrochen");
    case EINVAL:
        return QStringLiteral("Ungültige Angabe");
    // This code and the two after it are not in kFileErrors, so these words appear only when the
    // number itself is passed in. qtText("Connection refused") gives its text back unchanged.
    case ECONNREFUSED:
        return QStringLiteral("Die Verbindung wurde abgelehnt");
    case ENETUNREACH:
    case EHOSTUNREACH:
        return QStringLiteral("Der Rechner ist im Netz nicht erreichbar");
    default:
        // The number is the only clue left, so it goes into the text: 95, which is EOPNOTSUPP on
        // Linux, gives "Systemfehler 95".
        return QStringLiteral("Systemfehler %1").arg(errnoValue);
    }
}

QString text(const QFileDevice &file)
{
    if (const int code = codeOf(file.errorString()))
        return text(code);
    // A write that ended short: Qt keeps no reason ("Unknown error"), the
    // system's error number of that write is still there.
    const int last = errno;
    // Calls that succeed need not clear errno, so it may stem from something else. Only codes that
    // fit a failed write are accepted: EFBIG gives its own text, while a leftover ENOENT is passed
    // over and the kind of access is named instead.
    if (file.error() == QFileDevice::WriteError || file.error() == QFileDevice::ResourceError) {
        for (int code : {ENOSPC, EDQUOT, EFBIG, EROFS, EIO})
            if (last == code)
                return text(code);
    }
    return fileErrorKindText(file.error());
}

QString qtText(const QString &errorString)
{
    if (const int code = codeOf(errorString))
        return text(code);
    // The text goes back as it came, blanks included; trimming happens only inside codeOf for the
    // comparison.
    return errorString;
}

QString zipText(int zipError, int systemError)
{
    // These are the codes for which libzip passes on an errno. For others the second number may
    // mean something else, with ZIP_ER_ZLIB a zlib code, and must not reach text(int). So
    // ZIP_ER_OPEN with ENOENT gives the system's "nicht gefunden" text, while ZIP_ER_CRC ignores
    // systemError altogether.
    switch (zipError) {
    case ZIP_ER_RENAME:
    case ZIP_ER_CLOSE:
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_WRITE:
    case ZIP_ER_OPEN:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_REMOVE:
    case ZIP_ER_TELL:
        if (systemError != 0)
            return text(systemError);
        // With no errno to name, the same codes are looked up again in the second switch, which is
        // why they are listed there too.
        break;
    default:
        break;
    }
    switch (zipError) {
    case ZIP_ER_OK:
        return QString();
    case ZIP_ER_RENAME:
        return QStringLiteral("Das Archiv konnte nicht umbenannt werden");
    case ZIP_ER_CLOSE:
    case ZIP_ER_WRITE:
        return QStringLiteral("Das Archiv konnte nicht geschrieben werden");
    case ZIP_ER_SEEK:
    case ZIP_ER_READ:
    case ZIP_ER_TELL:
        return QStringLiteral("Das Archiv konnte nicht gelesen werden");
    case ZIP_ER_OPEN:
    case ZIP_ER_NOENT:
        return QStringLiteral("Das Archiv wurde nicht gefunden oder kann nicht geöffnet werden");
    case ZIP_ER_TMPOPEN:
        return QStringLiteral("Die temporäre Datei des Archivs kann nicht angelegt werden");
    case ZIP_ER_REMOVE:
        return QStringLiteral("Die Datei konnte nicht gelöscht werden");
    case ZIP_ER_CRC:
        return QStringLiteral("Die Prüfsumme eines Eintrags stimmt nicht: das Archiv ist beschädigt");
    case ZIP_ER_EXISTS:
        return QStringLiteral("Das Archiv ist bereits vorhanden");
    // Going through text(ENOMEM) keeps the wording the same as for a system call or a transfer
    // that runs out of memory.
    case ZIP_ER_MEMORY:
        return text(ENOMEM);
    case ZIP_ER_NOZIP:
        return QStringLiteral("Die Datei ist kein Zip-Archiv");
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
        return QStringLiteral("Das Archiv ist beschädigt");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Das Archiv ist mit einem nicht unterstützten Verfahren gepackt");
    case ZIP_ER_ENCRNOTSUPP:
        return QStringLiteral("Das Archiv ist mit einem nicht unterstützten Verfahren verschlüsselt");
    case ZIP_ER_NOPASSWD:
        return QStringLiteral("Das Archiv ist verschlüsselt, aber es wurde kein Kennwort angegeben");
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Das Kennwort des Archivs ist falsch");
    case ZIP_ER_RDONLY:
        return QStringLiteral("Das Archiv kann nur gelesen werden");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("Über mehrere Datenträger verteilte Archive werden nicht unterstützt");
#ifdef ZIP_ER_CANCELLED
    // libzip defines its codes as macros, so the preprocessor can test for them. With headers that
    // lack this one the case drops out and its number would get the default text.
    case ZIP_ER_CANCELLED:
        return QStringLiteral("Der Vorgang wurde abgebrochen");
#endif
#ifdef ZIP_ER_INUSE
    case ZIP_ER_INUSE:
        return QStringLiteral("Das Archiv wird gerade verwendet");
#endif
    default:
        return QStringLiteral("Fehler im Zip-Archiv (Code %1)").arg(zipError);
    }
}

QString curlText(int curlCode)
{
    // The int in the signature lets the header do without curl/curl.h. The codes below are
    // enumerators, not macros, so #ifdef cannot test for them as it does for libzip; each one
    // named here must exist in the installed curl header.
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
        return QString();
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Die Adresse ist ungültig");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Der Proxy-Server wurde nicht gefunden");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Der Server wurde nicht gefunden");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Keine Verbindung zum Server möglich");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Zeitüberschreitung: der Server antwortet nicht");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Die verschlüsselte Verbindung zum Server kam nicht zustande");
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig");
    // This concerns the certificate file on this machine, whereas the case before it concerns the
    // certificate the server presented.
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Die Zertifikate zur Prüfung des Servers können nicht gelesen werden");
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return QStringLiteral("Die Anmeldung am Server wurde abgelehnt");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("Der Server verweigert den Zugriff");
    // libcurl also reports this when the program's own write callback takes fewer bytes than it
    // was offered, so the cause lies on this side and not at the server.
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Die empfangenen Daten konnten nicht gespeichert werden");
    case CURLE_READ_ERROR:
        return QStringLiteral("Die zu sendenden Daten konnten nicht gelesen werden");
    case CURLE_OUT_OF_MEMORY:
        return text(ENOMEM);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Die Verbindung zum Server ist abgebrochen");
    // libcurl returns this only when CURLOPT_FAILONERROR is set. Otherwise a reply such as 404
    // ends in CURLE_OK, which gives an empty text here, and the caller has to look at the response
    // code.
    case CURLE_HTTP_RETURNED_ERROR:
        return QStringLiteral("Der Server meldet einen Fehler");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Der Server leitet zu oft weiter");
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("Die Datei ist größer als erlaubt");
    // A callback of the program asked for the stop, for instance a progress callback that returned
    // a value other than 0, so this is no fault of the connection.
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Die Übertragung wurde abgebrochen");
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("Der Server hat die Nachricht nicht angenommen");
    case CURLE_WEIRD_SERVER_REPLY:
        return QStringLiteral("Der Server antwortet unverständlich");
    default:
        return QStringLiteral("Fehler der Internetverbindung (Code %1)").arg(curlCode);
    }
}

} // namespace systemerror
