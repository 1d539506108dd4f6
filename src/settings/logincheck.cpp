/*
 * Counts refused passwords and decides how an attempt ends. The count lives as long as the object
 * and no method here resets it, not even an accepted password.
 */
#include "logincheck.h"

#include "passwordstore.h"

LoginCheck::LoginCheck(QString initialPassword)
    : mCheck([](const QString &, const QString &) { return true; }), mInitialPassword(std::move(initialPassword))
{
}

void LoginCheck::setCheck(Check check)
{
    if (check)
        mCheck = std::move(check);
}

LoginCheck::Outcome LoginCheck::submit(const QString &user, const QString &password)
{
    // After the third refusal the check is no longer called, so even a right password gets
    // RefusedFinal.
    if (mAttempts >= kMaxAttempts)
        return Outcome::RefusedFinal;
    if (mCheck(user, password))
        return isInitialPassword(password, mInitialPassword) ? Outcome::AcceptedInitial : Outcome::Accepted;
    ++mAttempts;
    return mAttempts >= kMaxAttempts ? Outcome::RefusedFinal : Outcome::Refused;
}

QString LoginCheck::refusedText(int attempt)
{
    return QStringLiteral("Das Passwort ist fehlerhaft.\n%1. Versuch...").arg(attempt);
}

QString LoginCheck::finalText()
{
    return QStringLiteral("Das Passwort wurde 3 mal fehlerhaft eingegeben!\nDas Programm wird beendet...");
}

bool newPasswordRuleHolds(const QString &first, const QString &second, bool trimmedEquality)
{
    const QString a = first.trimmed();
    const QString b = second.trimmed();
    if (a.isEmpty() || b.isEmpty())
        return false;
    // "abcd " and "abcd" are equal only with trimmedEquality; "abc " fails either way, since its
    // trimmed size is 3.
    const bool equal = trimmedEquality ? a == b : first == second;
    return equal && a.size() >= 4;
}
