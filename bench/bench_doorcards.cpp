// The card chooser of the first-card and multi-card windows at scale: 20,000 employees with cards,
// on the embedded engine and, when the test cluster is set, on the server engine. Each figure
// stands beside a baseline measured in the same run.
//
//   bench_doorcards [employees]      (QT_QPA_PLATFORM=offscreen; default 20,000)
//
// Figures: the search list filled with every employee (baseline: the same query read straight
// through the connection), and that list sorted by a column header (baseline: the same texts
// sorted in memory).
#include "BenchRun.h"

#include "core/Database.h"
#include "doors/CardChooser.h"
#include "doors/frmCardsInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <algorithm>

namespace {

bool Fill(int employees, QString *error)
{
    QSqlDatabase db = SharedDb();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart) values(?,?,?,?,?,?)"));
    for (int i = 1; i <= employees; ++i) {
        const quint32 card = 0x10000 + quint32(i);
        q.addBindValue(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
        // Names in an order of their own, so that sorting by name really moves rows.
        q.addBindValue(QStringLiteral("Employee %1").arg((i * 7919) % employees, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper());
        q.addBindValue(QStringLiteral("Dept %1").arg(i % 50 + 1));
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
    if (!bench.Open(QString())
        || !bench.Fill([&](QString *error) { return Fill(employees, error); },
                       [&] { return QStringLiteral("%1 employees with cards").arg(employees); }))
        return;

    frmCardsInfo window;
    window.resize(1000, 700);
    window.show();
    QTreeWidget *list = window.Chooser()->SearchList();
    // One small search first, untimed: the program's one-time costs (fonts, first paint, the
    // statement's preparation) are no part of the chooser's figure.
    auto *cardBox = window.findChild<QLineEdit *>(QStringLiteral("txtCardNo"));
    cardBox->setText(QStringLiteral("0000065537"));
    window.findChild<QPushButton *>(QStringLiteral("cmdFind"))->click();
    QCoreApplication::processEvents();
    cardBox->clear();
    QElapsedTimer t;
    t.start();
    window.findChild<QPushButton *>(QStringLiteral("cmdFind"))->click();
    QCoreApplication::processEvents();
    const double listing = t.nsecsElapsed() / 1e9;
    if (list->topLevelItemCount() != employees)
        bench.Print(QStringLiteral("    (the list holds %1 rows)").arg(list->topLevelItemCount()));

    t.restart();
    QSqlQuery q(SharedDb());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("select vCardNo,vEmp_id,vEmp_name,vDepart,vCardNoH from Employee where vCardNo<>''"));
    QStringList names;
    while (q.next())
        names << q.value(2).toString();
    const double readBase = t.nsecsElapsed() / 1e9;
    bench.PrintBeside(QStringLiteral("search list of every employee"), listing, readBase, 1);

    t.restart();
    emit list->header()->sectionClicked(2);
    QCoreApplication::processEvents();
    const double sorting = t.nsecsElapsed() / 1e9;
    t.restart();
    std::sort(names.begin(), names.end());
    const double sortBase = t.nsecsElapsed() / 1e9;
    bench.PrintBeside(QStringLiteral("search list sorted by name"), sorting, sortBase, 1);

    t.restart();
    emit list->header()->sectionClicked(2);
    QCoreApplication::processEvents();
    bench.PrintBeside(QStringLiteral("sorted again, descending"), t.nsecsElapsed() / 1e9, sortBase, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int employees = BenchArg(argc, argv, 1, 20000);
    return RunOnEachEngine([&](BenchEngine &bench) { Run(bench, employees); });
}
