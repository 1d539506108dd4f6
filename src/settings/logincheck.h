// The rules of the login: three refused passwords per opening of the login
// dialog end it, and accepting the installation's initial password asks the
// user to change it. Widget-free, so that the dialog only shows what this
// decides.
#pragma once

#include <QString>

#include <functional>

class LoginCheck {
public:
    // Takes the user name and the typed password; true accepts.
    using Check = std::function<bool(const QString &user, const QString &password)>;

    enum class Outcome {
        Accepted,         // close with result 1
        AcceptedInitial,  // warn "Bitte ändern Sie unbedingt Ihr Passwort!", then close with result 1
        Refused,          // "Das Passwort ist fehlerhaft." with the attempt number; stay open
        RefusedFinal,     // the third refusal: final message, close with result 2
    };

    // Without a check every password is accepted.
    explicit LoginCheck(QString initialPassword = QString());

    // Installs the check; an empty function keeps the previous one.
    void setCheck(Check check);
    // The installation's initial password; accepting it asks for a change.
    void setInitialPassword(const QString &initialPassword) { mInitialPassword = initialPassword; }

    // Checks one attempt.
    Outcome submit(const QString &user, const QString &password);

    // Refused attempts so far (0 to 3).
    int attempts() const { return mAttempts; }

    // The message box texts of a refusal (two lines each).
    static QString refusedText(int attempt);
    static QString finalText();

    static constexpr int kMaxAttempts = 3;

private:
    Check mCheck;
    QString mInitialPassword;
    int mAttempts = 0;
};

// True when both new entries hold a non-blank text, are equal (trimmed when
// trimmedEquality is set, else exactly as typed) and the trimmed first entry
// has at least four characters: the password change dialog's OK rule.
bool newPasswordRuleHolds(const QString &first, const QString &second, bool trimmedEquality);
