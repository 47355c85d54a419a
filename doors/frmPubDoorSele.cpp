/*
 * Lists doors in a grid and passes the selected one to another window chosen by Mode. The target
 * comes from the window registry as a plain QWidget, so it is prepared without knowing its class:
 * child controls are found by object name, values are set as properties and LoadData is invoked by
 * name. Renaming any of these in a target window breaks the link without a compile error. Mode
 * must be set before a door is chosen, and it lasts through several hand-overs until done() clears
 * it.
 */
#include "doors/frmPubDoorSele.h"

#include "controllers/ControllerRegister.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "doors/DoorWindows.h"
#include "doors/ReaderCardFlags.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kPubDoorSeleSection = QStringLiteral("frmPubDoorSele");

// Looks through all descendants for a control with this type and object name, and gives null when
// there is none; callers have to test the result.
template <class Control>
Control *Find(QWidget *window, const char *name)
{
    return window->findChild<Control *>(QLatin1String(name));
}

void SetTick(QWidget *window, const char *name, bool ticked)
{
    if (auto *box = Find<QCheckBox>(window, name))
        box->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

bool Ticked(QWidget *window, const char *name)
{
    // A missing box counts as not ticked, and so does the partly checked state.
    auto *box = Find<QCheckBox>(window, name);
    return box && box->checkState() == Qt::Checked;
}

// A frame of the target is usable exactly while its enable box is ticked (not while grey).
void EnableByTick(QWidget *window, const char *box, std::initializer_list<const char *> frames)
{
    const bool on = Ticked(window, box);
    for (const char *frame : frames)
        if (auto *w = Find<QWidget>(window, frame))
            w->setEnabled(on);
}
} // namespace

