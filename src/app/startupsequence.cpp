/*
 * Takes the program from its command line to the shell's message loop, step by step through the
 * services. parseSchoolSwitch turns the arguments into a school number, which run uses to set up
 * the folders; the paths returned then feed the migration and the later per-user steps. A step
 * that must stop the program returns through one helper, so nothing after it is executed and the
 * caller gets the reason and an exit code.
 */
#include "startupsequence.h"

#include "platform/system/userinterface.h"

namespace startup {

SchoolSwitch parseSchoolSwitch(const QStringList &arguments)
{
    SchoolSwitch result{QStringLiteral("001"), std::nullopt};
    // "/LOCALDEV" is the report designer's switch (the menu reads it), not a
    // parameter of the school.
    const QString params = arguments.join(QLatin1Char(' ')).remove(QStringLiteral("/LOCALDEV")).trimmed();
    if (params.isEmpty())
        return result;
    const qsizetype at = params.indexOf(QStringLiteral("/S:"));
    // Three characters follow "/S:", so six are cut out; without "/S:" the first six of the
    // parameters go into the warning instead.
    const QString sw = params.mid(at < 0 ? 0 : at, 6);
    // The school number names folders and settings entries, so it is taken
    // only when the switch holds nothing but digits up to the next blank.
    const QStringView value = QStringView(sw).mid(3);
    qsizetype digits = 0;
    while (digits < value.size() && value[digits] >= u'0' && value[digits] <= u'9')
        ++digits;
    // For "/S:12 x" the cut is "/S:12 ", the two digits end at a blank and the number is 12;
    // "/S:1a" stops at a letter and counts as invalid.
    const bool onlyDigits = at >= 0 && digits > 0 && (digits == value.size() || value[digits] == u' ');
    const int number = onlyDigits ? value.left(digits).toInt() : 0;
    // 0 also stands for a rejected switch, so "/S:000" is refused too and the school stays 001.
    if (number <= 0) {
        result.invalidSwitch = sw;
        return result;
    }
    // Padded to three digits: 12 becomes 012.
    result.school = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    return result;
}

QString invalidSwitchText(const QString &sixCharacters)
{
    return QStringList{QStringLiteral("Sie haben folgenden Parameter an QV-Prüf-HS übergeben:"),
                       QString(),
                       sixCharacters,
                       QString(),
                       QStringLiteral("Dieser Parameter ist ungültig!"),
                       QStringLiteral("QV-Prüf-HS wird KEINEN Parameter berücksichtigen!"),
                       QString(),
                       QStringLiteral("Beispiel für einen korrekten Parameter: /S:001 (Schule 1)")}
        .join(QLatin1Char('\n'));
}

Result run(const Services &s, const QStringList &arguments)
{
    UserInterface &ui = UserInterface::current();
    Result result;
    // Fills the shared result and returns a copy, so school and user keep what was known by then:
    // a refused login carries the school but no user.
    auto end = [&result](End how, int code = 0) {
        result.end = how;
        result.exitCode = code;
        return result;
    };

    s.runtime->showSplash();
    s.runtime->setFormats();
    s.runtime->installErrorHandler();
    s.runtime->setDefaultDriver();

    const SchoolSwitch school = parseSchoolSwitch(arguments);
    if (school.invalidSwitch)
        ui.warning(QStringLiteral("Hinweis"), invalidSwitchText(*school.invalidSwitch));
    result.school = school.school;

    const QString user = s.folders->workstationUser();
    const Folders::Result folders = s.folders->setUp(result.school, user);
    if (!s.folders->recoverData())
        return end(End::RestoreUnfinished, 1);
    s.folders->buildTree();

    if (s.migration->pending(folders.perUserRoot) && !s.migration->run(folders.perUserRoot)) {
        ui.warning(QStringLiteral("Hinweis"),
                   QStringLiteral("Es ist ein Fehler beim Updaten aufgetreten. Das Programm muss beendet werden."));
        return end(End::MigrationFailed, 1);
    }
    // Without a usable per-machine folder or data directory nothing below
    // can work; the check has said which folder.
    if (!s.folders->usable())
        return end(End::FoldersUnusable, 1);

    s.release->generate();
    // A hand-over ends with exit code 0, as does a second instance below, while a full disk gives
    // 1.
    if (s.update->handOver())
        return end(End::UpdateHandOver);
    if (!s.checks->singleInstance())
        return end(End::SecondInstance);
    if (!s.checks->diskSpace())
        return end(End::DiskFull, 1);

    s.shell->create();
    s.settings->writeDefaults();

    // The user log and the check-in come after this, so a cancelled or refused login is entered in
    // neither.
    const std::optional<QString> loggedIn = s.login->login();
    if (!loggedIn) {
        ui.information(QStringLiteral("Passwort-Eingabe"),
                       QStringLiteral("Abbruch durch Anwender,\noder falsches Passwort!\n\nQV-Prüf-HS wird beendet!"));
        return end(End::LoginRefused);
    }
    result.user = *loggedIn;
    s.users->logStart(*loggedIn);
    s.users->ensureCheckInTable();
    s.users->checkIn();

    s.shell->addToolbarImages();
    s.shell->show();
    s.shell->restore();
    s.shell->send(QStringLiteral("FILECHECK"));
    s.repairs->loadClassList();
    s.shell->send(QStringLiteral("CHECKJAHR"));
    // Both switches are read before either command is sent, so the first command cannot affect
    // whether the second one follows; only the value 1 sends one.
    const int checkUpdate = s.settings->checkUpdateSwitch();
    const int checkNews = s.settings->checkNewsSwitch();
    if (checkUpdate == 1)
        s.shell->send(QStringLiteral("CHECKUPDATESTART"));
    if (checkNews == 1)
        s.shell->send(QStringLiteral("CHECKQVNACHRICHTEN"));
    s.repairs->checkClassTable();
    s.shell->send(QStringLiteral("CHECKSTUFE"));
    s.repairs->checkManualEntry();
    s.repairs->checkSubstituteSubject();
    s.repairs->switchChecksOn();
    s.repairs->checkPrintList();
    s.shell->checkWordDbf(folders.perUserFolder, QStringLiteral("QVPW_HS_WORD"));
    s.store->setUserFolder(folders.perUserFolder);
    s.repairs->checkClassIds();
    s.shell->openPrintJob();

    const int code = s.shell->exec();
    // Has to follow exec, which returns only after the shell has closed, so the stored values last
    // as long as the window.
    s.store->releaseAll();
    return end(End::Normal, code);
}

} // namespace startup
