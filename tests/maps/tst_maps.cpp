// The electronic maps: maps and their doors kept by the two dialogs, the layout editor's tabs,
// deletion and dragging, the map window's zoom, scrolling and states, and its live display
// against the simulator (positioning after the stored records, door pictures, the person let
// through, refused cards, silent controllers, a close while a cycle waits).
#include "MapsFixture.h"

#include "core/WavePlayer.h"
#include "devicelib/DeviceClock.h"
#include "maps/MapBoard.h"
#include "maps/MapStore.h"
#include "maps/MapsWindows.h"
#include "maps/frmMacMap.h"
#include "maps/frmMacMapAdd.h"
#include "maps/frmMacMapDoor.h"
#include "maps/frmMacMapInfo.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {
class RecordingPlayer : public WavePlayer {
public:
    explicit RecordingPlayer(QStringList *played) : m_played(played) {}
    void Play(const QString &file) override { m_played->append(QFileInfo(file).fileName()); }
    void Stop() override {}
private:
    QStringList *m_played;
};

// Ports of this program, away from the monitor's.
quint16 MapPort(int index) { return MonitorTestPort(5, index); }

QPoint StoredPlace(const QString &doorId, int mapId)
{
    Recordset rs = ExecuteSql("select iDoorLocationX,iDoorLocationY from MJ_MacMapDoor where cDoorId=? and iMapId=?", {doorId, mapId});
    return rs.Eof() ? QPoint(-99999, -99999) : QPoint(rs.Value(0).toInt(), rs.Value(1).toInt());
}

QToolButton *DoorButton(MapBoard *board, const QString &doorId)
{
    for (QToolButton *b : board->DoorButtons())
        if (MapBoard::DoorIdOf(b) == doorId)
            return b;
    return nullptr;
}

void Trigger(QWidget *w, const char *key) { w->findChild<QAction *>(QLatin1String(key))->trigger(); }

QListWidgetItem *ItemNamed(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

class TestMaps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterMapsWindows(); }
    void init();
    void cleanup();
    void mapDialog_data() { TestApp::AddEngineRows(); }
    void mapDialog();
    void doorChooser_data() { TestApp::AddEngineRows(); }
    void doorChooser();
    void editorTabsAndDeletion_data() { TestApp::AddEngineRows(); }
    void editorTabsAndDeletion();
    void editorDrag();
    void windowZoomScrollAndStates();
    void livePositioningStatesAndCards_data() { TestApp::AddEngineRows(); }
    void livePositioningStatesAndCards();
    void pollInTheDoorListsOrder_data() { TestApp::AddEngineRows(); }
    void pollInTheDoorListsOrder();
    void silentControllerAndCloseMidCycle();
    void failedLookupKeepsTheRecord_data() { TestApp::AddEngineRows(); }
    void failedLookupKeepsTheRecord();
    void sameSwipeTwiceAndCopiedCounts_data() { TestApp::AddEngineRows(); }
    void sameSwipeTwiceAndCopiedCounts();
    void bothDoorsFollowAnEmptying_data();
    void bothDoorsFollowAnEmptying();

private:
    QString Picture(const char *name, int width, int height);
    void AddDoors(const QString &macId, const QString &serial, int portIndex);

    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_played;
    std::unique_ptr<WavePlayer> m_previousPlayer;
};

void TestMaps::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", "20=111111");
    m_sim = std::make_unique<Simulator>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_played.clear();
    m_previousPlayer = SetWavePlayer(std::make_unique<RecordingPlayer>(&m_played));
}

void TestMaps::cleanup()
{
    m_sim.reset();
    SetWavePlayer(std::move(m_previousPlayer));
    m_app.reset();
    SetVisibleDoors(QString());
    gShowAlarm = true;
}

QString TestMaps::Picture(const char *name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(220, 230, 240));
    const QString path = m_dir->filePath(QLatin1String(name));
    if (!image.save(path))
        return QString();
    return path;
}

void TestMaps::AddDoors(const QString &macId, const QString &serial, int portIndex)
{
    AddDoorController(macId, serial, "TCP/IP", QStringLiteral("127.0.0.%1").arg(2 + portIndex), QString::number(MapPort(portIndex)));
}

