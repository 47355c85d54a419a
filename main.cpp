#include "ProgramWindows.h"
#include "core/LocalZone.h"
#include "core/Startup.h"
#include "shell/OpeningSize.h"
#include "shell/ShellHooks.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    KeepLocalZoneRead();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The main window unloads before every restart; the program ends only when the shell says so.
    QApplication::setQuitOnLastWindowClosed(false);
    ShellHooks().programEnded = [] { QCoreApplication::quit(); };
    InstallLoginHook();
    RegisterProgramWindows();
    InstallOpeningSizeRule();

    Main();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
