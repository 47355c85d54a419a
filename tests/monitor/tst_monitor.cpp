// The live monitor against the simulator: its states (start, stop, a close while polling), the
// door list's order and pictures before a read, the hold choices and photo sizes; positioning
// from the record count; records of two polled doors of one controller stored and shown once,
// also with stray copies of earlier replies; a controller emptied, or emptied and refilled past a
// door (after its check of the slot before, before it, or between the reads of two doors); a
// copied count at a new start; door states by controller type; event, refused and passed card display with their
// sounds (with and without a hold time), pictures and holds.
#include "MonitorFixture.h"
#include "ServerAdmin.h"

#include "ProgramWindows.h"
#include "core/ConnectionKeeper.h"
#include "core/DoorPictures.h"
#include "core/Settings.h"
#include "devicelib/SerialPortMap.h"
#include "shell/frmMDI.h"
#include "core/WavePlayer.h"
#include "devicelib/DeviceClock.h"
#include "monitor/frmMacReal.h"
#include "records/DoorPollStep.h"
#include "records/LivePoll.h"
#include "records/LiveStore.h"
#include "shell/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <optional>

namespace {
// Keeps the names of the files played.
class RecordingPlayer : public WavePlayer {
public:
    explicit RecordingPlayer(QStringList *played, bool device = true) : m_played(played), m_device(device) {}
    void Play(const QString &file) override { m_played->append(QFileInfo(file).fileName()); }
    void Stop() override {}
    bool HasDevice() const override { return m_device; }
private:
    QStringList *m_played;
    bool m_device;
};

} // namespace

// A live window that yields twice before it adds a batch's first row, each time long after
// the last yield and longer than a read waits to be sent: at the first yield the reads made
// since are due to be stored, at the second that batch is stored (each batch is stored as it is
// sent). It keeps the record slots in the order it showed them.
class YieldingLiveWindow : public LivePoll::Client {
public:
    YieldingLiveWindow(const QString &doorId, const Simulator &sim) : m_doorId(doorId), m_sim(sim) {}
    QWidget window;
    CloseDeferral deferral{&window};
    LivePoll poll{&window, *this, deferral};
    QList<int> shown;
    int showings = 0;
    int showingsWithReadsPast = 0;  // reads past the batch were made before it showed
    bool polling = true;

    bool Polling() const override { return polling; }
    int DoorCount() const override { return 1; }
    bool DoorAt(int, QString *doorId, QString *doorName) const override
    {
        *doorId = *doorName = m_doorId;
        return true;
    }
    bool Show(const QList<LiveRead> &reads) override
    {
        bool first = true;
        for (const LiveRead &r : reads) {
            if (r.record.isEmpty())
                continue;
            if (first) {
                first = false;
                ++showings;
                if (LastSlotAsked() > reads.last().index)
                    ++showingsWithReadsPast;
                for (int i = 0; i < 2; ++i) {
                    QThread::msleep(kPastSendingMs);
                    if (!poll.YieldIfDue())
                        return false;
                }
            }
            shown << r.index;
        }
        return true;
    }
    void StoreFailed(const QString &error) override { qWarning("store failed: %s", qPrintable(error)); }
    void StoreRecovered() override {}

private:
    // Past the longest a read waits before it is sent to be stored (a fifth of a second).
    static constexpr int kPastSendingMs = 250;
    int LastSlotAsked() const
    {
        int last = 0;
        for (const QString &data : DataOf(m_sim, "20"))
            last = qMax(last, data.left(6).toInt(nullptr, 16));
        return last;
    }
    QString m_doorId;
    const Simulator &m_sim;
};

class TestMonitor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowStates_data() { TestApp::AddEngineRows(); }
    void windowStates();
    void photoSizes();
    void positioning_data();
    void positioning();
    void twoDoorsOneControllerStoredAndShownOnce_data() { TestApp::AddEngineRows(); }
    void twoDoorsOneControllerStoredAndShownOnce();
    void failedStoreShowsNothingAndReadsAgain_data() { TestApp::AddEngineRows(); }
    void failedStoreShowsNothingAndReadsAgain();
    void refusedBatchDropsTheReadsPastIt_data() { TestApp::AddEngineRows(); }
    void refusedBatchDropsTheReadsPastIt();
    void emptiedControllerReadFromTheFirst_data();
    void emptiedControllerReadFromTheFirst();
    void lostConnectionOpenedAgainBeforeAPass_data() { TestApp::AddEngineRows(); }
    void lostConnectionOpenedAgainBeforeAPass();
    void stoppedMonitorStoresABatchCutOff();
    void doorStatesByType_data();
    void doorStatesByType();
    void eventsRefusedAndPassedCards();
    void closeWhilePolling();
    void holdPausesAtTheDoorShown();
    void silentControllerAskedAgainLater();
    void storedOverEveryConnection_data();
    void storedOverEveryConnection();
    void staleRepliesTakeNoSlot_data();
    void staleRepliesTakeNoSlot();
    void strayCopiesAtTwoDoors_data();
    void strayCopiesAtTwoDoors();
    void emptiedAndRefilledPastTheDoor_data() { TestApp::AddEngineRows(); }
    void emptiedAndRefilledPastTheDoor();
    void copiedCountAtANewStart_data();
    void copiedCountAtANewStart();
    void sameSwipeTwiceAtBothDoors_data();
    void sameSwipeTwiceAtBothDoors();
    void refilledWhileDoorsRead_data();
    void refilledWhileDoorsRead();
    void lineOnceWhenAnEmptyingFollowsAQueuedRead_data() { TestApp::AddEngineRows(); }
    void lineOnceWhenAnEmptyingFollowsAQueuedRead();
    void rowsShowInTheOrderRead_data() { TestApp::AddEngineRows(); }
    void rowsShowInTheOrderRead();
    void soundsPlayWithAHoldTime();
    void closedFromTheMainWindow();
    void soundSettingsTellNoDevice();

private:
    frmMacReal *Open();
    SimController *AddSiteController(int portIndex, int type = 4, int number = 12);
    // Controller M0012 (four doors) on a serial line as COM3, or over UDP at its own port.
    SimController *AddController12(bool serialLine, int portIndex);
    QListWidget *List() { return m_window->findChild<QListWidget *>("ListView"); }
    CoolGrid *Grid(int i) { return m_window->findChild<CoolGrid *>(QStringLiteral("CoolGrid_%1").arg(i)); }
    // Polls in the given mode until `done` holds or `limitMs` pass; then stops.
    // `positioned` runs once every chosen door has been read once (records added then come after
    // the doors' start index).
    bool PollUntil(bool storing, const std::function<bool()> &done, const std::function<void()> &positioned = {},
                   int limitMs = 60000);

    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmMacReal> m_window;
    QStringList m_played;
    std::unique_ptr<WavePlayer> m_previousPlayer;
};

void TestMonitor::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", "16=111111");
    m_sim = std::make_unique<Simulator>();
    m_played.clear();
    m_previousPlayer = SetWavePlayer(std::make_unique<RecordingPlayer>(&m_played));
}

void TestMonitor::cleanup()
{
    m_window.reset();
    m_sim.reset();
    SetWavePlayer(std::move(m_previousPlayer));
    m_app.reset();
    gShowAlarm = true;
    SetVisibleDoors(QString());
    SerialPortMap::setDevicePath(3, QString());
}

void TestMonitor::soundSettingsTellNoDevice()
{
    // The sound settings say so when the workstation has no sound device, and only then.
    for (bool device : {true, false}) {
        SetWavePlayer(std::make_unique<RecordingPlayer>(&m_played, device));
        frmMacReal *w = Open();
        auto *note = w->findChild<QLabel *>("lblNoSoundDevice");
        QVERIFY(note);
        QCOMPARE(note->isVisibleTo(note->parentWidget()), !device);
        QCOMPARE(note->text(), Lang("frmMacReal", "NoSoundDevice"));
        QCOMPARE(note->parentWidget(), w->findChild<QLabel *>("Label5")->parentWidget()->parentWidget());
    }
}

frmMacReal *TestMonitor::Open()
{
    // The window opens on its first area.
    m_window = std::make_unique<frmMacReal>();
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    return m_window.get();
}

SimController *TestMonitor::AddSiteController(int portIndex, int type, int number)
{
    const QString serial = QStringLiteral("%1%2").arg(type, 2, 10, QLatin1Char('0')).arg(number, 5, 10, QLatin1Char('0'));
    const QString ip = QStringLiteral("127.0.0.%1").arg(2 + portIndex);
    SimController *ctl = m_sim->addUdpController(type, number, QHostAddress(ip), MonitorTestPort(1, portIndex));
    const QString id = QStringLiteral("M%1").arg(number, 4, 10, QLatin1Char('0'));
    AddDoorController(id, serial, "TCP/IP", ip, QString::number(MonitorTestPort(1, portIndex)));
    Recordset root = ExecuteSql("select vLayerId from LayerInfo where vUperLayerId=''");
    if (root.Eof())
        AddArea("Site", "");
    ExecuteSql("update LayerDoorInfo set vLayerId='Site'");
    return ctl;
}

