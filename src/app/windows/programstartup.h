// The program from start to end: the start-up sequence with the program's
// own services (folders, settings, login, user log, check-in, shell), the
// message loop of the shell, and the exit steps of its close query.
//
// main() is:
//     QvApplication app(argc, argv);
//     return runProgram(app);
#pragma once

#include <QStringList>

#include <functional>

class QvApplication;
class ShellAccess;

// Adds commands of subsystems that lie above the shell (the mark entry grids,
// the candidate window, the plan …) to the shell when it is created. They
// reach the shell only through its interface for working windows.
using ShellInstaller = std::function<void(ShellAccess &)>;
void addShellInstaller(ShellInstaller installer);

// Runs the program with the command-line arguments of app; returns the exit
// code (0 after a normal end).
int runProgram(QvApplication &app);
