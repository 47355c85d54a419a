// What every bench does around its figures: output line by line, a fresh test database on the
// embedded engine and then on the server (when the test cluster is set), an operator logged in,
// the rows filled and timed, and each line printed under the engine's name.
//
//     int main(int argc, char **argv)
//     {
//         QApplication a(argc, argv);
//         const int employees = BenchArg(argc, argv, 1, 5000);
//         return RunOnEachEngine([&](BenchEngine &bench) {
//             if (!bench.Open(QStringLiteral("40=111111"))
//                 || !bench.Fill([&](QString *error) { return Fill(employees, error); },
//                                [&] { return QStringLiteral("%1 employees").arg(employees); }))
//                 return;
//             ...
//             bench.Print(QStringLiteral("run: %1 s (%2)").arg(run, 0, 'f', 2).arg(UnderTarget(run, 60)));
//         });
//     }
#pragma once

#include "TestApp.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class BulkWriter;
class ListWindow;

// A list's Find timed: until its first screen is shown, then until the status bar holds the count.
struct FindTimes {
    double firstScreen = 0, counted = 0;
    QString count; // the status bar's text
};

// A statement read by a plain forward-only query: the baseline of a list's first screen and count.
struct PlainRead {
    double firstRow = 0, firstThousand = 0, all = 0;
    qint64 rows = 0;
    QString error;
    // "baseline plain forward-only query of the same statement: first row ..., all N rows ..."
    QString Line() const;
};

class BenchEngine {
public:
    explicit BenchEngine(TestApp::Engine kind) : m_kind(kind) {}

    TestApp::Engine Kind() const { return m_kind; }
    bool IsServer() const { return m_kind == TestApp::Engine::PostgreSQL; }
    // "sqlite" or "postgres", the name each line starts with.
    const char *Name() const { return IsServer() ? "postgres" : "sqlite"; }

    // Makes the test database and logs `user` in with `rights`; false, with the reason printed,
    // when the database cannot be made.
    bool Open(const QString &rights, const QString &user = QStringLiteral("bench"));
    TestApp &App() { return *m_app; }

    // Runs `fill`, timed, then prints "filled <what> in <seconds> s" (`what` asked after the fill,
    // so that it can count what was stored); false, with the failure printed, when it fails.
    bool Fill(const std::function<bool(QString *error)> &fill, const std::function<QString()> &what);

    // One line: "[engine] text".
    void Print(const QString &text) const;

    // One timed figure beside its baseline: "<what>: 0.123 s (target under 1 s: met), baseline 0.045 s".
    void PrintBeside(const QString &what, double seconds, double baseline, double target) const;

    // Runs `w`'s Find, timed as FindTimes says (waiting a minute at most for the count), and
    // prints "<what>: first screen ... count ... shown after ..." with the targets 0.5 s and 2 s.
    FindTimes TimeFind(const QString &what, ListWindow &w) const;

private:
    TestApp::Engine m_kind;
    std::unique_ptr<TestApp> m_app;
};

// Runs `body` on the embedded engine, then on the server, or says why the server is passed over.
// Returns the program's exit code.
int RunOnEachEngine(const std::function<void(BenchEngine &)> &body);
// The same on the engines `which` names ("sqlite", "postgres", anything else both); the exit code
// is 2 when any body returns false.
int RunOnEngines(const QString &which, const std::function<bool(BenchEngine &)> &body);

// `sql` with `params` bound, read forward only on the shared connection, timed.
PlainRead ReadPlain(const QString &sql, const QVariantList &params = {});

// `count` canteen doors M0001-1, M0002-1, ... ("Canteen M0001"), each with reader 1 in (and
// reader 2 out when `outReaders`), reader 1 a meal reader.
void AddCanteens(BulkWriter &writer, int count, bool outReaders);

// The rows of the three record tables (passes, alarms, events), counted in one round trip.
int StoredRecordRows();
// Waits, looking every 5 ms, until `expected` records are stored or `limitMs` have passed since
// `since` started; gives the rows stored when it last counted. A record shows only once stored:
// the tables are counted once `shown()` reaches `expected` (and every half second besides), as a
// count every few milliseconds, on the window's thread, would weigh on the figure it measures.
int AwaitStored(int expected, const std::function<int()> &shown, const QElapsedTimer &since, int limitMs);

// The command line's argument `index` as a number, or `fallback` when it is not given.
int BenchArg(int argc, char **argv, int index, int fallback);

// "target under 60 s: met" (or "missed"), for a figure that must stay below its target.
QString UnderTarget(double value, double target, const QString &unit = QStringLiteral("s"));
// "8.5x": a figure as a multiple of its baseline.
QString Times(double value, double baseline);
