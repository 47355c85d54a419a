// The door picker: its list and the operator's door filter, the readers' multi-card flags, and
// the hand-over of each mode into small windows registered under the targets' names with their
// control names. Also the grid's per-column drop-down lists that the door windows use.
#include "DoorFixture.h"

#include "doors/ReaderCardFlags.h"
#include "doors/frmPubDoorSele.h"
#include "shell/CoolGridLists.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// What the last target window saw, read when it was shown.
struct Seen {
    // The first three are read from the dialog when it is shown, whereas doorIdAtLoad and loads
    // are filled in by LoadData(). Comparing the two door fields tells whether the door was set
    // before or after the load.
    QString name, title, doorId;
    QVariant macType;
    QString doorIdAtLoad;
    int loads = 0;
    QMap<QString, Qt::CheckState> ticks;
    QMap<QString, bool> hidden, enabled;
};
// Shared by LoadData(), which counts into it, and Record(), which rebuilds it. The picker creates
// the target windows itself, so a test has no pointer to them and reads the outcome here.
Seen g_seen;

// A target with the controls the picker sets, and a load that records the door it was given.
class FakeTarget : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DoorId MEMBER DoorId)
    Q_PROPERTY(int MacType MEMBER MacType)
public:
    // The object names are what the picker finds the controls by, so each fake lists the names its
    // real window has for them. A box or frame left as made here is unticked, visible and enabled.
    FakeTarget(const char *name, QStringList boxes, QStringList frames)
    {
        setObjectName(QLatin1String(name));
        // A recognisable title, so that a test can tell whether the picker replaced it.
        setWindowTitle(QStringLiteral("own title"));
        auto *layout = new QVBoxLayout(this);
        for (const QString &b : boxes) {
            auto *box = new QCheckBox(this);
            box->setObjectName(b);
            layout->addWidget(box);
        }
        for (const QString &f : frames) {
            auto *frame = new QGroupBox(this);
            frame->setObjectName(f);
            layout->addWidget(frame);
        }
    }
    QString DoorId;
    // Starts at -1 so that a type handed over as 0 differs from one not handed over.
    int MacType = -1;
    // Invokable, so that it can be called by name through the meta-object without the caller
    // knowing this class.
    Q_INVOKABLE void LoadData()
    {
        ++g_seen.loads;
        g_seen.doorIdAtLoad = DoorId;
    }
};

// Has no Q_OBJECT of its own: the properties and LoadData() are found through the meta-object
// inherited from FakeTarget. The same holds for the two fakes after it.
class FakeCards : public FakeTarget {
public:
    FakeCards() : FakeTarget("frmCardsInfo", {"chkBWork", "chkBCardsIn", "chkBCardsOut"}, {"Frame1", "Frame3"}) {}
};
class FakeFirstCard : public FakeTarget {
public:
    FakeFirstCard() : FakeTarget("frmMacFirstOpenDoorInfo", {}, {}) {}
};
class FakeInOut : public FakeTarget {
public:
    FakeInOut() : FakeTarget("frmInOutConfirmInfo", {"chkBInOut"}, {"Frame1"}) {}
};

int Record(QDialog *d)
{
    // The new value is built completely before it replaces the old one, so doorIdAtLoad and loads
    // are carried over from a LoadData() that ran before the dialog was shown. The maps start
    // empty, so nothing from an earlier window stays in them.
    g_seen = Seen{d->objectName(), d->windowTitle(), d->property("DoorId").toString(), d->property("MacType"),
                  g_seen.doorIdAtLoad, g_seen.loads, {}, {}, {}};
    for (QCheckBox *b : d->findChildren<QCheckBox *>()) {
        g_seen.ticks[b->objectName()] = b->checkState();
        // isHidden() reports an explicit hide. isVisible() would also be false for a box in a
        // dialog that is not on screen.
        g_seen.hidden[b->objectName()] = b->isHidden();
    }
    for (QGroupBox *f : d->findChildren<QGroupBox *>())
        g_seen.enabled[f->objectName()] = f->isEnabled();
    return QDialog::Accepted;
}

void FlagReaders(const QString &macId, const QList<int> &readers)
{
    // Clears the flags of all the controller's readers first, so that afterwards exactly the
    // listed ones are set, whatever the rows held before.
    ExecuteSql(QStringLiteral("update MJ_ReadInfo set bCards=0 where cMacId=?"), {macId});
    for (int r : readers)
        ExecuteSql(QStringLiteral("update MJ_ReadInfo set bCards=1 where cMacId=? and cReadId=?"), {macId, r});
}
} // namespace

