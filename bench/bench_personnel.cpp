// The personnel register at scale: 100,000 employees in 50 departments, on the embedded engine
// and, when the test cluster is set, on the server engine. Each figure stands beside a baseline
// measured in the same run: the same query read straight through the connection.
//
//   bench_personnel [employees]      (QT_QPA_PLATFORM=offscreen; default 100,000)
//
// Figures: employee list first screen and full count, tick all, quick-find first list, chooser
// opening.
#include "BenchRun.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "personnel/frmChooseEmployee.h"
#include "personnel/frmEmployee.h"
#include "shell/frmQFind.h"
#include "shell/CoolGrid.h"
#include "shell/StatusPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

namespace {

// Loads the departments as one batch, then the employees in a single transaction through one
// prepared insert. A failed batch or insert puts its text in `error` and returns false; a failed
// employee insert also rolls back the rows before it.
bool Fill(int employees, QString *error)
{
    QList<SqlStatement> departs;
    departs.append({QStringLiteral("insert into Depart values('Company','')"), {}});
    // These names must match the "Dept n" text each employee row gets below, since the chooser's
    // baseline query joins the two tables by name.
    for (int d = 1; d <= 50; ++d)
        departs.append({QStringLiteral("insert into Depart values(?,'Company')"), {QStringLiteral("Dept %1").arg(d)}});
    if (!ExecuteBatch(departs, error))
        return false;
    QSqlDatabase db = SharedDb();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,"
                             "dEndDate,dEmpWorkOut,bWorkAttend) values(?,?,?,?,?,?,?,?,?,?,1)"));
    // Values bind by position, so their order here must follow the insert's column list; the
    // eleventh column is the literal 1.
    for (int i = 1; i <= employees; ++i) {
        // One card number goes in three forms. Employee 1 has card 65537 (0x10001): high and low
        // halves in decimal "00100001", whole number "0000065537", hexadecimal "00010001".
        const quint32 card = 0x10000 + quint32(i);
        q.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Employee %1").arg(i));
        q.addBindValue(QStringLiteral("%1%2").arg(card >> 16, 3, 10, QLatin1Char('0')).arg(card & 0xFFFF, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper());
        // Deals employees out in turn: 1 goes to Dept 2, 49 to Dept 50, 50 to Dept 1. With 100,000
        // employees each department gets 2,000.
        q.addBindValue(QStringLiteral("Dept %1").arg(i % 50 + 1));
        q.addBindValue(QStringLiteral("481937"));
        q.addBindValue(QStringLiteral("2000-01-01"));
        q.addBindValue(QStringLiteral("2040-01-01"));
        q.addBindValue(QStringLiteral("2060-01-01"));
        if (!q.exec()) {
            *error = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

void Run(BenchEngine &bench, int employees)
{
    if (!bench.Open(QStringLiteral("3=111111"))
        || !bench.Fill([&](QString *error) { return Fill(employees, error); },
                       [&] { return QStringLiteral("%1 employees in 50 departments").arg(employees); }))
        return;

    QElapsedTimer t;
    frmEmployee list;
    // The window lives on the stack, so Qt must not delete it when it closes.
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.resize(1200, 800);
    list.show();
    t.start();
    list.cmdFind_Click();
    // Handles the events the find left pending, so that their work falls within the first-screen
    // time.
    QCoreApplication::processEvents();
    const double firstScreen = t.nsecsElapsed() / 1e9;
    list.Grid()->TextMatrix(list.Grid()->Rows() - 1, 2); // reading the last row fetches every row
    // The timer has not been restarted, so this figure includes the first screen.
    const double full = t.nsecsElapsed() / 1e9;
    const double listBase = ReadPlain(QStringLiteral("select * from Employee order by vEmp_id")).all;
    bench.PrintBeside(QStringLiteral("employee list, first screen"), firstScreen, listBase, 0.5);
    bench.PrintBeside(QStringLiteral("employee list, all rows and count"), full, listBase, 2);

    // Works on the list filled above, with every row already fetched, so no loading is charged to
    // the ticking.
    t.restart();
    list.RunCommand(QStringLiteral("cmdAll"));
    bench.PrintBeside(QStringLiteral("tick all"), t.nsecsElapsed() / 1e9, listBase, 1);
    if (list.Grid()->TickedRows().size() != employees)
        bench.Print(QStringLiteral("    (tick all ticked %1 rows of %2)").arg(list.Grid()->TickedRows().size()).arg(employees));

    t.restart();
    {
        // The inner block destroys the window within the timed span; CallerName is set before
        // Form_Load runs.
        frmQFind find;
        find.CallerName = QStringLiteral("frmRegleaveInfo");
        find.Form_Load();
    }
    bench.PrintBeside(QStringLiteral("quick-find first list"), t.nsecsElapsed() / 1e9,
                      ReadPlain(QStringLiteral("select vEmp_id,vEmp_name from Employee")).all, 1);

    t.restart();
    {
        // Nothing is shown or called here: construction and destruction are the whole of the
        // opening measured.
        frmChooseEmployee chooser;
    }
    bench.PrintBeside(
        QStringLiteral("chooser opening"), t.nsecsElapsed() / 1e9,
        ReadPlain(QStringLiteral("select E.vEmp_id,E.vEmp_name,E.vDepart from Employee E,Depart D where D.vDepart=E.vDepart order by E.vEmp_id")).all,
        1);
}

} // namespace

int main(int argc, char **argv)
{
    // Must exist before any window is built.
    QApplication a(argc, argv);
    const int employees = BenchArg(argc, argv, 1, 100000);
    return RunOnEachEngine([&](BenchEngine &bench) { Run(bench, employees); });
}
