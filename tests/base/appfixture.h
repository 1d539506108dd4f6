// A fresh machine for each test: an empty common folder (QVPRUEF_COMMON_DATA),
// a program folder with QVStart.ini and template files, and an empty global
// value store.
#pragma once

#include "base/globalstore.h"
#include "base/installation.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mCommon.isValid());
        ASSERT_TRUE(mProgram.isValid());
        qputenv("QVPRUEF_COMMON_DATA", QFile::encodeName(mCommon.path()));
        installation::setProgramFolder(mProgram.path());
        AXITGLOBAL();
    }
    void TearDown() override
    {
        AXITGLOBAL();
        installation::setProgramFolder(QString());
        qputenv("QVPRUEF_COMMON_DATA", QFile::encodeName(qvtest::commonDataFolder()));
    }

    QString common() const { return mCommon.path() + QLatin1Char('/'); }
    QString program() const { return mProgram.path() + QLatin1Char('/'); }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Templates of the program folder: plain files, a subfolder and a hidden file.
    void writeTemplates()
    {
        writeFile(program() + QStringLiteral("000/Report/Klassenliste.rpt"), "report");
        writeFile(program() + QStringLiteral("000/Report/Noten.rpt"), "noten");
        writeFile(program() + QStringLiteral("000/Report/Alt/Alt.rpt"), "old");
        writeFile(program() + QStringLiteral("000/Report/.versteckt"), "hidden");
        writeFile(program() + QStringLiteral("000/Formulare/Zeugnis.crd"), "form");
        writeFile(program() + QStringLiteral("000/Texte/Brief.docx"), "text");
    }

    QTemporaryDir mCommon;
    QTemporaryDir mProgram;
};
