// Shell methods of the settings subsystem: the password change
// (NEUPASSWORT); the user log view (PROTOKOLL) comes with the printed log.
#pragma once

#include "settings/passwordstore.h"

#include <functional>

class UserLog;
class WINSHELL;

// Registers NEUPASSWORT on the shell. store gives the program password
// store, log the user log of this run (may give nullptr) for the log view.
void installSettingsCommands(WINSHELL &shell, std::function<PasswordStore()> store,
                             std::function<UserLog *()> log);

// Registers KLASSEN_ID, CHECKSTUFE and CHECKJAHR on the shell; they work on
// the data directory CDATPFAD of the global store.
void installClassCommands(WINSHELL &shell);
