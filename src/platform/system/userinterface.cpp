/*
 * Holds the one process-wide pointer to the interface that takes messages and questions, starting
 * at a silent object so that a call made before any install still has a target.
 */
#include "userinterface.h"

namespace {

// Shows nothing and answers every question with its default.
class SilentUserInterface final : public UserInterface {
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    Answer question(const QString &, const QString &, Answer defaultAnswer) override { return defaultAnswer; }
    Answer questionWithCancel(const QString &, const QString &, Answer defaultAnswer) override
    {
        return defaultAnswer;
    }
    void errorTone() override {}
    void statusMessage(const QString &) override {}
    void progressStart(const QString &, const QString &, bool) override {}
    // True means not cancelled, so a long loop runs to its end.
    bool progressUpdate(int, const QString &) override { return true; }
    void progressFinish() override {}
};

SilentUserInterface gSilent;
UserInterface *gCurrent = &gSilent;

} // namespace

UserInterface &UserInterface::current()
{
    return *gCurrent;
}

void UserInterface::install(UserInterface *ui)
{
    // Only the pointer is kept, so ui must be replaced here before it is destroyed.
    gCurrent = ui ? ui : &gSilent;
}