void TestMaps::mapDialog()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    const QString plan = Picture("plan.png", 200, 100);
    QVERIFY(!plan.isEmpty());
    struct Case {
        QString name, file, message;
    };
    // Each refusal writes nothing and names what is missing.
    const Case refusals[] = {{"  ", plan, "MapNameNeed"},
                             {"Hall", " ", "MapSele"},
                             {"Hall", m_dir->filePath("none.png"), "MapFileNotExist"},
                             {"Hall", " " + plan, "MapFileNotExist"}};
    for (const Case &c : refusals) {
        frmMacMapAdd dialog;
        dialog.findChild<QLineEdit *>("txtMapName")->setText(c.name);
        dialog.findChild<QLineEdit *>("txtMapFile")->setText(c.file);
        app.ui().clear();
        dialog.findChild<QPushButton *>("cmdSave")->click();
        QCOMPARE(app.ui().lastText(), Lang("frmMacMapAdd", c.message.toLatin1().constData()));
        QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(CountRows("select count(*) from MJ_MacMap"), 0);
    // A new map: the database numbers it; blanks around the name and path go.
    {
        frmMacMapAdd dialog;
        dialog.iMapId = 0;
        dialog.findChild<QLineEdit *>("txtMapName")->setText(" O'Brien Hall ");
        dialog.findChild<QLineEdit *>("txtMapFile")->setText(plan + "  ");
        QFile::copy(plan, plan + "  ");  // the path as typed names a file
        dialog.findChild<QPushButton *>("cmdSave")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    std::optional<MapRow> map = MapStore::FindMap("O'Brien Hall");
    QVERIFY(map);
    QVERIFY(map->id > 0);
    QCOMPARE(map->file, plan);
    // A change keeps the id; a map gone meanwhile is not brought back.
    {
        frmMacMapAdd dialog;
        dialog.iMapId = map->id;
        dialog.SetTexts("Hall 2", plan);
        dialog.findChild<QPushButton *>("cmdSave")->click();
    }
    QCOMPARE(MapStore::FindMap("Hall 2")->id, map->id);
    ExecuteSql("delete from MJ_MacMap");
    {
        frmMacMapAdd dialog;
        dialog.iMapId = map->id;
        dialog.SetTexts("Hall 3", plan);
        dialog.findChild<QPushButton *>("cmdSave")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(CountRows("select count(*) from MJ_MacMap"), 0);
    // The file chooser puts its choice in; a cancelled one keeps the path.
    frmMacMapAdd dialog;
    dialog.findChild<QLineEdit *>("txtMapFile")->setText("kept");
    dialog.findChild<QPushButton *>("cmdFindFile")->click();
    QCOMPARE(dialog.findChild<QLineEdit *>("txtMapFile")->text(), QStringLiteral("kept"));
    app.ui().files.push_back(plan);
    dialog.findChild<QPushButton *>("cmdFindFile")->click();
    QCOMPARE(dialog.findChild<QLineEdit *>("txtMapFile")->text(), plan);
}

void TestMaps::doorChooser()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    AddDoors("M0001", "0400001", 0);
    AddDoors("M0002", "0200002", 1);
    // Two doors of one name stay apart; a door outside the operator's list is left alone.
    ExecuteSql("update MJ_DoorInfo set vDoorName='Gate' where cDoorId in ('M0001-1','M0001-2')");
    const int hall = AddMap("Hall", Picture("hall.png", 300, 200));
    PlaceDoor("M0001-3", hall, 450, 300);
    PlaceDoor("M0002-2", hall, 15, 15);
    QCOMPARE(GetDoorId(" Gate "), QStringLiteral("M0001-2"));
    QCOMPARE(GetDoorId("nobody"), QString());
    SetVisibleDoors("M0001-1/M0001-2/M0001-3/M0001-4/M0002-1");
    frmMacMapDoor chooser;
    chooser.iMapId = hall;
    chooser.Form_Load();
    auto *off = chooser.findChild<QListWidget *>("ListView1");
    auto *on = chooser.findChild<QListWidget *>("ListView2");
    QCOMPARE(on->count(), 1);
    QCOMPARE(on->item(0)->text(), QStringLiteral("M0001-3"));
    QCOMPARE(off->count(), 4);
    // Nothing chosen moves nothing.
    off->clearSelection();
    off->setCurrentItem(nullptr);
    chooser.findChild<QPushButton *>("cmdRight")->click();
    QCOMPARE(on->count(), 1);
    // The first "Gate" (M0001-1) goes on, the on-map door comes off.
    off->setCurrentItem(off->item(0));
    QCOMPARE(off->item(0)->text(), QStringLiteral("Gate"));
    chooser.findChild<QPushButton *>("cmdRight")->click();
    on->setCurrentItem(ItemNamed(on, "M0001-3"));
    chooser.findChild<QPushButton *>("cmdLeft")->click();
    QCOMPARE(CountRows("select count(*) from MJ_MacMapDoor where iMapId=?", {hall}), 2);  // nothing written yet
    chooser.findChild<QPushButton *>("cmdOK")->click();
    QCOMPARE(StoredPlace("M0001-1", hall), QPoint(0, 0));
    QCOMPARE(StoredPlace("M0001-2", hall), QPoint(-99999, -99999));
    QCOMPARE(StoredPlace("M0001-3", hall), QPoint(-99999, -99999));
    QCOMPARE(StoredPlace("M0002-2", hall), QPoint(15, 15));
    // Again: a door already on the map keeps its place.
    ExecuteSql("update MJ_MacMapDoor set iDoorLocationX=90 where cDoorId='M0001-1'");
    frmMacMapDoor again;
    again.iMapId = hall;
    again.Form_Load();
    again.findChild<QPushButton *>("cmdOK")->click();
    QCOMPARE(StoredPlace("M0001-1", hall), QPoint(90, 0));
}

void TestMaps::editorTabsAndDeletion()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "20=111011");  // no delete right
    AddDoors("M0001", "0400001", 0);
    {
        // No map: one empty tab; delete, change and doors do nothing, adding works.
        frmMacMapInfo editor;
        QCOMPARE(editor.Board()->Tabs()->count(), 1);
        QCOMPARE(editor.Board()->CurrentMapName(), QString());
        Trigger(&editor, "cmdDel");
        Trigger(&editor, "cmdEdit");
        Trigger(&editor, "cmdDoorAdd");
        QVERIFY(app.ui().modalNames.empty());
        QVERIFY(app.ui().shown.empty());
        const QString plan = Picture("plan.png", 400, 300);
        app.ui().modalHandlers.push_back([plan](QDialog *d) {
            d->findChild<QLineEdit *>("txtMapName")->setText("Plan");
            d->findChild<QLineEdit *>("txtMapFile")->setText(plan);
            QMetaObject::invokeMethod(d, "cmdSave_Click");
            return d->result();
        });
        Trigger(&editor, "cmdAdd");
        QCOMPARE(editor.Board()->CurrentMapName(), QStringLiteral("Plan"));
    }
    const int plan = MapStore::FindMap("Plan")->id;
    PlaceDoor("M0001-1", plan, 0, 0);
    PlaceDoor("M0001-2", plan, 1500, 750);
    PlaceDoor("M0009-1", plan, 30, 30);  // a door gone from the controllers
    const int missing = AddMap("Cellar", m_dir->filePath("gone.png"));
    PlaceDoor("M0001-3", missing, 0, 0);
    app.ui().clear();
    frmMacMapInfo editor;
    // The missing picture is told once while the maps load; the first map shows with its doors.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Lang("frmMacMapInfo", "MapFileNotExist"));
    QCOMPARE(editor.Board()->Tabs()->count(), 2);
    QCOMPARE(editor.Board()->DoorButtons().size(), 2);
    QCOMPARE(DoorButton(editor.Board(), "M0001-2")->pos(), QPoint(100, 50));
    QCOMPARE(DoorButton(editor.Board(), "M0001-1")->pos(), QPoint(0, 0));
    QCOMPARE(DoorButton(editor.Board(), "M0001-1")->text(), QStringLiteral("M0001-1"));
    // The map without its picture: told again, its button stands all the same.
    editor.Board()->Tabs()->setCurrentIndex(1);
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(editor.Board()->DoorButtons().size(), 1);
    QCOMPARE(editor.Board()->Picture()->size(), QSize(0, 0));
    // Deletion needs the delete right, then a yes.
    app.ui().clear();
    Trigger(&editor, "cmdDel");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText() != Lang("frmMacMapInfo", "DeleAsk"));
    QCOMPARE(CountRows("select count(*) from MJ_MacMap"), 2);
    app.loginAs("op", "20=111111");
    app.ui().answers.push_back(Ui::Answer::No);
    Trigger(&editor, "cmdDel");
    QCOMPARE(app.ui().lastText(), Lang("frmMacMapInfo", "DeleAsk"));
    QCOMPARE(CountRows("select count(*) from MJ_MacMap"), 2);
    editor.Board()->Tabs()->setCurrentIndex(1);
    app.ui().answers.push_back(Ui::Answer::Yes);
    Trigger(&editor, "cmdDel");
    QCOMPARE(CountRows("select count(*) from MJ_MacMap"), 1);
    QCOMPARE(CountRows("select count(*) from MJ_MacMapDoor where iMapId=?", {missing}), 0);
    QCOMPARE(CountRows("select count(*) from MJ_MacMapDoor where iMapId=?", {plan}), 3);
    QCOMPARE(editor.Board()->Tabs()->count(), 1);
    QCOMPARE(editor.Board()->CurrentMapName(), QStringLiteral("Plan"));
}

