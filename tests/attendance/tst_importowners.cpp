// The import window reads a workbook with the event loop running, so anything may close under
// it: the window itself (the read stops) or the window that opened it (the employee list, the
// temporary-card list, the shift-schedule window): no call lands on a deleted window. After an
// import the list shows the imported rows to an operator who may open it, and says nothing to one
// who may only import. From real .xls and .xlsx files.
#include "ShiftFixture.h"

#include "../cards/ImportBooks.h"
#include "attendance/AttendanceWindows.h"
#include "attendance/frmMoreShiftSchcme.h"
#include "cards/CardWindows.h"
#include "cards/frmCardTempManage.h"
#include "cards/frmEmployeeImport.h"
#include "personnel/PersonnelWindows.h"
#include "personnel/frmEmployee.h"
#include "platform/SheetReader.h"
#include "shell/ListWindow.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

class TestImportOwners : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterAttendanceWindows();
        RegisterCardWindows();
        RegisterPersonnelWindows();
    }
    void closedWindowStopsItsRead_data();
    void closedWindowStopsItsRead();
    void ownerClosesDuringRead_data();
    void ownerClosesDuringRead();
    void readWritesNothingIntoADeletedWindow_data();
    void readWritesNothingIntoADeletedWindow();
    void listAfterImport();
};

namespace {
// A sheet long enough that its read lets the event loop run many times: `rows` rows of 20 cells.
QString LongSheet(int rows)
{
    QStringList lines{QStringLiteral("#sheet Long")};
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < 20; ++c)
            cells << QStringLiteral("R%1C%2").arg(r).arg(c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A workbook of 4,000 long rows in the test's folder; empty when it could not be written.
QString LongBook(const TestApp &app, const QString &ext)
{
    const QString path = app.file("long" + ext);
    return MakeBook(path, LongSheet(4000)) ? path : QString();
}

void AddFormats()
{
    QTest::addColumn<QString>("ext");
    QTest::newRow("xls") << ".xls";
    QTest::newRow("xlsx") << ".xlsx";
}

// Every turn of the event loop during a read, for the length of a test.
auto BreatheAlways()
{
    const int kept = SheetReader::BreathMs;
    SheetReader::BreathMs = 0;
    return qScopeGuard([kept] { SheetReader::BreathMs = kept; });
}

void PressClose(frmEmployeeImport *w)
{
    auto *close = w->findChild<QAction *>(QStringLiteral("cmdClose"));
    QVERIFY(close);
    close->trigger();
}
} // namespace

void TestImportOwners::closedWindowStopsItsRead_data() { AddFormats(); }

// Close pressed while a long workbook is read: the read stops, nothing is loaded or told.
void TestImportOwners::closedWindowStopsItsRead()
{
    QFETCH(QString, ext);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const auto breathe = BreatheAlways();
    const QString path = LongBook(app, ext);
    QVERIFY(!path.isEmpty());
    frmEmployeeImport w;
    w.setImportType(QStringLiteral("Employee"));
    int turns = 0;
    QTimer::singleShot(0, &w, [&] { PressClose(&w); });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++turns; });
    ticks.start(0);
    w.OpenWorkbook(path);
    ticks.stop();
    QVERIFY(!w.reading());
    QCOMPARE(w.Sheet().rows, 0);
    QVERIFY(app.ui().shown.empty());
    // Stopped at its next turn, not read to the end: a few turns, where the whole read takes many.
    QVERIFY2(turns < 5, qPrintable(QString::number(turns)));
    // Opened again, it reads the whole workbook.
    w.OpenWorkbook(path);
    QCOMPARE(w.Sheet().rows, 4000);
}

void TestImportOwners::ownerClosesDuringRead_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("owner");
    for (const char *ext : {".xls", ".xlsx"})
        for (const char *owner : {"frmEmployee", "frmCardTempManage", "frmMoreShiftSchcme"})
            QTest::addRow("%s %s", owner, ext) << QString::fromLatin1(ext) << QString::fromLatin1(owner);
}

// The window that opened the import closes (is deleted) while the import reads, after Close was
// pressed on the import: no call lands on either window once it is gone, the read stops.
void TestImportOwners::ownerClosesDuringRead()
{
    QFETCH(QString, ext);
    QFETCH(QString, owner);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("u"), QStringLiteral("3=111111/30=111111/74=111111"));
    const auto breathe = BreatheAlways();
    const QString path = LongBook(app, ext);
    QVERIFY(!path.isEmpty());
    QPointer<ListWindow> list;
    const char *command = "cmdFrom";
    if (owner == QLatin1String("frmEmployee")) {
        list = new frmEmployee;
    } else if (owner == QLatin1String("frmCardTempManage")) {
        list = new frmCardTempManage;
    } else {
        list = new frmMoreShiftSchcme;
        command = "cmdImport";
    }
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    // A list that ran its Find after the import would have changed the program's list.
    gListSql = QStringLiteral("untouched");
    bool importOpened = false, importGone = false;
    int sheetRows = -1;
    app.ui().modalHandlers = {[&](QDialog *d) {
        auto *w = qobject_cast<frmEmployeeImport *>(d);
        if (!w)
            return 0;
        importOpened = true;
        const QPointer<frmEmployeeImport> alive(w);
        QTimer::singleShot(0, [&list, alive] {
            if (alive)
                PressClose(alive.data());
            delete list.data();
        });
        w->OpenWorkbook(path);
        importGone = !alive;
        if (alive)
            sheetRows = alive->Sheet().rows;
        return 0;
    }};
    QVERIFY(list->RunCommand(QLatin1String(command)));
    QVERIFY(importOpened);
    QVERIFY(!list);
    QCOMPARE(gListSql, QStringLiteral("untouched"));
    QVERIFY(app.ui().shown.empty());
    // The shift-schedule window's import is its child, gone with it; the lists' stays until the
    // import command ends, its read stopped.
    if (owner == QLatin1String("frmMoreShiftSchcme"))
        QVERIFY(importGone);
    else
        QCOMPARE(sheetRows, 0);
}

