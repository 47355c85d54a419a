// Cards at scale, on the embedded engine and (when the test cluster runs) on PostgreSQL, each
// figure beside a baseline measured in the same run:
//  - a range of cards listed by the batch enrolment window (a tenth of them held already),
//    against a loop asking the database for each card in turn whether someone holds it;
//  - every listed card saved as a new employee, against the bulk writer's bare insert of the same
//    rows;
//  - a lost card replaced over a record table of many rows (some of them the old card's), against
//    the bare UPDATE of those rows.
// Usage: bench_cards [cards in the range] [records] [records of the old card]
//        (QT_QPA_PLATFORM=offscreen; defaults 100,000, 1,000,000 and 2,000)
#include "BenchRun.h"

#include "cards/frmBakAddEmp.h"
#include "cards/frmRegLost.h"
#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "shell/CoolGrid.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>
#include <cstdio>

namespace {
constexpr qint64 kFirstCard = 1000000;
const QString kOldHex = QStringLiteral("00ABCDEF");  // the lost card

int Count(const QString &sql, const QVariantList &params = {}) { return ExecuteSql(sql, params).Value(0).toInt(); }

CardForms FormsOf(qint64 n)
{
    CardForms card;
    card.decimal = QString::number(n).rightJustified(10, QLatin1Char('0'));
    card.display = CardNoToDisplay(card.decimal);
    card.hex = CardNoToHex(card.decimal);
    return card;
}

void Listing(TestApp::Engine engine, const char *name, int cards)
{
    // A tenth of the range is held by employees already.
    {
        BulkWriter w;
        w.Run(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values('Sales','')"));
        for (int i = 0; i < cards; i += 10) {
            const CardForms card = FormsOf(kFirstCard + i);
            w.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart) values(?,?,?,?,?,'Sales')"),
                     {QStringLiteral("H%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("Holder %1").arg(i), card.display, card.decimal,
                      card.hex});
        }
        w.Commit();
    }
    frmBakAddEmp w;
    w.txtCardNoBegin->setText(QString::number(kFirstCard));
    w.txtCardNoEnd->setText(QString::number(kFirstCard + cards - 1));
    QElapsedTimer t;
    t.start();
    w.cmdAdd_Click();
    const qint64 listNs = t.nsecsElapsed();
    const int listed = w.ListView1->topLevelItemCount();
    int free = 0;
    t.restart();
    for (int i = 0; i < cards; ++i) {
        const CardForms card = FormsOf(kFirstCard + i);
        if (!EmployeeHoldsCard(card.display, card.hex))
            ++free;
    }
    const qint64 loopNs = t.nsecsElapsed();
    std::printf("[%s] range of %d cards listed: %d listed, %.3f s   baseline per-card query loop %d free, %.3f s (target under 5 s)\n",
                name, cards, listed, listNs / 1e9, free, loopNs / 1e9);

    // Every listed card saved, into the company's root.
    w.cmdSeleAll_Click();
    const int before = Count(QStringLiteral("select count(*) from Employee"));
    t.restart();
    w.SaveBatchEmployees();
    const qint64 saveNs = t.nsecsElapsed();
    const int saved = Count(QStringLiteral("select count(*) from Employee")) - before;
    // The same rows again, by the bulk writer alone.
    QList<QVariantList> rows;
    Recordset rs = ExecuteSql(QStringLiteral("select vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,dEndDate,"
                                             "vEmpSex,vEmpPosition,dEmpBirthday,vEmpEduBackground,vEmpPoliticalBackground,vEmpNation,"
                                             "vEmpProvinceName,vEmpPhoneNO,vEmpAddress,dEmpWorkIn,dEmpWorkOut,EmpMemo,bWorkAttend,"
                                             "vEmpIdentifyCode from Employee where vDepart<>'Sales'"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QVariantList row;
        for (int c = 0; c < 23; ++c)
            row << rs.Value(c);
        rows << row;
    }
    rs.Close();
    ExecuteSql(QStringLiteral("delete from Employee where vDepart<>'Sales'"));
    t.restart();
    {
        BulkWriter bare;
        for (const QVariantList &row : rows)
            bare.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,"
                                       "dEndDate,vEmpSex,vEmpPosition,dEmpBirthday,vEmpEduBackground,vEmpPoliticalBackground,vEmpNation,"
                                       "vEmpProvinceName,vEmpPhoneNO,vEmpAddress,dEmpWorkIn,dEmpWorkOut,EmpMemo,bWorkAttend,"
                                       "vEmpIdentifyCode) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        row);
        bare.Commit();
    }
    const qint64 bareNs = t.nsecsElapsed();
    std::printf("[%s] %d ticked entries saved: %d employees, %.3f s   baseline bare bulk insert of the same %d rows %.3f s (target under %s)\n",
                name, listed, saved, saveNs / 1e9, int(rows.size()), bareNs / 1e9, engine == TestApp::Engine::SQLite ? "15 s" : "30 s");
}

void Replacement(TestApp::Engine engine, const char *name, int records, int oldRecords)
{
    ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values('Works','')"));
    const CardForms from = FormsOf(0x00ABCDEF);
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart) values('LOST','Lost card',?,?,?,'Works')"),
               {from.display, from.decimal, from.hex});
    // Every step-th record is the old card's; the others spread over 5,000 other cards.
    const int step = qMax(1, records / qMax(1, oldRecords));
    const QString sqlite = QStringLiteral(
        "insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) "
        "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
        "select case when i % %2 = 0 then '%3' else printf('%08X', 2097152 + i % 5000) end, "
        "datetime('2024-01-01', '+' || i || ' seconds'), 'M0001-' || (i % 4 + 1), i % 2 + 1, 'Normal', 1, 'E' || (i % 5000) from n");
    const QString postgres = QStringLiteral(
        "insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) "
        "select case when i % %2 = 0 then '%3' else upper(lpad(to_hex(2097152 + i % 5000), 8, '0')) end, "
        "timestamp '2024-01-01' + i * interval '1 second', 'M0001-' || (i % 4 + 1), i % 2 + 1, 'Normal', 1, 'E' || (i % 5000) "
        "from generate_series(1, %1) as i");
    ExecuteSql((engine == TestApp::Engine::SQLite ? sqlite : postgres).arg(records).arg(step).arg(kOldHex));
    if (!gLastSqlOk) {
        std::fprintf(stderr, "bench_cards %s: the records could not be made\n", name);
        return;
    }
    const int old = Count(QStringLiteral("select count(*) from MJ_MacRecord where cCardNo=?"), {kOldHex});

