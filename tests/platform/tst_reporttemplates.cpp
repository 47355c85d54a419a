// Every shipped report template, in every language, printed through the report engine with rows
// of the widest values its columns can hold: no header, no number and no date may be cut or
// wrapped. Text columns hold up to 255 characters, more than any column of a page can show on one
// line: their values wrap inside the column and are never cut.
#include "TestApp.h"

#include "reports/ACRptEngine.h"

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

} // namespace

class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    void everyColumnHoldsItsWidestValue_data();
    void everyColumnHoldsItsWidestValue();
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
    ACRptEngine engine;
    engine.Init();
    // Every leave type named, so that every optional column prints, under a short name.
    for (int i = 1; i <= 20; ++i)
        engine.AddSysVariable(QStringLiteral("RegLeaveName%1").arg(i), language == QLatin1String("English") ? QStringLiteral("Sick")
                                                                                                       : QStringLiteral("病假"));
    for (const ReportBand &band : tpl.bands) {
        ReportDataSet data;
        QVector<QVariant> row;
        QStringList freeText;
        for (const ReportColumn &c : band.columns) {
            const QString field = c.field.toLower();
            SchemaColumn col = AttendanceFigure(name, field);
            if (col.type.isEmpty())
                col = ComputedFields().contains(field) ? ComputedFields().value(field) : schema.value(field);
            QVERIFY2(!col.type.isEmpty(), qPrintable(name + QStringLiteral(": no widest value for ") + c.field));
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
            if (col.type == QLatin1String("text"))
                freeText << QStringLiteral("value of ") + c.caption + QStringLiteral(" [") + c.field + QStringLiteral("]: ");
            row << widest;
        }
        for (int i = 0; i < 3; ++i)
            data.rows << row;
        engine.AddDataSet(band.dataSet, data);
        QVERIFY2(engine.SetReportFile(path), qPrintable(engine.LastError()));
        const QString pdf = app.file(name + QStringLiteral(".pdf"));
        QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
        QStringList faults;
        for (const QString &cell : engine.LastWrappedCells()) {
            bool free = false;
            for (const QString &f : freeText)
                free = free || cell.startsWith(f);
            if (!free)
                faults << cell;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(":\n") + faults.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
