// The meal calculation of one employee: his swipes at the canteen readers in a period turned into
// meal rows by the meal periods and the counting rule, his meals of the month counted and priced,
// and his meals added to the totals of each canteen reader; all of it in one transaction.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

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

    // Reads the settings and the canteen readers; false, with the reason, when they cannot be read.
    bool Prepare(QString *error);

    // Rebuilds the employee's meal rows of the days first to last, replaces his row of the month
    // text `month` ("2024-3") and adds his meals to the month's reader totals, in one transaction.
    // With `emptyPlaceTotals` the month's reader totals are emptied first, in the same transaction.
    // False, with everything of this employee as it was and the reason in `error`, on a failure.
    bool AssayMealTotal(const QString &month, const QString &empId, const QDate &first, const QDate &last,
                        QString *error, bool emptyPlaceTotals = false);

    // The meals of a time-ordered list of canteen swipes by the rules; counts and price of the
    // enabled kinds in `counts` (index 2..5) and `price`.
    static QVector<MealRow> AssayMealDetail(const MealRules &rules, const QVector<Swipe> &swipes, int counts[MealKind::Last + 1],
                                            double *price);

    // At the end of a run: after many meal rows written, the server's statistics of the meal
    // tables are renewed, so that a report opened next plans by their new size.
    void Finish();

    const MealRules &Rules() const { return m_rules; }

private:
    MealRules m_rules;
    bool m_prepared = false;
    qint64 m_rowsWritten = 0;
};
