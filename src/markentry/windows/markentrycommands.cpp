/*
 * Opens the mark-entry windows on command from the shell. FACHJAHR and FACHPRUEF run their modal
 * choices first and reach openMarkEntry, which hides the toolbar and locks the menu, only once
 * field row and caption are settled, so a cancelled choice has nothing to restore. The commands
 * speak to a MarkEntryOwner alone; ShellMarkEntryOwner maps that interface onto the shell, and
 * installMarkEntryCommands shares one such object among the registered commands.
 */
#include "markentrycommands.h"

#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "ui/core/commanddispatch.h"
#include "candidate/windows/dlgfach.h"
#include "candidate/windows/dlgsm.h"
#include "data/serverclasses.h"
#include "domain/markentrylist.h"
#include "domain/subjecttables.h"
#include "markentry/windows/dtakorrekturnoten.h"
#include "markentry/windows/dtanoteneingabe.h"
#include "markentry/windows/dtapruefungschnelleingabe.h"
#include "domain/windows/markentryowner.h"
#include "platform/system/userinterface.h"

#include <memory>

namespace {

// Common last step of the year and exam commands. The window has to exist before the menu is
// locked, because the holder name passed to disableMenu comes from the window itself.
DTANOTENEINGABE *openMarkEntry(MarkEntryOwner &owner, DTANOTENEINGABE::MarkKind kind, const domain::MarkFieldRow &row,
                               const QString &caption)
{
    owner.hideToolbar();
    auto *window = new DTANOTENEINGABE(&owner, kind, {row.field}, row.filter);
    owner.disableMenu(window->menuHolder());
    window->setWindowTitle(caption);
    window->show();
    return window;
}

// Holds the shell by reference only, so the shell must outlive this object and with it the
// registered commands.
class ShellMarkEntryOwner final : public MarkEntryOwner {
public:
    explicit ShellMarkEntryOwner(ShellAccess &shell) : mShell(shell) {}

    QWidget *ownerWindow() override { return mShell.shellWindow(); }
    void hideToolbar() override { mShell.hideToolbar(); }
    void showToolbar() override { mShell.showToolbar(); }
    void disableMenu(const QString &holder) override { mShell.holdMenu(holder); }
    void enableMenu(const QString &holder) override { mShell.releaseMenu(holder); }
    bool handleMenuCommand(const QString &eventName) override
    {
        return mShell.commandTarget()->handleCommand(eventName);
    }
    // The leading :: is needed: inside the class the plain name finds this member, which takes no
    // argument, and hides the free function.
    void FACHJAHR() override { ::FACHJAHR(*this); }
    void FACHPRUEF() override { ::FACHPRUEF(*this); }

private:
    ShellAccess &mShell;
};

} // namespace

DTANOTENEINGABE *FACHJAHR(MarkEntryOwner &owner)
{
    // Table and dialog are both asked with 1. The position chosen in the dialog indexes this
    // table, so both must list the subjects in the same order.
    const QList<domain::MarkFieldRow> table = domain::FELDANMELDUNG(1);
    DLGFACH choice(owner.ownerWindow(), 1);
    if (choice.exec() != DLGFACH::kOk)
        return nullptr;
    const int position = choice.FACHAUSWAHLNR();
    // Positions count from 1: position 1 reads table.at(0), while 0 or size + 1 opens nothing.
    if (position < 1 || position > table.size())
        return nullptr;
    const domain::MarkFieldRow &row = table.at(position - 1);
    // The caption counts the candidates the grid will list.
    const int count = domain::countListedCandidates(data::currentDataFolder(), row.filter).value_or(0);
    return openMarkEntry(owner, DTANOTENEINGABE::MarkKind::Year, row, domain::yearMarkCaption(row.caption, count));
}

DTANOTENEINGABE *FACHPRUEF(MarkEntryOwner &owner)
{
    DLGFACH choice(owner.ownerWindow(), 2);
    if (choice.exec() != DLGFACH::kOk)
        return nullptr;
    const int position = choice.FACHAUSWAHLNR();
    const QString listText = choice.FACHAUSWAHL();
    QString answer;
    // Only the first three positions need the second question; the others go on with an empty
    // answer.
    if (position >= 1 && position <= 3) {
        DLGSM kind(owner.ownerWindow());
        kind.setWindowTitle(listText.trimmed());
        kind.exec();
        answer = kind.ERGEBNIS();
        // The result of exec() is not used; ERGEBNIS carries the decision, and "X" ends the
        // command.
        if (answer == QLatin1String("X"))
            return nullptr;
    }
    const std::optional<domain::ExamMarkEntry> entry = domain::examMarkEntry(position, listText.trimmed(), answer);
    if (!entry)
        return nullptr;
    return openMarkEntry(owner, DTANOTENEINGABE::MarkKind::Exam, entry->row, entry->caption);
}

DTAKORREKTURNOTEN *KORREKTURNOTEN(MarkEntryOwner &owner, int subject)
{
    owner.hideToolbar();
    auto *window = new DTAKORREKTURNOTEN(&owner, subject);
    window->show();
    return window;
}

DTAPRUEFUNGSCHNELLEINGABE *PRUEFUNGSCHNELLEINGABE(MarkEntryOwner &owner)
{
    // Lives until the function returns, so opening the file, building the window and showing it
    // all run under this guard.
    const MarkChecksOff building;
    auto server = std::make_unique<data::DBQVPW_HS>(true);
    // USED() comes first, so that a server that did not open is not asked for its count.
    if (!server->USED() || server->visibleCount() == 0) {
        server.reset();
        UserInterface::current().error(QStringLiteral("Hinweis"),
                                       QStringLiteral("Es sind noch keine Schülerdaten vorhanden!\nBitte zuerst einlesen!"));
        return nullptr;
    }
    owner.hideToolbar();
    // The window takes over the server; the local pointer is empty from here on.
    auto *window = new DTAPRUEFUNGSCHNELLEINGABE(&owner, std::move(server));
    window->setWindowTitle(QStringLiteral("Eingabe Teilnahme mündl. Prüfung"));
    window->show();
    return window;
}

void installMarkEntryCommands(ShellAccess &shell)
{
    // Each registered lambda holds a share of the adapter, which therefore lives as long as any of
    // these commands is kept.
    auto owner = std::make_shared<ShellMarkEntryOwner>(shell);
    shell.registerMethod(QStringLiteral("FACHJAHR"), [owner] { FACHJAHR(*owner); });
    shell.registerMethod(QStringLiteral("FACHPRUEF"), [owner] { FACHPRUEF(*owner); });
    // subject is captured by value, so KORREKTURNOTEN2 still passes 2 long after the loop has
    // ended.
    for (int subject = 1; subject <= 3; ++subject)
        shell.registerMethod(QStringLiteral("KORREKTURNOTEN%1").arg(subject),
                             [owner, subject] { KORREKTURNOTEN(*owner, subject); });
    shell.registerMethod(QStringLiteral("PRUEFUNGSCHNELLEINGABE"), [owner] { PRUEFUNGSCHNELLEINGABE(*owner); });
}
