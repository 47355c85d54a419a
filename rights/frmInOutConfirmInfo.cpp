/*
 * Edits the confirmation setting of one door and carries it from the database to the controller.
 * LoadData splits the door's stored cards into those shown in the chooser and those kept aside in
 * m_keptCards; cmdOK_Click joins the two again, replaces the stored rows, reads them back and
 * builds the command from what was read. Finish then reports and logs the outcome. DoorId has to
 * be set before LoadData, and LoadData has to run before an upload, because the upload replaces
 * the whole list. m_busy spans the upload and blocks both a second one and closing.
 */
#include "rights/frmInOutConfirmInfo.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "doors/CardChooser.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "rights/RightCommands.h"
#include "shell/CoolGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kInOutConfirmInfoSection = QStringLiteral("frmInOutConfirmInfo");
// A door's list holds at most five cards: the command has room for exactly five.
constexpr int kInOutCards = 5;

CardChooserRules InOutRules()
{
    CardChooserRules r;
    r.section = kInOutConfirmInfoSection;
    r.cardLabel = "Label9";
    r.oneFromKey = QStringLiteral("SeleOne");
    r.allFromKey = QStringLiteral("SeleAll");
    r.oneToKey = QStringLiteral("DeleOne");
    r.allToKey = QStringLiteral("DeleAll");
    r.limit = kInOutCards;
    r.prefixSearch = true;
    r.refuseEmptyText = false;
    r.walkAllMoves = true;
    return r;
}
} // namespace

