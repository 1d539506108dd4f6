// Runs one conversion of a data folder in a process of its own, for the
// tests that end a process in the middle or start two at once.
//
//   crypt_helper encrypt <folder> <passphrase> [<stop at step n>]
//   crypt_helper checkin <folder> <passphrase> [<stop at step n>]
//
// With a step number the process kills itself with SIGKILL (as a power cut
// or a killed process ends it) when the conversion reaches its n-th file
// step. "checkin" decrypts as the
// check-in does and then opens the candidates table; it prints the number
// of files it decrypted and exits with 0 when the table opened. With
// QV_FILE_SIZE_LIMIT set, files larger than that many bytes cannot be
// written, as on a full volume.
#include "platform/dbf/dbserver.h"
#include "platform/system/fileencryption.h"
#include "settings/dataencryption.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (const char *limit = std::getenv("QV_FILE_SIZE_LIMIT")) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = static_cast<rlim_t>(std::atoll(limit));
        const rlimit size{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &size);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    fileencryption::setDefaultLimits(fileencryption::KdfLimits::minimal());
    const QByteArray passphrase = args[3].toUtf8();
    dataencryption::DataEncryption encryption(args[2], [passphrase] { return passphrase; });
    if (args.size() > 4) {
        const int stopAt = args[4].toInt();
        static int steps = 0;
        fileencryption::setFaultHook([stopAt](fileencryption::Step, const QString &) {
            if (++steps == stopAt)
                std::raise(SIGKILL);
            return true;
        });
    }
    if (args[1] == QLatin1String("encrypt")) {
        const dataencryption::RunReport report = encryption.encryptAtCheckOut([] { return true; }, [] { return true; });
        std::printf("%d\n", int(report.converted.size()));
        return report.anyProblem() ? 1 : 0;
    }
    if (args[1] == QLatin1String("checkin")) {
        const dataencryption::RunReport report = encryption.decryptAtCheckIn();
        std::printf("%d\n", int(report.converted.size()));
        std::fflush(stdout);
        dbf::DBSERVER table(QDir(args[2]).filePath(QStringLiteral("QVPW_HS.DBF")));
        return table.USED() && !report.anyProblem() ? 0 : 1;
    }
    return 2;
}
