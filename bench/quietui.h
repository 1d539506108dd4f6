// Stand-ins for the windows of the import and export runs: every question
// is answered Yes, nothing is shown, and the last message is kept so that a
// failed run can say why; the transfer displays take the shown path and
// choose a fixed file.
#pragma once

#include "platform/system/userinterface.h"
#include "transfer/transferdisplays.h"

#include <QString>
#include <QStringList>

namespace benchdata {

class QuietUi : public UserInterface {
public:
    void information(const QString &, const QString &text) override { last = text; }
    void warning(const QString &, const QString &text) override { last = text; }
    void error(const QString &, const QString &text) override { last = text; }
    Answer question(const QString &, const QString &, Answer) override { return Answer::Yes; }
    Answer questionWithCancel(const QString &, const QString &, Answer) override { return Answer::Yes; }
    void errorTone() override {}
    void statusMessage(const QString &) override {}
    void progressStart(const QString &, const QString &, bool) override {}
    bool progressUpdate(int, const QString &) override { return true; }
    void progressFinish() override {}
    QString last;
};

class QuietDisplays : public transfer::TransferDisplays {
public:
    void showHint(const QString &) override {}
    int choosePathSource(const QString &) override { return 1; }
    QString chooseFolder() override { return QString(); }
    QString chooseFile(const QString &, const QStringList &, const QString &) override { return file; }
    QString file;
};

} // namespace benchdata
