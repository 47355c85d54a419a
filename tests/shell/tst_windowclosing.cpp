// A window closes itself one way: its own Close (or Exit) takes the frame that holds it in the main
// window's work area with it, and ends the modal run of the host dialog that holds it when it is
// shown modally. Every window of the registry, in English and in Chinese: no empty frame stays.
#include "TestApp.h"

#include "ProgramWindows.h"

#include "core/Globals.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "shell/Navigation.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMDI.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

namespace {

// A window's own Close, by the names the windows give it.
bool PressOwnClose(QWidget *window)
{
    for (const char *name : {"cmdClose", "cmdExit", "cmdCancel"}) {
        if (auto *action = window->findChild<QAction *>(QLatin1String(name)); action && action->isEnabled()) {
            action->trigger();
            return true;
        }
        if (auto *button = window->findChild<QAbstractButton *>(QLatin1String(name)); button && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

// The windows closed meanwhile are deleted, as the event loop deletes them.
void DeleteClosed()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LoginWithEverythingOn(TestApp &app)
{
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // Every part of the program on, so that every entry shows.
    for (const char *name : {"MJ", "KQ", "Meeting", "Meal", "Patrol", "MoreShift", "Locks", "Return", "Cards", "FirstOpenDoor",
                             "TimeOpen", "Map", "BJPassword", "LiftMJ"})
        WriteSetting(QLatin1String(name), QStringLiteral("Display"), QStringLiteral("1"));
}

void AddLanguageRows()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "ChineseSimple", "ChineseTraditional"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

} // namespace

class TestWindowClosing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterProgramWindows(); }
    void ownCloseTakesItsFrame_data() { AddLanguageRows(); }
    void ownCloseTakesItsFrame();
    void ownCloseEndsItsModalHost_data() { AddLanguageRows(); }
    void ownCloseEndsItsModalHost();
};

void TestWindowClosing::ownCloseTakesItsFrame()
{
    // Each window the main window opens in its work area, from its tree node or menu item.
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    LoginWithEverythingOn(app);
    frmMDI main;
    main.show();
    QMdiArea *area = main.MdiArea();
    QStringList wrong;
    QSet<QString> checked;
    for (const FunctionDef &f : Functions()) {
        if (!*f.window || !IsWindowRegistered(QLatin1String(f.window)) || (f.mode != ShowMode::Window && f.mode != ShowMode::WindowToFront))
            continue;
        const QString name = QLatin1String(f.window);
        app.ui().clear();
        app.ui().modalHandlers.clear();
        if (*f.node) {
            main.OpenNode(QLatin1String(f.node));
        } else if (QAction *item = *f.menu ? main.MenuItem(QLatin1String(f.menu)) : nullptr) {
            item->setEnabled(true);
            item->trigger();
        }
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow *> frames = area->subWindowList();
        if (frames.size() != 1 || !frames.first()->widget() || frames.first()->widget()->objectName() != name) {
            wrong << QStringLiteral("%1 (function %2): not opened in the work area").arg(name).arg(f.id);
            area->closeAllSubWindows();
            DeleteClosed();
            continue;
        }
        checked << name;
        const QPointer<QMdiSubWindow> frame = frames.first();
        const QPointer<QWidget> window = frame->widget();
        if (!PressOwnClose(window)) {
            wrong << QStringLiteral("%1: no Close of its own").arg(name);
        } else {
            DeleteClosed();
            if (!area->subWindowList().isEmpty() || frame)
                wrong << QStringLiteral("%1: its frame stayed%2").arg(name, window ? QString() : QStringLiteral(", empty"));
            else if (window)
                wrong << QStringLiteral("%1: the window stayed").arg(name);
        }
        area->closeAllSubWindows();
        DeleteClosed();
    }
    for (const QString &line : std::as_const(wrong))
        qWarning("%s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), "windows that closed otherwise than with their frame (above)");
    // The work windows named by the faults this guards against are among those checked.
    for (const char *name : {"frmDepart", "frmLayerMain", "frmMacReal", "frmMacOpendoor", "frmSetDoorWay"})
        QVERIFY2(checked.contains(QLatin1String(name)), name);
}

void TestWindowClosing::ownCloseEndsItsModalHost()
{
    // Every registered work window (not a dialog of its own) shown modally, as its opener shows
    // it in a host dialog: its own Close ends the host's modal run and closes the window.
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    LoginWithEverythingOn(app);
    frmMDI main;
    QStringList wrong;
    QStringList names = RegisteredWindows();
    names.sort();
    int checked = 0;
    for (const QString &name : std::as_const(names)) {
        QWidget *window = CreateRegisteredWindow(name);
        if (!window)
            continue;
        if (qobject_cast<QDialog *>(window)) {
            delete window;
            continue;
        }
        ++checked;
        app.ui().clear();
        QString fault = QStringLiteral("not run modally");
        app.ui().modalHandlers = {[&](QDialog *host) {
            bool ended = false;
            connect(host, &QDialog::finished, host, [&ended] { ended = true; });
            const QPointer<QWidget> inner = host->findChild<QWidget *>(name);
            if (!inner || !PressOwnClose(inner))
                fault = QStringLiteral("no Close of its own");
            else if (!ended)
                fault = QStringLiteral("its host stayed");
            else if (inner && inner->isVisibleTo(host))
                fault = QStringLiteral("the window stayed");
            else
                fault.clear();
            return host->result();
        }};
        RunWindowModally(window, &main);
        DeleteClosed();
        if (!fault.isEmpty())
            wrong << name + QStringLiteral(": ") + fault;
    }
    for (const QString &line : std::as_const(wrong))
        qWarning("%s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), "windows shown modally that closed otherwise than with their host (above)");
    QVERIFY(checked > 0);
}

QTEST_MAIN(TestWindowClosing)
#include "tst_windowclosing.moc"