SimController *TestMonitor::AddController12(bool serialLine, int portIndex)
{
    if (!serialLine)
        return AddSiteController(portIndex);
    const int line = m_sim->addSerialLine();
    if (line < 0)
        return nullptr;
    SimController *ctl = m_sim->addSerialController(line, 4, 12);
    SerialPortMap::setDevicePath(3, m_sim->linePath(line));
    AddDoorController("M0012", "0400012", "RS232/485", "", "COM3");
    AddArea("Site", "");
    ExecuteSql("update LayerDoorInfo set vLayerId='Site'");
    return ctl;
}

namespace {

// A row an engine and line (UDP, serial), each with a controller address of its own from `firstPort`;
// with a `column`, those rows for each of its `values`.
void AddEngineAndLineRows(int firstPort, const char *column = nullptr, const QList<int> &values = {0})
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("serialLine");
    QTest::addColumn<int>("portIndex");
    if (column)
        QTest::addColumn<int>(column);
    int port = firstPort;
    for (const int value : values) {
        for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
            for (const bool serial : {false, true}) {
                const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
                QTestData &row = column ? QTest::addRow("%s, %s, %s %d", engineName, serial ? "serial" : "udp", column, value)
                                        : QTest::addRow("%s, %s", engineName, serial ? "serial" : "udp");
                row << engine << serial << port++;
                if (column)
                    row << value;
            }
        }
    }
}
} // namespace

bool TestMonitor::PollUntil(bool storing, const std::function<bool()> &done, const std::function<void()> &positioned, int limitMs)
{
    return PollMonitorUntil(*m_window, *m_sim, storing, done, positioned, limitMs);
}

void TestMonitor::windowStates()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    {
        frmMacReal empty;
        QCOMPARE(app.ui().lastText(), Lang("frmMacReal", "LayerInfoSetFirst"));
        auto *seconds = empty.findChild<QComboBox *>("cmbSeconds");
        QCOMPARE(seconds->count(), 301);
        QCOMPARE(seconds->itemText(300), QStringLiteral("300"));
        QCOMPARE(seconds->currentText(), QStringLiteral("0"));
        QVERIFY(!seconds->isEditable());
        // Nothing listed: start changes nothing.
        empty.StartMacReal();
        QVERIFY(!empty.Polling());
        QVERIFY(empty.findChild<QAction *>("cmdStart")->isEnabled());
        QVERIFY(!empty.findChild<QAction *>("cmdStop")->isEnabled());
    }
    AddDoorController("M0002", "0200002");
    AddDoorController("M0001", "0100001");
    AddArea("Site", "");
    ExecuteSql("update LayerDoorInfo set vLayerId='Site'");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Z' where cDoorId='M0001-1'");
    frmMacReal *w = Open();
    // Every listed door is chosen; by name descending, then by controller.
    QCOMPARE(ListedDoors(List()), (QStringList{"M0001-1", "M0002-2", "M0002-1"}));
    QCOMPARE(List()->selectedItems().size(), 3);
    // Before any read a door's state is unknown: the door picture, as on the map, not the open door.
    for (int i = 0; i < List()->count(); ++i) {
        QCOMPARE(DoorIconOf(List()->item(i)), DoorIcon::Door);
        QCOMPARE(List()->item(i)->icon().pixmap(32, 32).toImage(), QIcon(QPixmap(DoorPictureFile(false))).pixmap(32, 32).toImage());
    }
    w->findChild<QAction *>("cmdSort")->trigger();
    QCOMPARE(ListedDoors(List()), (QStringList{"M0001-1", "M0002-1", "M0002-2"}));
    w->findChild<QAction *>("cmdSort")->trigger();
    QCOMPARE(ListedDoors(List()), (QStringList{"M0001-1", "M0002-2", "M0002-1"}));
    // One state row a controller.
    QCOMPARE(Grid(2)->Rows(), 3);
    QCOMPARE(Grid(2)->TextMatrix(1, 1), QStringLiteral("M0001"));
    QCOMPARE(Grid(2)->HeaderTexts().mid(2, 4).join(QString()).remove(QRegularExpression("[^1-4]")).left(4), QStringLiteral("1234"));
    w->findChild<QAction *>("cmdDeleAll")->trigger();
    QCOMPARE(List()->selectedItems().size(), 0);
    w->findChild<QAction *>("cmdSeleAll")->trigger();
    w->findChild<QAction *>("cmdStart")->trigger();
    QVERIFY(w->findChild<QTimer *>("Timer1")->isActive());
    QCOMPARE(w->findChild<QTimer *>("Timer1")->interval(), 10);
    QVERIFY(!w->findChild<QAction *>("cmdStart")->isEnabled());
    QVERIFY(!w->findChild<QAction *>("cmdReal")->isEnabled());
    QVERIFY(w->findChild<QAction *>("cmdStop")->isEnabled());
    QVERIFY(!List()->isEnabled());
    w->findChild<QAction *>("cmdStop")->trigger();
    QVERIFY(!w->Polling());
    QVERIFY(List()->isEnabled());
    w->findChild<QAction *>("cmdReal")->trigger();
    QVERIFY(w->findChild<QTimer *>("Timer2")->isActive());
    // A close while polling stops and keeps the window; the next one closes it.
    w->show();
    QVERIFY(!w->close());
    QVERIFY(!w->Polling());
    QVERIFY(w->isVisible());
    QVERIFY(w->close());
}

void TestMonitor::photoSizes()
{
    frmMacReal *w = Open();
    auto *width = w->findChild<QLineEdit *>("txtBigPhotoWith");
    auto *height = w->findChild<QLineEdit *>("txtBigPhotoHeight");
    auto *font = w->findChild<QLineEdit *>("txtBigPhotoFontSize");
    const QString stored = ReadSetting("BigPhoto", "BigPhotoWith");
    QCOMPARE(width->text(), stored);
    m_app->ui().clear();
    width->setText("4000");
    height->setText("5000");
    font->setText("big");
    w->findChild<QPushButton *>("cmdSaveBigPhoto")->click();
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacReal", "ErrTip1"));
    QCOMPARE(m_app->ui().shown.back().title, Lang("Public", "Error"));
    QCOMPARE(ReadSetting("BigPhoto", "BigPhotoWith"), stored);
    w->findChild<QPushButton *>("cmdFullWindow")->click();
    QVERIFY(!w->isBigPhoto);
    QCOMPARE(m_app->ui().shown.size(), size_t(2));
    font->setText("24");
    w->findChild<QPushButton *>("cmdSaveBigPhoto")->click();
    QCOMPARE(ReadSetting("BigPhoto", "BigPhotoWith"), QStringLiteral("4000"));
    QCOMPARE(ReadSetting("BigPhoto", "BigPhotoFontSize"), QStringLiteral("24"));
    w->findChild<QPushButton *>("cmdFullWindow")->click();
    QVERIFY(w->isBigPhoto);
    QWidget *big = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmMacRealBigPhoto") && top->isVisible())
            big = top;
    QVERIFY(big);
    QCOMPARE(big->findChild<QLabel *>("picBigPhoto")->width(), CoolGrid::TwipsToPixels(4000));
    QCOMPARE(big->findChild<QLineEdit *>("txtBigEmpName")->font().pointSize(), 24);
    QPointer<QWidget> guard(big);
    QTest::keyClick(big, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 60000);
    QVERIFY(!w->isBigPhoto);
    // Reopened and left open while the monitor goes: it no longer reaches the monitor.
    w->findChild<QPushButton *>("cmdFullWindow")->click();
    m_window.reset();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmMacRealBigPhoto"))
            top->close();
}

void TestMonitor::positioning_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("firstRead");
    QTest::newRow("0 records") << 0 << "000001";
    QTest::newRow("1 record") << 1 << "000001";
    QTest::newRow("5 records") << 5 << "000006";
}

void TestMonitor::positioning()
{
    QFETCH(int, records);
    QFETCH(QString, firstRead);
    SimController *ctl = AddSiteController(0);
    QVERIFY(ctl);
    for (int i = 0; i < records; ++i)
        ctl->swipe(500 + i, 1);
    frmMacReal *w = Open();
    SelectDoors(List(), {"M0012-1"});
    Q_UNUSED(w);
    QVERIFY(PollUntil(false, [&] { return DataOf(*m_sim, "20").size() >= 3; }));
    // Positioned once ("18", keyed), then read without the key.
    QCOMPARE(DataOf(*m_sim, "18").size(), 1);
    // Past the first slot, the slot before the start is read first: the door's first run of new
    // records is checked against it.
    const QStringList reads = DataOf(*m_sim, "20");
    const int first = firstRead == QLatin1String("000001") ? 0 : 1;
    if (first > 0)
        QCOMPARE(reads.at(0).left(6), QStringLiteral("%1").arg(records, 6, 16, QLatin1Char('0')));
    QCOMPARE(reads.at(first).left(6), firstRead);
    QCOMPARE(Grid(0)->Rows() > 1, records == 1);
}

