// The probes of the records program's installation and its converter.
#include "transfer/recordsprogram.h"

#include "base/globalstore.h"
#include "recordinguserinterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(RecordsProgramProbes, TheRegistryProbesFindNothingHere)
{
    RecordingUserInterface ui;
    EXPECT_EQ(transfer::CHECKQV5PFAD(), QString());
    EXPECT_EQ(transfer::CHECKQV4PFAD(), QString());
    EXPECT_EQ(transfer::GETQVVERSION(), 0);
    EXPECT_EQ(transfer::GETINSTALLEDVERSION(), 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST(RecordsProgramProbes, TheFolderBesideThePerMachineFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("Ostwerk/qv/001/01"))));
    SETGLOBAL(QStringLiteral("CINIPFAD"), root.filePath(QStringLiteral("Ostwerk/QVPrüf")) + QLatin1Char('/'));
    // Found in any letter case; with or without a closing separator alike.
    EXPECT_EQ(transfer::CHECKQV6PFAD(), root.filePath(QStringLiteral("Ostwerk/qv/001/01/")));
    SETGLOBAL(QStringLiteral("CINIPFAD"), root.filePath(QStringLiteral("Ostwerk/QVPrüf")));
    EXPECT_EQ(transfer::CHECKQV6PFAD(), root.filePath(QStringLiteral("Ostwerk/qv/001/01/")));
    SETGLOBAL(QStringLiteral("CINIPFAD"), QString());
    EXPECT_EQ(transfer::CHECKQV6PFAD(), QString());
}

// The converter is started with its arguments one by one; missing, not a
// program, or a name that is a folder: the message that it was not found.
TEST(RecordsProgramProbes, TheConverterStartsWithArgumentsOrIsReportedMissing)
{
    QTemporaryDir program;
    SETGLOBAL(QStringLiteral("CPRGPFAD"), program.path() + QLatin1Char('/'));
    SETGLOBAL(QStringLiteral("CSCHULE"), QStringLiteral("001; touch hacked"));
    RecordingUserInterface ui;
    const QString converter = program.filePath(QStringLiteral("VED2IVAllgem.exe"));
    const auto notFound = [&] {
        return !ui.messages.isEmpty() && ui.messages.last().title == QStringLiteral("Info")
            && ui.messages.last().text == QStringLiteral("Die Datei VED2IVAllgem.exe wurde nicht gefunden!");
    };

    EXPECT_FALSE(transfer::ASV_IMPORT());
    EXPECT_TRUE(notFound());

    // A Windows program cannot start here.
    QFile exe(converter);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("MZ\x90\x00", 4);
    exe.close();
    ui.messages.clear();
    EXPECT_FALSE(transfer::ASV_IMPORT());
    EXPECT_TRUE(notFound());

    // A stand-in that can start records its arguments: passed whole, no shell.
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/arguments.tmp\"\n"
              "mv \"$d/arguments.tmp\" \"$d/arguments\"\n");
    exe.close();
    exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ui.messages.clear();
    EXPECT_TRUE(transfer::ASV_IMPORT());
    EXPECT_TRUE(ui.messages.isEmpty());
    QFile arguments(program.filePath(QStringLiteral("arguments")));
    // The converter runs on its own; its record appears whole, by a rename.
    const QDeadlineTimer deadline(30000);
    while (!arguments.exists() && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), QByteArray("/S:001; touch hacked\n/B:01\n/P:HS\n"));
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("hacked"))));
    SETGLOBAL(QStringLiteral("CPRGPFAD"), QString());
    SETGLOBAL(QStringLiteral("CSCHULE"), QString());
}

} // namespace
