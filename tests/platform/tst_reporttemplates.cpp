// Every shipped report template, in every language, printed through the report engine with rows
// of the widest values its columns can hold: no header, no number and no date may be cut or
// wrapped. Text the program writes itself (document numbers, the shift and day markers of the
// language, the names of the leave types heading their columns) may wrap at its spaces only, never
// inside a word. Text an operator types holds up to 255 characters, more than any column of a
// page can show on one line: it wraps inside the column and is never cut.
#include "TestApp.h"

#include "attendance/AttendanceCalculation.h"
#include "attendance/frmRegleave.h"
#include "attendance/frmSignCard.h"
#include "attendance/frmWorkReport.h"
#include "attendance/frmWorkReportInfo.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/Settings.h"
#include "reports/ACRptEngine.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QStringList kLanguages{QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")};

// A column of the schema: its type and, for text, its length.
struct SchemaColumn {
    QString type; // "text", "integer", "real", "date", "datetime", or "fixed" with its widest text
    int length = 0;
    QString widest;
};

// Every column of app/Database/schema.sql by lower-cased name; a name used by several tables
// keeps its widest form.
QHash<QString, SchemaColumn> ReadSchema(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression column(QStringLiteral(R"(^\s+(\w+)\s+(\w+(?:\s+precision)?|\{\{\w+\}\})(?:\((\d+)\))?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QHash<QString, SchemaColumn> out;
    bool inTable = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
            inTable = true;
            continue;
        }
        if (line.startsWith(QLatin1Char(')'))) {
            inTable = false;
            continue;
        }
        const auto m = column.match(line);
        if (!inTable || !m.hasMatch())
            continue;
        const QString name = m.captured(1).toLower(), t = m.captured(2).toLower();
        if (name == QLatin1String("unique") || name == QLatin1String("primary"))
            continue;
        SchemaColumn c;
        if (t.startsWith(QLatin1String("varchar")) || t.startsWith(QLatin1String("char")) || t == QLatin1String("text")) {
            c.type = QStringLiteral("text");
            c.length = m.captured(3).toInt();
        } else if (t == QLatin1String("integer") || t == QLatin1String("{{identity}}")) {
            c.type = QStringLiteral("integer");
        } else if (t.startsWith(QLatin1String("double")) || t.startsWith(QLatin1String("numeric"))) {
            c.type = QStringLiteral("real");
        } else if (t == QLatin1String("date")) {
            c.type = QStringLiteral("date");
        } else if (t == QLatin1String("{{datetime}}")) {
            c.type = QStringLiteral("datetime");
        } else {
            continue;
        }
        const SchemaColumn old = out.value(name);
        if (old.type.isEmpty() || (c.type == old.type && c.length > old.length))
            out.insert(name, c);
    }
    return out;
}

// Fields the printing windows compute (not columns of the schema), with the form they take.
const QHash<QString, SchemaColumn> &ComputedFields()
{
    static const QHash<QString, SchemaColumn> fields{
        {QStringLiteral("vcardno26"), {QStringLiteral("text"), 10}},      // a card as the list shows it
        {QStringLiteral("dbegindate1"), {QStringLiteral("date"), 0}},
        {QStringLiteral("denddate1"), {QStringLiteral("date"), 0}},
        {QStringLiteral("dmealtime1"), {QStringLiteral("datetime"), 0}},
        {QStringLiteral("dbeginenddate"), {QStringLiteral("text"), 22}}, // "yyyy-MM-dd--yyyy-MM-dd"
        {QStringLiteral("dt"), {QStringLiteral("text"), 22}},
        {QStringLiteral("totalmealcount"), {QStringLiteral("integer"), 0}},
        {QStringLiteral("cpatrolplace"), {QStringLiteral("text"), 255}},
    };
    return fields;
}