void TestMonitor::twoDoorsOneControllerStoredAndShownOnce()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = AddSiteController(1);
    QVERIFY(ctl);
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values('E1','Ann','Sales','10000001')");
    frmMacReal *w = Open();
    SelectDoors(List(), {"M0012-1", "M0012-2"});
    const int linesBefore = DayFileLines();
    QVERIFY(PollUntil(
        true, [&] { return Grid(0)->Rows() > 1 && DataOf(*m_sim, "20").size() >= 8; },
        [&] { ctl->swipe(100 * 65536 + 1, 2); }));  // card 100/00001 at reader 2 (door 2)
    QCOMPARE(Grid(0)->Rows(), 2);
    QCOMPARE(Grid(0)->TextMatrix(1, 3), QStringLiteral("M0012-2"));
    QCOMPARE(Grid(0)->TextMatrix(1, 4), Lang("frmMacReal", "Passed"));
    QCOMPARE(Grid(0)->TextMatrix(1, 6), Lang("frmMacReal", "EmployeeInCompany") + "(Ann)");
    QCOMPARE(w->findChild<QLineEdit *>("txtName")->text(), QStringLiteral("Ann"));
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 1);
    QCOMPARE(DayFileLines() - linesBefore, 1);
    QCOMPARE(m_played, QStringList{"DingDong.wav"});  // the reader is an entry
    // A card no employee holds clears the person shown before.
    const auto lastCard = [&] { return Grid(0)->TextMatrix(Grid(0)->Rows() - 1, 1); };
    QVERIFY(PollUntil(true, [&] { return lastCard() == QLatin1String("10000009"); }, [&] { ctl->swipe(100 * 65536 + 9, 2); }));
    QCOMPARE(Grid(0)->TextMatrix(Grid(0)->Rows() - 1, 6), Lang("frmMacReal", "EmployeeTemp"));
    QCOMPARE(w->findChild<QLineEdit *>("txtName")->text(), QString());
}

void TestMonitor::failedStoreShowsNothingAndReadsAgain()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *first = AddSiteController(1, 4, 12);
    SimController *second = AddSiteController(2, 4, 13);
    QVERIFY(first && second);
    for (const char *row : {"('E1','Ann','Sales','10000001')", "('E2','Bo','Sales','10000002')", "('E3','Cy','Sales','10000003')"})
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values") + QLatin1String(row));
    Open();
    SelectDoors(List(), {"M0012-1", "M0013-1"});
    const int linesBefore = DayFileLines();
    bool restored = false;
    int shownWhileFailing = -1;
    QVERIFY(PollUntil(
        true,
        [&] {
            if (!restored && DataOf(*m_sim, "20").size() >= 12) {
                shownWhileFailing = Grid(0)->Rows() - 1;
                ExecuteSql("alter table MJ_MacRecordAway rename to MJ_MacRecord");
                restored = true;
            }
            return restored && Grid(0)->Rows() >= 7;
        },
        [&] {
            // The records of both controllers come while their table cannot take them; the
            // doors read on past a record waiting to be stored, and again from it when it fails.
            ExecuteSql("alter table MJ_MacRecord rename to MJ_MacRecordAway");
            for (quint32 r = 1; r <= 3; ++r) {
                first->swipe(100 * 65536 + r, 1);
                second->swipe(100 * 65536 + r, 1);
            }
        }));
    QCOMPARE(shownWhileFailing, 0);
    QCOMPARE(Grid(0)->Rows(), 7);
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 6);
    // Read again at every pass while refused, each record has its one line in the day's file.
    QCOMPARE(DayFileLines() - linesBefore, 6);
}

void TestMonitor::refusedBatchDropsTheReadsPastIt()
{
    // A connection of the test's own holds the record table while the monitor stores the first
    // swipe, so that the door reads two more past it; then the batch is refused. The door reads
    // again from the first swipe, and once the table takes rows again all three are stored and
    // shown once.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    SimController *ctl = AddSiteController(1);
    QVERIFY(ctl);
    for (const char *row : {"('E1','Ann','Sales','10000001')", "('E2','Bo','Sales','10000002')", "('E3','Cy','Sales','10000003')"})
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values") + QLatin1String(row));
    const QString holderName = QStringLiteral("refusedBatchHolder");
    QSqlDatabase::cloneDatabase(SharedDb(), holderName).open();
    const auto holder = [&](const QStringList &statements) {
        QSqlQuery q(QSqlDatabase::database(holderName, false));
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    };
    const QStringList hold = server ? QStringList{"BEGIN", "LOCK TABLE MJ_MacRecord IN EXCLUSIVE MODE"} : QStringList{"BEGIN IMMEDIATE"};
    const QString refuse = server ? QStringLiteral("ALTER TABLE MJ_MacRecord ADD CONSTRAINT refused CHECK (false) NOT VALID")
                                  : QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON MJ_MacRecord BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString allow = server ? QStringLiteral("ALTER TABLE MJ_MacRecord DROP CONSTRAINT refused") : QStringLiteral("DROP TRIGGER refused");
    const auto readsOf = [&](int slot) {
        const QStringList reads = DataOf(*m_sim, "20");
        const QString at = QStringLiteral("%1").arg(slot, 6, 16, QLatin1Char('0')).toUpper();
        return int(std::count_if(reads.begin(), reads.end(), [&](const QString &d) { return d.startsWith(at); }));
    };
    Open();
    SelectDoors(List(), {"M0012-1"});
    const int linesBefore = DayFileLines();
    int stage = 0, firstReads = 0, shownWhileRefused = -1;
    const bool done = PollUntil(
        true,
        [&] {
            if (stage == 0 && readsOf(2) >= 2) {
                // The first swipe waits to be stored: two more come, and the door reads past them.
                ctl->swipe(100 * 65536 + 2, 1);
                ctl->swipe(100 * 65536 + 3, 1);
                stage = 1;
            } else if (stage == 1 && readsOf(4) >= 2) {
                firstReads = readsOf(1);
                holder({refuse, QStringLiteral("COMMIT")});
                stage = 2;
            } else if (stage == 2 && readsOf(1) > firstReads && readsOf(4) >= 3) {
                // Refused: read again from the first swipe, on past the third; nothing shown.
                shownWhileRefused = Grid(0)->Rows() - 1;
                holder({allow});
                stage = 3;
            }
            return stage == 3 && Grid(0)->Rows() >= 4 && CountRows("select count(*) from MJ_MacRecord") == 3;
        },
        [&] {
            holder(hold);
            ctl->swipe(100 * 65536 + 1, 1);
        });
    if (stage < 2)
        QSqlQuery(QSqlDatabase::database(holderName, false)).exec(QStringLiteral("ROLLBACK"));  // the monitor's store waits no more
    QSqlDatabase::removeDatabase(holderName);
    QVERIFY2(done, qPrintable(QStringLiteral("stage %1").arg(stage)));
    QCOMPARE(shownWhileRefused, 0);
    QCOMPARE(Grid(0)->Rows(), 4);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(Grid(0)->TextMatrix(row, 6), Lang("frmMacReal", "EmployeeInCompany") + QStringLiteral("(%1)").arg(QStringList{"Ann", "Bo", "Cy"}.at(row - 1)));
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 3);
    QCOMPARE(DayFileLines() - linesBefore, 3);
}

void TestMonitor::emptiedControllerReadFromTheFirst_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("reset");  // the record memory reset, else emptied by another workstation
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine ? ", postgres" : ", sqlite";
        QTest::newRow(qPrintable(QStringLiteral("emptied by another workstation") + name)) << engine << false;
        QTest::newRow(qPrintable(QStringLiteral("record memory reset") + name)) << engine << true;
    }
}

void TestMonitor::emptiedControllerReadFromTheFirst()
{
    // The door reads at slot 6 (5 records held); the controller is emptied and two records
    // arrive at slots 1 and 2: the monitor reads, shows and stores both.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, reset);
    SimController *ctl = AddSiteController(1);
    QVERIFY(ctl);
    for (int i = 0; i < 5; ++i)
        ctl->swipe(100 * 65536 + 50 + i, 1);
    Open();
    SelectDoors(List(), {"M0012-1"});
    QVERIFY(PollUntil(
        true, [&] { return CountRows("select count(*) from MJ_MacRecord") + CountRows("select count(*) from MJ_MacJBRecord") == 2; },
        [&] {
            reset ? ctl->resetRecordMemory() : ctl->emptyByOtherClient();
            ctl->swipe(100 * 65536 + 1, 1);
            ctl->swipe(100 * 65536 + 2, 1);
        }));
    // The slot before the start, then the start slot.
    QCOMPARE(DataOf(*m_sim, "20").first().left(6), QStringLiteral("000005"));
    QCOMPARE(DataOf(*m_sim, "20").at(1).left(6), QStringLiteral("000006"));
    const QStringList reads = DataOf(*m_sim, "20");
    QVERIFY(std::any_of(reads.begin(), reads.end(), [](const QString &d) { return d.startsWith(QLatin1String("000001")); }));
}

