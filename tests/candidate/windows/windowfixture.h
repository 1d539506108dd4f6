// The offscreen tests of the candidate window: a temporary data folder with
// the fixture candidates (candidatefixture.h), the global values the window
// reads, a recording user interface and a fake shell.
#pragma once

#include "candidatefixture.h"
#include "recordinguserinterface.h"

#include "ui/core/commanddispatch.h"
#include "base/globalstore.h"
#include "ui/shellaccess.h"
#include "candidate/windows/candidatecommands.h"
#include "candidate/windows/dtafenster.h"
#include "platform/dbf/dbserver.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace windowtest {

// Gives the window tests a data folder of their own and a shell without a real main window.
// FakeShell notes the commands, status texts, help keywords and data windows it is handed, for a
// test to look at later. CandidateWindowTest writes the candidates and sets the global values
// first, and only then may a test call open. Afterwards it closes the windows still alive and
// clears the folder setting. Reading a field through stored goes to the file and not through the
// window, so the two can be compared.
class FakeShell : public ShellAccess, public CommandTarget {
public:
    QWidget *shellWindow() override { return nullptr; }
    CommandTarget *commandTarget() override { return this; }
    bool handleCommand(const QString &eventName) override
    {
        // The command is noted and reported as not handled.
        commands << eventName;
        return false;
    }
    void registerMethod(const QString &eventName, std::function<void()> method) override
    {
        // A second method under the same name replaces the first.
        methods.insert(eventName, std::move(method));
    }
    void dispatch(const QString &eventName) override
    {
        // Calling an empty std::function throws, so an unknown event is passed over.
        if (methods.contains(eventName))
            methods.value(eventName)();
    }
    void addDataWindow(QWidget *window) override
    {
        // The window deletes itself once closed. The QPointer kept in added then turns null, which
        // TearDown relies on.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        added << window;
    }
    void hideToolbar() override { toolbarVisible = false; }
    void showToolbar() override { toolbarVisible = true; }
    void holdMenu(const QString &) override {}
    void releaseMenu(const QString &) override {}
    void showStatus(const QString &text) override { statuses << text; }
    bool openHelp(const QString &keyword) override
    {
        helpKeywords << keyword;
        return true;
    }

    QHash<QString, std::function<void()>> methods;
    QStringList commands;
    QStringList statuses;
    QStringList helpKeywords;
    QList<QPointer<QWidget>> added;
    bool toolbarVisible = true;
};

class CandidateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // folder() ends with a slash, so a file name can be put straight after it.
        SETGLOBAL(QStringLiteral("CDATPFAD"), folder());
        SETGLOBAL(QStringLiteral("DATSORT"), QStringLiteral("1"));
        SETGLOBAL(QStringLiteral("FARBDARSTELLUNG"), true);
        SETGLOBAL(QStringLiteral("FARBNOTE"), 4.5);
        SETGLOBAL(QStringLiteral("LFOCUS"), true);
        ASSERT_TRUE(candidatefixture::writeCandidates(mDir.path()));
    }
    void TearDown() override
    {
        for (const QPointer<QWidget> &window : mShell.added) {
            if (window)
                window->close();
        }
        // Closing only posts the deletion. It is carried out here, while the shell and the
        // recording interface still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SETGLOBAL(QStringLiteral("CDATPFAD"), QString());
    }

    QString folder() const { return mDir.path() + QLatin1Char('/'); }
    QString candidatesFile() const { return mDir.filePath(QStringLiteral("QVPW_HS.dbf")); }
    void writeSettings(const QString &text) const
    {
        // Replaces the whole settings file, so a second call does not add to the first.
        QFile file(mDir.filePath(QStringLiteral("QVPW_HS.INI")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // A field of record recno as the file holds it now.
    QVariant stored(quint32 recno, const QString &field) const
    {
        // A server opened for this one read sees what is in the file, not what the window still
        // holds unsaved. The record number has to exist in the file.
        dbf::DBSERVER server(candidatesFile());
        server.GOTO(recno);
        return server.FIELDGET(field);
    }
    // The window opened by "&Prüfung" in the fake shell.
    DTAFENSTER *open()
    {
        DTAFENSTER *window = HAUPTFENSTER(mShell);
        if (window) {
            // Keyboard focus needs an active window, so activation and the events it causes are
            // dealt with before the test types.
            window->activateWindow();
            QApplication::processEvents();
        }
        return window;
    }

    // Members are destroyed in reverse order, so the folder is removed last, after the shell and
    // the interface.
    QTemporaryDir mDir;
    RecordingUserInterface mUi;
    FakeShell mShell;
};

} // namespace windowtest