// The attendance results are kept as the texts the calculation writes; what it can write is
// bounded by the day or the month it counts. A day: minutes late or early within 1440, overtime
// within 24 hours, absence and each leave within one day, the shift's 2 or 4 swipes. A month: 31
// days, 744 hours of overtime. The templates print the figures with their decimals.
SchemaColumn AttendanceFigure(const QString &report, const QString &field)
{
    static const QHash<QString, QString> day{{QStringLiteral("flate"), QStringLiteral("1440")},
                                             {QStringLiteral("fleave"), QStringLiteral("1440")},
                                             {QStringLiteral("fovertime"), QStringLiteral("24.00")},
                                             {QStringLiteral("fabsent"), QStringLiteral("1.00")},
                                             {QStringLiteral("cardci"), QStringLiteral("4")}};
    static const QHash<QString, QString> month{{QStringLiteral("imonthday"), QStringLiteral("31")},
                                               {QStringLiteral("ilatece"), QStringLiteral("31")},
                                               {QStringLiteral("ileavece"), QStringLiteral("31")},
                                               {QStringLiteral("fovertime"), QStringLiteral("744.00")},
                                               {QStringLiteral("fabsent"), QStringLiteral("31.00")}};
    const bool isDay = report.startsWith(QLatin1String("WorkReportDetail"));
    const bool isMonth = report == QLatin1String("WorkReportTotal");
    const bool leave = field.startsWith(QLatin1String("fregtype"));
    if (isDay && (leave || day.contains(field)))
        return {QStringLiteral("fixed"), 0, leave ? QStringLiteral("1.00") : day.value(field)};
    if (isMonth && (leave || month.contains(field)))
        return {QStringLiteral("fixed"), 0, leave ? QStringLiteral("31.00") : month.value(field)};
    return {};
}

// The texts the program writes into a column of the report, one per row in turn; none for a
// column that holds figures or an operator's text. The language file must be loaded.
QStringList ProgramTexts(const QString &report, const QString &field)
{
    if (field == QLatin1String("cid") && report == QLatin1String("Regleave"))
        return {GetNextCode(QStringLiteral("prcRegleaveInfoId"))};
    if (field == QLatin1String("cid") && report == QLatin1String("SignCard"))
        return {GetNextCode(QStringLiteral("prcSigncardInfoId"))};
    const AttendanceCalculation::Labels labels = AttendanceCalculation::LanguageLabels();
    if (report.startsWith(QLatin1String("WorkReportDetail"))) {
        if (field == QLatin1String("shiftid"))
            return {labels.fixedShift, labels.rest};
        if (field.startsWith(QLatin1String("crin")) || field.startsWith(QLatin1String("crout")))
            return {QStringLiteral("23:58"), labels.rest, labels.holiday};
    }
    return {};
}

// Leave types heading the leave columns: every column named (all of them print), and the types a
// site commonly keeps, each under its usual name.
QList<QStringList> LeaveTypeSets(const QString &language)
{
    if (language == QLatin1String("English"))
        return {QStringList(19, QStringLiteral("Sick")),
                {QStringLiteral("Sick"), QStringLiteral("Annual"), QStringLiteral("Personal"), QStringLiteral("Marriage"),
                 QStringLiteral("Maternity")}};
    const QString maternity = language == QLatin1String("ChineseSimple") ? QStringLiteral("产假") : QStringLiteral("產假");
    return {QStringList(19, QStringLiteral("病假")),
            {QStringLiteral("病假"), QStringLiteral("年假"), QStringLiteral("事假"), QStringLiteral("婚假"), maternity}};
}

} // namespace

class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    void everyColumnHoldsItsWidestValue_data();
    void everyColumnHoldsItsWidestValue();
    // With VELMORA_SCREENSHOTS=<folder>: the attendance, leave and sign-card reports of a few
    // sample rows, printed there as PDF by their windows, in English and Simplified Chinese.
    void samplePrints();
};

void TestReportTemplates::everyColumnHoldsItsWidestValue_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Reports/English");
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.apt")}, QDir::Files, QDir::Name);
    QVERIFY2(names.size() > 20, qPrintable(folder));
    for (const QString &language : kLanguages)
        for (const QString &file : names)
            QTest::addRow("%s %s", qPrintable(language), qPrintable(file)) << language << QFileInfo(file).completeBaseName();
}