void TestMonitor::lostConnectionOpenedAgainBeforeAPass()
{
    // The connection ends while the monitor stores (a server restart; the embedded file's
    // connection closed): the next pass opens it again and the swipe is stored. Then it will not
    // open (the server keeps the database shut, as another workstation's restore does; the file's
    // folder is gone) while the monitor runs on: one line says why and the swipe made meanwhile
    // stays on the controller, to be stored once it opens again.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    std::optional<ServerAdmin> admin;
    if (server) {
        admin.emplace();
        QVERIFY2(admin->open(), qPrintable(admin->error()));
    }
    const QString name = app.serverDatabase();
    const QString file = EmbeddedDatabasePath(gAppPath, gLanguage);
    const auto end = [&] {
        if (server)
            QVERIFY2(admin->EndConnections(name), qPrintable(admin->error()));
        else
            CloseConnection();
    };
    const auto refuse = [&](bool refused) {
        if (server)
            QVERIFY2(admin->AllowConnections(name, !refused), qPrintable(admin->error()));
        else
            QVERIFY(refused ? QFile::rename(file, file + ".away") : QFile::rename(file + ".away", file));
    };
    SimController *ctl = AddSiteController(1);
    QVERIFY(ctl);
    Open();
    SelectDoors(List(), {"M0012-1"});
    // What the window says meanwhile: that a store failed only when one does, not at a restart.
    QStringList said;
    connect(&StatusPanels::Instance(), &StatusPanels::textChanged, this, [&](int panel, const QString &text) {
        if (panel == 2 && !text.isEmpty())
            said << text;
    });
    // A swipe stored first, so that the store has a connection of its own to lose. Generous
    // waits, each ended as soon as the swipe is stored: beside other tests a pass, and the store's
    // own connection opened again, may take seconds.
    QVERIFY(PollUntil(true, [&] { return CountRows("select count(*) from MJ_MacJBRecord") == 1; },
                      [&] { ctl->swipe(100 * 65536 + 3, 1); }));
    QVERIFY(PollUntil(
        true, [&] { return CountRows("select count(*) from MJ_MacJBRecord") == 2; },
        [&] {
            end();
            ctl->swipe(100 * 65536 + 1, 1);
        }));
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('\n'))));
    // The monitor tries again a few seconds after a failed open: a generous wait for the store.
    QString unreachable;
    bool refused = false;
    const bool stored = PollUntil(
        true,
        [&] {
            if (refused && unreachable.isEmpty() && StatusPanelText(2).startsWith(Lang("Public", "DbUnreachable"))) {
                unreachable = StatusPanelText(2);
                refuse(false);
            }
            return !unreachable.isEmpty() && CountRows("select count(*) from MJ_MacJBRecord") == 3 && StatusPanelText(2).isEmpty();
        },
        [&] {
            refuse(true);
            refused = true;
            end();
            ctl->swipe(100 * 65536 + 2, 1);
        });
    if (refused && unreachable.isEmpty())
        refuse(false);
    // Whichever step finds the connection ended first, the monitor's check or a statement.
    const QString reason = server ? EndedForRestoreText() : QFileInfo(file).fileName();
    QVERIFY2(unreachable.startsWith(Lang("Public", "DbUnreachable")) && unreachable.contains(reason), qPrintable(unreachable));
    QVERIFY2(stored, qPrintable(QStringLiteral("%1 stored; %2").arg(CountRows("select count(*) from MJ_MacJBRecord")).arg(said.join(QLatin1Char('\n')))));
    // While it could not be reached the window said that, and no failed store.
    said.removeDuplicates();
    QVERIFY2(said == QStringList{unreachable}, qPrintable(said.join(QLatin1Char('\n'))));
}

// The server ends the store's connection (a restart, a restore) just as the monitor is stopped
// with a swipe read: a stopped monitor reads no door again, so what it read is sent once more
// on a connection opened again, and stored with its one day-file line instead of dropped. Only a
// server ends a connection of the program from outside.
void TestMonitor::stoppedMonitorStoresABatchCutOff()
{
    m_app.reset();
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ServerAdmin admin;
    QVERIFY2(admin.open(), qPrintable(admin.error()));
    SimController *ctl = AddSiteController(1);
    QVERIFY(ctl);
    Open();
    SelectDoors(List(), {"M0012-1"});
    const auto stored = [] {
        EnsureConnection();
        return CountRows("select count(*) from MJ_MacJBRecord");
    };
    // Two swipes stored first, so that the store has a connection of its own to lose (and the
    // next start reads on after them).
    QVERIFY(PollUntil(true, [&] { return stored() == 2; }, [&] {
        ctl->swipe(100 * 65536 + 1, 1);
        ctl->swipe(100 * 65536 + 2, 1);
    }));
    const int linesBefore = DayFileLines();
    // Stopped and cut off while the third swipe's read waits for its reply.
    bool cut = false;
    QObject context;
    connect(m_sim.get(), &Simulator::requestArrived, &context, [&](const FrameLogEntry &e) {
        if (cut || e.baseCode != QLatin1String("20") || !e.dataHex.startsWith(QLatin1String("000003")) || ctl->records.size() < 3)
            return;
        cut = true;
        m_window->StopMacReal();
        QVERIFY2(admin.EndConnections(app.serverDatabase()), qPrintable(admin.error()));
    });
    QVERIFY(PollUntil(true, [&] { return cut; }, [&] { ctl->swipe(100 * 65536 + 3, 1); }));
    QCOMPARE(stored(), 3);
    QCOMPARE(DayFileLines() - linesBefore, 1);
}

void TestMonitor::doorStatesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("icons");  // of doors 1 to type: 2 closed, 3 open
    QTest::newRow("type 04") << 4 << "3232";
    QTest::newRow("type 01") << 1 << "3";
}

void TestMonitor::doorStatesByType()
{
    QFETCH(int, type);
    QFETCH(QString, icons);
    SimController *ctl = AddSiteController(2, type, 7);
    QVERIFY(ctl);
    ctl->doorStates = 0x50;  // bits 4 and 6: "0101"
    frmMacReal *w = Open();
    Q_UNUSED(w);
    // Every door starts with the door picture: wait until each shows its state.
    QVERIFY(PollUntil(false, [&] { return DataOf(*m_sim, "20").size() >= type + 1; }));
    QString seen;
    for (int d = 1; d <= type; ++d)
        seen += QString::number(int(DoorIconOf(FindDoorItem(List(), QStringLiteral("M0007-%1").arg(d)))));
    QCOMPARE(seen, icons);
    // Each shows the picture of its state: the closed or the open door of the program folder.
    for (int d = 1; d <= type; ++d) {
        const bool open = icons.at(d - 1) == QLatin1Char('3');
        const QImage shown = FindDoorItem(List(), QStringLiteral("M0007-%1").arg(d))->icon().pixmap(32, 32).toImage();
        QCOMPARE(shown, QIcon(QPixmap(DoorPictureFile(open))).pixmap(32, 32).toImage());
    }
    QCOMPARE(Grid(2)->TextMatrix(1, 2), Lang("frmMacReal", "DoorOpen") + "[M0007-1]");
    if (type == 4)
        QCOMPARE(Grid(2)->TextMatrix(1, 3), Lang("frmMacReal", "DoorClose") + "[M0007-2]");
    else
        QVERIFY(Grid(2)->TextMatrix(1, 3).isEmpty());
    // An alarm marks its door; the door states that came with it (the same as before) show it
    // closed again.
    if (type == 4) {
        QVERIFY(PollUntil(false, [&] { return Grid(1)->Rows() >= 2; }, [&] { ctl->alarm(2, 141); }));
        QCOMPARE(DoorIconOf(FindDoorItem(List(), QStringLiteral("M0007-2"))), DoorIcon::Closed);
    }
}