frmPubDoorSele::frmPubDoorSele(QWidget *parent) : QDialog(parent)
{
    setObjectName(kPubDoorSeleSection);
    CoolGrid_ = new CoolGrid(this); // named "CoolGrid"
    CoolGrid_->SetColBoolean(1, false);
    CoolGrid_->SetEditableCols({});
    cmdSetting = NamedControl<QPushButton>("cmdSetting", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolGrid_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSetting);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // A double click takes the same path as the button; the clicked cell isn't passed on, since
    // cmdSetting_Click reads the grid's current row.
    connect(CoolGrid_, &CoolGrid::cellDoubleClicked, this, [this] { cmdSetting_Click(); });
    connect(cmdSetting, &QPushButton::clicked, this, &frmPubDoorSele::cmdSetting_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPubDoorSele::cmdCancel_Click);
    resize(CoolGrid::TwipsToPixels(9200), CoolGrid::TwipsToPixels(5000));

    LoadData();
    setWindowTitle(Text(QStringLiteral("Caption")));
    cmdSetting->setText(Text(QStringLiteral("Seeting")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

QString frmPubDoorSele::Text(const QString &key) const { return LangText(kPubDoorSeleSection, key); }

void frmPubDoorSele::LoadData()
{
    try {
        QString sql = QStringLiteral("select cMacId,cDoorId,vDoorName,Delay from MJ_DoorInfo");
        QVariantList params;
        // An empty gUserDoors means no restriction, so the where clause is left out and all doors
        // are listed. Otherwise gDoorFilter.sql completes the condition after cDoorId, and its
        // params must go along with it to fill the placeholders.
        if (!gUserDoors.isEmpty()) {
            sql += QStringLiteral(" where cDoorId") + gDoorFilter.sql;
            params = gDoorFilter.params;
        }
        sql += QStringLiteral(" order by cDoorId");
        gListSql = sql;
        const Recordset rs = ExecuteSql(sql, params);
        CoolGrid_->ClearRows();
        CoolGrid_->LoadRecordset(rs);
        // Column 0 plus the four selected fields. This puts cMacId in column 1 and cDoorId in
        // column 2, where cmdSetting_Click reads them, so the select order and those indexes must
        // change together.
        CoolGrid_->SetCols(5);
        CoolGrid_->SetFormatString(Text(QStringLiteral("FormatString")));
        const int widths[] = {2000, 2000, 2300, 2300};
        for (int c = 1; c <= 4; ++c)
            CoolGrid_->SetColWidth(c, widths[c - 1]);
        // Row 0 is the heading, so more than one row means there is a door; the last one is
        // selected.
        if (CoolGrid_->Rows() > 1)
            CoolGrid_->SetRow(CoolGrid_->Rows() - 1);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

void frmPubDoorSele::cmdSetting_Click()
{
    // Nothing to hand over when the grid holds only its heading or no door row is current.
    if (CoolGrid_->Rows() <= 1 || CoolGrid_->Row() < 1)
        return;
    const QString macId = CoolGrid_->TextMatrix(CoolGrid_->Row(), 1);
    const QString doorId = CoolGrid_->TextMatrix(CoolGrid_->Row(), 2);
    try {
        // An empty or unknown Mode matches no branch, and the click has no effect.
        if (Mode == QLatin1String("Cards"))
            HandOverCards(macId, doorId);
        else if (Mode == QLatin1String("FirstCard"))
            HandOverFirstCard(doorId);
        else if (Mode == QLatin1String("InOutConfirm"))
            HandOverInOutConfirm(doorId);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdSetting->text(), e);
    }
}

void frmPubDoorSele::HandOverCards(const QString &macId, const QString &doorId)
{
    Recordset rs = ExecuteSql(QStringLiteral("select cMacSn from MJ_MacInfo where cMacId=?"), {macId});
    int type = 0;
    // Without a row for the controller the type stays 0, which skips the presetting of ticks
    // below; with several rows the last one counts.
    if (rs.IsOpen() && !rs.Eof()) {
        rs.MoveLast();
        type = ControllerType(rs.Text(0));
    }
    // A fresh window each time: a lift or a controller without its row opens it as designed.
    std::unique_ptr<QWidget> target(CreateRegisteredWindow(QStringLiteral("frmCardsInfo")));
    // The registry may give no window for the name; the hand-over then ends quietly.
    if (!target)
        return;
    if (type == 1 || type == 2 || type == 4) {
        const int flags = GetReaderCardFlags(type, doorId);
        // For type 4 only the value 1 ticks the boxes, and the box for cards out is hidden.
        if (type == 4) {
            SetTick(target.get(), "chkBWork", flags == 1);
            SetTick(target.get(), "chkBCardsIn", flags == 1);
            if (auto *out = Find<QCheckBox>(target.get(), "chkBCardsOut"))
                out->setHidden(true);
        } else {
            // For types 1 and 2 the value combines two directions: 1 is in, 2 is out, 3 is both. A
            // value of 2 ticks chkBWork and chkBCardsOut and leaves chkBCardsIn empty.
            SetTick(target.get(), "chkBWork", flags != 0);
            SetTick(target.get(), "chkBCardsIn", flags == 1 || flags == 3);
            SetTick(target.get(), "chkBCardsOut", flags == 2 || flags == 3);
        }
    }
    // Must follow the ticks above, because the frames take their state from chkBWork as it stands
    // now.
    EnableByTick(target.get(), "chkBWork", {"Frame1", "Frame3"});
    // The properties go in before LoadData is invoked, so that it can already find the type and
    // the door.
    target->setProperty("MacType", type);
    target->setProperty("DoorId", doorId);
    QMetaObject::invokeMethod(target.get(), "LoadData");
    // Set after LoadData, so this title with the door id stands even if loading sets one of its
    // own.
    target->setWindowTitle(Text(QStringLiteral("Caption1")) + QLatin1Char('[') + doorId + QLatin1Char(']'));
    // release() passes the window on to RunHandedOverModal. Until then the unique_ptr deletes it
    // on an early return or an exception.
    RunHandedOverModal(target.release(), this);
}

void frmPubDoorSele::HandOverFirstCard(const QString &doorId)
{
    std::unique_ptr<QWidget> target(CreateRegisteredWindow(QStringLiteral("frmMacFirstOpenDoorInfo")));
    if (!target)
        return;
    target->setProperty("DoorId", doorId);
    RunHandedOverModal(target.release(), this);
}

void frmPubDoorSele::HandOverInOutConfirm(const QString &doorId)
{
    std::unique_ptr<QWidget> target(CreateRegisteredWindow(QStringLiteral("frmInOutConfirmInfo")));
    if (!target)
        return;
    Recordset rs = ExecuteSql(QStringLiteral("select bInOutConfirm from MJ_DoorInfo where cDoorId=?"), {doorId});
    // One row reading "1" is enough; no row, or any other value, leaves confirmation off.
    bool confirm = false;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        confirm = confirm || rs.Text(0).trimmed() == QLatin1String("1");
    SetTick(target.get(), "chkBInOut", confirm);
    // Frame1 follows the tick just set, so this can't come before SetTick.
    EnableByTick(target.get(), "chkBInOut", {"Frame1"});
    target->setProperty("DoorId", doorId);
    QMetaObject::invokeMethod(target.get(), "LoadData");
    target->setWindowTitle(Text(QStringLiteral("Caption2")) + QLatin1Char('[') + doorId + QLatin1Char(']'));
    RunHandedOverModal(target.release(), this);
}

void frmPubDoorSele::cmdCancel_Click() { reject(); }

void frmPubDoorSele::done(int result)
{
    Mode.clear();
    QDialog::done(result);
}
