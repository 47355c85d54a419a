#include "core/LangText.h"
#include "core/Startup.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));

    // Until the login window exists, the road ends at a window that says the database is open.
    if (!Hooks().showLogin) {
        Hooks().showLogin = [] {
            auto *ready = new QLabel(LangText(QStringLiteral("mdlMain"), QStringLiteral("Ready")));
            ready->setObjectName(QStringLiteral("frmStartupReady"));
            ready->setAttribute(Qt::WA_DeleteOnClose);
            ready->setMargin(40);
            ready->setWindowTitle(QApplication::applicationName());
            ready->show();
        };
    }
    Main();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