class TestDoorPicker : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void readerCardFlags_data();
    void readerCardFlags();
    void listAndFilter_data() { TestApp::AddEngineRows(); }
    void listAndFilter();
    void cardsHandOver_data();
    void cardsHandOver();
    void eachHandOverIsFresh();
    void firstCardAndInOutConfirm_data() { TestApp::AddEngineRows(); }
    void firstCardAndInOutConfirm();
    void nothingWithoutTargetOrRows();
    void comboListColumn();
};

void TestDoorPicker::cleanup()
{
    // The registered windows, the door filter and g_seen live outside the test object. Left
    // behind, they would reach the next test or data row, where an unregistered target is
    // sometimes what is being tested.
    for (const char *name : {"frmCardsInfo", "frmMacFirstOpenDoorInfo", "frmInOutConfirmInfo"})
        UnregisterWindow(QLatin1String(name));
    SetVisibleDoors(QString());
    g_seen = Seen{};
}

void TestDoorPicker::readerCardFlags_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("door");
    QTest::addColumn<QList<int>>("flagged"); // readers whose bCards is 1
    // The entry reader counts 1 and the exit reader 2, so both together give 3.
    QTest::addColumn<int>("expected");
    QTest::newRow("one door, none") << "0100001" << "-1" << QList<int>{} << 0;
    QTest::newRow("one door, entry") << "0100001" << "-1" << QList<int>{1} << 1;
    QTest::newRow("one door, exit") << "0100001" << "-1" << QList<int>{2} << 2;
    QTest::newRow("one door, both") << "0100001" << "-1" << QList<int>{1, 2} << 3;
    // On a two-door controller door n has reader 2n-1 for entry and 2n for exit. Door 2 therefore
    // has readers 3 and 4, and a flag on reader 4 gives 2.
    QTest::newRow("two doors, door 2 exit") << "0200001" << "-2" << QList<int>{4} << 2;
    QTest::newRow("two doors, door 2 entry") << "0200001" << "-2" << QList<int>{3} << 1;
    QTest::newRow("two doors, door 1 of door 2's readers") << "0200001" << "-1" << QList<int>{3, 4} << 0;
    QTest::newRow("two doors, door 1 both") << "0200001" << "-1" << QList<int>{1, 2} << 3;
    // With four doors each door has one reader of the same number, which counts as entry, so the
    // result is 0 or 1.
    QTest::newRow("four doors, door 3") << "0400001" << "-3" << QList<int>{3} << 1;
    QTest::newRow("four doors, door 4") << "0400001" << "-4" << QList<int>{4} << 1;
    QTest::newRow("four doors, another door's reader") << "0400001" << "-2" << QList<int>{3} << 0;
    QTest::newRow("lift") << "0600001" << "-1" << QList<int>{1, 2} << 0;
    // All four readers are flagged, so the 0 comes from the door number being out of range and not
    // from missing flags.
    QTest::newRow("door past the type's doors") << "0200001" << "-3" << QList<int>{1, 2, 3, 4} << 0;
    QTest::newRow("door id without number") << "0200001" << "" << QList<int>{1, 2} << 0;
}

void TestDoorPicker::readerCardFlags()
{
    QFETCH(QString, serial);
    QFETCH(QString, door);
    QFETCH(QList<int>, flagged);
    QFETCH(int, expected);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // A lift has no reader rows of its own: give it rows numbered as a two-door controller's.
    AddDoorController("M0001", serial.startsWith("06") ? QStringLiteral("0200001") : serial);
    FlagReaders("M0001", flagged);
    // The type comes from the serial of the data row, even for the lift, whose rows were made with
    // a two-door serial. Its 0 is therefore decided by type 06 while flagged readers exist.
    QCOMPARE(GetReaderCardFlags(ControllerType(serial), "M0001" + door), expected);
}

