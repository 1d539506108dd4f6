// The password change command after its dialog: asks once more and stores
// the new password, telling the user the outcome.
#pragma once

#include "passwordstore.h"

// Asks "Soll dieses Passwort in QV-PRÜF-HS eingetragen werden?" and, on Yes,
// stores newPassword (padded to ten characters). Returns true when the new
// password is in force afterwards; every outcome is shown to the user.
bool enterNewPassword(const PasswordStore &store, const QString &newPassword);
