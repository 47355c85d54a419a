// The temporary-card rights assignment driven by control name: the two views over the same rows,
// the area and door filters, the visitor filter (exact, an apostrophe harmless), the four moves,
// one row per door and card, the capacity of a door's controller, removals that need the delete
// right, and a write that fails: reported and not shown as done.
#include "TempCardFixture.h"

#include "rights/frmCardTempPowerSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

class TestCardTempPowerSet : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void byDoorAndByCard_data() { TestApp::AddEngineRows(); }
    void byDoorAndByCard();
    void controllerCapacity_data() { TestApp::AddEngineRows(); }
    void controllerCapacity();
    void removalsNeedTheDeleteRight();
    void failedWritesAreReported_data() { TestApp::AddEngineRows(); }
    void failedWritesAreReported();

private:
    static void Setup();
    static QTreeWidget *List(QWidget *w, int n) { return w->findChild<QTreeWidget *>(QStringLiteral("ListView%1").arg(n)); }
    static QStringList Texts(QWidget *w, int n);
    static QString Counts(QWidget *w);
    static void Click(QWidget *w, const char *name) { w->findChild<QPushButton *>(name)->click(); }
    static void Select(QWidget *w, int list, const QString &text);
    static QStringList Rights() { return Column("select vDoorId || '/' || Id || '/' || vCardNo from CardTempPower order by vDoorId,Id"); }
};

void TestCardTempPowerSet::cleanup()
{
    gUserDoors.clear();
    gDoorFilter = {};
    gUserDeparts.clear();
    gDepartFilter = {};
}

void TestCardTempPowerSet::Setup()
{
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0001','0400001','TCP/IP','127.0.0.2','60000')");
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0002','0400002','TCP/IP','127.0.0.3','60000')");
    for (const char *door : {"M0001-1", "M0001-2", "M0001-3", "M0002-1"})
        ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)",
                   {QString::fromLatin1(door).left(5), door, QStringLiteral("Door ") + door});
    // Door 2 in two areas, door 3 in none.
    ExecuteSql("insert into LayerInfo(vLayerId,vLayerName) values('L1','Hall'),('L''2','Yard')");
    ExecuteSql("insert into LayerDoorInfo(vLayerId,vDoorId) values('L1','M0001-1'),('L1','M0001-2'),('L''2','M0001-2'),('L''2','M0002-1')");
    AddTempCard(1, "V1", "0012ABCD");
    AddTempCard(2, "V2", "00A1B2C3", "2001-01-01 00:00:00", "2001-01-02 00:00:00", "Works");  // long expired
    AddTempCard(3, "V3", "");  // no card: never offered
}

QStringList TestCardTempPowerSet::Texts(QWidget *w, int n)
{
    QStringList out;
    for (int i = 0; i < List(w, n)->topLevelItemCount(); ++i)
        out << List(w, n)->topLevelItem(i)->text(0);
    return out;
}

QString TestCardTempPowerSet::Counts(QWidget *w)
{
    return w->findChild<QLabel *>("LV1Count")->text() + "," + w->findChild<QLabel *>("LV2Count")->text() + ","
           + w->findChild<QLabel *>("LV3Count")->text();
}