void TestDoorPicker::listAndFilter()
{
    TESTAPP_FOR_ENGINE(app);
    // Added in reverse order, so the sorted list below cannot be just the order of the inserts.
    AddDoorController("M0002", "0200002");
    AddDoorController("M0001", "0200001");
    {
        // This picker is closed before the filter is set; the second one, made afterwards, has to
        // read the list with the filter in place.
        frmPubDoorSele picker;
        QCOMPARE(picker.Grid()->objectName(), QStringLiteral("CoolGrid"));
        QCOMPARE(picker.Grid()->Cols(), 5);
        const QList<QStringList> rows = GridRows(picker.Grid(), 2);
        QCOMPARE(rows, (QList<QStringList>{{"M0001", "M0001-1"}, {"M0001", "M0001-2"}, {"M0002", "M0002-1"}, {"M0002", "M0002-2"}}));
        QCOMPARE(picker.Grid()->TextMatrix(1, 4), QStringLiteral("3"));
        QCOMPARE(picker.Grid()->Row(), 4); // the last row is current
        QCOMPARE(picker.windowTitle(), Lang("frmPubDoorSele", "Caption"));
    }
    // Door ids are separated by "/". They are given here in reverse, and the list still comes out
    // sorted by controller and door.
    SetVisibleDoors("M0002-1/M0001-2");
    frmPubDoorSele picker;
    QCOMPARE(GridRows(picker.Grid(), 2), (QList<QStringList>{{"M0001", "M0001-2"}, {"M0002", "M0002-1"}}));
}

void TestDoorPicker::cardsHandOver_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("door");
    QTest::addColumn<QList<int>>("flagged");
    QTest::addColumn<int>("type");
    // chkBWork, chkBCardsIn, chkBCardsOut: 1 ticked, 0 cleared; hidden: chkBCardsOut hidden.
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<bool>("outHidden");
    // Reader 4 is the exit reader of door 2, so the flags are 2. The first digit is set because
    // any flag at all ticks chkBWork, the second stays 0 and the third is 1, which makes "101".
    QTest::newRow("two doors, exit reader of door 2") << "0200012" << "-2" << QList<int>{4} << 2 << "101" << false;
    QTest::newRow("two doors, entry reader") << "0200012" << "-1" << QList<int>{1} << 2 << "110" << false;
    QTest::newRow("one door, both") << "0100012" << "-1" << QList<int>{1, 2} << 1 << "111" << false;
    QTest::newRow("one door, none") << "0100012" << "-1" << QList<int>{} << 1 << "000" << false;
    // A door of a four-door controller has a single reader, so there is no exit side to choose and
    // its box is hidden and left cleared.
    QTest::newRow("four doors, flagged") << "0400012" << "-3" << QList<int>{3} << 4 << "110" << true;
    QTest::newRow("four doors, not flagged") << "0400012" << "-2" << QList<int>{3} << 4 << "000" << true;
}

void TestDoorPicker::cardsHandOver()
{
    QFETCH(QString, serial);
    QFETCH(QString, door);
    QFETCH(QList<int>, flagged);
    QFETCH(int, type);
    QFETCH(QString, ticks);
    QFETCH(bool, outHidden);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddDoorController("M0001", serial);
    FlagReaders("M0001", flagged);
    // The picker opens its target by this registered name, so the class must be registered before
    // the setting button is used.
    RegisterWindowClass<FakeCards>("frmCardsInfo");
    frmPubDoorSele picker;
    picker.Mode = "Cards";
    const QString doorId = "M0001" + door;
    // Row 0 is the heading and column 2 the door id. The picker works on the current row, so the
    // door is chosen by moving to it.
    for (int r = 1; r < picker.Grid()->Rows(); ++r)
        if (picker.Grid()->TextMatrix(r, 2) == doorId)
            picker.Grid()->SetRow(r);
    app.ui().modalHandlers.push_back(Record);
    // A double click on the list does what the setting button does.
    emit picker.Grid()->cellDoubleClicked(picker.Grid()->Row() - 1, 1);
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmCardsInfo"});
    auto tick = [](QChar c) { return c == '1' ? Qt::Checked : Qt::Unchecked; };
    QCOMPARE(g_seen.ticks["chkBWork"], tick(ticks[0]));
    QCOMPARE(g_seen.ticks["chkBCardsIn"], tick(ticks[1]));
    QCOMPARE(g_seen.ticks["chkBCardsOut"], tick(ticks[2]));
    QCOMPARE(g_seen.hidden["chkBCardsOut"], outHidden);
    // Both frames follow chkBWork: they are usable just when multi-card opening is on for the
    // door.
    QCOMPARE(g_seen.enabled["Frame1"], ticks[0] == '1');
    QCOMPARE(g_seen.enabled["Frame3"], ticks[0] == '1');
    // The type is the number in the first two digits of the serial, for example "0200012" gives 2.
    QCOMPARE(g_seen.macType.toInt(), type);
    QCOMPARE(g_seen.doorId, doorId);
    QCOMPARE(g_seen.loads, 1);
    QCOMPARE(g_seen.doorIdAtLoad, doorId); // handed over before the load
    QCOMPARE(g_seen.title, Lang("frmPubDoorSele", "Caption1") + "[" + doorId + "]");
}

