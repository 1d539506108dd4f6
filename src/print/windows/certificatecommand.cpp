/*
 * Runs the certificate command of the candidate window: a snapshot of the server's current record
 * opens the dialog, the dialog's choice comes back by value, and ZEUGNIS prints from it. Between
 * dialog and printing the record is committed, every candidate is recalculated and the server is
 * set back on its record, in that order, because recalculation and printing work on the file and
 * not on the window's buffer. A refused commit ends the command before anything is recalculated or
 * printed. The callbacks that open folders and the form designer are registered separately.
 */
#include "print/windows/certificatecommand.h"

#include "base/globalstore.h"
#include "maintenance/tableerrors.h"
#include "platform/dbf/dbserver.h"
#include "platform/report/windows/formdesignerwindow.h"
#include "platform/report/windows/formoutput.h"
#include "print/windows/printcommand.h"

#include <QDesktopServices>
#include <QUrl>

namespace print {

namespace {

// An empty function means the real dialog is shown. The local static gives the setter and the
// command the same object.
std::function<std::optional<CertificateChoice>(DLGDRUCKZEUGNIS &)> &dialogHook()
{
    static std::function<std::optional<CertificateChoice>(DLGDRUCKZEUGNIS &)> hook;
    return hook;
}

} // namespace

void setCertificateDialogHook(std::function<std::optional<CertificateChoice>(DLGDRUCKZEUGNIS &)> hook)
{
    dialogHook() = std::move(hook);
}

// Without an open file, or at its end, the result keeps its defaults, so recno 0 stands for no
// candidate.
CurrentCandidate currentCandidate(const dbf::DBSERVER &server)
{
    CurrentCandidate c;
    if (!server.USED() || server.ISEOF())
        return c;
    c.recno = server.RECNO();
    c.klasse = server.FIELDGET(QStringLiteral("KLASSE")).toString();
    c.zuname = server.FIELDGET(QStringLiteral("ZUNAME_S")).toString();
    c.vorname = server.FIELDGET(QStringLiteral("VORNAME_S")).toString();
    c.idKlasse = server.FIELDGET(QStringLiteral("ID_KLASSE")).toInt();
    return c;
}

std::optional<CertificateCommandResult> certificatePrint(QWidget *owner, dbf::DBSERVER &server)
{
    const CertificatePrintSetup setup = certificateSetup();
    DLGDRUCKZEUGNIS dialog(owner, setup.dataFolder, currentCandidate(server));
    std::optional<CertificateChoice> choice;
    if (dialogHook())
        choice = dialogHook()(dialog);
    else if (dialog.exec() == DLGDRUCKZEUGNIS::kOk)
        choice = dialog.choice();
    if (!choice)
        return std::nullopt;
    if (server.USED()) {
        // The certificates are printed from the file.
        if (!server.COMMIT()) {
            reportRefusedWrite(lastWriteError(server), QStringLiteral("Es wird nichts gedruckt."));
            return std::nullopt;
        }
        const quint32 recno = server.RECNO();
        server.SUSPENDNOTIFICATION();
        recalculateEveryCandidate(server.fileName());
        if (recno > 0 && !server.ISEOF()) {
            const MarkChecksOff reloading;
            server.GOTO(recno);
        }
        server.RESETNOTIFICATION();
    }
    report::WidgetFormSink sink;
    return ZEUGNIS(*choice, setup, sink);
}

void installCertificateCommands()
{
    setFolderOpener([](const QString &folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    setDesignerOpener([](const QString &formFolder, const QString &form, const QList<CertificateVariable> &variables,
                         bool restricted) {
        // The type is converted by its numeric value, so both enumerations must keep the same
        // numbering.
        QList<report::DesignerVariable> offered;
        for (const CertificateVariable &v : variables)
            offered.append({v.name, static_cast<report::FormValueType>(v.type), v.value});
        report::openFormDesigner(formFolder, form, certificateSetup().shippedFolder, offered, restricted);
    });
}

} // namespace print