void TestImportOwners::readWritesNothingIntoADeletedWindow_data() { AddFormats(); }

// The import window is destroyed while it reads, as its owner's deletion destroys it: the read
// stops and writes nothing more into the window's memory. The window stands in memory the test
// keeps, filled with a mark once the window is gone, so that a write after its end shows.
void TestImportOwners::readWritesNothingIntoADeletedWindow()
{
    QFETCH(QString, ext);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const auto breathe = BreatheAlways();
    const QString path = LongBook(app, ext);
    QVERIFY(!path.isEmpty());
    static_assert(alignof(frmEmployeeImport) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    constexpr unsigned char kMark = 0xA5;
    const std::unique_ptr<unsigned char[]> memory(new unsigned char[sizeof(frmEmployeeImport)]);
    auto *w = new (memory.get()) frmEmployeeImport;
    w->setImportType(QStringLiteral("Employee"));
    const QPointer<frmEmployeeImport> alive(w);
    bool destroyed = false;
    QTimer::singleShot(0, [&] {
        w->~frmEmployeeImport();
        std::memset(memory.get(), kMark, sizeof(frmEmployeeImport));
        destroyed = true;
    });
    w->OpenWorkbook(path);
    QVERIFY(destroyed);
    QVERIFY(alive.isNull());
    QVERIFY(app.ui().shown.empty());
    const unsigned char *first = memory.get(), *end = first + sizeof(frmEmployeeImport);
    const unsigned char *written = std::find_if(first, end, [](unsigned char b) { return b != kMark; });
    QVERIFY2(written == end, qPrintable(QStringLiteral("written at byte %1 of the destroyed window").arg(written - first)));
}

// After an import the list shows the imported rows to an operator who may open it; one who may
// only import (the export right) is told nothing when the import window closes.
void TestImportOwners::listAfterImport()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Exec(QStringLiteral("insert into Depart(vDepart) values('Sales')"));
    const QString staff = app.file("staff.xlsx");
    QVERIFY(MakeXlsx(staff, "#sheet Staff\nNo\tName\tCard\tDepartment\tPassword\tValid\t\t\t\t\t\t\t\t\t\t\t\t\t\tAttend\n"
                            "E1\tAnn\t\tSales\t1\t2024-01-01\t\t\t\t\t\t\t\t\t\t\t\t\t\t1\n"));
    const QString visitors = app.file("visitors.xlsx");
    QVERIFY(MakeXlsx(visitors, "#sheet V\nTick\tId\tVisitor\tName\tCard\tDepart\tVisited\tBegin\tEnd\tCompany\tSex\tBirth\tIdent\t"
                               "Address\tCause\tMemo\n\t1\tV1\tAnn\t101\tSales\t\t2025-03-04\t2025-03-05\n"));
    const auto importAndClose = [&](ListWindow &list, const QString &path) {
        app.ui().clear();
        app.ui().modalHandlers = {[path](QDialog *d) {
            auto *w = qobject_cast<frmEmployeeImport *>(d);
            w->OpenWorkbook(path);
            w->cmdStartImport_Click();
            PressClose(w);
            return 0;
        }};
        list.RunCommand(QStringLiteral("cmdFrom"));
        QCOMPARE(app.ui().modalNames.size(), size_t(1));
        // The box that ends the run, nothing after it.
        QCOMPARE(app.ui().shown.size(), size_t(1));
    };
    for (const char *rights : {"3=100001/74=100001", "3=000001/74=000001"}) {
        const bool mayOpen = rights[2] == '1';
        app.loginAs(QStringLiteral("u"), QString::fromLatin1(rights));
        Exec(QStringLiteral("delete from Employee"));
        Exec(QStringLiteral("delete from CardTempManage"));
        {
            frmEmployee employees;
            employees.setAttribute(Qt::WA_DeleteOnClose, false);
            importAndClose(employees, staff);
            QCOMPARE(GridColumn(employees.Grid(), 2), mayOpen ? QStringList{"E1"} : QStringList());
        }
        {
            frmCardTempManage cards;
            cards.setAttribute(Qt::WA_DeleteOnClose, false);
            importAndClose(cards, visitors);
            QCOMPARE(GridColumn(cards.Grid(), 3), mayOpen ? QStringList{"V1"} : QStringList());
        }
    }
}

QTEST_MAIN(TestImportOwners)
#include "tst_importowners.moc"
