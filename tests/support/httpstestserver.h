// A local HTTPS server for download tests: a test CA and a certificate for
// 127.0.0.1 made per run with the openssl command, and httpsserver.py run
// by python3 on a free port of 127.0.0.1. The client trusts the CA through
// QVPRUEF_CA_BUNDLE, which start() sets and the destructor clears.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qvtest {

class HttpsTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();

    // Makes the certificates and starts the server; false when it could not.
    bool start();
    // The folder whose files the server offers under /files/.
    QString root() const { return mDir.filePath(QStringLiteral("root")); }
    // https://127.0.0.1:<port>
    QString serverPart() const;
    // The CA file of the run.
    QString caFile() const { return mDir.filePath(QStringLiteral("ca.pem")); }
    // Writes a file the server offers.
    void put(const QString &name, const QByteArray &content) const;
    int port() const { return mPort; }

private:
    bool openssl(const QStringList &arguments);
    QTemporaryDir mDir;
    QProcess mServer;
    int mPort = 0;
};

} // namespace qvtest