void TestMonitor::eventsRefusedAndPassedCards()
{
    SimController *ctl = AddSiteController(3);
    QVERIFY(ctl);
    ctl->doorStates = 0x10;  // door 1 open
    frmMacReal *w = Open();
    SelectDoors(List(), {"M0012-1", "M0012-2"});
    // A photo that cannot be read shows none, and the card goes on.
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,photo) values('E2','Bo','IT','20000002',?)",
               {QByteArray("not a picture")});
    QVERIFY(PollUntil(false, [&] { return Grid(1)->Rows() >= 4 && Grid(0)->Rows() >= 2 && DataOf(*m_sim, "20").size() >= 12; },
                      [&] {
                          ctl->alarm(2, 148);                     // the first reader's door (1) owns events
                          ctl->swipe(200 * 65536 + 2, 2, false);  // refused at reader 2
                          ctl->swipe(200 * 65536 + 2, 1, true);   // passed at reader 1
                          ctl->alarm(1, 144);
                      }));
    const QList<QStringList> alarms = GridRows(Grid(1), 6);
    QCOMPARE(alarms.size(), 3);
    QCOMPARE(alarms.at(0).at(0), QStringLiteral("[M0012]"));
    QCOMPARE(alarms.at(0).at(2), QStringLiteral("M0012-2"));
    QCOMPARE(alarms.at(0).at(5), Lang("Public", "BJFree"));
    QCOMPARE(alarms.at(1).at(0), QStringLiteral("20000002"));
    QCOMPARE(alarms.at(1).at(2), QStringLiteral("M0012-2"));
    QCOMPARE(alarms.at(1).at(3), Lang("frmMacReal", "NotPassed"));
    QCOMPARE(alarms.at(1).at(5), Lang("frmMacReal", "InvalidCard"));
    QCOMPARE(alarms.at(2).at(5), QString());  // 144 has no text, and no sound
    QCOMPARE(GridRows(Grid(0), 6).at(0).at(5), Lang("frmMacReal", "EmployeeInCompany") + "(Bo)");
    QVERIFY(w->findChild<QLabel *>("picPhoto")->pixmap().isNull());
    QCOMPARE(m_played, (QStringList{"SOUND108.WAV", "SOUND24.WAV", "DingDong.wav"}));
    // Each record once: the index moved past all four.
    QCOMPARE(Grid(1)->Rows(), 4);
}

void TestMonitor::closeWhilePolling()
{
    SimController *ctl = AddSiteController(4);
    QVERIFY(ctl);
    ctl->faults.append([] {
        SimFault f;
        f.kind = SimFault::Delay;
        f.delayMs = 150;
        return f;
    }());
    frmMacReal *w = Open();
    SelectDoors(List(), {"M0012-1"});
    w->show();
    // Closed while the cycle waits for the controller: polling stops and the window stays; closed
    // again while that cycle still waits: it goes once the cycle has returned.
    int closes = 0;
    bool firstClosed = true, visibleAfterFirst = false, pollingAfterFirst = true, secondClosed = true, cycleAtSecond = false;
    connect(m_sim.get(), &Simulator::frameLogged, this, [&] {
        if (closes == 0) {
            firstClosed = w->close();
            visibleAfterFirst = w->isVisible();
            pollingAfterFirst = w->Polling();
        } else if (closes == 1) {
            secondClosed = w->close();
            cycleAtSecond = w->CycleRunning();
        }
        ++closes;
    });
    w->StartMacReal();
    QTRY_VERIFY_WITH_TIMEOUT(closes >= 2, 60000);
    QVERIFY(!firstClosed);
    QVERIFY(visibleAfterFirst);
    QVERIFY(!pollingAfterFirst);
    QVERIFY(!secondClosed);
    QVERIFY(cycleAtSecond);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000);
    const int sent = m_sim->log().size();
    QTest::qWait(200);
    QCOMPARE(m_sim->log().size(), sent);
    QCOMPARE(closes, 2);
}

void TestMonitor::holdPausesAtTheDoorShown()
{
    SimController *controllers[2] = {AddSiteController(6, 1, 21), AddSiteController(7, 1, 22)};
    QVERIFY(controllers[0] && controllers[1]);
    Open();
    SelectDoors(List(), {"M0021-1", "M0022-1"});
    m_window->findChild<QComboBox *>("cmbSeconds")->setCurrentIndex(1);
    // A refused card turns the picture of the door listed first: the pass holds a second right
    // there, before the other door is read.
    const bool firstIs21 = DoorIdOf(List()->item(0)) == QLatin1String("M0021-1");
    SimController *first = controllers[firstIs21 ? 0 : 1];
    const QString other = firstIs21 ? QStringLiteral("0100022") : QStringLiteral("0100021");
    QElapsedTimer clock;
    clock.start();
    qint64 shownAt = -1, nextAt = -1;
    QString nextTo;
    connect(Grid(1)->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (shownAt < 0)
            shownAt = clock.elapsed();
    });
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &entry) {
        if (shownAt >= 0 && nextAt < 0) {
            nextAt = clock.elapsed();
            nextTo = entry.controller;
        }
    });
    QVERIFY(PollUntil(false, [&] { return nextAt >= 0; }, [&] { first->swipe(300 * 65536 + 1, 1, false); }));
    QCOMPARE(nextTo, other);
    QVERIFY2(nextAt - shownAt >= 900, qPrintable(QString::number(nextAt - shownAt)));
}

void TestMonitor::silentControllerAskedAgainLater()
{
    SimController *silent = AddSiteController(8, 1, 31);
    SimController *working = AddSiteController(9, 1, 32);
    QVERIFY(silent && working);
    silent->faults.append(SimFault{});  // answers nothing
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values('E1','Ann','Sales','10000001')");
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values('E2','Bo','Sales','10000002')");
    Open();
    SelectDoors(List(), {"M0031-1", "M0032-1"});
    auto framesTo = [&](const QString &serial) {
        int n = 0;
        for (const FrameLogEntry &e : m_sim->log())
            n += e.controller == serial;
        return n;
    };
    // While one controller stays silent the other is read pass after pass: the silent one is not
    // asked at every pass, each time holding the other up for all its waits. Judged by the order
    // of frames: asked at every pass, the silent one would be asked again after one or two reads
    // of the other; the 5 s before it is asked again leave room for many more, even on a busy machine.
    int workingAtSecondAsk = -1;  // the frames to the working one when the silent one's fourth came
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (workingAtSecondAsk < 0 && e.controller == QLatin1String("0100031") && framesTo("0100031") == 4)
            workingAtSecondAsk = framesTo("0100032");
    });
    m_window->StartMacDataReal();
    QTRY_VERIFY_WITH_TIMEOUT(framesTo("0100032") >= 20 || workingAtSecondAsk >= 0, 60000);
    QVERIFY2(workingAtSecondAsk < 0 || workingAtSecondAsk >= 6,
             qPrintable(QStringLiteral("asked again after %1 frames to the other").arg(workingAtSecondAsk)));
    if (workingAtSecondAsk < 0)
        QCOMPARE(framesTo("0100031"), 3);  // one exchange: its three sends
    QVERIFY(m_window->SilentTakings() >= 1);
    // Answering again, it is asked again a few seconds later and its record is stored and shown.
    silent->faults.clear();
    working->swipe(100 * 65536 + 1, 1, true);
    silent->swipe(100 * 65536 + 2, 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(Grid(0)->Rows() == 3, 60000);
    m_window->StopMacReal();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->CycleRunning(), 60000);
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 2);
}

void TestMonitor::storedOverEveryConnection_data()
{
    QTest::addColumn<QString>("conn");
    QTest::addColumn<bool>("badChecksum");
    QTest::newRow("udp") << "TCP/IP" << false;
    QTest::newRow("serial line") << "RS232/485" << false;
    QTest::newRow("host name") << "NET" << false;
    QTest::newRow("bad checksum") << "TCP/IP" << true;
}

void TestMonitor::storedOverEveryConnection()
{
    QFETCH(QString, conn);
    QFETCH(bool, badChecksum);
    SimController *ctl = nullptr;
    if (conn == "RS232/485") {
        const int line = m_sim->addSerialLine();
        QVERIFY(line >= 0);
        ctl = m_sim->addSerialController(line, 4, 12);
        SerialPortMap::setDevicePath(3, m_sim->linePath(line));
        AddDoorController("M0012", "0400012", conn, "", "COM3");
    } else {
        // A host name goes through the host lookup to the simulator's address.
        ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), MonitorTestPort(1, 10));
        AddDoorController("M0012", "0400012", conn, conn == "NET" ? " 127.0.0.2 " : "127.0.0.2", QString::number(MonitorTestPort(1, 10)));
    }
    QVERIFY(ctl);
    AddArea("Site", "");
    ExecuteSql("update LayerDoorInfo set vLayerId='Site'");
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values('E1','Ann','Sales','10000001')");
    if (badChecksum) {
        // The first reading of the record comes back garbled: it is read again, not lost.
        SimFault garbled;
        garbled.kind = SimFault::BadChecksum;
        garbled.code = 0x20;
        garbled.skip = 1;
        garbled.count = 1;
        ctl->faults.append(garbled);
    }
    frmMacReal *w = Open();
    SelectDoors(List(), {"M0012-1"});
    const int linesBefore = DayFileLines();
    QVERIFY(PollUntil(
        true, [&] { return Grid(0)->Rows() > 1 && DataOf(*m_sim, "20").size() >= 4; },
        [&] { ctl->swipe(100 * 65536 + 1, 1); }));
    QCOMPARE(Grid(0)->Rows(), 2);
    QCOMPARE(Grid(0)->TextMatrix(1, 1), QStringLiteral("10000001"));
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 1);
    QCOMPARE(DayFileLines() - linesBefore, 1);
    if (badChecksum)
        QVERIFY(DataOf(*m_sim, "20").at(1) == DataOf(*m_sim, "20").at(2));
}

