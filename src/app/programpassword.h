// The program password of this installation: the store in the per-machine
// folder (CINIPFAD) and the initial password of the installation file.
#pragma once

#include "settings/passwordstore.h"

#include <QString>

// [Installation] Startpasswort of QVStart.ini in the program folder; empty
// when the file or the entry is missing.
QString installationInitialPassword();

// The password store of the per-machine folder (CINIPFAD).
PasswordStore programPasswordStore();

// Creates the store from the initial password at the first start. Returns
// the store's error number (PasswordStore::NoError when it exists); without
// an initial password in the installation file the store stays missing and
// every login is refused, which the caller reports.
PasswordStore::Error createProgramPasswordStore();

// CHECKPASSWORT: true when typed, padded to ten characters, is the program
// password of the store.
bool CHECKPASSWORT(const QString &typed);
