// The exit steps of the shell's close query, after the user confirmed the
// end of the program: user-log end entry, check-out (with the backup offer
// and encryption when nobody else works on the data), emptying the import
// folder, the version file for the other programs, and closing the
// form-printing job.
#pragma once

class ShellExitSteps {
public:
    virtual ~ShellExitSteps() = default;
    virtual void LOGAUS() = 0;
    virtual void ABMELDUNG() = 0;
    virtual void KILLIMPORTDATEIEN() = 0;
    virtual void SCHREIBEVERSION() = 0;
    virtual void closePrintJob() = 0;
};
