// The print button of the candidate window's result page: the certificate
// selection dialog, then (unless cancelled) the record committed, every
// candidate recalculated and the certificate command run with the choice.
#pragma once

#include "print/certificaterun.h"
#include "print/windows/dlgdruckzeugnis.h"

#include <functional>
#include <optional>

class QWidget;
class ShellAccess;

namespace dbf {
class DBSERVER;
}

namespace print {

// The candidate the window's server stands on.
CurrentCandidate currentCandidate(const dbf::DBSERVER &server);

// Runs the dialog and the certificate command; nothing when cancelled.
std::optional<CertificateCommandResult> certificatePrint(QWidget *owner, dbf::DBSERVER &server);

// For tests: answers the dialog instead of showing it (nothing = cancel).
void setCertificateDialogHook(std::function<std::optional<CertificateChoice>(DLGDRUCKZEUGNIS &)> hook);

// The folder opener of the certificate export.
void installCertificateCommands();

} // namespace print
