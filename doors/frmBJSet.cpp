/*
 * Edits the extension board's alarm outputs of one controller, with a source door, events, a delay
 * and a six-character option text per output. Form_Load fills the controls from the database, and
 * SetMacId runs it again for the chosen controller. On OK, StoreOutputs writes the controls to the
 * table, and cmdOK_Click then reads the rows back and sends them one by one, so the controller
 * gets what was stored. Arrays are indexed from 0 while the stored port iFPort starts at 1.
 */
#include "doors/frmBJSet.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "doors/DoorOptionCommands.h"
#include "doors/frmBJSetInfo.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/DeviceResultLines.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kBJSetSection = QStringLiteral("frmBJSet");
// The option text of an output that has no stored row: six zeros, the length of cSource.
const QString kNoOptions(6, QLatin1Char('0'));

template <class Control>
Control *Indexed(const char *name, int index, QWidget *parent)
{
    // Joins name and index, so "Frame1" with 2 gives "Frame1_2". The local array keeps the
    // characters alive while NamedControl uses the pointer.
    const QByteArray full = QByteArray(name) + '_' + QByteArray::number(index);
    return NamedControl<Control>(full.constData(), parent);
}
} // namespace

frmBJSet::frmBJSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(kBJSetSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    auto *layout = new QVBoxLayout(this);
    auto *heads = new QHBoxLayout;
    for (QLabel *l : {Label1, Label2, Label3})
        heads->addWidget(l, 1);
    layout->addLayout(heads);
    QStringList delays;
    // With the list starting at 0 and rising by 1, an entry's index equals its seconds; Form_Load
    // relies on this when it selects index 10 for ten seconds.
    for (int s = 0; s <= 1000; ++s)
        delays << QString::number(s);
    for (int n = 0; n < kOutputs; ++n) {
        Frame1[n] = Indexed<QGroupBox>("Frame1", n, this);
        ListView1[n] = Indexed<QListWidget>("ListView1", n, Frame1[n]);
        ListView2[n] = Indexed<QListWidget>("ListView2", n, Frame1[n]);
        List1[n] = Indexed<QComboBox>("List1", n, Frame1[n]);
        cmdMenu[n] = Indexed<QPushButton>("cmdMenu", n, Frame1[n]);
        List1[n]->setEditable(false);
        List1[n]->addItems(delays);
        auto *row = new QGridLayout(Frame1[n]);
        row->addWidget(ListView1[n], 0, 0, 2, 1);
        row->addWidget(ListView2[n], 0, 1, 2, 1);
        row->addWidget(List1[n], 0, 2);
        row->addWidget(cmdMenu[n], 1, 2);
        layout->addWidget(Frame1[n]);
        // `n` is captured by value, so each handler keeps the number of its own output after the
        // loop has moved on.
        connect(ListView1[n], &QListWidget::itemChanged, this, [this, n](QListWidgetItem *item) { ListView1_ItemCheck(n, item); });
        connect(cmdMenu[n], &QPushButton::clicked, this, [this, n] { cmdMenu_Click(n); });
    }
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmBJSet::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A first run with no controller set yet gives the controls their captions and defaults;
    // SetMacId repeats it with the real code.
    Form_Load();
}

QString frmBJSet::Text(const QString &key) const { return LangText(kBJSetSection, key); }

QString &frmBJSet::PortOptions(int index)
{
    QString *all[kOutputs] = {&PortOptions1, &PortOptions2, &PortOptions3, &PortOptions4};
    // Returns a reference so that callers can both read and assign the text. An index out of range
    // is clamped: -1 reaches the first output and 9 the last.
    return *all[qBound(0, index, kOutputs - 1)];
}

void frmBJSet::SetMacId(const QString &macId)
{
    m_macId = macId;
    // Rebuilds all the controls, so ticks that were not saved are dropped.
    Form_Load();
}