void TestCardTempPowerSet::Select(QWidget *w, int list, const QString &text)
{
    const QList<QTreeWidgetItem *> found = List(w, list)->findItems(text, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    List(w, list)->setCurrentItem(found.first());
    if (list == 1)
        QMetaObject::invokeMethod(w, "ListView1_Click");
}

void TestCardTempPowerSet::byDoorAndByCard()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "75=111111");
    Setup();
    frmCardTempPowerSet w;
    QVERIFY(w.findChild<QRadioButton *>("optSetType_0")->isChecked());
    QComboBox *areas = w.findChild<QComboBox *>("cmbLayerId");
    QCOMPARE(areas->count(), 3);
    QCOMPARE(areas->itemText(0), "<" + Lang("frmCardTempPowerSet", "All") + ">");
    QVERIFY(!w.findChild<QLineEdit *>("txtEmpId")->isEnabled());
    // The area filter, an apostrophe in an area id harmless; a door in two areas listed twice.
    const struct {
        int area;
        const char *door;
        QStringList doors;
    } finds[] = {{0, "", {"M0001-1", "M0001-2", "M0001-2", "M0002-1"}},
                 {1, "", {"M0001-1", "M0001-2"}},
                 {2, "", {"M0001-2", "M0002-1"}},
                 {0, "M0001-2", {"M0001-2", "M0001-2"}}};
    QComboBox *doorBox = w.findChild<QComboBox *>("cmbDoor");
    for (const auto &f : finds) {
        areas->setCurrentIndex(f.area);
        doorBox->setCurrentIndex(qMax(0, doorBox->findData(QString::fromLatin1(f.door))));
        Click(&w, "cmdFind");
        QCOMPARE(Texts(&w, 1), f.doors);
    }
    QVERIFY(app.ui().shown.empty());
    // By door: the first door is shown; the cards without a card number are never offered.
    areas->setCurrentIndex(1);
    doorBox->setCurrentIndex(0);
    Click(&w, "cmdFind");
    QCOMPARE(w.findChild<QGroupBox *>("Frame1")->title(), "[Door M0001-1]" + Lang("frmCardTempPowerSet", "Tip2"));
    QCOMPARE(Texts(&w, 2), (QStringList{"1", "2"}));
    QCOMPARE(Counts(&w), QStringLiteral("2,2,0"));
    Select(&w, 2, "2");
    Click(&w, "cmdOneFrom");
    QCOMPARE(Rights(), QStringList{"M0001-1/2/00A1B2C3"});
    QCOMPARE(Texts(&w, 3), QStringList{"2"});
    QCOMPARE(Counts(&w), QStringLiteral("2,1,1"));
    // A row of the pair with an old card number: the card is offered again and writing it brings
    // the row up to date, still one row.
    AddTempRight(1, "0000FFFF", "M0001-2");
    Select(&w, 1, "M0001-2");
    QCOMPARE(Texts(&w, 2), (QStringList{"1", "2"}));
    QCOMPARE(Texts(&w, 3), QStringList());
    Click(&w, "cmdAllFrom");
    QCOMPARE(Rights(), (QStringList{"M0001-1/2/00A1B2C3", "M0001-2/1/0012ABCD", "M0001-2/2/00A1B2C3"}));
    QCOMPARE(Counts(&w), QStringLiteral("2,0,2"));
    // An empty source list: the moves do nothing.
    Click(&w, "cmdOneFrom");
    Click(&w, "cmdAllFrom");
    QCOMPARE(Rights().size(), 3);

    // By card: the same rows from the other side.
    w.findChild<QRadioButton *>("optSetType_1")->click();
    QVERIFY(List(&w, 1)->topLevelItemCount() == 0);
    QVERIFY(!areas->isEnabled());
    QLineEdit *visitor = w.findChild<QLineEdit *>("txtEmpId");
    QVERIFY(visitor->isEnabled());
    Click(&w, "cmdFind");
    QCOMPARE(Texts(&w, 1), (QStringList{"1", "2"}));
    QCOMPARE(List(&w, 1)->topLevelItem(0)->text(1), QStringLiteral("D0012ABCD"));
    QCOMPARE(w.findChild<QGroupBox *>("Frame1")->title(), "[1]" + Lang("frmCardTempPowerSet", "Tip3"));
    QCOMPARE(Texts(&w, 3), QStringList{"M0001-2"});
    QCOMPARE(Texts(&w, 2), (QStringList{"M0001-1", "M0001-3", "M0002-1"}));
    // Remove one: exactly that right goes.
    Select(&w, 3, "M0001-2");
    Click(&w, "cmdOneTo");
    QCOMPARE(Rights(), (QStringList{"M0001-1/2/00A1B2C3", "M0001-2/2/00A1B2C3"}));
    QCOMPARE(Texts(&w, 2).size(), 4);
    // Assign all to card 2, then remove all.
    Select(&w, 1, "2");
    Click(&w, "cmdAllFrom");
    QCOMPARE(Rights(), (QStringList{"M0001-1/2/00A1B2C3", "M0001-2/2/00A1B2C3", "M0001-3/2/00A1B2C3", "M0002-1/2/00A1B2C3"}));
    Click(&w, "cmdAllTo");
    QVERIFY(Rights().isEmpty());
    QCOMPARE(Counts(&w), QStringLiteral("2,4,0"));
    // The visitor filter is exact; an apostrophe finds nothing and breaks nothing.
    const struct {
        const char *text;
        QStringList cards;
    } visitors[] = {{"V2", {"2"}}, {"V", {}}, {"O'Neil", {}}, {"V3", {}}};
    for (const auto &v : visitors) {
        visitor->setText(QString::fromLatin1(v.text));
        Click(&w, "cmdFind");
        QCOMPARE(Texts(&w, 1), v.cards);
    }
    QCOMPARE(Counts(&w), QStringLiteral("0,0,0"));
    QVERIFY(app.ui().shown.empty());
    // An operator's departments and doors limit both views.
    gUserDeparts = "Works";
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    gUserDoors = "M0001-2/M0002-1";
    gDoorFilter = BuildDoorFilter(gUserDoors);
    frmCardTempPowerSet limited;
    QCOMPARE(limited.findChild<QComboBox *>("cmbDoor")->count(), 3);
    Click(&limited, "cmdFind");
    QCOMPARE(Texts(&limited, 1), (QStringList{"M0001-2", "M0001-2", "M0002-1"}));
    QCOMPARE(Texts(&limited, 2), QStringList{"2"});
    limited.findChild<QRadioButton *>("optSetType_1")->click();
    Click(&limited, "cmdFind");
    QCOMPARE(Texts(&limited, 1), QStringList{"2"});
    QCOMPARE(Texts(&limited, 2), (QStringList{"M0001-2", "M0002-1"}));
}

