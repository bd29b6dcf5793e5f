/*
 * Builds the QApplication, then returns RunEmulator's result as the exit code.
 */
#include <QApplication>

#include "app/Startup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunEmulator(app, argc, argv);
}