void frmBJSet::Form_Load()
{
    // Adding and ticking items would emit itemChanged and run ListView1_ItemCheck on half-filled
    // lists. The signals stay blocked until this method returns, which is why the events list is
    // shown by hand below.
    QSignalBlocker b0(ListView1[0]), b1(ListView1[1]), b2(ListView1[2]), b3(ListView1[3]);
    for (int n = 0; n < kOutputs; ++n) {
        List1[n]->setCurrentIndex(10);
        ListView2[n]->clear();
        for (int e = 1; e <= kEvents; ++e) {
            auto *item = new QListWidgetItem(Text(QStringLiteral("Item") + QString::number(e)), ListView2[n]);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // The events list stays hidden until a source door is ticked, since events without a door
        // are stored as zeros.
        ListView2[n]->hide();
        ListView1[n]->clear();
        PortOptions(n) = kNoOptions;
    }
    QString sql = QStringLiteral("select cDoorId,vDoorName from MJ_DoorInfo where cMacId=?");
    QVariantList params{m_macId};
    // Narrows the doors to the operator's own when such a list exists. The filter's text continues
    // right after the column name, and its values are appended after the controller code because
    // the placeholders are filled in order.
    if (!gUserDoors.isEmpty()) {
        sql += QStringLiteral(" and cDoorId") + gDoorFilter.sql;
        params += gDoorFilter.params;
    }
    Recordset doors = ExecuteSql(sql + QStringLiteral(" order by cDoorId"), params, true);
    for (; doors.IsOpen() && !doors.Eof(); doors.MoveNext())
        for (int n = 0; n < kOutputs; ++n) {
            // The recordset is walked once, so each door is added to the lists of all outputs in
            // the same pass. The item shows the name and carries the door id in UserRole, which is
            // what gets compared and stored.
            auto *item = new QListWidgetItem(doors.Text(1), ListView1[n]);
            item->setData(Qt::UserRole, doors.Text(0));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    for (int n = 0; n < kOutputs; ++n) {
        Recordset rs = ExecuteSql(QStringLiteral("select cDoorId,iTimeOut,cEvents,cSource from MJ_MacExtensionBoard"
                                                 " where cMacId=? and iFPort=?"),
                                  {m_macId, n + 1}, true);
        // An output without a row keeps the defaults set above: no door, ten seconds, no events
        // and zero options.
        if (!rs.IsOpen() || rs.Eof())
            continue;
        const QString door = rs.Text(0).trimmed();
        for (int i = 0; i < ListView1[n]->count(); ++i) {
            QListWidgetItem *item = ListView1[n]->item(i);
            if (!door.isEmpty() && item->data(Qt::UserRole).toString().trimmed() == door) {
                item->setCheckState(Qt::Checked);
                ListView2[n]->show();
                break;
            }
        }
        // A stored delay outside 0..1000 leaves 10 chosen.
        const int delay = List1[n]->findText(rs.Text(1).trimmed());
        if (delay >= 0)
            List1[n]->setCurrentIndex(delay);
        const QString events = rs.Text(2);
        for (int e = 0; e < kEvents; ++e) {
            // Two characters describe one event, so event e starts at position 2 * e:
            // "01000100000000" ticks items 0 and 2. Text that is neither "01" nor "00", or a
            // string that ends early, leaves the item unticked.
            const QString flag = events.mid(2 * e, 2);
            if (flag == QLatin1String("01"))
                ListView2[n]->item(e)->setCheckState(Qt::Checked);
            else if (flag == QLatin1String("00"))
                ListView2[n]->item(e)->setCheckState(Qt::Unchecked);
        }
        PortOptions(n) = rs.Text(3);
    }
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("Source")));
    Label2->setText(Text(QStringLiteral("Events")));
    Label3->setText(Text(QStringLiteral("DelayTime")));
    for (int n = 0; n < kOutputs; ++n) {
        Frame1[n]->setTitle(Text(QStringLiteral("Extends") + QString::number(n + 1)));
        cmdMenu[n]->setText(Text(QStringLiteral("Advance")));
    }
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

void frmBJSet::ListView1_ItemCheck(int index, QListWidgetItem *item)
{
    QListWidget *list = ListView1[index];
    if (item->checkState() == Qt::Checked) {
        // One source door an output.
        QSignalBlocker block(list);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i) != item)
                list->item(i)->setCheckState(Qt::Unchecked);
    }
    // Unticking the last door hides the events list but keeps its ticks, so they are back when a
    // door is chosen again.
    bool any = false;
    for (int i = 0; i < list->count(); ++i)
        any = any || list->item(i)->checkState() == Qt::Checked;
    ListView2[index]->setVisible(any);
}