void TestMonitor::staleRepliesTakeNoSlot_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("serialLine");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("skip");   // reads of the three new records that pass before the fault
    QTest::addColumn<int>("later");
    QTest::addColumn<int>("asksOfSlots2And3");
    QTest::addColumn<int>("portIndex");  // a controller address of its own a row: sends the
                                         // library still owes are not another row's
    struct Case {
        const char *name;
        SimFault::Kind kind;
        int skip, later, asks;
    };
    // Slot 1's answer comes again during slot 2's read: the device library passes the copy
    // over, and slot 2 takes its own answer.
    const Case copy{"copy of slot 1 with slot 2", SimFault::CopyIntoNext, 0, 1, 2};
    // An unasked answer of slot 1 comes just before slot 2's own: passed over alike.
    const Case stray{"stray slot 1 before slot 2", SimFault::Stray, 1, 1, 2};
    // Slot 1's first send is answered after slot 2's (its second send answered on time).
    const Case late{"late slot 1 after slot 2", SimFault::Late, 0, 2, 2};
    // Slot 1's first send is never answered: no later read waits for a second send.
    const Case dropped{"dropped send of slot 1", SimFault::NoReply, 0, 1, 2};
    int port = 11;
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        for (const bool serial : {false, true}) {
            for (const Case &c : {copy, stray, late, dropped}) {
                if (serial && (c.kind == SimFault::Late || c.kind == SimFault::NoReply))
                    continue;  // a serial exchange opens the line for itself: nothing comes late into the next
                QTest::addRow("%s, %s, %s", engineName, serial ? "serial" : "udp", c.name)
                    << engine << serial << int(c.kind) << c.skip << c.later << c.asks << port;
                ++port;
            }
        }
    }
}

void TestMonitor::staleRepliesTakeNoSlot()
{
    // Three records arrive; a "20" reply of slot 1 comes where slot 2 is read. It is never taken
    // for slot 2: every record is stored, shown and written to the day file once.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, serialLine);
    QFETCH(int, kind);
    QFETCH(int, skip);
    QFETCH(int, later);
    QFETCH(int, asksOfSlots2And3);
    QFETCH(int, portIndex);
    SimController *ctl = nullptr;
    if (serialLine) {
        const int line = m_sim->addSerialLine();
        QVERIFY(line >= 0);
        ctl = m_sim->addSerialController(line, 4, 12);
        SerialPortMap::setDevicePath(3, m_sim->linePath(line));
        AddDoorController("M0012", "0400012", "RS232/485", "", "COM3");
        AddArea("Site", "");
        ExecuteSql("update LayerDoorInfo set vLayerId='Site'");
    } else {
        ctl = AddSiteController(portIndex);
    }
    QVERIFY(ctl);
    for (const char *row : {"('E1','Ann','Sales','10000001')", "('E2','Bo','Sales','10000002')", "('E3','Cy','Sales','10000003')"})
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values") + QLatin1String(row));
    Open();
    SelectDoors(List(), {"M0012-1"});
    const int linesBefore = DayFileLines();
    QVERIFY(PollUntil(
        true, [&] { return CountRows("select count(*) from MJ_MacRecord") >= 3 && DataOf(*m_sim, "20").contains("000004" + QString(50, '0')); },
        [&] {
            for (quint32 r = 1; r <= 3; ++r)
                ctl->swipe(100 * 65536 + r, 1);
            SimFault fault{static_cast<SimFault::Kind>(kind), 0x20, 1, skip};
            fault.later = later;
            fault.strayData = QByteArray::fromHex("000001");
            ctl->faults.append(fault);
        }));
    QCOMPARE(Rows("select cCardNo from MJ_MacRecord order by cCardNo"), (QStringList{"00640001", "00640002", "00640003"}));
    QCOMPARE(Grid(0)->Rows(), 4);
    QCOMPARE(DayFileLines() - linesBefore, 3);
    // Asked until the door first reads slot 4 (waiting there, it checks slot 3 now and then):
    // slots 2 and 3 once each; the run's check, at its end, reads slot 1 again, not a slot each.
    int asks = 0;
    for (const QString &data : DataOf(*m_sim, "20")) {
        if (data.startsWith("000004"))
            break;
        asks += data.startsWith("000002") || data.startsWith("000003");
    }
    QCOMPARE(asks, asksOfSlots2And3);
}

void TestMonitor::strayCopiesAtTwoDoors_data() { AddEngineAndLineRows(25); }

void TestMonitor::strayCopiesAtTwoDoors()
{
    // Two doors of one controller read at different slots: door 1 from the first, door 2 from
    // the 71st (70 records came between their counts). Unasked copies of replies read long
    // before (the library no longer keeps them) come before two reads, whichever door asks: each
    // is asked again, never taken for that slot. Every record is stored, shown and lined in the
    // day file once, in the order read.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, serialLine);
    QFETCH(int, portIndex);
    SimController *ctl = AddController12(serialLine, portIndex);
    QVERIFY(ctl);
    constexpr int kHeld = 70, kAll = kHeld + 3;
    AddCardHolders(kAll);
    Open()->findChild<QAction *>("cmdSort")->trigger(); // by controller: door 1 is polled first
    SelectDoors(List(), {"M0012-1", "M0012-2"});
    QCOMPARE(ListedDoors(List()).first(), QStringLiteral("M0012-1"));
    bool filled = false;
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &entry) {
        // Once door 1 is placed (its count, asked again where it may be a copy, then its first
        // read): door 1 counted none; door 2 counts these.
        if (!filled && entry.baseCode == QLatin1String("20")) {
            filled = true;
            for (quint32 r = 1; r <= kHeld; ++r)
                ctl->swipe(100 * 65536 + r, 1);
        }
    });
    const auto readsOf = [&](int slot) { return ReadsOfSlot(*m_sim, slot); };
    const int linesBefore = DayFileLines();
    int stage = 0;
    QVERIFY2(PollUntil(
                 true,
                 [&] {
                     if (stage == 0 && readsOf(kHeld - 2) > 0) {
                         // Copies of slots 1 and 2 before the next read and the third after it.
                         SimFault first{SimFault::Stray, 0x20, 1, 0};
                         first.strayData = QByteArray::fromHex("000001");
                         SimFault second{SimFault::Stray, 0x20, 1, 2};
                         second.strayData = QByteArray::fromHex("000002");
                         ctl->faults << first << second;
                         stage = 1;
                     } else if (stage == 1 && ctl->faults.isEmpty() && Grid(0)->Rows() == kHeld + 1) {
                         for (quint32 r = kHeld + 1; r <= kAll; ++r)
                             ctl->swipe(100 * 65536 + r, 2);
                         stage = 2;
                     }
                     return stage == 2 && CountRows("select count(*) from MJ_MacRecord") == kAll && Grid(0)->Rows() >= kAll + 1
                            && readsOf(kAll + 1) >= 2;
                 },
                 {}, 10000),
             qPrintable(QStringLiteral("stage %1, %2 shown").arg(stage).arg(Grid(0)->Rows() - 1)));
    QCOMPARE(ShownCards(Grid(0)), CardsFrom(1, kAll));
    QCOMPARE(DayFileLines() - linesBefore, kAll);
    // No door was put back to the first slot: read empty before the records came, then once,
    // and once more as the slot before the second.
    QCOMPARE(readsOf(1), 3);
}

void TestMonitor::emptiedAndRefilledPastTheDoor()
{
    // The door read two records and waits at the third slot, the slot before checked. The
    // controller is emptied elsewhere and five records come before the next check: resuming, the door finds
    // another record at the slot before the run it found once the run ends, and reads again from
    // the first. All seven records are stored and shown once: the run's first, then those
    // below it.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = AddSiteController(24);
    QVERIFY(ctl);
    AddCardHolders(7);
    Open();
    SelectDoors(List(), {"M0012-1"});
    int stage = 0;
    QVERIFY2(PollUntil(
                 true,
                 [&] {
                     if (stage == 0 && Grid(0)->Rows() == 3 && ReadsOfSlot(*m_sim, 2) >= 2) {
                         ctl->emptyByOtherClient();
                         for (quint32 r = 3; r <= 7; ++r)
                             ctl->swipe(100 * 65536 + r, 1);
                         stage = 1;
                     }
                     return stage == 1 && CountRows("select count(*) from MJ_MacRecord") == 7 && Grid(0)->Rows() >= 8;
                 },
                 [&] {
                     ctl->swipe(100 * 65536 + 1, 1);
                     ctl->swipe(100 * 65536 + 2, 1);
                 }),
             qPrintable(QStringLiteral("stage %1, %2 shown").arg(stage).arg(Grid(0)->Rows() - 1)));
    QCOMPARE(ShownCards(Grid(0)), CardsFrom(1, 2) + CardsFrom(5, 7) + CardsFrom(3, 4));
}

