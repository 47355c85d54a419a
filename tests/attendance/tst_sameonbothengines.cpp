// Typed searches and department boxes give the same rows in the same order on both engines, also
// on a server database that orders text by a language's rules (ICU en-US): the leave and sign-card
// registers, the employee list and the temporary-card list, and the lost-card window's box.
#include "ShiftFixture.h"

#include "attendance/AttendanceWindows.h"
#include "attendance/frmRegleave.h"
#include "attendance/frmSignCard.h"
#include "cards/CardWindows.h"
#include "cards/frmCardTempManage.h"
#include "cards/frmRegLost.h"
#include "core/Dialect.h"
#include "personnel/PersonnelWindows.h"
#include "personnel/frmEmployee.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScopeGuard>

class TestSameOnBothEngines : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterAttendanceWindows();
        RegisterCardWindows();
        RegisterPersonnelWindows();
    }
    void typedSearches_data() { TestApp::AddEngineRows(); }
    void typedSearches();
    void departmentBoxes_data() { TestApp::AddEngineRows(); }
    void departmentBoxes();
};

namespace {
const QDate kDay(2024, 3, 5);

// A test database of the row's engine; the server's made to order text as en-US does.
#define LANGUAGE_COLLATED_APP(app)                                                                 \
    QFETCH(int, engineRow);                                                                        \
    TestApp::SetServerCollation(QStringLiteral("en-US"));                                         \
    const auto keepCollation = qScopeGuard([] { TestApp::SetServerCollation(QString()); });       \
    if (engineRow == int(TestApp::Engine::PostgreSQL) && !TestApp::ServerAvailable())             \
        QSKIP("PostgreSQL test cluster not running");                                              \
    TestApp app{TestApp::Engine(engineRow)};                                                       \
    QVERIFY2(app.ok(), qPrintable(app.error()))

QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

QStringList BoxTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
} // namespace

// Letters A-Z are found without regard to case on both engines, every other character as itself:
// "a" finds A1, a1 and A_1, "name1" finds Name1, "é" finds émile and not Émile.
void TestSameOnBothEngines::typedSearches()
{
    LANGUAGE_COLLATED_APP(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("3=111111/32=111111/33=111111/74=111111"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('Works')"));
    Exec(QStringLiteral("insert into RegleaveType(ID,cRegleaveType) values(3,'Sick')"));
    const struct {
        const char *id, *name, *card;
    } people[] = {{"A1", "Ann", "1001"}, {"a1", "Bob", "1002"}, {"A_1", "Cy", "1003"}, {"N1", "Name1", "2001"},
                  {"E1", "Émile", "2002"}, {"E2", "émile", "2003"}, {"B 2", "Dan", "3001"}};
    int n = 0;
    for (const auto &p : people) {
        const QString id = QString::fromUtf8(p.id);
        Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,bWorkAttend) values(?,?,'Works',?,1)"),
             {id, QString::fromUtf8(p.name), QString::fromLatin1(p.card)});
        ++n;
        Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id) values(?,?,?,?,3)"),
             {QStringLiteral("QJ-%1").arg(n), id, QDateTime(kDay, QTime(8, 0)), QDateTime(kDay, QTime(17, 0))});
        Exec(QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values(?,?,?,'')"),
             {QStringLiteral("BK-%1").arg(n), id, QDateTime(kDay, QTime(8, 0))});
        Exec(QStringLiteral("insert into CardTempManage(Id,vEmpId,vEmpName,VisitDepart,vCardNo) values(?,?,?,'Works',?)"),
             {n, id, QString::fromUtf8(p.name), QString::fromLatin1(p.card)});
    }
    const struct {
        const char *typed;
        QStringList ids;
    } cases[] = {{"a", {"A1", "A_1", "a1"}}, {"A_", {"A_1"}}, {"name1", {"N1"}}, {"NAME", {"N1"}},
                 {"é", {"E2"}},          {"É", {"E1"}},     {"b 2", {"B 2"}},   {"2001", {"N1"}}};

    // One window at a time, as the program opens them: a list's query is the program's one list.
    const auto check = [&](const char *window, QLineEdit *box, const std::function<void()> &find,
                           const std::function<QStringList()> &found) {
        for (const auto &c : cases) {
            box->setText(QString::fromUtf8(c.typed));
            find();
            QVERIFY2(Sorted(found()) == c.ids, qPrintable(QStringLiteral("%1, \"%2\": %3")
                                                              .arg(QLatin1String(window), QString::fromUtf8(c.typed),
                                                                   found().join(QLatin1Char('|')))));
        }
    };
    {
        frmRegleave leave;
        leave.RBeginDate->setDate(kDay);
        check("leave", leave.txtEmpId, [&] { Trigger(&leave, "cmdFind"); }, [&] { return GridColumn(leave.Grid(), 3); });
    }
    {
        frmSignCard sign;
        sign.SBeginDate->setDate(kDay);
        sign.SEndDate->setDate(kDay);
        check("sign card", sign.txtEmpId, [&] { Trigger(&sign, "cmdFind"); }, [&] { return GridColumn(sign.Grid(), 3); });
    }
    {
        frmEmployee employees;
        employees.setAttribute(Qt::WA_DeleteOnClose, false);
        check("employees", employees.txtEmpId, [&] { employees.cmdFind_Click(); }, [&] { return GridColumn(employees.Grid(), 2); });
    }
    {
        frmCardTempManage cards;
        cards.setAttribute(Qt::WA_DeleteOnClose, false);
        check("temporary cards", cards.txtEmpId, [&] { cards.cmdFind_Click(); }, [&] { return GridColumn(cards.Grid(), 3); });
    }
}

// Departments stand in the order of their characters in the department boxes.
void TestSameOnBothEngines::departmentBoxes()
{
    LANGUAGE_COLLATED_APP(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("3=111111/32=111111/74=111111"));
    for (const char *d : {"a1", "B 2", "A_1", "A1"})
        Exec(QStringLiteral("insert into Depart(vDepart) values(?)"), {QString::fromLatin1(d)});
    const QStringList order{"A1", "A_1", "B 2", "a1"};
    {
        frmRegleave leave;
        QCOMPARE(BoxTexts(leave.cmbDepart).mid(1), order);
    }
    {
        frmEmployee employees;
        employees.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(BoxTexts(employees.cmbDepart).mid(1), order);
    }
    {
        frmCardTempManage cards;
        cards.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(BoxTexts(cards.cmbDepart).mid(1), order);
    }
    {
        frmRegLost lost;
        QCOMPARE(BoxTexts(lost.cmbDepart).mid(1), order);
    }
    // A restricted operator's box, in the same order.
    gUserDeparts = QStringLiteral("a1/A1/B 2");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    const auto open = qScopeGuard([] {
        gUserDeparts.clear();
        gDepartFilter = BuildDepartFilter(gUserDeparts);
    });
    frmRegleave restricted;
    QCOMPARE(BoxTexts(restricted.cmbDepart).mid(1), QStringList({"A1", "B 2", "a1"}));
}

QTEST_MAIN(TestSameOnBothEngines)
#include "tst_sameonbothengines.moc"
