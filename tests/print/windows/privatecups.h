// A private CUPS scheduler for a printing test: its own ServerRoot in a
// temporary folder, a socket of its own (CUPS_SERVER), and one queue whose
// backend (a short script) copies each job to a file. Nothing of the
// machine's printing is used or changed.
//
// cupsd refuses to run its jobs as root, so the jobs run as the user "lp";
// the output folder is writable for it. When cupsd, lpadmin or the user are
// missing, or the scheduler does not come up, why() says so and the test
// skips.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace printtest {

// Sets up and runs a print scheduler for as long as the object lives. The constructor does all the
// work and stops at the first step that fails, leaving the reason in mWhy and mReady false, so a
// test asks ready() before anything else. It then points its client at socket(), prints to kQueue
// and waits for outputFile() to appear. The destructor stops the daemon while its folder still
// exists.
class PrivateCups {
public:
    static constexpr const char *kQueue = "qvtestqueue";

    // The order is fixed: folders, backend and both configuration files must be in place before
    // cupsd starts, and lpadmin can only connect once the socket is there.
    PrivateCups()
    {
        if (!mDir.isValid()) {
            mWhy = QStringLiteral("no temporary folder");
            return;
        }
        // Given by full path because sbin folders are often not on a user's PATH; lpadmin is
        // looked up there.
        const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
        if (!QFileInfo::exists(cupsd) || QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty()) {
            mWhy = QStringLiteral("cupsd or lpadmin is not installed (cups-daemon, cups-client)");
            return;
        }
        const QString t = mDir.path();
        for (const char *sub : {"etc", "bin/backend", "spool", "tmp", "cache", "state", "log", "out"})
            QDir().mkpath(t + QLatin1Char('/') + QLatin1String(sub));
        // QTemporaryDir opens its folder to the owner only. The user "lp" must be able to pass
        // through it to reach the backend and the output folder.
        QFile::setPermissions(t, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        // One hex digit each for owner, user, group and other; 7 is read 4, write 2 and execute 1.
        const auto everyone = QFileDevice::Permissions(0x7777);
        QFile::setPermissions(t + QStringLiteral("/out"), everyone);
        QFile::setPermissions(t + QStringLiteral("/tmp"), everyone);
        // ServerBin points to the private bin folder, so cupsd looks for its helpers there. The
        // backend folder is not linked, which leaves "tofile" as its only backend.
        for (const char *d : {"daemon", "notifier", "filter"}) {
            const QString system = QStringLiteral("/usr/lib/cups/") + QLatin1String(d);
            if (QFileInfo::exists(system))
                QFile::link(system, t + QStringLiteral("/bin/") + QLatin1String(d));
        }
        // Called without arguments, a backend lists its devices; with a job, the sixth argument is
        // the file, or the data comes on standard input. "tofile:/x/job.pdf" is cut to
        // "/x/job.pdf". The job goes to a ".part" file and is renamed when complete, so whoever
        // waits for the target never reads half a job.
        write(t + QStringLiteral("/bin/backend/tofile"),
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct tofile \"Unknown\" \"Datei\"'; exit 0; fi\n"
              "target=\"${DEVICE_URI#tofile:}\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" > \"$target.part\"; else cat > \"$target.part\"; fi && chmod 644 "
              "\"$target.part\" && mv \"$target.part\" \"$target\"\n");
        // cupsd runs a backend as root when group and others have no access to it; with these
        // rights it runs as "lp".
        QFile::setPermissions(t + QStringLiteral("/bin/backend/tofile"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
        write(t + QStringLiteral("/etc/cupsd.conf"),
              QStringLiteral("Listen %1/cups.sock\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(t)
                  .toUtf8());
        // Everything cupsd writes is placed below the temporary folder; one arg() fills every %1.
        // Only DataDir is the system's.
        write(t + QStringLiteral("/etc/cups-files.conf"),
              QStringLiteral("User lp\nGroup lp\nServerRoot %1/etc\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                             "RequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n")
                  .arg(t)
                  .toUtf8());
        mDaemon.setProgram(cupsd);
        // -f keeps cupsd in the foreground. Otherwise it would detach, and mDaemon could no longer
        // stop it.
        mDaemon.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), t + QStringLiteral("/etc/cupsd.conf"),
                              QStringLiteral("-s"), t + QStringLiteral("/etc/cups-files.conf")});
        mDaemon.setProcessChannelMode(QProcess::MergedChannels);
        mDaemon.start();
        if (!mDaemon.waitForStarted(5000)) {
            mWhy = QStringLiteral("cupsd does not start: ") + mDaemon.errorString();
            return;
        }
        QElapsedTimer timer;
        timer.start();
        // A started process is not yet listening; the socket file is the sign. It is looked for
        // every 50 ms for at most 10 seconds.
        while (!QFileInfo::exists(socket()) && timer.elapsed() < 10000 && mDaemon.state() == QProcess::Running)
            QThread::msleep(50);
        if (!QFileInfo::exists(socket())) {
            mWhy = QStringLiteral("cupsd did not come up: ") + QString::fromUtf8(mDaemon.readAll()) + log();
            return;
        }
        QProcess admin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for lpadmin alone. Without it the queue would be created on the machine's own
        // scheduler.
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        admin.setProcessEnvironment(env);
        // -E must follow -p: there it enables the queue and lets it accept jobs, while before it
        // would ask for encryption. The raw model passes the job on unfiltered.
        admin.start(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QLatin1String(kQueue), QStringLiteral("-E"),
                                                QStringLiteral("-v"), QStringLiteral("tofile:") + outputFile(),
                                                QStringLiteral("-m"), QStringLiteral("raw")});
        // The exit code means something only after the process has finished, so the wait is tested
        // first.
        if (!admin.waitForFinished(20000) || admin.exitCode() != 0) {
            mWhy = QStringLiteral("lpadmin failed: ") + QString::fromUtf8(admin.readAllStandardError()) + log();
            return;
        }
        mReady = true;
    }

    ~PrivateCups()
    {
        if (mDaemon.state() != QProcess::NotRunning) {
            mDaemon.terminate();
            if (!mDaemon.waitForFinished(5000))
                mDaemon.kill();
            // kill() only sends the signal; this wait lets the process end before mDir deletes its
            // folder.
            mDaemon.waitForFinished(2000);
        }
    }

    bool ready() const { return mReady; }
    QString why() const { return mWhy; }
    QString socket() const { return mDir.path() + QStringLiteral("/cups.sock"); }
    // The name is fixed, so a second job replaces the first; read or remove the file between jobs.
    QString outputFile() const { return mDir.path() + QStringLiteral("/out/job.pdf"); }
    // The last 2000 bytes at most, and empty when there is no log yet.
    QString log() const
    {
        QFile f(mDir.path() + QStringLiteral("/log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
    }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // Declared before mDaemon and so destroyed after it. The short path also matters: a Unix
    // socket path is limited to about 100 bytes, and this one takes 28 with "/cups.sock".
    QTemporaryDir mDir{QStringLiteral("/tmp/qvcups-XXXXXX")};
    QProcess mDaemon;
    bool mReady = false;
    QString mWhy;
};

} // namespace printtest
