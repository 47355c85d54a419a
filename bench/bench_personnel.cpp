// The personnel register at scale: 100,000 employees in 50 departments, on the embedded engine
// and, when the test cluster is set, on the server engine. Each figure stands beside a baseline
// measured in the same run: the same query read straight through the connection.
//
//   bench_personnel [employees]      (QT_QPA_PLATFORM=offscreen; default 100,000)
//
// Figures: employee list first screen and full count, tick all, quick-find first list, chooser
// opening.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "personnel/frmChooseEmployee.h"
#include "personnel/frmEmployee.h"
#include "personnel/frmQFind.h"
#include "shell/CoolGrid.h"
#include "shell/StatusPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTreeWidget>
#include <cstdio>

namespace {

QString Sec(double s) { return QString::number(s, 'f', 3) + QStringLiteral(" s"); }

void Row(const char *what, double ours, double baseline, const char *target)
{
    std::printf("  %-36s %10s   baseline %10s   %s\n", what, qPrintable(Sec(ours)), qPrintable(Sec(baseline)), target);
}

// Reading every row of `sql` straight through the shared connection.
double Baseline(const QString &sql)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(SharedDb());
    q.setForwardOnly(true);
    q.exec(sql);
    while (q.next())
        q.value(0);
    return t.nsecsElapsed() / 1e9;
}

void Fill(int employees)
{
    QList<SqlStatement> departs;
    departs.append({QStringLiteral("insert into Depart values('Company','')"), {}});
    for (int d = 1; d <= 50; ++d)
        departs.append({QStringLiteral("insert into Depart values(?,'Company')"), {QStringLiteral("Dept %1").arg(d)}});
    ExecuteBatch(departs);
    QSqlDatabase db = SharedDb();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,"
                             "dEndDate,dEmpWorkOut,bWorkAttend) values(?,?,?,?,?,?,?,?,?,?,1)"));
    for (int i = 1; i <= employees; ++i) {
        const quint32 card = 0x10000 + quint32(i);
        q.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Employee %1").arg(i));
        q.addBindValue(QStringLiteral("%1%2").arg(card >> 16, 3, 10, QLatin1Char('0')).arg(card & 0xFFFF, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper());
        q.addBindValue(QStringLiteral("Dept %1").arg(i % 50 + 1));
        q.addBindValue(QStringLiteral("481937"));
        q.addBindValue(QStringLiteral("2000-01-01"));
        q.addBindValue(QStringLiteral("2040-01-01"));
        q.addBindValue(QStringLiteral("2060-01-01"));
        q.exec();
    }
    db.commit();
}

void Run(TestApp::Engine engine, int employees)
{
    TestApp app(engine);
    if (!app.ok()) {
        std::printf("%s: %s\n", engine == TestApp::Engine::SQLite ? "sqlite" : "postgres", qPrintable(app.error()));
        return;
    }
    app.loginAs(QStringLiteral("bench"), QStringLiteral("3=111111"));
    Fill(employees);
    std::printf("%s, %d employees\n", engine == TestApp::Engine::SQLite ? "SQLite" : "PostgreSQL", employees);

    QElapsedTimer t;
    frmEmployee list;
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.resize(1200, 800);
    list.show();
    t.start();
    list.cmdFind_Click();
    QCoreApplication::processEvents();
    const double firstScreen = t.nsecsElapsed() / 1e9;
    list.Grid()->TextMatrix(list.Grid()->Rows() - 1, 2); // reading the last row fetches every row
    const double full = t.nsecsElapsed() / 1e9;
    const double listBase = Baseline(QStringLiteral("select * from Employee order by vEmp_id"));
    Row("employee list, first screen", firstScreen, listBase, "target < 0.5 s");
    Row("employee list, all rows and count", full, listBase, "target < 2 s");

    t.restart();
    list.RunCommand(QStringLiteral("cmdAll"));
    Row("tick all", t.nsecsElapsed() / 1e9, listBase, "target < 1 s");
    if (list.Grid()->TickedRows().size() != employees)
        std::printf("  (tick all ticked %d rows of %d)\n", int(list.Grid()->TickedRows().size()), employees);

    t.restart();
    {
        frmQFind find;
        find.CallerName = QStringLiteral("frmRegleaveInfo");
        find.Form_Load();
    }
    Row("quick-find first list", t.nsecsElapsed() / 1e9, Baseline(QStringLiteral("select vEmp_id,vEmp_name from Employee")),
        "target < 1 s");

    t.restart();
    {
        frmChooseEmployee chooser;
    }
    Row("chooser opening", t.nsecsElapsed() / 1e9,
        Baseline(QStringLiteral("select E.vEmp_id,E.vEmp_name,E.vDepart from Employee E,Depart D where D.vDepart=E.vDepart order by E.vEmp_id")),
        "target < 1 s");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int employees = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    Run(TestApp::Engine::SQLite, employees);
    if (TestApp::ServerAvailable())
        Run(TestApp::Engine::PostgreSQL, employees);
    return 0;
}
