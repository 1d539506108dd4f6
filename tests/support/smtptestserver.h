// Starts tests/support/smtpserver.py on 127.0.0.1 for one test: a local SMTP
// server that demands STARTTLS, with a certificate from a test authority made
// for this run. The client trusts that authority through the environment
// variable QVPRUEF_MAIL_CA_FILE, which the server object sets while it lives;
// certificate checking itself stays on.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SmtpTestServer {
public:
    // mode: "normal", "untrusted", "plain", "drop" or "silent" (see the script).
    explicit SmtpTestServer(const QString &mode)
    {
        const QString python = qEnvironmentVariable("QVPRUEF_PYTHON", QStringLiteral("/usr/bin/python3"));
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.start(python, {QStringLiteral(QV_SOURCE_DIR "/tests/support/smtpserver.py"), mode, mDir.path()});
        if (!mProcess.waitForStarted(30000)) {
            ADD_FAILURE() << "the SMTP test server did not start";
            return;
        }
        QByteArray out;
        while (!out.contains('\n') && mProcess.waitForReadyRead(30000))
            out += mProcess.readAllStandardOutput();
        if (!out.startsWith("PORT ")) {
            ADD_FAILURE() << "the SMTP test server did not report its port: " << out.constData()
                          << mProcess.readAllStandardError().constData();
            return;
        }
        mPort = out.mid(5).trimmed().toInt();
        qputenv("QVPRUEF_MAIL_CA_FILE", mDir.filePath(QStringLiteral("ca.pem")).toLocal8Bit());
    }
    ~SmtpTestServer()
    {
        qunsetenv("QVPRUEF_MAIL_CA_FILE");
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(10000)) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }

    int port() const { return mPort; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(mPort); }
    static QString user() { return QStringLiteral("pruefung@schule.test"); }
    static QString password() { return QStringLiteral("richtig"); }

    // Every event the server logged, in order.
    QList<QJsonObject> events() const
    {
        QList<QJsonObject> list;
        QFile f(mDir.filePath(QStringLiteral("log.jsonl")));
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                list << QJsonDocument::fromJson(line).object();
        return list;
    }
    QStringList eventNames() const
    {
        QStringList names;
        for (const QJsonObject &e : events())
            names << e.value(QStringLiteral("event")).toString();
        return names;
    }
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> list;
        for (const QJsonObject &e : events())
            if (e.value(QStringLiteral("event")).toString() == QStringLiteral("message"))
                list << e;
        return list;
    }

private:
    QTemporaryDir mDir;
    QProcess mProcess;
    int mPort = 0;
};