void TestMaps::editorDrag()
{
    AddDoors("M0001", "0400001", 0);
    const int plan = AddMap("Plan", Picture("plan.png", 400, 300));  // 6000 x 4500 twips
    const int other = AddMap("Other", Picture("other.png", 100, 100));
    PlaceDoor("M0001-1", plan, 1500, 1500);
    PlaceDoor("M0001-1", other, 0, 0);
    PlaceDoor("M0001-2", plan, 300, 300);
    frmMacMapInfo editor;
    editor.show();
    QToolButton *door = DoorButton(editor.Board(), "M0001-1");
    QVERIFY(door);
    const QSize size = door->size() * 15;
    // Pressed and let go without moving: the place is written again, unchanged.
    ExecuteSql("update MJ_MacMapDoor set iDoorLocationX=0 where cDoorId='M0001-1' and iMapId=?", {other});
    QTest::mousePress(door, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(door, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(StoredPlace("M0001-1", plan), QPoint(1500, 1500));
    // Moved 20 px right and 10 up: stored on release, on both maps.
    QTest::mousePress(door, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 0), door->mapToGlobal(QPointF(30, 0)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(door, &move);
    QCOMPARE(StoredPlace("M0001-1", plan), QPoint(1500, 1500));
    QTest::mouseRelease(door, Qt::LeftButton, {}, QPoint(30, 0));
    QCOMPARE(StoredPlace("M0001-1", plan), QPoint(1800, 1350));
    QCOMPARE(StoredPlace("M0001-1", other), QPoint(1800, 1350));
    // Past the right edge: stopped with its right side on the edge, stored, the drag over.
    QTest::mousePress(door, Qt::LeftButton, {}, QPoint(1, 1));
    QMouseEvent far(QEvent::MouseMove, QPointF(500, 1), door->mapToGlobal(QPointF(500, 1)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(door, &far);
    QCOMPARE(StoredPlace("M0001-1", plan), QPoint(6000 - size.width(), 1350));
    QMouseEvent after(QEvent::MouseMove, QPointF(-50, 1), door->mapToGlobal(QPointF(-50, 1)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(door, &after);
    QCOMPARE(MapBoard::TwipsOf(door), QPoint(6000 - size.width(), 1350));
    QTest::mouseRelease(door, Qt::LeftButton, {}, QPoint(-50, 0));
    // Past the left and top edges: a negative place, shown there the next time.
    QToolButton *second = DoorButton(editor.Board(), "M0001-2");
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(40, 40));
    QMouseEvent back(QEvent::MouseMove, QPointF(0, 10), second->mapToGlobal(QPointF(0, 10)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(second, &back);
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(0, 10));
    QCOMPARE(StoredPlace("M0001-2", plan), QPoint(-300, -150));
    frmMacMapInfo reopened;
    QCOMPARE(DoorButton(reopened.Board(), "M0001-2")->pos(), QPoint(-20, -10));
}

void TestMaps::windowZoomScrollAndStates()
{
    AddDoors("M0001", "0400001", 0);
    {
        // No map: the live display does not start.
        frmMacMap window;
        window.StartMapPoll();
        QVERIFY(!window.Polling());
        QVERIFY(window.findChild<QAction *>("cmdReal")->isEnabled());
    }
    // A picture wider than 16-bit twips can hold still scrolls its whole width.
    const int wide = AddMap("Wide", Picture("wide.png", 3000, 1500));
    const int small = AddMap("Small", Picture("small.png", 300, 200));
    PlaceDoor("M0001-1", wide, 1500, 750);
    PlaceDoor("M0001-2", wide, 0, 0);
    PlaceDoor("M0001-4", wide, (3000 - 30) * 15, 750);  // its button reaches past the right edge
    PlaceDoor("M0001-3", small, 0, 0);
    frmMacMap window;
    window.show();
    MapBoard *board = window.Board();
    QCOMPARE(board->Tabs()->count(), 2);
    QCOMPARE(board->Tabs()->tabText(0), QStringLiteral("Wide"));
    QCOMPARE(board->DoorButtons().size(), 3);
    auto *horizontal = window.findChild<QScrollBar *>("XPHScroll201");
    auto *vertical = window.findChild<QScrollBar *>("XPVScroll201");
    const QWidget *view = window.findChild<QAbstractScrollArea *>("Picture1")->viewport();
    horizontal->setValue(2000);
    QCOMPARE(board->Picture()->x(), -2000);
    // At the bars' ends the far edges meet the view's: the last door button's on the right, whole;
    // the picture's at the bottom.
    QToolButton *edge = DoorButton(board, "M0001-4");
    horizontal->setValue(horizontal->maximum());
    QCOMPARE(edge->geometry().right(), view->width() - 1);
    QCOMPARE(edge->visibleRegion().boundingRect(), edge->rect());
    vertical->setValue(vertical->maximum());
    QCOMPARE(board->Picture()->geometry().bottom(), view->height() - 1);
    horizontal->setValue(0);
    vertical->setValue(0);
    // Zoom captions cross: the enlarging button says "ZoomOut".
    QCOMPARE(window.findChild<QAction *>("cmdZoomIn")->text(), Lang("frmMacMap", "ZoomOut"));
    QToolButton *door = DoorButton(board, "M0001-1");
    const QRect before = door->geometry();
    const qreal font = door->font().pointSizeF();
    Trigger(&window, "cmdZoomIn");
    Trigger(&window, "cmdZoomIn");
    QCOMPARE(door->pos(), QPoint(qRound(100 * 1.21), qRound(50 * 1.21)));
    QCOMPARE(door->width(), qRound(73 * 1.21));
    QVERIFY(qAbs(door->font().pointSizeF() - font * 1.21) < 0.01);
    QCOMPARE(board->Picture()->width(), qRound(3000 * 1.21));
    Trigger(&window, "cmdZoomOut");
    Trigger(&window, "cmdZoomOut");
    QCOMPARE(door->geometry(), before);
    QVERIFY(qAbs(door->font().pointSizeF() - font) < 0.01);
    // Another tab: the earlier buttons go before the new map's come; a map smaller than the view
    // does not scroll.
    board->Tabs()->setCurrentIndex(1);
    QCOMPARE(board->DoorButtons().size(), 1);
    QCOMPARE(horizontal->maximum(), 0);
    QCOMPARE(vertical->maximum(), 0);
    QVERIFY(!DoorButton(board, "M0001-1"));
    // Polling: the tabs and the editor wait; the first close stops, the second closes.
    window.StartMapPoll();
    QVERIFY(window.Polling());
    QVERIFY(!board->Tabs()->isEnabled());
    QVERIFY(!window.findChild<QAction *>("cmdEditMap")->isEnabled());
    QVERIFY(!window.findChild<QAction *>("cmdCancel")->isEnabled());
    QVERIFY(window.findChild<QAction *>("cmdZoomIn")->isEnabled());
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(!window.Polling());
    QVERIFY(board->Tabs()->isEnabled());
    // The editor's changes show once it closes.
    m_app->ui().modalHandlers.push_back([](QDialog *) {
        ExecuteSql("update MJ_MacMap set cMapName='Renamed' where cMapName='Small'");
        return int(QDialog::Rejected);
    });
    Trigger(&window, "cmdEditMap");
    QCOMPARE(m_app->ui().modalNames.back(), QStringLiteral("frmMacMapInfo"));
    QCOMPARE(board->Tabs()->tabText(1), QStringLiteral("Renamed"));
    QCOMPARE(board->CurrentMapName(), QStringLiteral("Wide"));
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
}

void TestMaps::livePositioningStatesAndCards()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = m_sim->addUdpController(4, 1, QHostAddress("127.0.0.2"), MapPort(2));
    QVERIFY(ctl);
    AddDoorController("M0001", "0400001", "TCP/IP", "127.0.0.2", QString::number(MapPort(2)));
    ctl->swipe(100 * 65536 + 1, 1);  // stored before the start: never shown
    ctl->doorStates = 0x50;          // "0101": doors 1 and 3 open
    QImage face(20, 24, QImage::Format_RGB32);
    face.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "PNG");
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,photo) values('E1','Ann','Sales','20000002',?)", {png});
    const int plan = AddMap("Plan", Picture("plan.png", 400, 300));
    PlaceDoor("M0001-1", plan, 0, 0);
    PlaceDoor("M0001-2", plan, 1500, 0);
    frmMacMap window;
    MakeQuick(window.Exchange());
    window.show();
    window.StartMapPoll();
    // Both doors positioned after the one stored record, then read from record 2.
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 2, 60000);
    // One count a door to position it (a count alike to one taken lately may be asked again).
    QVERIFY(DataOf(*m_sim, "18").size() >= 2);
    // The slot before the start is read first: the door's first run is checked against it.
    QCOMPARE(DataOf(*m_sim, "20").at(0).left(6), QStringLiteral("000001"));
    QCOMPARE(DataOf(*m_sim, "20").at(1).left(6), QStringLiteral("000002"));
    QTRY_VERIFY_WITH_TIMEOUT(DoorButton(window.Board(), "M0001-2")->property("doorOpen").isValid(), 60000);
    QCOMPARE(DoorButton(window.Board(), "M0001-1")->property("doorOpen").toBool(), true);
    QCOMPARE(DoorButton(window.Board(), "M0001-2")->property("doorOpen").toBool(), false);
    ctl->alarm(1, 145);                     // silent
    ctl->swipe(200 * 65536 + 2, 2, false);  // refused at door 2's reader
    ctl->swipe(200 * 65536 + 2, 1, true);   // Ann let through at door 1
    auto *messages = window.findChild<QTreeWidget *>("txtMessage");
    auto *name = window.findChild<QLineEdit *>("txtName");
    QTRY_VERIFY_WITH_TIMEOUT(name->text() == QLatin1String("Ann"), 60000);
    window.StopMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!window.CycleRunning(), 60000);
    // The refused card once, at its own door (each door reads every record of its controller).
    QCOMPARE(messages->topLevelItemCount(), 1);
    QTreeWidgetItem *entry = messages->topLevelItem(0);
    QCOMPARE(entry->text(0), QStringLiteral("Plan"));
    QCOMPARE(entry->text(1), QStringLiteral("M0001-2"));
    QVERIFY(entry->text(2).startsWith(Lang("frmMacMap", "Tip1") + "[20000002,"));
    QCOMPARE(messages->currentItem(), entry);
    QCOMPARE(window.findChild<QLineEdit *>("txtDepart")->text(), QStringLiteral("Sales"));
    QCOMPARE(window.findChild<QLineEdit *>("txtMapName")->text(), QStringLiteral("Plan"));
    QVERIFY(!window.findChild<QLabel *>("picPhoto")->pixmap().isNull());
    // The refused card sounds once; Ann's entry sounds at each door that read it.
    QCOMPARE(m_played.count("SOUND24.WAV"), 1);
    QVERIFY(m_played.contains("DingDong.wav"));
    QVERIFY(!m_played.contains("SOUND36.WAV"));
    // Nothing is stored.
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 0);
}

void TestMaps::pollInTheDoorListsOrder()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    // Three controllers, each stored and placed on the map after the one that follows it.
    const int plan = AddMap("Plan", Picture("plan.png", 400, 300));
    for (int n = 3; n >= 1; --n) {
        QVERIFY(m_sim->addUdpController(4, n, QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + n)), MapPort(4 + n)));
        AddDoorController(QStringLiteral("M000%1").arg(n), QStringLiteral("040000%1").arg(n), "TCP/IP",
                          QStringLiteral("127.0.0.%1").arg(1 + n), QString::number(MapPort(4 + n)));
        PlaceDoor(QStringLiteral("M000%1-2").arg(n), plan, 1500 * n, 0);
        PlaceDoor(QStringLiteral("M000%1-1").arg(n), plan, 1500 * n, 1500);
    }
    const QStringList listed = {"M0001-1", "M0001-2", "M0002-1", "M0002-2", "M0003-1", "M0003-2"};
    // The map's door list shows them by controller and door; the buttons and the poll follow it.
    frmMacMapDoor chooser;
    chooser.iMapId = plan;
    chooser.Form_Load();
    auto *onMap = chooser.findChild<QListWidget *>("ListView2");
    QStringList chosen;
    for (int i = 0; i < onMap->count(); ++i)
        chosen << onMap->item(i)->data(Qt::UserRole).toString();
    QCOMPARE(chosen, listed);
    frmMacMap window;
    MakeQuick(window.Exchange());
    QStringList buttons;
    for (QToolButton *b : window.Board()->DoorButtons())
        buttons << MapBoard::DoorIdOf(b);
    QCOMPARE(buttons, listed);
    window.show();
    window.StartMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 6, 60000);
    window.StopMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!window.CycleRunning(), 60000);
    QStringList positioned;
    for (const FrameLogEntry &e : m_sim->log())
        if (e.baseCode == QLatin1String("18"))
            positioned << e.controller;
    // Both doors of a controller positioned in turn (the second count, alike to the first just
    // taken, may be asked again as it places a door), controller after controller.
    QStringList order = positioned;
    order.removeDuplicates();
    QCOMPARE(order, (QStringList{"0400001", "0400002", "0400003"}));
    for (const QString &controller : std::as_const(order))
        QVERIFY(positioned.count(controller) >= 2);
    QVERIFY(std::is_sorted(positioned.cbegin(), positioned.cend()));
}

