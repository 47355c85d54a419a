// The workbook writer: text cells with their formats land in a real .xlsx, and the target file is
// replaced only when the new workbook is complete.
#include "XlsxReadBack.h"
#include "platform/XlsxSheetWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Writes small workbooks into temporary folders and checks what is left on disk, either cell by
// cell through XlsxReadBack or as raw bytes where the old file must survive. A writer is opened,
// filled with writeText and then committed; one that is discarded or destroyed before commit must
// leave the target as it was. Listing the folder afterwards shows that no working file stays
// beside the target. Failures are reported by false return values, with the reason in error().
class TestXlsxSheetWriter : public QObject {
    Q_OBJECT
private slots:
    void writesTextCellsWithFormats();
    void discardKeepsTheOldFile();
    void commitReplacesTheOldFile();
    void unwritableFolderFails();
    void cellTheSheetCannotHoldFails();
};

// Hidden files are listed too, so a temporary file with a leading dot would also be noticed.
static QStringList Leftovers(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestXlsxSheetWriter::writesTextCellsWithFormats()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    XlsxSheetWriter w(path);
    QVERIFY(w.open());
    w.setColumnWidth(0, 14);
    // Width 0 hides the column. The writer counts columns from 0 and the read-back from 1, so this
    // one is checked below as width(2).
    w.setColumnWidth(1, 0);
    w.writeText(0, 0, QStringLiteral("Number"), 12, Qt::AlignLeft);
    w.writeText(0, 1, QStringLiteral("Hidden"), 12, Qt::AlignHCenter);
    w.writeText(1, 0, QStringLiteral("00012"), 10, Qt::AlignRight);
    w.writeText(1, 1, QStringLiteral("2024-03-05"), 10, {});
    // An empty text must still produce a cell, so that its format is kept; A3 is looked up below
    // for this.
    w.writeText(2, 0, QString(), 10, Qt::AlignLeft);
    // The ampersand and angle brackets have to be escaped in the sheet's XML, and the Chinese
    // characters must survive the encoding.
    w.writeText(2, 2, QStringLiteral("张三 & <b>"), 10, Qt::AlignLeft);
    QVERIFY2(w.commit(), qPrintable(w.error()));

    XlsxReadBack book(path);
    QVERIFY(book.ok);
    QCOMPARE(book.text("A1"), QStringLiteral("Number"));
    QCOMPARE(book.text("A2"), QStringLiteral("00012"));
    QCOMPARE(book.text("B2"), QStringLiteral("2024-03-05"));
    QCOMPARE(book.text("C3"), QStringLiteral("张三 & <b>"));
    QVERIFY(book.cells.contains(QStringLiteral("A3")));
    QCOMPARE(book.cells["A1"].fontSize, 12.0);
    QCOMPARE(book.cells["A2"].fontSize, 10.0);
    QCOMPARE(book.cells["A1"].horizontal, QStringLiteral("left"));
    QCOMPARE(book.cells["B1"].horizontal, QStringLiteral("center"));
    QCOMPARE(book.cells["A2"].horizontal, QStringLiteral("right"));
    // No alignment flag was given for B2, so no horizontal setting may be written for it.
    QCOMPARE(book.cells["B2"].horizontal, QString());
    // The text format keeps a spreadsheet program from turning 00012 into 12, or the date text
    // into a date value, when the cell is edited.
    QVERIFY(book.cells["A2"].textFormat && book.cells["B2"].textFormat);
    QCOMPARE(int(book.width(1)), 14);
    QCOMPARE(book.width(2), 0.0);
    QCOMPARE(Leftovers(dir.path()), QStringList{QStringLiteral("out.xlsx")});
}

void TestXlsxSheetWriter::discardKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the operator's old file");
    }
    {
        XlsxSheetWriter w(path);
        QVERIFY(w.open());
        w.writeText(0, 0, QStringLiteral("new"), 10, Qt::AlignLeft);
        w.discard();
    }
    {
        XlsxSheetWriter w(path); // dropped without commit
        QVERIFY(w.open());
        w.writeText(0, 0, QStringLiteral("new"), 10, Qt::AlignLeft);
    }
    // Both writers are destroyed by now, so the check covers whatever their destructors do as
    // well.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("the operator's old file"));
    QCOMPARE(Leftovers(dir.path()), QStringList{QStringLiteral("old.xlsx")});
}

void TestXlsxSheetWriter::commitReplacesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Group write is set explicitly because a usual umask such as 022 would leave it off a newly
    // created file. Finding it after the commit shows that the new workbook took over the old
    // file's permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                    | QFile::ReadGroup | QFile::WriteGroup);
    XlsxSheetWriter w(path);
    QVERIFY(w.open());
    w.writeText(0, 0, QStringLiteral("new"), 10, Qt::AlignLeft);
    QVERIFY(w.commit());
    QCOMPARE(XlsxReadBack(path).text("A1"), QStringLiteral("new"));
    QVERIFY(QFileInfo(path).permissions() & QFile::WriteGroup);
    QCOMPARE(Leftovers(dir.path()), QStringList{QStringLiteral("old.xlsx")});
}

void TestXlsxSheetWriter::unwritableFolderFails()
{
    XlsxSheetWriter w(QStringLiteral("/nonexistent-folder/out.xlsx"));
    QVERIFY(!w.open());
    QVERIFY(!w.error().isEmpty());
    // A commit after a failed open must report failure too, so a caller that checks only the
    // commit still learns of it.
    QVERIFY(!w.commit());
}

void TestXlsxSheetWriter::cellTheSheetCannotHoldFails()
{
    QTemporaryDir dir;
    XlsxSheetWriter w(dir.filePath(QStringLiteral("big.xlsx")));
    QVERIFY(w.open());
    QVERIFY(w.writeText(0, 0, QString(32767, QLatin1Char('x')), 10, Qt::AlignLeft)); // the most a cell holds
    QVERIFY(!w.writeText(1, 0, QString(32768, QLatin1Char('x')), 10, Qt::AlignLeft));
    // The message counts from 1 as a user does, so writeText(1, 0) is named row 2, column 1.
    QVERIFY(w.error().contains(QLatin1String("row 2, column 1")));
    // A sheet has 1048576 rows and 16384 columns, so the last valid indexes are 1048575 and 16383;
    // these two calls go one past each.
    QVERIFY(!w.writeText(1048576, 0, QStringLiteral("past the last row"), 10, Qt::AlignLeft));
    QVERIFY(!w.writeText(0, 16384, QStringLiteral("past the last column"), 10, Qt::AlignLeft));
}

QTEST_GUILESS_MAIN(TestXlsxSheetWriter)
#include "tst_xlsxsheetwriter.moc"
