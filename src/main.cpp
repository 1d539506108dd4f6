// Program entry point.
#include "app/globalstore.h"
#include "app/startupsteps.h"
#include "platform/system/userinterface.h"
#include "settings/windows/guiglobals.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace {

// Message boxes for what the start-up has to say before the shell exists.
class StartupUserInterface : public UserInterface {
public:
    void information(const QString &title, const QString &text) override
    {
        QMessageBox::information(nullptr, title, text);
    }
    void warning(const QString &title, const QString &text) override { QMessageBox::warning(nullptr, title, text); }
    void error(const QString &title, const QString &text) override { QMessageBox::critical(nullptr, title, text); }
    Answer question(const QString &title, const QString &text, Answer defaultAnswer) override
    {
        const auto button = QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::No,
                                                  defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
        return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    Answer questionWithCancel(const QString &title, const QString &text, Answer defaultAnswer) override
    {
        const auto button = QMessageBox::question(
            nullptr, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            defaultAnswer == Answer::Yes ? QMessageBox::Yes
                                         : (defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Cancel));
        return button == QMessageBox::Yes ? Answer::Yes : (button == QMessageBox::No ? Answer::No : Answer::Cancel);
    }
    void errorTone() override { QApplication::beep(); }
    void statusMessage(const QString &) override {}
    void progressStart(const QString &, const QString &, bool) override {}
    bool progressUpdate(int, const QString &) override { return true; }
    void progressFinish() override {}
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qvpw_hs"));
    StartupUserInterface ui;
    UserInterface::install(&ui);

    installGuiGlobals();
    if (!runEarlyStartup(QStringLiteral("001")))
        return 1;

    QMainWindow shell;
    shell.setWindowTitle(globalText(QStringLiteral("QVTITEL")));
    shell.resize(1024, 700);
    runSettingsSteps();
    shell.show();
    const int result = app.exec();
    AXITGLOBAL();
    UserInterface::install(nullptr);
    return result;
}