void TestMaps::silentControllerAndCloseMidCycle()
{
    SimController *silent = m_sim->addUdpController(4, 1, QHostAddress("127.0.0.2"), MapPort(3));
    SimController *slow = m_sim->addUdpController(4, 2, QHostAddress("127.0.0.3"), MapPort(4));
    QVERIFY(silent && slow);
    AddDoorController("M0001", "0400001", "TCP/IP", "127.0.0.2", QString::number(MapPort(3)));
    AddDoorController("M0002", "0400002", "TCP/IP", "127.0.0.3", QString::number(MapPort(4)));
    silent->faults.append(SimFault{});  // no reply to anything
    const int plan = AddMap("Plan", Picture("plan.png", 400, 300));
    PlaceDoor("M0001-1", plan, 0, 0);
    PlaceDoor("M0002-1", plan, 1500, 0);
    auto window = new frmMacMap;
    QPointer<frmMacMap> alive(window);
    MakeQuick(window->Exchange());
    window->show();
    window->StartMapPoll();
    // The silent controller skips its own door only.
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 2, 60000);
    for (const FrameLogEntry &e : m_sim->log())
        QVERIFY(e.controller != QLatin1String("0400001") || e.baseCode == QLatin1String("18"));
    // Closed twice while a cycle waits for the slow controller (positioned anew): stopped, then
    // gone once the cycle has returned.
    window->StopMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!window->CycleRunning(), 60000);
    SimFault delay;
    delay.kind = SimFault::Delay;
    delay.delayMs = 150;
    slow->faults.append(delay);
    bool firstClosed = true, stillPolling = true, secondClosed = true, cycleAtSecond = false;
    int closes = 0;
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (e.controller != QLatin1String("0400002") || !alive || closes >= 2)
            return;
        if (closes++ == 0) {
            firstClosed = alive->close();
            stillPolling = alive->Polling();
        } else {
            secondClosed = alive->close();
            cycleAtSecond = alive->CycleRunning();
        }
    });
    window->StartMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(closes >= 2, 60000);
    QVERIFY(!firstClosed);
    QVERIFY(!stillPolling);
    QVERIFY(!secondClosed);
    QVERIFY(cycleAtSecond);
    QTRY_VERIFY_WITH_TIMEOUT(!alive->isVisible(), 60000);
    QVERIFY(!alive->CycleRunning());
    delete window;
}