frmInOutConfirmInfo::frmInOutConfirmInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kInOutConfirmInfoSection);
    chkBInOut = NamedControl<QCheckBox>("chkBInOut", this);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    m_chooser = new CardChooser(InOutRules(), Frame1);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    Label1->setWordWrap(true);
    auto *frame = new QVBoxLayout(Frame1);
    frame->addWidget(m_chooser, 1);
    frame->addWidget(Label1);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkBInOut);
    layout->addWidget(Frame1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    // toggled also fires when code changes the box, so the frame follows the flag however it was
    // set.
    connect(chkBInOut, &QCheckBox::toggled, this, [this] { chkBInOut_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmInOutConfirmInfo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it uses the controls made above. DoorId cannot have been set by the caller
    // yet, so LoadData is needed again once it is.
    Form_Load();
    resize(CoolGrid::TwipsToPixels(11000), CoolGrid::TwipsToPixels(7000));
}

QString frmInOutConfirmInfo::Text(const QString &key) const { return LangText(kInOutConfirmInfoSection, key); }

void frmInOutConfirmInfo::Form_Load()
{
    m_chooser->FillDeparts();
    LoadData();
    m_chooser->SearchList()->clear();
    LoadCaption();
    // No toggled signal comes for the box's initial state, so the frame is matched to it by hand.
    chkBInOut_Click();
}

void frmInOutConfirmInfo::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Frame1->setTitle(Text(QStringLiteral("EmpSele")));
    Label1->setText(Text(QStringLiteral("Tip1")));
    chkBInOut->setText(Text(QStringLiteral("BWork")));
    cmdOK->setText(Text(QStringLiteral("Upload")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

// Only the frame is switched: cmdOK_Click collects, stores and sends the cards with the flag off
// as well.
void frmInOutConfirmInfo::chkBInOut_Click() { Frame1->setEnabled(chkBInOut->isChecked()); }

void frmInOutConfirmInfo::LoadData()
{
    m_chooser->ClearGroup();
    m_keptCards.clear();
    const bool limited = !gUserDeparts.isEmpty();
    // The alias gives both card forms one column name, so the row reading below needs no second
    // case.
    const QString column = gCardShowType == 2 ? QStringLiteral("vCardNoD AS vCardNo") : QStringLiteral("vCardNo");
    QString sql = QStringLiteral("select E.") + column
                  + QStringLiteral(",E.vEmp_id,E.vEmp_name,E.vDepart,E.vCardNoH from Employee as E,MJ_MacInOutConfirm as D"
                                   " where E.vCardNoH=D.vCardNo");
    QVariantList params;
    if (limited) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        // Placeholders are filled by position: the filter stands before the door condition in this
        // query, so its values go in first. The query for the kept cards has the door first and
        // the filter after it.
        params += gDepartFilter.params;
    }
    sql += QStringLiteral(" and D.vDoorId=?");
    params << DoorId;
    Recordset rs = ExecuteSql(sql, params, true);
    for (; rs.IsOpen() && !rs.Eof() && m_chooser->GroupCount() < kInOutCards; rs.MoveNext())
        m_chooser->AddGroupRow({rs.Text(QStringLiteral("vCardNo")), rs.Text(QStringLiteral("vEmp_id")), rs.Text(QStringLiteral("vEmp_name")),
                                rs.Text(QStringLiteral("vDepart")), rs.Text(QStringLiteral("vCardNoH"))});
    // A null department is turned into an empty one in this query, since the negation of a
    // comparison with null selects no row. Such a holder would otherwise be in neither list, and
    // the next upload would drop the card.
    if (limited) {
        // Cards of holders outside the operator's departments stay with the door and take their slots.
        Recordset kept = ExecuteSql(QStringLiteral("select D.vCardNo from MJ_MacInOutConfirm as D,Employee as E"
                                                   " where E.vCardNoH=D.vCardNo and D.vDoorId=? and not (coalesce(E.vDepart,'')")
                                        + gDepartFilter.sql + QStringLiteral(")"),
                                    QVariantList{DoorId} + gDepartFilter.params, true);
        // Visible and kept cards share the five slots: with three visible cards, at most two are
        // kept.
        for (; kept.IsOpen() && !kept.Eof() && m_keptCards.size() + m_chooser->GroupCount() < kInOutCards; kept.MoveNext())
            m_keptCards << kept.Text(0).trimmed();
    }
    m_chooser->SetReservedSlots(m_keptCards.size());
}

// Builds the data at a fixed length of 42 characters: two for the flag and eight for each of five
// slots. With the flag on and the single card "1a2b3c" it is "01", "001A2B3C" and 32 zeros. A card
// text longer than eight characters keeps its last eight, and cards after the fifth are ignored.
QString frmInOutConfirmInfo::InOutCommand(const QString &doorId, bool on, const QStringList &cards)
{
    QString data = on ? QStringLiteral("01") : QStringLiteral("00");
    for (const QString &card : cards.mid(0, kInOutCards))
        data += card.trimmed().toUpper().rightJustified(8, QLatin1Char('0')).right(8);
    data = data.leftJustified(2 + 8 * kInOutCards, QLatin1Char('0'));
    return QStringLiteral("15") + DoorNumberField(doorId) + data;
}

void frmInOutConfirmInfo::cmdOK_Click()
{
    if (!HasRight(gUserRights, 67, 2)) {
        ShowNoRight(2, QStringLiteral("67"));
        return;
    }
    if (m_busy || DoorId.isEmpty())
        return;
    // Each early return below has to clear this itself, or the window could no longer be closed; a
    // RuntimeError reaches the reset at the end.
    m_busy = true;
    // Declared outside the try so that the catch can log them; they are still empty, giving "[-]",
    // if the error came before the address lookup.
    QString macId, macSn;
    try {
        // The visible cards first, then the kept ones; never more than five.
        QStringList cards = m_chooser->GroupHexCards();
        for (const QString &card : m_keptCards)
            if (!cards.contains(card))
                cards << card;
        cards = cards.mid(0, kInOutCards);
        const bool on = chkBInOut->isChecked();
        // The old rows go first, so the list is replaced, not added to.
        QList<SqlStatement> statements{{QStringLiteral("delete from MJ_MacInOutConfirm where vDoorId=?"), {DoorId}}};
        for (const QString &card : cards)
            statements.append({QStringLiteral("insert into MJ_MacInOutConfirm(vDoorId,vCardNo) values(?,?)"), {DoorId, card}});
        statements.append({QStringLiteral("update MJ_DoorInfo set bInOutConfirm=? where cDoorId=?"), {on ? 1 : 0, DoorId}});
        // If the batch fails nothing is sent, so the controller does not get a setting the
        // database refused.
        if (!ExecuteBatch(statements)) {
            m_busy = false;
            return;
        }
        // The update changes nothing when the door has no row, so this read also settles whether
        // there is a door to send for.
        Recordset door = ExecuteSql(QStringLiteral("select cDoorId,cMacId,bInOutConfirm from MJ_DoorInfo where cDoorId=?"), {DoorId});
        if (!door.IsOpen() || door.Eof()) {
            m_busy = false;
            return;
        }
        QStringList stored;
        Recordset rs = ExecuteSql(QStringLiteral("select vCardNo from MJ_MacInOutConfirm where vDoorId=?"), {DoorId});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            stored << rs.Text(0).trimmed();
        const QString command = InOutCommand(DoorId, door.Value(QStringLiteral("bInOutConfirm")).toInt() == 1, stored);
        const ControllerAddress address = ControllerAddressOfDoor(DoorId);
        macId = address.macId;
        macSn = address.serial;
        // A door without a controller, or an unknown connection type, sends nothing and fails.
        bool ok = false;
        if (address.HasKnownConnection())
            ok = m_exchange.ExchangeWithController(address, command, SendKeyMode::Without, false) == ExchangeOutcome::Ok;
        // A failed exchange does not undo the stored setting; another upload sends it again.
        // m_busy is still set here, so the window stays open until the message is answered.
        Finish(ok, macId, macSn);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdOK->text(), e);
        WriteLog(Text(QStringLiteral("SetErr")) + QLatin1Char('[') + macId + QLatin1Char('-') + macSn + QLatin1Char(']'));
    }
    m_busy = false;
}

void frmInOutConfirmInfo::Finish(bool ok, const QString &macId, const QString &macSn)
{
    const QString text = Text(ok ? QStringLiteral("SetOk") : QStringLiteral("SetErr"));
    Ui::MsgBox(text, LangText(QStringLiteral("Public"), ok ? QStringLiteral("Success") : QStringLiteral("Error")),
               ok ? Ui::Icon::Information : Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    WriteLog(text + QLatin1Char('[') + macId + QLatin1Char('-') + macSn + QLatin1Char(']'));
}

// Cancel and the Escape key both come through here. Clearing DoorId makes cmdOK_Click do nothing
// until a door is set again.
void frmInOutConfirmInfo::reject()
{
    if (m_busy)
        return;
    DoorId.clear();
    QDialog::reject();
}

void frmInOutConfirmInfo::closeEvent(QCloseEvent *event)
{
    // A window closed during the exchange closes once the command has returned.
    if (m_busy) {
        event->ignore();
        return;
    }
    DoorId.clear();
    QDialog::closeEvent(event);
}