void TestMonitor::copiedCountAtANewStart_data()
{
    // Ports 30 to 33, then 80 to 83.
    AddEngineAndLineRows(30, "copies", {1});
    int port = 80;
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        for (const bool serial : {false, true}) {
            QTest::addRow("%s, %s, copies 2", engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres", serial ? "serial" : "udp")
                << engine << serial << port++ << 2;
        }
    }
}

void TestMonitor::copiedCountAtANewStart()
{
    // The door read twelve records and waits at the 13th slot; it is stopped and started again.
    // The count that positions it comes after a copy of the first count's answer (no records),
    // later than any window that remembers an answer, once, or before each send of the count,
    // neither answered (the exchange takes the copy): a count
    // alone never places a door, it steps past what it read. Every record is shown and lined in
    // the day file once, and one swiped after the new start too.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, serialLine);
    QFETCH(int, portIndex);
    QFETCH(int, copies);
    SimController *ctl = AddController12(serialLine, portIndex);
    QVERIFY(ctl);
    constexpr int kRecords = 12;
    AddCardHolders(kRecords + 1);
    SimFault copied{SimFault::CopyIntoLater, 0x18, 1};
    copied.copies = copies;
    ctl->faults << copied;
    // Two copies and no answer to either send: the exchange takes the copied count.
    if (copies == 2)
        ctl->faults << SimFault{SimFault::NoReply, 0x18, 2, 1};
    int counts = 0;
    connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
        if (e.baseCode == QLatin1String("18") && ++counts >= 2)
            DeviceClock::advance(600000);
    });
    Open();
    SelectDoors(List(), {"M0012-1"});
    const int linesBefore = DayFileLines();
    QVERIFY2(PollUntil(
                 true,
                 [&] { return ReadsOfSlot(*m_sim, kRecords + 1) >= 2 && CountRows("select count(*) from MJ_MacRecord") == kRecords; },
                 [&] {
                     for (quint32 r = 1; r <= kRecords; ++r)
                         ctl->swipe(100 * 65536 + r, 1);
                 }),
             qPrintable(QStringLiteral("%1 shown").arg(Grid(0)->Rows() - 1)));
    const int readsBefore = ReadsOfSlot(*m_sim, kRecords + 1);
    QVERIFY2(PollUntil(
                 true, [&] { return Grid(0)->Rows() - 1 >= kRecords + 1 && ReadsOfSlot(*m_sim, kRecords + 2) >= 2; },
                 [&] { ctl->swipe(100 * 65536 + kRecords + 1, 1); }),
             qPrintable(QStringLiteral("%1 shown, %2 counts, %3 reads of the slot").arg(Grid(0)->Rows() - 1).arg(counts).arg(ReadsOfSlot(*m_sim, kRecords + 1) - readsBefore)));
    // Every copy went out before a count; a loaded line may stretch a held answer past its wait
    // and cost one more ask of the count, which places nothing either.
    QVERIFY2(counts >= 1 + copies, qPrintable(QStringLiteral("%1 counts").arg(counts)));
    QVERIFY(ctl->faults.isEmpty());
    QCOMPARE(ShownCards(Grid(0)), CardsFrom(1, kRecords + 1));
    QCOMPARE(DayFileLines() - linesBefore, kRecords + 1);
}

void TestMonitor::sameSwipeTwiceAtBothDoors_data() { AddEngineAndLineRows(84); }

void TestMonitor::sameSwipeTwiceAtBothDoors()
{
    // One card swiped twice within a second at door 1, then another twice at door 2:
    // each second slot holds the record the slot before holds. Both doors of the controller are
    // polled. Each swipe is a record of its own: all four are shown and lined in the day file
    // once, at once (a controller taken for silent is asked again only 5 s later).
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, serialLine);
    QFETCH(int, portIndex);
    SimController *ctl = AddController12(serialLine, portIndex);
    QVERIFY(ctl);
    AddCardHolders(2);
    ctl->freezeClock(QDateTime::currentDateTime());
    Open()->findChild<QAction *>("cmdSort")->trigger();
    SelectDoors(List(), {"M0012-1", "M0012-2"});
    const int linesBefore = DayFileLines();
    QVERIFY2(PollUntil(
                 true, [&] { return Grid(0)->Rows() == 5 && DayFileLines() - linesBefore == 4; },
                 [&] {
                     for (const int reader : {1, 2}) {
                         for (int twice = 0; twice < 2; ++twice)
                             ctl->swipe(100 * 65536 + quint32(reader == 1 ? 1 : 2), reader);
                     }
                 }),
             qPrintable(QStringLiteral("%1 shown").arg(Grid(0)->Rows() - 1)));
    QCOMPARE(m_window->SilentTakings(), 0);
    QCOMPARE(ShownCards(Grid(0)), (QStringList{"10000001", "10000001", "10000002", "10000002"}));
    QCOMPARE(DayFileLines() - linesBefore, 4);
    // The table keeps one row of each (its unique index).
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 2);
}



void TestMonitor::refilledWhileDoorsRead_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("portIndex");
    QTest::addColumn<QStringList>("doors");
    QTest::addColumn<int>("held");      // records read before the emptying
    QTest::addColumn<int>("emptyAt");   // emptied and refilled right after the first read of this slot
    QTest::addColumn<int>("refilled");  // records that come after the emptying
    QTest::addColumn<bool>("inTurn");   // the cards go to the two doors' readers in turn, else all to door 1's
    // The held records are there before the doors start; emptied and refilled as door 2 first
    // reads slot `emptyAt` (door 1 found it empty just before).
    QTest::addColumn<bool>("beforeStart");
    int port = 34;
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        // The door read five records and waits at the sixth slot; after its first empty read
        // there, long before its count is asked, eight records come.
        QTest::addRow("%s, before the count check", engineName) << engine << port++ << QStringList{"M0012-1"} << 5 << 6 << 8 << false << false;
        // Two doors read the same slots in turn: right after the first of them read the third
        // record, five records come, and the other door reads that slot; the reads before and
        // after go in one batch.
        QTest::addRow("%s, between two doors' reads", engineName)
            << engine << port++ << QStringList{"M0012-1", "M0012-2"} << 3 << 3 << 5 << false << false;
    }
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        // The same, the third record door 2's: door 1 read it, door 2 had not when the doors
        // were moved back. It shows at door 2 all the same.
        QTest::addRow("%s, the other door's record between two doors' reads", engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres")
            << engine << port++ << QStringList{"M0012-1", "M0012-2"} << 3 << 3 << 5 << true << false;
    }
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        // Refilled below the doors' start slot before either read a record: shown all the same.
        QTest::addRow("%s, two doors, refilled as door 2 first reads its start slot", engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres")
            << engine << port++ << QStringList{"M0012-1", "M0012-2"} << 3 << 4 << 6 << true << true;
    }
}

void TestMonitor::refilledWhileDoorsRead()
{
    // The controller is emptied elsewhere and refilled past the doors' slot: a door finds
    // another record at the slot before its own (where it waited), or at a slot read before, and
    // the doors read again from the first. Every record is stored, shown (at its own door) and
    // lined once, in order; the other door's record read by door 1 shows once door 2 is moved.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, portIndex);
    QFETCH(QStringList, doors);
    QFETCH(int, held);
    QFETCH(int, emptyAt);
    QFETCH(int, refilled);
    QFETCH(bool, inTurn);
    QFETCH(bool, beforeStart);
    SimController *ctl = AddSiteController(portIndex);
    QVERIFY(ctl);
    const int all = held + refilled;
    const auto swipe = [&](int r) { ctl->swipe(100 * 65536 + quint32(r), inTurn ? 1 + r % 2 : 1); };
    AddCardHolders(all);
    Open()->findChild<QAction *>("cmdSort")->trigger();  // by controller: door 1, the readers' door, reads first
    SelectDoors(List(), doors);
    QCOMPARE(ListedDoors(List()).first(), QStringLiteral("M0012-1"));
    bool emptied = false;
    const QString slot = QStringLiteral("%1").arg(emptyAt, 6, 16, QLatin1Char('0')).toUpper();
    if (beforeStart) {
        for (int r = 1; r <= held; ++r)
            swipe(r);
    }
    connect(m_sim.get(), beforeStart ? &Simulator::requestArrived : &Simulator::frameLogged, this, [&](const FrameLogEntry &entry) {
        if (!emptied && entry.baseCode == QLatin1String("20") && entry.dataHex.startsWith(slot) && (!beforeStart || ReadsOfSlot(*m_sim, emptyAt) == 1)) {
            emptied = true;
            ctl->emptyByOtherClient();
            for (int r = held + 1; r <= all; ++r)
                swipe(r);
        }
    });
    const int linesBefore = DayFileLines();
    const int first = beforeStart ? held + 1 : 1;  // the first record read live
    QVERIFY2(PollUntil(
                 true, [&] { return CountRows("select count(*) from MJ_MacRecord") == all - first + 1 && Grid(0)->Rows() == all - first + 2; },
                 [&] {
                     for (int r = 1; r <= held && !beforeStart; ++r)
                         swipe(r);
                 }),
             qPrintable(QStringLiteral("%1 stored").arg(CountRows("select count(*) from MJ_MacRecord"))));
    QVERIFY(emptied);
    QStringList shown;
    for (const QStringList &row : GridRows(Grid(0), 6))
        shown << row.at(0) + QStringLiteral(" at ") + row.at(2);
    QStringList expected;
    for (int r = first; r <= all; ++r)
        expected << CardsFrom(r, r).first() + QStringLiteral(" at M0012-%1").arg(inTurn ? 1 + r % 2 : 1);
    if (inTurn) {
        shown.sort();
        expected.sort();
    }
    QCOMPARE(shown, expected);
    QCOMPARE(DayFileLines() - linesBefore, all - first + 1);
}