void TestDoorPicker::eachHandOverIsFresh()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddDoorController("M0001", "0200001");
    FlagReaders("M0001", {1, 2});
    // A lift, and a door whose controller row is missing: their boxes stay as the window has them.
    AddController("M0002", "0600002", "TCP/IP", "127.0.0.2", "60000");
    // Written by hand so that the lift has a door to list.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0002','M0002-1','Lift door')");
    // M0009 gets no row in MJ_MacInfo, so the picker lists a door whose controller type it cannot
    // look up.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009','M0009-1','Orphan door')");
    RegisterWindowClass<FakeCards>("frmCardsInfo");
    frmPubDoorSele picker;
    picker.Mode = "Cards";
    // The flagged door goes first: ticks carried over from its window would show in the two that
    // follow.
    const QStringList order = {"M0001-1", "M0002-1", "M0009-1"};
    for (const QString &doorId : order) {
        for (int r = 1; r < picker.Grid()->Rows(); ++r)
            if (picker.Grid()->TextMatrix(r, 2) == doorId)
                picker.Grid()->SetRow(r);
        app.ui().modalHandlers.push_back(Record);
        picker.cmdSetting_Click();
        const bool flagged = doorId == "M0001-1";
        QCOMPARE(g_seen.doorId, doorId);
        QCOMPARE(g_seen.ticks["chkBWork"], flagged ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(g_seen.ticks["chkBCardsIn"], flagged ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(g_seen.ticks["chkBCardsOut"], flagged ? Qt::Checked : Qt::Unchecked);
        // A new frame is enabled, so a disabled one for the lift and the orphan door shows that
        // the picker sets the frames even where it leaves the boxes alone.
        QCOMPARE(g_seen.enabled["Frame1"], flagged);
        // Type 6 comes from the lift's serial "0600002" and 2 from "0200001". The orphan door gets
        // 0, which differs from the -1 of a window that was given no type.
        QCOMPARE(g_seen.macType.toInt(), doorId == "M0002-1" ? 6 : flagged ? 2 : 0);
    }
    QCOMPARE(app.ui().modalNames.size(), size_t(3));
    // The picker stays open for the next door; closing it empties the mode.
    picker.cmdCancel_Click();
    QVERIFY(picker.Mode.isEmpty());
}

void TestDoorPicker::firstCardAndInOutConfirm()
{
    TESTAPP_FOR_ENGINE(app);
    AddDoorController("M0001", "0200001");
    // Door 2 alone is set, so the two doors of one controller must lead to different windows
    // below.
    ExecuteSql("update MJ_DoorInfo set bInOutConfirm=1 where cDoorId='M0001-2'");
    RegisterWindowClass<FakeFirstCard>("frmMacFirstOpenDoorInfo");
    RegisterWindowClass<FakeInOut>("frmInOutConfirmInfo");
    frmPubDoorSele picker;
    picker.Grid()->SetRow(2); // M0001-2
    picker.Mode = "FirstCard";
    app.ui().modalHandlers.push_back(Record);
    picker.cmdSetting_Click();
    QCOMPARE(g_seen.name, QStringLiteral("frmMacFirstOpenDoorInfo"));
    QCOMPARE(g_seen.doorId, QStringLiteral("M0001-2"));
    QCOMPARE(g_seen.title, QStringLiteral("own title"));
    // In this mode the window gets the door but no load and no new title, unlike in the other two
    // modes.
    QCOMPARE(g_seen.loads, 0);

    // The set door goes first and the other second, so a tick left over from the first window
    // would be noticed.
    for (int row : {2, 1}) {
        picker.Grid()->SetRow(row);
        picker.Mode = "InOutConfirm";
        app.ui().modalHandlers.push_back(Record);
        picker.cmdSetting_Click();
        const QString doorId = picker.Grid()->TextMatrix(row, 2);
        QCOMPARE(g_seen.name, QStringLiteral("frmInOutConfirmInfo"));
        QCOMPARE(g_seen.ticks["chkBInOut"], row == 2 ? Qt::Checked : Qt::Unchecked);
        // Here Frame1 follows chkBInOut in the way the card window's frames follow chkBWork.
        QCOMPARE(g_seen.enabled["Frame1"], row == 2);
        QCOMPARE(g_seen.doorIdAtLoad, doorId);
        QCOMPARE(g_seen.title, Lang("frmPubDoorSele", "Caption2") + "[" + doorId + "]");
    }
}

void TestDoorPicker::nothingWithoutTargetOrRows()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    {
        // No doors: the setting button does nothing.
        RegisterWindowClass<FakeCards>("frmCardsInfo");
        // The target is registered at this point, so the empty list is the one reason why nothing
        // opens. In the second half it is the other way round: there is a door but no target.
        frmPubDoorSele picker;
        picker.Mode = "Cards";
        picker.cmdSetting_Click();
        QVERIFY(app.ui().modalNames.empty());
    }
    AddDoorController("M0001", "0100001");
    UnregisterWindow("frmCardsInfo");
    frmPubDoorSele picker;
    // A target not registered yet, or an unknown mode, opens nothing.
    for (const char *mode : {"Cards", "FirstCard", "InOutConfirm", "Other"}) {
        picker.Mode = QLatin1String(mode);
        picker.cmdSetting_Click();
    }
    QVERIFY(app.ui().modalNames.empty());
    QVERIFY(app.ui().shown.empty());
}