void TestMaps::failedLookupKeepsTheRecord()
{
    // A card let through while the readers cannot be looked up: the record is not passed over as
    // "not on this map" but read again, and shown once the lookup works.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = m_sim->addUdpController(4, 1, QHostAddress("127.0.0.2"), MapPort(5));
    QVERIFY(ctl);
    AddDoorController("M0001", "0400001", "TCP/IP", "127.0.0.2", QString::number(MapPort(5)));
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values('E1','Ann','Sales','20000002')");
    PlaceDoor("M0001-1", AddMap("Plan", Picture("plan.png", 400, 300)), 0, 0);
    frmMacMap window;
    MakeQuick(window.Exchange());
    window.show();
    window.StartMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 1, 60000);
    ExecuteSql("alter table MJ_ReadInfo rename to MJ_ReadInfoAway");
    QVERIFY(gLastSqlOk);
    ctl->swipe(200 * 65536 + 2, 1, true);
    const int readsBefore = DataOf(*m_sim, "20").size();
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= readsBefore + 4, 60000);
    auto *name = window.findChild<QLineEdit *>("txtName");
    QCOMPARE(name->text(), QString());
    ExecuteSql("alter table MJ_ReadInfoAway rename to MJ_ReadInfo");
    QVERIFY(gLastSqlOk);
    QTRY_VERIFY_WITH_TIMEOUT(name->text() == QLatin1String("Ann"), 60000);
    window.StopMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!window.CycleRunning(), 60000);
    QCOMPARE(m_played.count("DingDong.wav"), 1);
}

