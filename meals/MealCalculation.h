// The meal calculation of one employee: his swipes at the canteen readers in a period turned into
// meal rows by the meal periods and the counting rule, his meals of the month counted and priced,
// and his meals added to the totals of each canteen reader; all of it in one transaction.
//
// A run of many employees reads the swipes of a group of them in one query (LoadSwipes) and holds
// the results of several employees for one transaction (Calculate, then WriteHeld): on the server
// each statement is an exchange, and one per employee would cost more than the calculation. What
// is stored is what one transaction per employee stores; should the shared transaction fail, the
// held employees are written one at a time up to the failing one.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

// The meal kinds, as MealSetting's row ids: 2 breakfast, 3 lunch, 4 supper, 5 night snack.
namespace MealKind {
constexpr int First = 2;
constexpr int Last = 5;
} // namespace MealKind

// What the meal settings say, read once per run.
struct MealRules {
    int rule = 0;           // 0 every swipe, 1 one meal of a kind per date, 2 a minimum interval
    qint64 interval = 0;    // seconds of rule 2
    bool passedOnly = false; // only swipes the controller let through count
    struct Period {
        bool present = false; // the kind has its row
        bool enabled = false;
        int begin = 0, end = 0; // seconds of the day; the end minute is included whole
        double price = 0;
    } kinds[MealKind::Last + 1];

    // False, with the reason, when the settings cannot be read.
    bool Load(QString *error);
    // The meal kind of a time of day (2..5, the last that matches), or 0.
    int KindAt(const QTime &time) const;
};

class MealCalculation {
public:
    struct Swipe {
        QDateTime time;
        int reader = 0;
        QString macId;
        bool passed = false;
    };
    struct MealRow {
        QDateTime time;
        int kind = 0;
        int reader = 0;
        QString macId;
    };

    MealCalculation() = default;
    ~MealCalculation();
    MealCalculation(const MealCalculation &) = delete;
    MealCalculation &operator=(const MealCalculation &) = delete;

    // Reads the settings and the canteen readers; false, with the reason, when they cannot be read.
    bool Prepare(QString *error);

    // Rebuilds the employee's meal rows of the days first to last, replaces his row of the month
    // text `month` ("2024-3") and adds his meals to the month's reader totals, in one transaction.
    // With `emptyPlaceTotals` the month's reader totals are emptied first, in the same transaction.
    // False, with everything of this employee as it was and the reason in `error`, on a failure.
    // Employees held before him are written first, as WriteHeld does.
    bool AssayMealTotal(const QString &month, const QString &empId, const QDate &first, const QDate &last,
                        QString *error, bool emptyPlaceTotals = false);

    // Reads the canteen swipes of the days first to last of `empIds` in one query, for their
    // Calculate next; false, with the reason, when they cannot be read.
    bool LoadSwipes(const QStringList &empIds, const QDate &first, const QDate &last, QString *error);
    // Calculates the employee as AssayMealTotal does and holds his results; they are written with
    // the others held once EmployeesPerWrite are held, or by WriteHeld. False, with the reason,
    // when his swipes cannot be read or the held employees cannot be written.
    bool Calculate(const QString &month, const QString &empId, const QDate &first, const QDate &last, QString *error,
                   bool emptyPlaceTotals = false);
    // Writes the held employees in one transaction; should it fail, one at a time, each in his
    // own: those before the failing one are stored, he and those after him keep what they had.
    // False, with the failing employee's reason, then.
    bool WriteHeld(QString *error);
    void SetEmployeesPerWrite(int employees) { m_perWrite = qMax(1, employees); }

    // The meals of a time-ordered list of canteen swipes by the rules; counts and price of the
    // enabled kinds in `counts` (index 2..5) and `price`.
    static QVector<MealRow> AssayMealDetail(const MealRules &rules, const QVector<Swipe> &swipes, int counts[MealKind::Last + 1],
                                            double *price);

    // At the end of a run: after many meal rows written, the server's statistics of the meal
    // tables are renewed, so that a report opened next plans by their new size.
    void Finish();

    const MealRules &Rules() const { return m_rules; }

private:
    // A canteen reader's meals: counts of each kind and count times price.
    struct Place {
        int counts[MealKind::Last + 1] = {};
        double price = 0;
        int monthDays = 0;
    };
    using PlaceKey = std::pair<QString, int>; // controller, reader
    // One employee's results, ready to be written.
    struct Held {
        QString month, empId;
        QDateTime from, to;
        int monthDays = 0;
        bool emptiesPlaces = false;
        QVector<MealRow> rows;
        int counts[MealKind::Last + 1] = {};
        double price = 0;
        QMap<PlaceKey, Place> places;
    };
    bool ReadSwipes(const QStringList &empIds, const QDateTime &from, const QDateTime &to, QHash<QString, QVector<Swipe>> *swipes,
                    QString *error) const;
    // Writes `held` in one transaction. `asRun`: the reader totals of the month this calculation
    // emptied are written as the run's sums; else each employee's are added to what is stored.
    bool Write(const QVector<Held> &held, bool asRun, QString *error);

    MealRules m_rules;
    bool m_prepared = false;
    qint64 m_rowsWritten = 0;
    int m_perWrite = 1;
    QVector<Held> m_held;
    // Swipes read ahead by LoadSwipes, for the period they were read for.
    QHash<QString, QVector<Swipe>> m_loaded;
    QDateTime m_loadedFrom, m_loadedTo;
    // The month whose reader totals this calculation emptied, and their sums since: what the
    // stored rows hold once the held employees are written.
    QString m_placeMonth;
    QMap<PlaceKey, Place> m_runPlaces;
};
