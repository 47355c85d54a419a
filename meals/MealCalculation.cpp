#include "meals/MealCalculation.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/KeptStatements.h"
#include "core/NumberText.h"
#include "core/TextRules.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>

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
    return Calculate(month, empId, first, last, error, emptyPlaceTotals) && WriteHeld(error);
}

bool MealCalculation::ReadSwipes(const QStringList &empIds, const QDateTime &from, const QDateTime &to,
                                 QHash<QString, QVector<Swipe>> *swipes, QString *error) const
{
    // A canteen swipe: the controller of its door and its reader number are a canteen reader. Read
    // from the records by the work table's own conditions: the work table, emptied and refilled
    // for every employee, grows on the server with rows no longer there until it is vacuumed.
    // Employees named in one query: few enough that the server reads them by the employee index
    // also while the records have no statistics yet.
    constexpr int kPerStatement = 25;
    for (int i = 0; i < empIds.size(); i += kPerStatement) {
        const QStringList part = empIds.mid(i, kPerStatement);
        QVariantList values;
        for (const QString &id : part)
            values << id;
        for (const QString &id : part)
            swipes->insert(id, {});
        QSqlDatabase db = SharedDb();
        QString why;
        const bool read = ReadEach(
            db,
            QStringLiteral("select distinct M.vEmp_id,M.dTime,M.cReadId,D.cMacId,M.vStatusType,M.cDoorId "
                           "from MJ_MacRecord M,Employee E,MealReader MR,MJ_DoorInfo D "
                           "where E.vEmp_id=M.vEmp_id and E.vEmp_id in (%1) and M.dTime>=? and M.dTime<? "
                           "and exists (select 1 from MJ_ReadInfo R where R.cDoorId=M.cDoorId) "
                           "and M.cDoorId=D.cDoorId and MR.cMacId=D.cMacId and MR.cReaderId=M.cReadId "
                           "order by M.vEmp_id,M.dTime,M.cDoorId,M.cReadId")
                .arg(QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values + QVariantList{from, to},
            [swipes](const QSqlQuery &q) {
                (*swipes)[ValueToText(q.value(0))].append(
                    {TextToDateTime(ValueToText(q.value(1))), q.value(2).toInt(), ValueToText(q.value(3)).trimmed(), q.value(4).toInt() == 1});
            },
            &why);
        if (!read)
            return Failed(QStringLiteral("The canteen swipes of %1 could not be read.").arg(part.join(QStringLiteral(", "))), error);
    }
    return true;
}

bool MealCalculation::LoadSwipes(const QStringList &empIds, const QDate &first, const QDate &last, QString *error)
{
    m_loaded.clear();
    m_loadedFrom = QDateTime(first, QTime(0, 0));
    m_loadedTo = QDateTime(last.addDays(1), QTime(0, 0));
    if (ReadSwipes(empIds, m_loadedFrom, m_loadedTo, &m_loaded, error))
        return true;
    m_loaded.clear();
    return false;
}

bool MealCalculation::Calculate(const QString &month, const QString &empId, const QDate &first, const QDate &last, QString *error,
                                bool emptyPlaceTotals)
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

    // An employee is held once only: a second calculation of him writes the first.
    for (const Held &h : std::as_const(m_held))
        if (h.empId == empId) {
            if (!WriteHeld(error))
                return false;
            break;
        }

    Held held;
    held.month = month;
    held.empId = empId;
    held.monthDays = gAssayRunParams.MonthDays;
    held.emptiesPlaces = emptyPlaceTotals;
    // From the first second of the first day to the last second of the last.
    held.from = QDateTime(first, QTime(0, 0));
    held.to = QDateTime(last.addDays(1), QTime(0, 0));

    QVector<Swipe> swipes;
    const auto loaded = m_loaded.find(empId);
    if (loaded != m_loaded.end() && m_loadedFrom == held.from && m_loadedTo == held.to) {
        swipes = std::move(*loaded);
        m_loaded.erase(loaded);
    } else {
        QHash<QString, QVector<Swipe>> read;
        if (!ReadSwipes({empId}, held.from, held.to, &read, error))
            return false;
        swipes = read.value(empId);
    }

    held.rows = AssayMealDetail(m_rules, swipes, held.counts, &held.price);
    // The reader totals: count times price of the enabled kinds, unrounded.
    for (const MealRow &row : std::as_const(held.rows))
        if (m_rules.kinds[row.kind].enabled)
            ++held.places[{row.macId, row.reader}].counts[row.kind];
    if (emptyPlaceTotals) {
        m_placeMonth = month;
        m_runPlaces.clear();
    }
    for (auto it = held.places.begin(); it != held.places.end(); ++it) {
        Place &p = it.value();
        p.monthDays = held.monthDays;
        for (int k = MealKind::First; k <= MealKind::Last; ++k)
            p.price += p.counts[k] * m_rules.kinds[k].price;
        if (month == m_placeMonth) {
            // Summed in the order the stored row would be added to, so the sum is the same to
            // the last bit.
            Place &sum = m_runPlaces[it.key()];
            for (int k = MealKind::First; k <= MealKind::Last; ++k)
                sum.counts[k] += p.counts[k];
            sum.price = sum.price + p.price;
            sum.monthDays = p.monthDays;
        }
    }
    m_held.append(std::move(held));
    return m_held.size() < m_perWrite || WriteHeld(error);
}

