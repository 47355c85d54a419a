// Reading a workbook while the window waits: the event loop runs in every phase of a read, the
// laying out of its cells at the end included, and an .xls with no reader program says so.
#include "CardsFixture.h"
#include "ImportBooks.h"

#include "cards/frmEmployeeImport.h"
#include "platform/SheetReader.h"

#include <QTimer>

namespace sheetreading {
// Eight hundred rows of eight cells: texts (shared in an .xlsx), numbers and dates.
QString ManyCells()
{
    QString layout = QStringLiteral("#sheet Many\n");
    for (int r = 0; r < 800; ++r)
        layout += QStringLiteral("E%1\tName %1\t=n:%1\tSales\t=d:2024-01-02\tRoad %1\t=n:7\tx\n").arg(r);
    return layout;
}
} // namespace sheetreading

class TestSheetReading : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        SheetReader::BreathMs = 20;
        SheetReader::SetXlsReaderPath(QString());
    }
    void turnsInEveryPhase_data();
    void turnsInEveryPhase();
    void noXlsReader();
};

void TestSheetReading::turnsInEveryPhase_data()
{
    QTest::addColumn<QString>("ext");
    QTest::newRow("xlsx") << ".xlsx";
    QTest::newRow("xls") << ".xls";
}

// With no time allowed between turns, every step of a read lets the event loop run: while the
// cells are read and while the range is laid out (some cells placed, others not yet), so a
// workbook of any size leaves the window answering to its end.
void TestSheetReading::turnsInEveryPhase()
{
    QFETCH(QString, ext);
    TestApp app;
    QVERIFY(app.ok());
    const QString path = app.file("many" + ext);
    QVERIFY(MakeBook(path, sheetreading::ManyCells()));
    SheetReader::BreathMs = 0;
    SheetReader reader;
    SheetRange range;
    int whileReading = 0, whileLaying = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (range.rows == 0) {
            ++whileReading;
            return;
        }
        const qsizetype placed = range.cells.size() - range.cells.count(0);
        if (placed > 0 && placed < 800 * 8)
            ++whileLaying;
    });
    turn.start();
    QVERIFY(reader.Open(path));
    QVERIFY2(reader.ReadSheet(0, &range), qPrintable(QString::number(int(reader.Why()))));
    turn.stop();
    QCOMPARE(QStringList({QString::number(range.rows), QString::number(range.cols), range.At(799, 0), range.At(799, 4)}),
             QStringList({"800", "8", "E799", "2024-01-02"}));
    QVERIFY2(whileReading > 0, "no turn while the cells were read");
    QVERIFY2(whileLaying > 0, "no turn while the cells were laid out");
}

// Without the reader program, an .xls is not called damaged: the box names the missing program.
// An .xlsx still reads.
void TestSheetReading::noXlsReader()
{
    TestApp app;
    QVERIFY(app.ok());
    const QString xls = app.file("staff.xls"), xlsx = app.file("staff.xlsx");
    QVERIFY(MakeXls(xls, "#sheet Staff\nNo\tName\nE1\tAnn\n"));
    QVERIFY(MakeXlsx(xlsx, "#sheet Staff\nNo\tName\nE1\tAnn\n"));
    SheetReader::SetXlsReaderPath(app.file("VelmoraXlsRead"));
    SheetReader reader;
    QVERIFY(!reader.Open(xls));
    QCOMPARE(int(reader.Why()), int(SheetReader::Fault::NoXlsReader));
    frmEmployeeImport w;
    w.setImportType("Employee");
    w.OpenWorkbook(xls);
    QCOMPARE(app.ui().lastText(), Lang("frmEmployeeImport", "BadBook") + "\n"
                                      + "The .xls reader program (VelmoraXlsRead) is not beside the program or cannot be started.");
    QCOMPARE(w.Sheet().rows, 0);
    w.OpenWorkbook(xlsx);
    QCOMPARE(w.Sheet().rows, 2);
}

QTEST_MAIN(TestSheetReading)
#include "tst_sheetreading.moc"