void TestReportTemplates::everyColumnHoldsItsWidestValue()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QHash<QString, SchemaColumn> schema = ReadSchema(app.file(QStringLiteral("Database/schema.sql")));
    QVERIFY(!schema.isEmpty());
    const QString path = app.file(QStringLiteral("Reports/") + language + QLatin1Char('/') + name + QStringLiteral(".apt"));
    ReportTemplate tpl;
    QString error;
    QVERIFY2(ReportTemplate::Load(path, &tpl, &error), qPrintable(error));

    // The widest character of the language's texts: a capital W, or an ideograph.
    const QChar wide = language == QLatin1String("English") ? QLatin1Char('W') : QChar(0x56FD);
    for (const QStringList &leaveTypes : LeaveTypeSets(language)) {
        ACRptEngine engine;
        engine.Init();
        for (int i = 1; i <= 19; ++i)
            engine.AddSysVariable(QStringLiteral("RegLeaveName%1").arg(i), leaveTypes.value(i - 1));
        // Cells by "header|value|total of caption [field]": which rule holds for them.
        QStringList freeText, programText;
        for (const ReportBand &band : tpl.bands) {
            ReportDataSet data;
            QVector<QVector<QVariant>> rows(3); // the program's texts take the rows in turn
            for (const ReportColumn &c : band.columns) {
                const QString field = c.field.toLower();
                const QString cell = QStringLiteral(" [") + c.field + QStringLiteral("]: ");
                if (c.caption.contains(QLatin1Char('{')))
                    programText << QStringLiteral("header of ") + QStringLiteral(".*") + QRegularExpression::escape(cell);
                const QStringList written = ProgramTexts(name, field);
                SchemaColumn col = AttendanceFigure(name, field);
                if (col.type.isEmpty())
                    col = ComputedFields().contains(field) ? ComputedFields().value(field) : schema.value(field);
                QVERIFY2(!col.type.isEmpty() || !written.isEmpty(), qPrintable(name + QStringLiteral(": no widest value for ") + c.field));
                data.fields << c.field;
                QString widest;
                if (col.type == QLatin1String("fixed"))
                    widest = col.widest;
                else if (col.type == QLatin1String("integer"))
                    widest = QStringLiteral("-2147483648");
                else if (col.type == QLatin1String("real"))
                    widest = QStringLiteral("-8888888.88");
                else if (col.type == QLatin1String("date"))
                    widest = QStringLiteral("2028-08-28");
                else if (col.type == QLatin1String("datetime"))
                    widest = QStringLiteral("2028-08-28 20:58:58");
                else
                    widest = QString(col.length, wide);
                if (!written.isEmpty())
                    programText << QStringLiteral("value of .*") + QRegularExpression::escape(cell);
                else if (col.type == QLatin1String("text"))
                    freeText << QStringLiteral("value of .*") + QRegularExpression::escape(cell);
                QVERIFY(written.size() <= rows.size());
                for (int r = 0; r < rows.size(); ++r)
                    rows[r] << (written.isEmpty() ? widest : written.at(r % written.size()));
            }
            data.rows = rows;
            engine.AddDataSet(band.dataSet, data);
        }
        QVERIFY2(engine.SetReportFile(path), qPrintable(engine.LastError()));
        const QString pdf = app.file(name + QStringLiteral(".pdf"));
        QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
        const auto matches = [](const QStringList &patterns, const QString &cell) {
            for (const QString &p : patterns)
                if (QRegularExpression(QLatin1Char('^') + p).match(cell).hasMatch())
                    return true;
            return false;
        };
        const QStringList broken = engine.LastBrokenWordCells();
        QStringList faults;
        for (const QString &cell : engine.LastWrappedCells()) {
            if (matches(freeText, cell))
                continue;
            if (!matches(programText, cell) || broken.contains(cell))
                faults << cell;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(" with leave types ") + leaveTypes.join(QLatin1Char(','))
                                              + QStringLiteral(":\n") + faults.join(QLatin1Char('\n'))));
    }
}

