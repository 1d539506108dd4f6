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
class WINSHELL;

// Adds commands of subsystems that lie above the shell (the mark entry grids,
// later the candidate window and the plan) to the shell when it is created.
using ShellInstaller = std::function<void(WINSHELL &)>;
void addShellInstaller(ShellInstaller installer);

// Runs the program with the command-line arguments of app; returns the exit
// code (0 after a normal end).
int runProgram(QvApplication &app);
