#include "meals/MealCalculation.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/NumberText.h"
#include "core/TextRules.h"

#include <QMap>
#include <QSet>
#include <tuple>

namespace {

bool Failed(const QString &what, QString *error)
{
    if (error)
        *error = what;
    return false;
}

// Seconds of the day of a stored "HH:mm"; -1 when it is no time.
int MinuteSeconds(const QString &text)
{
    const QString t = text.trimmed();
    return IsValidHourMinute(t) ? (t.left(2).toInt() * 60 + t.mid(3, 2).toInt()) * 60 : -1;
}

// A price as the meals are counted: two decimals, halves away from zero.
double Cents(double value) { return FixedNumberText(value, 2).toDouble(); }

} // namespace

bool MealRules::Load(QString *error)
{
    *this = MealRules();
    Recordset rs = ExecuteSql(QStringLiteral("select cId,cValue,BeginTime,EndTime,cParameter from MealSetting order by cId"),
                              QVariantList(), true);
    if (!rs.IsOpen())
        return Failed(QStringLiteral("The meal settings could not be read."), error);
    for (; !rs.Eof(); rs.MoveNext()) {
        const int id = rs.Value(0).toInt();
        const int value = rs.Value(1).toInt();
        if (id == 1) {
            rule = value;
            interval = qint64(RoundHalfEven(rs.Value(4).toDouble()));
        } else if (id == 6) {
            passedOnly = value == 1;
        } else if (id >= MealKind::First && id <= MealKind::Last) {
            Period &p = kinds[id];
            const int begin = MinuteSeconds(rs.Text(2)), end = MinuteSeconds(rs.Text(3));
            // A kind without a readable period matches no time.
            p.present = begin >= 0 && end >= 0;
            p.enabled = value != 0;
            p.begin = begin;
            p.end = end + 59;
            p.price = rs.Value(4).toDouble();
        }
    }
    return true;
}

int MealRules::KindAt(const QTime &time) const
{
    const int t = time.msecsSinceStartOfDay() / 1000;
    int found = 0;
    for (int k = MealKind::First; k <= MealKind::Last; ++k) {
        const Period &p = kinds[k];
        if (!p.present)
            continue;
        // A period that ends before it begins runs across midnight.
        const bool inside = p.end >= p.begin ? (t >= p.begin && t <= p.end) : (t >= p.begin || t <= p.end);
        if (inside)
            found = k;
    }
    return found;
}

bool MealCalculation::Prepare(QString *error)
{
    m_prepared = m_rules.Load(error);
    return m_prepared;
}

QVector<MealCalculation::MealRow> MealCalculation::AssayMealDetail(const MealRules &rules, const QVector<Swipe> &swipes,
                                                                   int counts[MealKind::Last + 1], double *price)
{
    QVector<MealRow> rows;
    QSet<std::pair<QDate, int>> dayKinds; // rule 1: the kinds already taken on a date
    QDateTime lastCounted;                // rule 2: the last swipe that made a meal
    for (const Swipe &s : swipes) {
        if (rules.rule == 2 && lastCounted.isValid() && lastCounted.secsTo(s.time) <= rules.interval)
            continue;
        const int kind = rules.KindAt(s.time.time());
        if (kind == 0)
            continue;
        if (rules.passedOnly && !s.passed)
            continue;
        if (rules.rule == 1) {
            if (dayKinds.contains({s.time.date(), kind}))
                continue;
            dayKinds.insert({s.time.date(), kind});
        } else if (rules.rule == 2) {
            lastCounted = s.time;
        } else if (rules.rule != 0) {
            continue;
        }
        rows.append({s.time, kind, s.reader, s.macId});
        // A disabled kind keeps its row but is neither counted nor priced.
        if (rules.kinds[kind].enabled) {
            ++counts[kind];
            *price = Cents(*price + Cents(rules.kinds[kind].price));
        }
    }
    return rows;
}

