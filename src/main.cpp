// Program entry point.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qvpw_hs"));

    QMainWindow shell;
    // Program name, school type and version, as the title bar shows them.
    shell.setWindowTitle(QStringLiteral("ZU-Zurivorazarerezu HAUPTSCHULE 13.1.001"));
    shell.resize(1024, 700);
    shell.show();
    return app.exec();
}