void TestMonitor::lineOnceWhenAnEmptyingFollowsAQueuedRead()
{
    // Two doors of one controller read its three records, door 1 first. Door 2's read of the
    // third waits to be stored while door 1's read of it, sent before, is stored; then the
    // controller is emptied and refilled to the same count, and door 1, finding it so, moves the
    // doors back. Door 2's read is not stored again: every record has one day-file line and one
    // row. Each store is done before Send returns, and the records of slots 2 and 3 are answered
    // a quarter of a second late, longer than any read waits to be sent or shown, so that the
    // reads go in the batches above.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = AddSiteController(44 + int(app.engine()));
    QVERIFY(ctl);
    AddCardHolders(6);
    LiveStore::SetStoreAtOnce(true);
    const auto storeLater = qScopeGuard([] { LiveStore::SetStoreAtOnce(false); });
    Open()->findChild<QAction *>("cmdSort")->trigger();  // by controller: door 1 reads first
    SelectDoors(List(), {"M0012-1", "M0012-2"});
    // Far past the late answers: each is the answer to its own send.
    m_window->Exchange().Device().setTcpWait(3000);
    QHash<int, int> recordReads;  // by slot, once the records are there
    bool emptied = false;
    connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
        const int slot = e.dataHex.left(6).toInt(nullptr, 16);
        if (e.baseCode == QLatin1String("20") && (slot == 2 || slot == 3) && ctl->records.size() == 3 && !emptied
            && ++recordReads[slot] <= 2)
            QThread::msleep(250);
    });
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        // Door 2's read of the third record.
        if (!emptied && e.baseCode == QLatin1String("20") && e.dataHex.startsWith(QLatin1String("000003")) && recordReads.value(3) == 2) {
            emptied = true;
            ctl->emptyByOtherClient();
            for (quint32 r = 4; r <= 6; ++r)
                ctl->swipe(100 * 65536 + r, 1);
        }
    });
    const int linesBefore = DayFileLines();
    QVERIFY2(PollUntil(
                 true, [&] { return emptied && CountRows("select count(*) from MJ_MacRecord") == 6 && ReadsOfSlot(*m_sim, 4) >= 8; },
                 [&] {
                     for (quint32 r = 1; r <= 3; ++r)
                         ctl->swipe(100 * 65536 + r, 1);
                 }),
             qPrintable(QStringLiteral("%1 stored").arg(CountRows("select count(*) from MJ_MacRecord"))));
    QCOMPARE(DayFileLines() - linesBefore, 6);
    QStringList shown = ShownCards(Grid(0));
    shown.sort();
    QCOMPARE(shown, CardsFrom(1, 6));
}

void TestMonitor::rowsShowInTheOrderRead()
{
    // A window's own yield while it shows a batch stored shows nothing else: neither a batch
    // stored after it nor the reads made after it. Rows show in the order read.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = AddSiteController(27);
    QVERIFY(ctl);
    LiveStore::SetStoreAtOnce(true);
    const auto storeLater = qScopeGuard([] { LiveStore::SetStoreAtOnce(false); });
    YieldingLiveWindow w(QStringLiteral("M0012-1"), *m_sim);
    MakeQuick(w.poll.Exchange());
    QTimer timer;
    timer.setInterval(50);
    connect(&timer, &QTimer::timeout, this, [&] { w.poll.Tick(&timer, true); });
    w.poll.Start();
    timer.start();
    QElapsedTimer clock;
    clock.start();
    // The records come once the door has been positioned at the controller's count.
    while (DataOf(*m_sim, "20").isEmpty() && clock.elapsed() < 5000)
        QTest::qWait(10);
    for (int r = 1; r <= 3000; ++r)
        ctl->swipe(100 * 65536 + quint32(r), 1);
    while (w.showingsWithReadsPast < 3 && clock.elapsed() < 20000)
        QTest::qWait(20);
    w.polling = false;
    timer.stop();
    while (w.poll.CycleRunning() && clock.elapsed() < 30000)
        QTest::qWait(10);
    QVERIFY(!w.poll.CycleRunning());
    QVERIFY2(w.showingsWithReadsPast >= 3, qPrintable(QStringLiteral("%1 of %2 showings").arg(w.showingsWithReadsPast).arg(w.showings)));
    QVERIFY(!w.shown.isEmpty());
    QList<int> inOrder;
    for (int i = 0; i < w.shown.size(); ++i)
        inOrder << w.shown.first() + i;
    QCOMPARE(w.shown, inOrder);
    // Each shown once it was stored (the cards of nobody as alarm records).
    QCOMPARE(CountRows("select count(*) from MJ_MacJBRecord"), int(w.shown.size()));
}

void TestMonitor::soundsPlayWithAHoldTime()
{
    // With a hold time each door shows on its own: every record that has a sound plays it as it
    // shows, also those that hold nothing (passed cards; events at a door the list does not show).
    SimController *ctl = AddSiteController(23);
    QVERIFY(ctl);
    ExecuteSql("delete from LayerDoorInfo where vDoorId='M0012-3'");
    Open();
    SelectDoors(List(), {"M0012-1", "M0012-2"});
    m_window->findChild<QComboBox *>("cmbSeconds")->setCurrentIndex(1);
    QVERIFY2(PollUntil(
                 false, [&] { return m_played.size() >= 5; },
                 [&] {
                     ctl->swipe(100 * 65536 + 1, 1);
                     ctl->alarm(3, 141);
                     ctl->alarm(3, 142);
                     ctl->swipe(100 * 65536 + 2, 2);
                     ctl->alarm(3, 148);
                 }),
             qPrintable(m_played.join(QLatin1Char(','))));
    QCOMPARE(m_played, (QStringList{"DingDong.wav", "SOUND27.WAV", "SOUND38.WAV", "DingDong.wav", "SOUND108.WAV"}));
    QCOMPARE(Grid(0)->Rows(), 3);
    QCOMPARE(Grid(1)->Rows(), 4);
}

void TestMonitor::closedFromTheMainWindow()
{
    RegisterProgramWindows();
    m_app->loginAs("op", "16=111111/15=111111");
    SimController *ctl = AddSiteController(5);
    QVERIFY(ctl);
    auto *main = new frmMDI;
    main->show();
    QVERIFY(main->OpenNode("MacReal"));
    auto *area = main->findChild<QMdiArea *>();
    QMdiSubWindow *frame = area->activeSubWindow();
    QPointer<frmMacReal> w(qobject_cast<frmMacReal *>(frame->widget()));
    QVERIFY(w);
    MakeQuick(w->Exchange());
    w->StartMacReal();
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 1, 60000);
    // Another window opened by the main window asks the monitor to close: polling stops at the
    // next door and the monitor stays open.
    QVERIFY(main->OpenNode("MacOpendoor"));
    QVERIFY(w);
    QVERIFY(!w->Polling());
    QTRY_VERIFY_WITH_TIMEOUT(!w->CycleRunning(), 60000);
    // Started again and closed from its frame: the same; closed again, it goes.
    const int readsBefore = DataOf(*m_sim, "20").size();
    w->StartMacReal();
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() > readsBefore, 60000);
    frame->close();
    QVERIFY(w);
    QVERIFY(!w->Polling());
    frame->close();
    QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
    // Nothing goes on talking to the controller.
    const int sent = m_sim->log().size();
    QTest::qWait(200);
    QCOMPARE(m_sim->log().size(), sent);
    delete main;
}

QTEST_MAIN(TestMonitor)
#include "tst_monitor.moc"