void frmBJSet::cmdMenu_Click(int index)
{
    frmBJSetInfo dialog(this);
    // The dialog learns from the index which output it is for, and so needs it before it is shown.
    dialog.SetPortIndex(index);
    Ui::RunModal(&dialog);
}

bool frmBJSet::StoreOutputs()
{
    QList<SqlStatement> store;
    for (int n = 0; n < kOutputs; ++n) {
        QString door;
        // Stays all zero when no door is ticked, whatever the hidden events list still holds.
        QString events = QString(2 * kEvents, QLatin1Char('0'));
        for (int i = 0; i < ListView1[n]->count(); ++i) {
            if (ListView1[n]->item(i)->checkState() != Qt::Checked)
                continue;
            door = ListView1[n]->item(i)->data(Qt::UserRole).toString();
            // Rebuilt as one pair per event in list order, the same layout Form_Load reads. The
            // loop ends at the first ticked door, as an output has one source.
            events.clear();
            for (int e = 0; e < kEvents; ++e)
                events += ListView2[n]->item(e)->checkState() == Qt::Checked ? QStringLiteral("01") : QStringLiteral("00");
            break;
        }
        // Inserts the row or overwrites the one with the same controller and port, so saving
        // repeatedly keeps one row per output. The conflict clause needs a unique key on
        // (cMacId,iFPort).
        store.append({QStringLiteral("insert into MJ_MacExtensionBoard(cMacId,iFPort,cDoorId,cEvents,cSource,iTimeOut)"
                                     " values(?,?,?,?,?,?) on conflict (cMacId,iFPort) do update set"
                                     " cDoorId=excluded.cDoorId,cEvents=excluded.cEvents,cSource=excluded.cSource,"
                                     "iTimeOut=excluded.iTimeOut"),
                      {m_macId, n + 1, door, events, PortOptions(n), List1[n]->currentText().toInt()}});
    }
    return ExecuteBatch(store);
}

void frmBJSet::cmdOK_Click()
{
    // Blocks a second click while the save is running; each way out that leaves the window open
    // has to enable the button again.
    cmdOK->setEnabled(false);
    // Declared outside the try so that the catch can log the serial, which is empty if the failure
    // came before the lookup.
    ControllerAddress to;
    try {
        // All four outputs are stored before anything is sent.
        if (!StoreOutputs()) {
            cmdOK->setEnabled(true);
            return;
        }
        to = ControllerAddressOfMac(m_macId);
        // Outputs without a source door have rows too and are sent as well, which carries a
        // removed door over to the controller.
        Recordset rs = ExecuteSql(QStringLiteral("select iFPort,cDoorId,cEvents,cSource,iTimeOut from MJ_MacExtensionBoard"
                                                 " where cMacId=? order by iFPort"),
                                  {m_macId});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
            AlarmOutput o;
            o.port = rs.Value(0).toInt();
            o.doorId = rs.Text(1);
            o.events = rs.Text(2);
            o.source = rs.Text(3);
            o.timeOut = rs.Value(4).toInt();
            const ExchangeResult r = m_exchange.SendControllerCommand(to, AlarmOutputCommand(o), true);
            // The first failure ends the sending: if output 3 fails, 1 and 2 are already on the
            // controller and 4 is not sent. The table holds all of them, and pressing OK again
            // stores and sends the whole set once more.
            if (ClassifyExchange(r.errCode, r.reply, false) != ExchangeOutcome::Ok) {
                ShowError(Text(QStringLiteral("SetErr1")));
                WriteLog(DeviceOutcomeLine(Text(QStringLiteral("SetErr2")), m_macId, to.serial));
                cmdOK->setEnabled(true);
                return;
            }
        }
        ShowSuccess(Text(QStringLiteral("SetOk")));
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("SetOk")), m_macId, to.serial));
        cmdOK->setEnabled(true);
        accept();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdOK->text(), e);
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("SetErr2")), m_macId, to.serial));
        // The operator may try again once the fault is mended.
        cmdOK->setEnabled(true);
    }
}
