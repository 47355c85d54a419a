// Every window opened from the main window's menu is titled with what its menu item (and its tree
// entry, when it has one) says, in every language: the operator finds the window he asked for.
#include "TestApp.h"

#include "ProgramWindows.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "shell/Navigation.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMDI.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidgetItem>
#include <QtTest>
#include <functional>

class TestWindowTitles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterProgramWindows(); }
    void titlesSayTheirEntries_data();
    void titlesSayTheirEntries();
};

void TestWindowTitles::titlesSayTheirEntries_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "ChineseSimple", "ChineseTraditional"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

namespace {
QString Plain(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }
} // namespace

void TestWindowTitles::titlesSayTheirEntries()
{
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // Every part of the program on, so that every entry shows.
    for (const char *name : {"MJ", "KQ", "Meeting", "Meal", "Patrol", "MoreShift", "Locks", "Return", "Cards", "FirstOpenDoor",
                             "TimeOpen", "Map", "BJPassword", "LiftMJ"})
        WriteSetting(QLatin1String(name), QStringLiteral("Display"), QStringLiteral("1"));
    frmMDI w;
    QStringList wrong;
    // Opens one entry and gives the title of the window it opened (empty when none opened).
    const auto titleOpenedBy = [&](const std::function<void()> &open) {
        QString title;
        app.ui().clear();
        app.ui().modalHandlers = {[&title](QDialog *d) {
            title = d->windowTitle();
            return int(QDialog::Rejected);
        }};
        open();
        QCoreApplication::processEvents();
        if (title.isEmpty())
            if (QMdiSubWindow *frame = w.MdiArea()->currentSubWindow(); frame && frame->widget())
                title = frame->widget()->windowTitle();
        w.MdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
        return title;
    };
    const auto check = [&](const char *window, const QString &entry, const QString &title) {
        if (title.isEmpty())
            wrong << QStringLiteral("%1 (%2): no window opened").arg(entry, QLatin1String(window));
        else if (Plain(title) != entry)
            wrong << QStringLiteral("%1: \"%2\" opens \"%3\"").arg(QLatin1String(window), entry, title);
    };
    for (const FunctionDef &f : Functions()) {
        if (!*f.window || !IsWindowRegistered(QLatin1String(f.window)))
            continue;
        // A picker that leads on to the function's own window says what it asks for ("Choose a
        // door"); the window it leads to names the function.
        if (f.window == QLatin1String("frmPubDoorSele") || (f.window == QLatin1String("frmPubMacSele") && (f.id == 7 || f.id == 8)))
            continue;
        if (QAction *item = *f.menu ? w.MenuItem(QLatin1String(f.menu)) : nullptr) {
            item->setEnabled(true);
            check(f.window, Plain(item->text()), titleOpenedBy([item] { item->trigger(); }));
        }
        if (QTreeWidgetItem *node = *f.node ? w.FindNode(QLatin1String(f.node)) : nullptr)
            check(f.window, node->text(0).trimmed(), titleOpenedBy([&w, &f] { w.OpenNode(QLatin1String(f.node)); }));
    }
    wrong.removeDuplicates();
    for (const QString &line : std::as_const(wrong))
        qWarning("%s", qPrintable(line));
    QVERIFY2(wrong.isEmpty(), "windows titled otherwise than their entries (above)");
}

QTEST_MAIN(TestWindowTitles)
#include "tst_windowtitles.moc"