bool MealCalculation::WriteHeld(QString *error)
{
    if (m_held.isEmpty())
        return true;
    const QVector<Held> held = std::exchange(m_held, {});
    QString why;
    if (Write(held, true, &why))
        return true;
    // Each employee is all or nothing: those before the failing one keep theirs.
    bool failed = held.size() == 1;
    if (!failed)
        for (const Held &one : held)
            if (!Write({one}, false, &why)) {
                failed = true;
                break;
            }
    if (!failed)
        return true;
    // What is stored is no longer the run's sums: later employees add to it.
    m_placeMonth.clear();
    m_runPlaces.clear();
    return Failed(why, error);
}

bool MealCalculation::Write(const QVector<Held> &held, bool asRun, QString *error)
{
    constexpr int kPerStatement = 200; // employees named in one delete
    const auto marks = [](int count) { return QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')); };
    BulkWriter writer;
    for (const Held &h : held)
        if (h.emptiesPlaces)
            writer.Run(QStringLiteral("delete from MealPlaceTotal where YM=?"), {h.month});
    // The meal rows of each period and the month rows of each month, for all of them at once.
    QMap<std::pair<QDateTime, QDateTime>, QVariantList> byPeriod;
    QMap<QString, QVariantList> byMonth;
    for (const Held &h : held) {
        byPeriod[{h.from, h.to}] << h.empId;
        byMonth[h.month] << h.empId;
    }
    for (auto it = byPeriod.cbegin(); it != byPeriod.cend(); ++it)
        for (int i = 0; i < it->size(); i += kPerStatement) {
            const QVariantList part = it->mid(i, kPerStatement);
            writer.Run(QStringLiteral("delete from MealDetail where dMealTime>=? and dMealTime<? and vEmp_id in (%1)").arg(marks(int(part.size()))),
                       QVariantList{it.key().first, it.key().second} + part);
        }
    // The work table holds the door records of the last employee calculated, at doors that have
    // readers.
    const Held &lastOne = held.constLast();
    writer.Run(QStringLiteral("delete from TimeMealRecordsTmp"));
    writer.Run(QStringLiteral("insert into TimeMealRecordsTmp(cCardNo,vEmp_id,dTime,cReadId,cDoorId,cStatus,vStatusType) "
                              "select M.cCardNo,E.vEmp_id,M.dTime,M.cReadId,M.cDoorId,M.cStatus,M.vStatusType "
                              "from MJ_MacRecord M,Employee E where E.vEmp_id=M.vEmp_id and E.vEmp_id=? and M.dTime>=? "
                              "and M.dTime<? and exists (select 1 from MJ_ReadInfo R where R.cDoorId=M.cDoorId)"),
               {lastOne.empId, lastOne.from, lastOne.to});
    const QString insert = QStringLiteral("insert into MealDetail(vEmp_id,dMealTime,vMealName,vMealReader,vMacId) values(?,?,?,?,?)");
    qint64 rows = 0;
    for (const Held &h : held) {
        for (const MealRow &row : h.rows)
            writer.Insert(insert, {h.empId, row.time, row.kind, row.reader, row.macId});
        rows += h.rows.size();
    }
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it)
        for (int i = 0; i < it->size(); i += kPerStatement) {
            const QVariantList part = it->mid(i, kPerStatement);
            writer.Run(QStringLiteral("delete from MealTotal where YM=? and vEmp_id in (%1)").arg(marks(int(part.size()))),
                       QVariantList{it.key()} + part);
        }
    for (const Held &h : held)
        writer.Insert(QStringLiteral("insert into MealTotal(vEmp_id,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice) "
                                     "values(?,?,?,?,?,?,?,?)"),
                      {h.empId, h.month, h.monthDays, h.counts[2], h.counts[3], h.counts[4], h.counts[5], h.price});
    const auto placeRow = [&](const PlaceKey &key, const QString &month, const Place &p, bool adds) {
        static const QString head = QStringLiteral(
            "insert into MealPlaceTotal(cMacId,cReaderId,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice) "
            "values(?,?,?,?,?,?,?,?,?) on conflict (cMacId,cReaderId,YM) do update set iMonthDay=excluded.iMonthDay,");
        static const QString add = head + QStringLiteral(
            "Breakfast=MealPlaceTotal.Breakfast+excluded.Breakfast,Lunch=MealPlaceTotal.Lunch+excluded.Lunch,"
            "Supper=MealPlaceTotal.Supper+excluded.Supper,NightSnack=MealPlaceTotal.NightSnack+excluded.NightSnack,"
            "TotalPrice=MealPlaceTotal.TotalPrice+excluded.TotalPrice");
        static const QString set = head + QStringLiteral(
            "Breakfast=excluded.Breakfast,Lunch=excluded.Lunch,Supper=excluded.Supper,NightSnack=excluded.NightSnack,"
            "TotalPrice=excluded.TotalPrice");
        writer.Run(adds ? add : set, {key.first, key.second, month, p.monthDays, p.counts[2], p.counts[3], p.counts[4], p.counts[5], p.price});
    };
    // The reader totals of the month this calculation emptied are the run's sums; any other
    // month's get each employee's meals added.
    QSet<PlaceKey> summed;
    for (const Held &h : held)
        for (auto it = h.places.cbegin(); it != h.places.cend(); ++it) {
            if (!asRun || h.month != m_placeMonth)
                placeRow(it.key(), h.month, it.value(), true);
            else
                summed.insert(it.key());
        }
    for (auto it = m_runPlaces.cbegin(); it != m_runPlaces.cend(); ++it)
        if (summed.contains(it.key()))
            placeRow(it.key(), m_placeMonth, it.value(), false);
    if (!writer.Commit())
        return Failed(writer.Error(), error);
    m_rowsWritten += rows;
    return true;
}

MealCalculation::~MealCalculation()
{
    // Results held and not yet written are written now, never dropped unseen.
    QString error;
    if (!WriteHeld(&error))
        qWarning("%s", qPrintable(error));
}

void MealCalculation::Finish()
{
    // The server renews them by itself only a while later; a few rows change no plan.
    constexpr qint64 kManyRows = 10000;
    if (CurrentEngine() == DbEngine::PostgreSQL && m_rowsWritten >= kManyRows)
        ExecuteSql(QStringLiteral("analyze MealDetail,MealTotal,MealPlaceTotal"), true);
    m_rowsWritten = 0;
}