void TestDoorPicker::comboListColumn()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    CoolGrid grid;
    grid.SetCols(3);
    // One heading row and two rows of data.
    grid.SetRows(3);
    grid.SetColBoolean(1, false);
    grid.SetEditableCols({1, 2});
    // Entries are separated by "|", and a tab separates the id from the text shown. The empty
    // entry after the last "|" is dropped when the list is split.
    SetColComboList(&grid, 2, "A0\tHead office|A1\tStore|");
    QCOMPARE(ColComboList(&grid, 2), QStringLiteral("A0\tHead office|A1\tStore|"));
    QCOMPARE(ComboListValues("a|b||c"), (QStringList{"a", "b", "c"}));
    QCOMPARE(ComboListValues("A0\tHead office|A1\tStore|"), (QStringList{"A0", "A1"}));
    // The drop-down shows id and text with two blanks in place of the tab, while ComboListValues()
    // returns the id alone.
    QCOMPARE(ComboListTexts("A0\tHead office|"), (QStringList{"A0  Head office"}));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Set before the editor opens, because the editor chooses its entry from the cell's value at
    // that moment.
    grid.SetTextMatrix(1, 2, "A0");
    // Model rows leave out the heading, so model row 0 is grid row 1.
    const QModelIndex cell = grid.model()->index(0, 2);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *combo = grid.findChild<QComboBox *>("ComboList");
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("A1  Store"));
    QCOMPARE(combo->currentIndex(), 0); // the cell's value is chosen
    combo->setCurrentIndex(1);
    // Qt emits activated() for a choice by the user but not for setCurrentIndex(), so it is
    // emitted by hand to make the grid take the entry.
    emit combo->activated(1);
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("A1")); // the id goes into the cell
    // A text cell being typed into keeps what was typed when the edit is ended from outside.
    const QModelIndex text = grid.model()->index(1, 1);
    grid.setCurrentIndex(text);
    grid.edit(text);
    // The cast gives null if the cell was opened with anything but a plain line editor, so this
    // also shows that the list of column 2 does not reach column 1.
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(text));
    QVERIFY(editor);
    editor->setText("typed");
    CommitGridEdit(&grid);
    QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("typed"));
    // The editor is closed as well as committed; otherwise it would still cover the cell.
    QVERIFY(!grid.indexWidget(text));
    // An empty list gives the column back its plain editor.
    SetColComboList(&grid, 2, QString());
    QVERIFY(ColComboList(&grid, 2).isEmpty());
}

QTEST_MAIN(TestDoorPicker)
#include "tst_doorpicker.moc"
