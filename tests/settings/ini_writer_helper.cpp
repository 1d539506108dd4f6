// Writes <count> keys "<prefix><n>" = n into section <section> of <file>,
// one write each; exits with 0 when every write succeeded. With
// QV_FILE_SIZE_LIMIT set, files larger than that many bytes cannot be
// written, as on a full volume.
// "--password <folder> <password>" changes the program password of the
// store in folder instead (exit code 0 when it was stored).
#include "base/inifile.h"
#include "settings/passwordstore.h"

#include <QCoreApplication>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <sys/resource.h>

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
    if (args.size() == 4 && args[1] == QLatin1String("--password")) {
        const PasswordStore::Error error = PasswordStore(args[2]).PASSWORTEINTRAGEN(args[3]);
        if (error != PasswordStore::NoError)
            std::fprintf(stderr, "password not stored: %d\n", int(error));
        return error == PasswordStore::NoError ? 0 : 1;
    }
    if (args.size() != 5)
        return 2;
    const int count = args[4].toInt();
    for (int n = 1; n <= count; ++n) {
        INIFILE ini(args[1]);
        if (!ini.WRITEINT(args[2], args[3] + QString::number(n), n)) {
            std::fprintf(stderr, "%s\n", qPrintable(ini.lastError()));
            return 1;
        }
    }
    return 0;
}