namespace {

// Three employees in two departments with a week of day results, a month, leave and sign cards,
// under the leave types of the language.
void AddSampleRows(const QString &language, const QDate &today)
{
    const bool english = language == QLatin1String("English");
    const QStringList departs = english ? QStringList{QStringLiteral("Sales"), QStringLiteral("Workshop")}
                                        : QStringList{QStringLiteral("销售部"), QStringLiteral("生产车间")};
    const QStringList names = english ? QStringList{QStringLiteral("Grace Ito"), QStringLiteral("Henry Jones"), QStringLiteral("Alice Chen")}
                                      : QStringList{QStringLiteral("张伟"), QStringLiteral("李娜"), QStringLiteral("王芳")};
    for (const QString &d : departs)
        ExecuteSql(QStringLiteral("insert into Depart(vDepart) values(?)"), {d});
    for (const QString &type : LeaveTypeSets(language).last().mid(0, 3))
        ExecuteSql(QStringLiteral("insert into RegleaveType(cRegleaveType) values(?)"), {type});
    const AttendanceCalculation::Labels labels = AttendanceCalculation::LanguageLabels();
    const QString reason = english ? QStringLiteral("Doctor's appointment") : QStringLiteral("看病");
    const QString forgot = english ? QStringLiteral("Forgot the card") : QStringLiteral("忘记带卡");
    for (int e = 0; e < 3; ++e) {
        const QString emp = QStringLiteral("E%1").arg(e + 1, 4, 10, QLatin1Char('0'));
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart) values(?,?,?)"), {emp, names[e], departs[e % 2]});
        const QDateTime start(today, QTime(8, 30));
        ExecuteSql(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id,leave_cause) "
                                  "select ?,?,?,?,max(ID),? from RegleaveType"),
                   {GetNextCode(QStringLiteral("prcRegleaveInfoId"), today), emp, start, start.addSecs(4 * 3600), reason});
        ExecuteSql(QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values(?,?,?,?)"),
                   {GetNextCode(QStringLiteral("prcSigncardInfoId"), today), emp, start, forgot});
        ExecuteSql(QStringLiteral("insert into WorkReportMonth(vEmp_id,YM,iMonthDay,iLateCe,iLeaveCe,fAbsent,fOverTime,fRegType1,fRegType2,fRegType20) "
                                  "values(?,?,22,?,1,'0.50','3.50','1.00','0.50',1)"),
                   {emp, QStringLiteral("%1-%2").arg(today.year()).arg(today.month()), e});
        for (int d = 0; d < 4; ++d) {
            const QDate day = today.addDays(d - 3);
            const bool rest = d == 1, holiday = d == 0 && e == 2;
            const QString in1 = rest ? labels.rest : holiday ? labels.holiday : QStringLiteral("08:0%1").arg(e + 2 * d);
            const QString out1 = rest ? labels.rest : holiday ? labels.holiday : QStringLiteral("12:0%1").arg(d);
            const QString in2 = rest ? labels.rest : QStringLiteral("13:0%1").arg(e);
            const QString out2 = rest ? labels.rest : QStringLiteral("17:3%1").arg(d);
            ExecuteSql(QStringLiteral("insert into WorkReportDay(vEmp_id,dDate,ShiftID,CardCi,cRin1,cRout1,cRin2,cRout2,fLate,fLeave,"
                                      "fOverTime,fAbsent,fRegType1,fRegType2) values(?,?,?,?,?,?,?,?,?,'0','0.50','0',?,'0')"),
                       {emp, day, rest ? labels.rest : labels.fixedShift, rest ? 0 : 4, in1, out1, in2, out2,
                        QString::number(rest ? 0 : e + 2 * d), d == 3 && e == 1 ? QStringLiteral("0.50") : QStringLiteral("0")});
        }
    }
}

// Runs the window's print and saves what its engine would show.
void SavePrint(QWidget *window, const QString &path)
{
    for (const char *key : {"cmdFind", "cmdPrint"}) {
        auto *action = window->findChild<QAction *>(QLatin1String(key));
        QVERIFY2(action, key);
        action->trigger();
    }
    auto *engine = window->findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1"));
    QVERIFY(engine);
    QVERIFY2(engine->RenderToPdf(path), qPrintable(engine->LastError()));
}

} // namespace

void TestReportTemplates::samplePrints()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set VELMORA_SCREENSHOTS to a folder to save sample prints");
    QDir().mkpath(folder);
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple")}) {
        TestApp app(TestApp::Engine::SQLite, language);
        QVERIFY2(app.ok(), qPrintable(app.error()));
        app.loginAs(QStringLiteral("u"), QStringLiteral("32=111111/33=111111/35=111111/36=111111"));
        const QDate today = QDate::currentDate();
        AddSampleRows(language, today);
        const auto path = [&](const char *name) { return QStringLiteral("%1/%2-print-%3.pdf").arg(folder, QLatin1String(name), language); };
        {
            frmRegleave leave;
            leave.RBeginDate->setDate(today.addDays(-7));
            SavePrint(&leave, path("leave-register"));
        }
        {
            frmSignCard signs;
            signs.SBeginDate->setDate(today.addDays(-7));
            SavePrint(&signs, path("sign-card-register"));
        }
        {
            frmWorkReport month;
            month.dtpYearMonth->setDate(today);
            SavePrint(&month, path("monthly-attendance-report"));
        }
        // The daily report with rotating shifts shown (shift column and four swipe pairs), and with
        // the fixed shift of two swipe pairs.
        for (const bool rotating : {true, false}) {
            WriteSetting(QStringLiteral("MoreShift"), QStringLiteral("Display"), rotating ? QStringLiteral("1") : QStringLiteral("0"));
            ExecuteSql(QStringLiteral("delete from shifts"));
            ExecuteSql(QStringLiteral("insert into shifts(CardType) values(4)"));
            frmWorkReportInfo day;
            day.txtBeginDate->setDate(today.addDays(-7));
            day.txtEndDate->setDate(today);
            SavePrint(&day, path(rotating ? "daily-attendance-report-shifts" : "daily-attendance-report"));
        }
    }
}

QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