void TestMaps::sameSwipeTwiceAndCopiedCounts()
{
    // A card refused twice within a second at door 1: two records alike at two slots, both
    // shown at once. Then the poll is stopped and started again, twice: the counts that position
    // the doors come after copies of the first count (no records), later than any window that
    // remembers an answer: no door shows the records again.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = m_sim->addUdpController(4, 1, QHostAddress("127.0.0.2"), MapPort(20 + int(app.engine())));
    QVERIFY(ctl);
    AddDoorController("M0001", "0400001", "TCP/IP", "127.0.0.2", QString::number(MapPort(20 + int(app.engine()))));
    ctl->freezeClock(QDateTime::currentDateTime());
    int counts = 0, firstCount = 0;
    connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
        if (e.baseCode == QLatin1String("18") && ++counts == 1)
            firstCount = ctl->requestsTaken + 1;
        else if (e.baseCode == QLatin1String("18") && firstCount > 0 && ctl->requestsTaken >= firstCount + 4)
            DeviceClock::advance(600000);
    });
    const int plan = AddMap("Plan", Picture("plan.png", 400, 300));
    PlaceDoor("M0001-1", plan, 0, 0);
    PlaceDoor("M0001-2", plan, 1500, 0);
    frmMacMap window;
    MakeQuick(window.Exchange());
    // Waits of 10 s a send: however busy the machine, a read is answered within its first send.
    window.Exchange().Device().setTcpWait(10000);
    window.show();
    window.StartMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 2, 60000);
    ctl->swipe(200 * 65536 + 2, 1, false);
    ctl->swipe(200 * 65536 + 2, 1, false);
    auto *messages = window.findChild<QTreeWidget *>("txtMessage");
    // A read refused three times would hold the second record 30 s: far past what a busy
    // machine takes to show it.
    QTRY_COMPARE_WITH_TIMEOUT(messages->topLevelItemCount(), 2, 15000);
    for (int start = 0; start < 2; ++start) {
        window.StopMapPoll();
        QTRY_VERIFY_WITH_TIMEOUT(!window.CycleRunning(), 60000);
        const int readsBefore = DataOf(*m_sim, "20").size();
        // Before the answers to both doors' counts (a read between them).
        SimStep copy;
        copy.atRequest = ctl->requestsTaken + 1;
        copy.copyOfAnswer = firstCount;
        copy.copyRequests = 3;
        ctl->steps << copy;
        window.StartMapPoll();
        QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= readsBefore + 2 * DoorPollStep::kIdleReadsPerCount, 60000);
    }
    window.StopMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!window.CycleRunning(), 60000);
    QCOMPARE(messages->topLevelItemCount(), 2);
    QCOMPARE(m_played.count("SOUND24.WAV"), 2);
}