void TestCardTempPowerSet::controllerCapacity()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "75=111111");
    Setup();
    // 99 rights on M0001's doors; M0002's and those of a controller whose code only begins the
    // same way do not count.
    QList<SqlStatement> rows;
    for (int i = 0; i < 99; ++i)
        rows << SqlStatement{"insert into CardTempPower(Id,vCardNo,vDoorId) values(?,'00000001',?)",
                             {100 + i, i % 2 ? QStringLiteral("M0001-2") : QStringLiteral("M0001-3")}};
    for (int i = 0; i < 120; ++i) {
        rows << SqlStatement{"insert into CardTempPower(Id,vCardNo,vDoorId) values(?,'00000001','M0002-1')", {300 + i}};
        rows << SqlStatement{"insert into CardTempPower(Id,vCardNo,vDoorId) values(?,'00000001','M00010-1')", {300 + i}};
    }
    QVERIFY(ExecuteBatch(rows));
    const struct {
        const char *door;
        bool full;
    } cases[] = {{"M0001-1", false}, {"M0002-1", true}, {"M00010-1", true}, {"NoDash", false}};
    for (const auto &c : cases)
        QVERIFY2(frmCardTempPowerSet::TempPowerFull(QString::fromLatin1(c.door)) == c.full, c.door);
    frmCardTempPowerSet w;
    w.findChild<QComboBox *>("cmbLayerId")->setCurrentIndex(1);
    Click(&w, "cmdFind");
    // The hundredth right of M0001 is written; the next one is refused, silently, with nothing moved.
    Click(&w, "cmdOneFrom");
    QCOMPARE(CountRows("select count(*) from CardTempPower where vDoorId like 'M0001-%'"), 100);
    QVERIFY(frmCardTempPowerSet::TempPowerFull("M0001-1"));
    Click(&w, "cmdOneFrom");
    Click(&w, "cmdAllFrom");
    QCOMPARE(CountRows("select count(*) from CardTempPower where vDoorId like 'M0001-%'"), 100);
    QCOMPARE(Texts(&w, 2), QStringList{"2"});
    QCOMPARE(Texts(&w, 3), QStringList{"1"});
    QVERIFY(app.ui().shown.empty());
    // Assign all ends at the capacity and keeps what it wrote before.
    ExecuteSql("delete from CardTempPower where Id=100");
    Select(&w, 1, "M0001-2");
    Click(&w, "cmdAllFrom");
    QCOMPARE(CountRows("select count(*) from CardTempPower where vDoorId like 'M0001-%'"), 100);
    QCOMPARE(Texts(&w, 3), QStringList{"1"});
    QCOMPARE(Texts(&w, 2), QStringList{"2"});
}