    frmRegLost w;
    w.txtEmpId->setText(QStringLiteral("LOST"));
    w.cmdFind_Click();
    w.Grid()->SetRow(1);
    const CardForms to = FormsOf(0x00ABCE00);
    w.txtEmpCardNo->setText(to.display);
    QElapsedTimer t;
    t.start();
    w.cmdConfirm_Click();
    const qint64 replaceNs = t.nsecsElapsed();
    const int moved = Count(QStringLiteral("select count(*) from MJ_MacRecord where cCardNo=?"), {to.hex});
    const bool employeeMoved = Count(QStringLiteral("select count(*) from Employee where vEmp_id='LOST' and vCardNoH=?"), {to.hex}) == 1;
    t.restart();
    ExecuteSql(QStringLiteral("update MJ_MacRecord set cCardNo=? where cCardNo=?"), {kOldHex, to.hex});
    const qint64 bareNs = t.nsecsElapsed();
    std::printf("[%s] lost card replaced over %d records (%d of the old card): %d moved%s, %.3f s   baseline bare UPDATE of those rows "
                "%.3f s (target under 2 s)\n",
                name, Count(QStringLiteral("select count(*) from MJ_MacRecord")), old, moved, employeeMoved ? "" : " EMPLOYEE NOT MOVED",
                replaceNs / 1e9, bareNs / 1e9);
}

void Run(BenchEngine &bench, int cards, int records, int oldRecords)
{
    if (!bench.Open(QStringLiteral("3=111111")))
        return;
    gCardShowType = 2;  // every number of the range is a card
    Listing(bench.Kind(), bench.Name(), cards);
    gCardShowType = 1;
    bench.App().ui().answers = {Ui::Answer::Ok};
    Replacement(bench.Kind(), bench.Name(), records, oldRecords);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int cards = BenchArg(argc, argv, 1, 100000);
    const int records = BenchArg(argc, argv, 2, 1000000);
    const int oldRecords = BenchArg(argc, argv, 3, 2000);
    return RunOnEachEngine([&](BenchEngine &bench) { Run(bench, cards, records, oldRecords); });
}