bool MealCalculation::AssayMealTotal(const QString &month, const QString &empId, const QDate &first, const QDate &last,
                                     QString *error, bool emptyPlaceTotals)
{
    gAssayRunParams.RunYearMonth = month;
    gAssayRunParams.RunEmpId = empId;
    gAssayRunParams.CurDate = first;
    gAssayRunParams.LastDate = last;
    gAssayRunParams.MonthDays = 0;
    if (!m_prepared && !Prepare(error))
        return false;

    const QDate monthFirst = TextToDate(month.trimmed() + QStringLiteral("-1"));
    if (!monthFirst.isValid() || !first.isValid() || !last.isValid() || first > last)
        return Failed(QStringLiteral("No month or period to calculate: %1 %2 %3").arg(month, DateToText(first), DateToText(last)), error);
    QString firstOfMonth = DateToText(monthFirst);
    gAssayRunParams.MonthDays = qint16(DaysToMonthEnd(firstOfMonth));
    const int monthDays = gAssayRunParams.MonthDays;

    // From the first second of the first day to the last second of the last.
    const QDateTime from(first, QTime(0, 0)), to(last.addDays(1), QTime(0, 0));

    BulkWriter writer;
    if (emptyPlaceTotals)
        writer.Run(QStringLiteral("delete from MealPlaceTotal where YM=?"), {month});
    writer.Run(QStringLiteral("delete from MealDetail where vEmp_id=? and dMealTime>=? and dMealTime<?"), {empId, from, to});
    // The employee's door records of the period, at doors that have readers.
    writer.Run(QStringLiteral("delete from TimeMealRecordsTmp"));
    writer.Run(QStringLiteral("insert into TimeMealRecordsTmp(cCardNo,vEmp_id,dTime,cReadId,cDoorId,cStatus,vStatusType) "
                              "select M.cCardNo,E.vEmp_id,M.dTime,M.cReadId,M.cDoorId,M.cStatus,M.vStatusType "
                              "from MJ_MacRecord M,Employee E where E.vEmp_id=M.vEmp_id and E.vEmp_id=? and M.dTime>=? "
                              "and M.dTime<? and exists (select 1 from MJ_ReadInfo R where R.cDoorId=M.cDoorId)"),
               {empId, from, to});
    if (!writer.Ok())
        return Failed(writer.Error(), error);

    // A canteen swipe: the controller of its door and its reader number are a canteen reader. Read
    // from the records by the work table's own conditions: the work table, emptied and refilled
    // for every employee, grows on the server with rows no longer there until it is vacuumed.
    Recordset rs = ExecuteSql(QStringLiteral("select distinct M.dTime,M.cReadId,D.cMacId,M.vStatusType,M.cDoorId "
                                             "from MJ_MacRecord M,Employee E,MealReader MR,MJ_DoorInfo D "
                                             "where E.vEmp_id=M.vEmp_id and E.vEmp_id=? and M.dTime>=? and M.dTime<? "
                                             "and exists (select 1 from MJ_ReadInfo R where R.cDoorId=M.cDoorId) "
                                             "and M.cDoorId=D.cDoorId and MR.cMacId=D.cMacId and MR.cReaderId=M.cReadId "
                                             "order by M.dTime,M.cDoorId,M.cReadId"),
                              {empId, from, to}, true);
    if (!rs.IsOpen())
        return Failed(QStringLiteral("The canteen swipes of %1 could not be read.").arg(empId), error);
    QVector<Swipe> swipes;
    for (; !rs.Eof(); rs.MoveNext())
        swipes.append({TextToDateTime(ValueToText(rs.Value(0))), rs.Value(1).toInt(), rs.Text(2).trimmed(), rs.Value(3).toInt() == 1});
    rs.Close();

    int counts[MealKind::Last + 1] = {};
    double price = 0;
    const QVector<MealRow> rows = AssayMealDetail(m_rules, swipes, counts, &price);
    const QString insert = QStringLiteral("insert into MealDetail(vEmp_id,dMealTime,vMealName,vMealReader,vMacId) values(?,?,?,?,?)");
    // The reader totals: count times price of the enabled kinds, unrounded.
    struct Place {
        int counts[MealKind::Last + 1] = {};
        double price = 0;
    };
    QMap<std::pair<QString, int>, Place> places;
    for (const MealRow &row : rows) {
        writer.Insert(insert, {empId, row.time, row.kind, row.reader, row.macId});
        if (m_rules.kinds[row.kind].enabled) {
            Place &p = places[{row.macId, row.reader}];
            ++p.counts[row.kind];
        }
    }
    writer.Run(QStringLiteral("delete from MealTotal where vEmp_id=? and YM=?"), {empId, month});
    writer.Run(QStringLiteral("insert into MealTotal(vEmp_id,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice) "
                              "values(?,?,?,?,?,?,?,?)"),
               {empId, month, monthDays, counts[2], counts[3], counts[4], counts[5], price});
    const QString addPlace = QStringLiteral(
        "insert into MealPlaceTotal(cMacId,cReaderId,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice) "
        "values(?,?,?,?,?,?,?,?,?) on conflict (cMacId,cReaderId,YM) do update set iMonthDay=excluded.iMonthDay,"
        "Breakfast=MealPlaceTotal.Breakfast+excluded.Breakfast,Lunch=MealPlaceTotal.Lunch+excluded.Lunch,"
        "Supper=MealPlaceTotal.Supper+excluded.Supper,NightSnack=MealPlaceTotal.NightSnack+excluded.NightSnack,"
        "TotalPrice=MealPlaceTotal.TotalPrice+excluded.TotalPrice");
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const Place &p = it.value();
        double total = 0;
        for (int k = MealKind::First; k <= MealKind::Last; ++k)
            total += p.counts[k] * m_rules.kinds[k].price;
        writer.Run(addPlace, {it.key().first, it.key().second, month, monthDays, p.counts[2], p.counts[3], p.counts[4],
                              p.counts[5], total});
    }
    if (!writer.Commit())
        return Failed(writer.Error(), error);
    m_rowsWritten += rows.size();
    return true;
}

void MealCalculation::Finish()
{
    // The server renews them by itself only a while later; a few rows change no plan.
    constexpr qint64 kManyRows = 10000;
    if (CurrentEngine() == DbEngine::PostgreSQL && m_rowsWritten >= kManyRows)
        ExecuteSql(QStringLiteral("analyze MealDetail,MealTotal,MealPlaceTotal"), true);
    m_rowsWritten = 0;
}