void TestCardTempPowerSet::removalsNeedTheDeleteRight()
{
    TestApp app;
    QVERIFY(app.ok());
    Setup();
    AddTempRight(1, "0012ABCD", "M0001-1");
    AddTempRight(2, "00A1B2C3", "M0001-1");
    app.loginAs("op", "75=111011");
    frmCardTempPowerSet w;
    w.findChild<QComboBox *>("cmbLayerId")->setCurrentIndex(1);
    Click(&w, "cmdFind");
    QCOMPARE(Texts(&w, 3), (QStringList{"1", "2"}));
    for (const char *move : {"cmdOneTo", "cmdAllTo"}) {
        app.ui().clear();
        Click(&w, move);
        QVERIFY(app.ui().lastText().endsWith(Lang("mdlWindow", "Tip4")));
    }
    QCOMPARE(Rights().size(), 2);
    QCOMPARE(Texts(&w, 3), (QStringList{"1", "2"}));
    app.loginAs("op", "75=111111");
    Click(&w, "cmdOneTo");
    QCOMPARE(Rights(), QStringList{"M0001-1/2/00A1B2C3"});
}

void TestCardTempPowerSet::failedWritesAreReported()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "75=111111");
    Setup();
    AddTempRight(2, "00A1B2C3", "M0001-1");
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    // The table refuses every new row and every deletion.
    if (server) {
        QVERIFY(ExecuteSql("create function refuse_row() returns trigger as $$ begin raise exception 'refused'; end; $$ language plpgsql").IsOpen());
        ExecuteSql("create trigger refuse_insert before insert on CardTempPower for each row execute function refuse_row()");
        ExecuteSql("create trigger refuse_delete before delete on CardTempPower for each row execute function refuse_row()");
    } else {
        ExecuteSql("create trigger refuse_insert before insert on CardTempPower begin select raise(abort,'refused'); end");
        ExecuteSql("create trigger refuse_delete before delete on CardTempPower begin select raise(abort,'refused'); end");
    }
    QVERIFY(gLastSqlOk);
    frmCardTempPowerSet w;
    w.findChild<QComboBox *>("cmbLayerId")->setCurrentIndex(1);
    Click(&w, "cmdFind");
    QCOMPARE(Texts(&w, 2), QStringList{"1"});
    QCOMPARE(Texts(&w, 3), QStringList{"2"});
    for (const char *move : {"cmdOneFrom", "cmdAllFrom", "cmdOneTo", "cmdAllTo"}) {
        app.ui().clear();
        Click(&w, move);
        QVERIFY2(!app.ui().shown.empty(), move);
        QVERIFY2(app.ui().shown.back().icon == Ui::Icon::Critical, move);
        QCOMPARE(Texts(&w, 2), QStringList{"1"});
        QCOMPARE(Texts(&w, 3), QStringList{"2"});
        QCOMPARE(Counts(&w), QStringLiteral("2,1,1"));
    }
    QCOMPARE(Rights(), QStringList{"M0001-1/2/00A1B2C3"});
}

QTEST_MAIN(TestCardTempPowerSet)
#include "tst_cardtemppowerset.moc"
