// backup_helper <data folder> <per-machine folder> <medium> <password>: the
// backup of the data folder onto the medium on Saturday, 7 March 2026, as a
// workstation alone on the data makes it; the tests kill it in the middle
// or refuse its writes (killbeforecall.cpp). Prints every message it shows;
// exit code 0 when the backup was made.
#include "maintenance/services/backup.h"

#include "platform/system/userinterface.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

// Every message on the error output, every question answered "No".
class PrintingUserInterface final : public UserInterface {
public:
    void information(const QString &title, const QString &text) override { print(title, text); }
    void warning(const QString &title, const QString &text) override { print(title, text); }
    void error(const QString &title, const QString &text) override { print(title, text); }
    Answer question(const QString &, const QString &, Answer) override { return Answer::No; }
    Answer questionWithCancel(const QString &, const QString &, Answer) override { return Answer::Cancel; }
    void errorTone() override {}
    void statusMessage(const QString &) override {}
    void progressStart(const QString &, const QString &, bool) override {}
    bool progressUpdate(int, const QString &) override { return true; }
    void progressFinish() override {}

private:
    static void print(const QString &title, const QString &text)
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), text.toUtf8().constData());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    PrintingUserInterface ui;
    UserInterface::install(&ui);
    maintenance::MediaServices services;
    services.now = [] { return QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)); };
    services.checkedIn = [](const QString &) { return std::optional<int>(1); };
    services.dataWindowOpen = [] { return false; };
    const QByteArray password = args[4].toUtf8();
    services.password = [password] { return password; };
    services.chooseMedium = [medium = args[3]] { return medium; };
    services.holdMenu = [] {};
    services.releaseMenu = [] {};
    services.freeBytes = [](const QString &) { return qint64(1) << 40; };
    services.driveReady = [](const QString &) { return true; };
    services.driveWritable = [](const QString &) { return true; };
    maintenance::Backup backup(args[1], args[2], QStringLiteral("13.1.001"), services);
    const bool made = backup.BACKUP_ZIP(args[3]);
    UserInterface::install(nullptr);
    return made ? 0 : 1;
}