namespace {
enum class Emptying { BothWaiting, AtTheThirdRead, BeforeTheFirstRead };
} // namespace

void TestMaps::bothDoorsFollowAnEmptying_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("when");
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        QTest::addRow("%s, both doors waiting", engineName) << engine << int(Emptying::BothWaiting);
        QTest::addRow("%s, right after door 1 read door 2's card", engineName) << engine << int(Emptying::AtTheThirdRead);
        QTest::addRow("%s, before the first read of the start slot", engineName) << engine << int(Emptying::BeforeTheFirstRead);
    }
}

void TestMaps::bothDoorsFollowAnEmptying()
{
    // Both doors of one controller on the map wait past three refused cards when the controller
    // is emptied and refilled with six more (another workstation's collection and new swipes),
    // or it is so right after door 1 read the third card (door 2's), before door 2 read it, or,
    // the three cards there before the doors start, as door 2 first reads its start slot (door 1
    // found it empty just before).
    // The first door polled finds it; the other reads the refilled slots from the first as well:
    // each card read after the start shows once, at the door of its reader, the two doors' cards alike.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, when);
    const quint16 port = MapPort(24 + 2 * when + int(app.engine()));
    SimController *ctl = m_sim->addUdpController(4, 1, QHostAddress("127.0.0.2"), port);
    QVERIFY(ctl);
    AddDoorController("M0001", "0400001", "TCP/IP", "127.0.0.2", QString::number(port));
    const int plan = AddMap("Plan", Picture("plan.png", 400, 300));
    PlaceDoor("M0001-1", plan, 0, 0);
    PlaceDoor("M0001-2", plan, 1500, 0);
    const auto swipe = [ctl](int n) { ctl->swipe(200 * 65536 + quint32(n), 1 + n % 2, false); };
    const auto emptyAndRefill = [&] {
        ctl->emptyByOtherClient();
        for (int n = 4; n <= 9; ++n)
            swipe(n);
    };
    bool emptied = false;
    if (when == int(Emptying::AtTheThirdRead)) {
        connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
            if (!emptied && e.baseCode == QLatin1String("20") && e.dataHex.startsWith(QLatin1String("000003")) && ctl->records.size() == 3) {
                emptied = true;
                emptyAndRefill();
            }
        });
    }
    const bool heldBefore = when == int(Emptying::BeforeTheFirstRead);
    if (heldBefore) {
        for (int n = 1; n <= 3; ++n)
            swipe(n);
        connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
            if (!emptied && e.baseCode == QLatin1String("20") && e.dataHex.startsWith(QLatin1String("000004"))
                && ReadsOfSlot(*m_sim, 4) == 1) {
                emptied = true;
                emptyAndRefill();
            }
        });
    }
    frmMacMap window;
    MakeQuick(window.Exchange());
    window.show();
    window.StartMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 2, 60000);
    if (!heldBefore) {
        for (int n = 1; n <= 3; ++n)
            swipe(n);
    }
    auto *messages = window.findChild<QTreeWidget *>("txtMessage");
    if (when == int(Emptying::BothWaiting)) {
        // Both doors wait at the fourth slot.
        QTRY_VERIFY_WITH_TIMEOUT(messages->topLevelItemCount() == 3 && ReadsOfSlot(*m_sim, 4) >= 2, 60000);
        emptyAndRefill();
    }
    QTRY_VERIFY_WITH_TIMEOUT(ctl->records.size() == 6, 60000);
    // Both doors wait past the new records.
    QTRY_VERIFY_WITH_TIMEOUT(ReadsOfSlot(*m_sim, 7) >= 4, 60000);
    window.StopMapPoll();
    QTRY_VERIFY_WITH_TIMEOUT(!window.CycleRunning(), 60000);
    QStringList shown;
    for (int i = 0; i < messages->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *entry = messages->topLevelItem(i);
        const QString text = entry->text(2);
        const int card = text.mid(text.lastIndexOf(QLatin1Char('[')) + 1, 8).toInt() % 100000;
        shown << QStringLiteral("%1 at %2").arg(card).arg(entry->text(1));
    }
    shown.sort();
    QStringList expected;
    for (int n = heldBefore ? 4 : 1; n <= 9; ++n)
        expected << QStringLiteral("%1 at M0001-%2").arg(n).arg(1 + n % 2);
    QCOMPARE(shown, expected);
}

QTEST_MAIN(TestMaps)
#include "tst_maps.moc"
