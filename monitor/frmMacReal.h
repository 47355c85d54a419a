// The live monitor: the doors chosen in an area's door list are polled by the live poll cycle
// (records/LivePoll: one record a door a pass, watch mode or watch and store); card swipes,
// button presses and alarms show in the grids with the person, a sound and the door's picture,
// and the door states of every controller in the third grid.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"
#include "core/KeptLangTexts.h"
#include "records/LiveLookups.h"
#include "records/LivePoll.h"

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

class frmMacReal final : public QWidget, private LivePoll::Client {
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
    // A tick of the poll: one cycle of passes over the chosen doors; storing: records go to the
    // record tables first.
    void GetRealData(bool storing);
    bool Polling() const override;
    bool CycleRunning() const { return m_poll.CycleRunning(); }
    int SilentTakings() const { return m_poll.SilentTakings(); }

    QString GetDoorName(const QString &doorId) const;
    QString GetMacDoorName(const QString &macId, int door) const;

    void cmdPlay_Click(int slot);  // 1 to 8
    Q_INVOKABLE void cmdSaveBigPhoto_Click();
    Q_INVOKABLE void cmdFullWindow_Click();

    ControllerExchange &Exchange() { return m_poll.Exchange(); }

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
    KeptLangTexts m_texts{QStringLiteral("frmMacReal")};  // read again when the captions load
    void Start(bool storing);
    // The photo sizes typed; false (with the message) when one is not a number.
    bool PhotoSizesValid();

    // The poll's hooks: the chosen doors of the list, and the showing of what was read.
    int DoorCount() const override;
    bool DoorAt(int i, QString *doorId, QString *doorName) const override;
    bool Show(const QList<LiveRead> &reads) override;
    bool ShowsEachDoor() const override;
    void Showed() override { FlushSound(); }
    void StoreFailed(const QString &error) override;
    void StoreRecovered() override;
    // Shows one record read for `door`; false when the window went away meanwhile.
    bool ShowRecord(const LiveDoor &door, const QString &record, int holdSeconds);
    bool ShowEvent(const LiveDoor &door, const LiveRecord &record, int holdSeconds);
    bool ShowRefused(const LiveDoor &door, const QString &card, QChar reader, const QString &time, int holdSeconds);
    bool ShowPassed(const LiveDoor &door, const QString &card, const QString &status, const QString &time);
    void ShowDoorStates(const LiveDoor &door, const QString &states);
    // Adds the rows of the records shown since the last call, each grid's together.
    void AddPendingRows();
    // Sets the door's picture; true when it changed (then the cycle holds).
    bool MarkDoor(const QString &doorId, int icon);
    bool Hold(int seconds);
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

    CloseDeferral m_deferral{this};
    LivePoll m_poll{this, *this, m_deferral};
    bool isSortByMac = false;
    QHash<QString, QString> m_doorNames;              // door id -> name, for the door-state grid
    QHash<QString, QString> m_shownStates;            // controller -> the door states last shown
    int m_pendingSound = 0;
    QList<QStringList> m_pendingRows[2];  // rows shown but not added yet, for grids 0 and 1
};
