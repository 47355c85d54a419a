// The live monitor: the doors chosen in an area's door list are polled one record a door per pass,
// a pass a tick or, while records come, one after the other (watch mode, or watch and store); card swipes, button presses and alarms show in the grids with
// the person, a sound and the door's picture, and the door states of every controller in the
// third grid. One cycle runs at a time; Stop and close take effect at the next door.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"
#include "monitor/LiveLookups.h"
#include "records/DoorPollStep.h"
#include "records/RecordDecoder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class CoolGrid;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class SplitPanel;
class frmMacRealBigPhoto;

class frmMacReal final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isBigPhoto MEMBER isBigPhoto)
public:
    explicit frmMacReal(QWidget *parent = nullptr);
    ~frmMacReal() override;

    bool isBigPhoto = false;

    Q_INVOKABLE void StartMacReal();
    Q_INVOKABLE void StartMacDataReal();
    Q_INVOKABLE void StopMacReal();
    Q_INVOKABLE void ToggleDoorSort();
    Q_INVOKABLE void ShowAreaDoors();
    Q_INVOKABLE void BuildAreaTree();
    Q_INVOKABLE void BuildLV();
    Q_INVOKABLE void BuildLV1();
    // One pass over the chosen doors; storing: records go to the record tables first.
    void GetRealData(bool storing);
    bool Polling() const;
    bool CycleRunning() const { return m_cycleRunning; }

    QString GetDoorName(const QString &doorId) const;
    QString GetMacDoorName(const QString &macId, int door) const;

    void cmdPlay_Click(int slot);  // 1 to 8
    Q_INVOKABLE void cmdSaveBigPhoto_Click();
    Q_INVOKABLE void cmdFullWindow_Click();

    ControllerExchange &Exchange() { return m_exchange; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildCardTab();
    QWidget *BuildPhotoSizeTab();
    QWidget *BuildSoundTab();
    void LayOut();
    void ConnectControls();
    void LoadCaption();
    void FormatGrids();
    // One row a controller in the door-state grid.
    void FillStateGrid();
    QString Text(const QString &key) const;
    mutable QHash<QString, QString> m_texts;  // by key, read again when the captions load
    void Start(bool storing);
    // The photo sizes typed; false (with the message) when one is not a number.
    bool PhotoSizesValid();

    struct Polled {
        QString doorId, doorName;
        ControllerAddress address;
    };
    // Shows one record read for `door`; false when the window went away meanwhile.
    bool ShowRecord(const Polled &door, const QString &record, int holdSeconds);
    bool ShowEvent(const Polled &door, const LiveRecord &record, int holdSeconds);
    bool ShowRefused(const Polled &door, const QString &card, QChar reader, const QString &time, int holdSeconds);
    bool ShowPassed(const Polled &door, const QString &card, const QString &status, const QString &time);
    void ShowDoorStates(const Polled &door, const QString &states);
    // Sets the door's picture; true when it changed (then the cycle holds).
    bool MarkDoor(const QString &doorId, int icon);
    bool Hold(int seconds);
    // One pass of the cycle, then the next at once or the records read shown.
    void RunPass(bool storing);
    // One pass over the chosen doors; false when the window went away meanwhile.
    bool PollPass(bool storing);
    bool ConnectionReached();  // the shared connection, opened again when lost
    // The door's controller as the register holds it, read again once a second.
    ControllerAddress AddressOfDoor(const QString &doorId);
    // Shows the records read and stored since the last time, and the door states with them.
    bool ShowQueued(int holdSeconds);
    // Lets the event loop run when it has not for a few milliseconds; false when the window
    // went away meanwhile.
    bool YieldIfDue();
    // The sound of a record shown; it plays when the event loop next runs (or a hold starts).
    void QueueSound(int slot);
    void FlushSound();
    void ClearPerson();
    void ShowPhoto(const QByteArray &photo);

    QToolBar *ToolBarFrm;
    QList<QAction *> m_tools;
    SplitPanel *SplitPanel1, *SplitPanel2;
    QTreeWidget *TV;
    QListWidget *ListView;
    QTabWidget *tb;
    CoolGrid *CoolGrid_[3];
    QGroupBox *Frame1, *Frame2, *Frame3;
    QLabel *picPhoto, *Label1, *Label2, *Label4;
    QLineEdit *txtId, *txtName, *txtDepart;
    QComboBox *cmbSeconds;
    QLineEdit *TextSlot[8];
    QPushButton *cmdPlay[8];
    QLabel *SlotLabel[8];
    QLineEdit *txtBigPhotoWith, *txtBigPhotoHeight, *txtBigPhotoFontSize;
    QLabel *Label3, *Label12, *Label17, *Label18, *Label19, *Label20;
    QPushButton *cmdSaveBigPhoto, *cmdFullWindow;
    QLineEdit *Text9, *Text10;
    QTimer *Timer1, *Timer2;
    QPointer<frmMacRealBigPhoto> m_bigPhoto;

    ControllerExchange m_exchange;
    DoorPollStep m_step{m_exchange};
    RecordDecoder m_decoder;
    LiveLookups m_lookups;  // readers and persons of the records being shown
    CloseDeferral m_deferral{this};
    std::optional<CloseDeferral::Scope> m_cycleWait;  // held from a cycle's first pass to its end
    // The read index of every door polled since the start, by door id: a list rebuilt while
    // polling keeps them, and a door new to the list is positioned first.
    QHash<QString, int> m_recIndex;
    // The next index to read of a door whose records read wait to be stored: the pass after
    // reads on, and the index above moves on only once they are committed.
    QHash<QString, int> m_readAhead;
    // Records stored since the start ("controller/index"): doors of one controller read the same
    // records, and each is stored (with its day-file line) once.
    QSet<QString> m_stored;
    bool isSortByMac = false;
    bool m_cycleRunning = false;
    bool m_decodeFailShown = false;
    bool m_unreachableShown = false;  // the database could not be reached: said once
    qint64 m_unreachableUntil = 0;    // on m_runClock: no new try before
    bool m_tickWhileBusy = false;
    bool m_passRead = false;  // the last pass read a record: more may be waiting
    // Read since the last showing (by this pass or the ones before), not shown yet: a record ("" when
    // none) and door states.
    struct Shown {
        Polled door;
        QString record, states;
        int index = 0;          // where the record was read
        bool toStore = false;   // read in watch-and-store mode, not stored yet
    };
    static QString StoredKey(const Polled &door, int index);
    // Stores the records of `shown` not stored yet, all in one transaction; when that fails,
    // they are taken out of `shown` (their doors read them again).
    void StoreQueued(QList<Shown> &shown);
    // Reads what the records of `shown` are shown with.
    void LoadLookups(const QList<Shown> &shown);
    QList<Shown> m_toShow;
    QHash<QString, QString> m_doorNames;              // door id -> name, for the door-state grid
    QHash<QString, QString> m_shownStates;            // controller -> the door states last shown
    QHash<QString, ControllerAddress> m_addresses;    // door id -> its controller
    QElapsedTimer m_addressAge;
    QHash<QString, qint64> m_silentUntil;             // controller -> when it is asked again
    QElapsedTimer m_runClock;
    static constexpr int kAddressAgeMs = 1000;
    static constexpr int kSilentRetryMs = 5000;
    int m_pendingSound = 0;
    QElapsedTimer m_sinceYield;
    static constexpr int kYieldEveryMs = 30;
};
