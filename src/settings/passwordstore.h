// The program password of the workstation's installation. The store lies in
// the per-machine folder and holds only a salted Argon2id hash of the padded
// password (the typed text padded with blanks to ten characters), never the
// password itself; the file is readable by its owner only. At the first
// start it is created from the initial password of the installation file.
// A change replaces the file through its one temporary file under its lock
// (ReplacedFile); what a killed change left goes at the next start.
#pragma once

#include <QString>

// The password as the store compares it: padded on the right with blanks to
// ten characters, and cut to its first ten.
QString padPassword(const QString &typed);

class PasswordStore {
public:
    // Error numbers of PASSWORTEINTRAGEN.
    enum Error {
        NoError = 0,
        NoFolder = 3,     // the per-machine folder does not exist
        NotWritable = 5,  // the store file cannot be written
        HashFailed = 8,   // the hash cannot be computed (out of memory)
        NoPassword = 13,  // an empty (all blanks) password
    };

    // The store in folder (the per-machine folder, CINIPFAD).
    explicit PasswordStore(const QString &folder);

    // Full name of the store file.
    QString filePath() const;
    // True when the store file exists and holds a hash.
    bool exists() const;

    // Creates the store from the initial password when it does not exist
    // yet. Returns NoError when the store exists afterwards.
    Error ensureCreated(const QString &initialPassword) const;

    // CHECKPASSWORT: true when the typed text, padded and cut to ten
    // characters, is the stored password (case-sensitive). False when the
    // store is missing or unreadable.
    bool CHECKPASSWORT(const QString &typed) const;

    // PASSWORTEINTRAGEN: replaces the stored password by the padded one.
    // On failure the old password stays in force.
    Error PASSWORTEINTRAGEN(const QString &password) const;

private:
    QString mFolder;
};

// True when typed is exactly the installation's initial password (all ten
// padded characters): the login then asks the user to change it.
bool isInitialPassword(const QString &typed, const QString &initialPassword);
