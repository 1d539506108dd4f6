/*
 * Makes a short-lived CA and server certificate in a temporary folder, runs a Python HTTPS server
 * with them as a child process and names the CA in an environment variable. start() has to succeed
 * before serverPart() gives a usable address, because the port is known only once the child has
 * written it to a file. put() may come before or after start(), as it creates missing folders
 * itself.
 */
#include "httpstestserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace qvtest {

HttpsTestServer::HttpsTestServer() = default;

HttpsTestServer::~HttpsTestServer()
{
    // The wait matters: mDir is destroyed after this body and deletes the folder the child works
    // with.
    if (mServer.state() != QProcess::NotRunning) {
        mServer.kill();
        mServer.waitForFinished(5000);
    }
    qunsetenv("QVPRUEF_CA_BUNDLE");
}

bool HttpsTestServer::openssl(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(mDir.path());
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished() is false on a time-out and also when openssl could not be started; the
    // exit code counts only after a normal exit.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool HttpsTestServer::start()
{
    if (!mDir.isValid())
        return false;
    QDir().mkpath(root());
    QFile ext(mDir.filePath(QStringLiteral("ext.cnf")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    ext.close();
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                  "-subj", "/CN=QV Test CA"})
        || !openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
                     "/CN=127.0.0.1"})
        || !openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"}))
        return false;
    const QString python = qEnvironmentVariableIsSet("QVPRUEF_PYTHON") ? qEnvironmentVariable("QVPRUEF_PYTHON")
                                                                       : QStringLiteral("python3");
    const QString portFile = mDir.filePath(QStringLiteral("port"));
    mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mServer.start(python, {QStringLiteral(QV_SOURCE_DIR "/tests/support/httpsserver.py"), root(),
                           mDir.filePath(QStringLiteral("server.pem")), mDir.filePath(QStringLiteral("server.key")),
                           portFile});
    if (!mServer.waitForStarted(10000))
        return false;
    // Waits for the server to say where it listens, not for a fixed time.
    QDeadlineTimer deadline(20000);
    // Also ends when the child dies early; the port file is then missing and start() returns false
    // without waiting out the 20 seconds.
    while (!QFileInfo::exists(portFile) && !deadline.hasExpired() && mServer.state() == QProcess::Running)
        QThread::msleep(10);
    QFile file(portFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    mPort = file.readAll().trimmed().toInt();
    qputenv("QVPRUEF_CA_BUNDLE", caFile().toLocal8Bit());
    return mPort > 0;
}

QString HttpsTestServer::serverPart() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(mPort);
}

void HttpsTestServer::put(const QString &name, const QByteArray &content) const
{
    const QString path = QDir(root()).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace qvtest
