/*
 * Dialog for the rule that lets the first swipe of a listed card switch a door's mode within a
 * daily time span. SetDoorId loads the stored times, modes, weekday bits and cards into the
 * controls, and cards the operator may not see are held apart in m_keptCards. Saving goes one of
 * two ways by the enable box: upload the rule, or upload a blank one. In both cases the controller
 * is sent first and the database is written after it accepted, so the stored rule follows the
 * controller. Kept cards travel with the listed ones when a rule is uploaded.
 */
#include "doors/frmMacFirstOpenDoorInfo.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/TextRules.h"
#include "doors/CardChooser.h"
#include "doors/DoorOptionCommands.h"
#include "doors/DoorWindows.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/TimeTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kMacFirstOpenDoorInfoSection = QStringLiteral("frmMacFirstOpenDoorInfo");
// Lookup keys for the captions, not display text. The position counts: index 0 is Monday, belongs
// to isApplay[0] and stands for the highest of the seven bits in the week mask.
const char *const kWeekdayKeys[7] = {"Monday", "Tuesday", "Wdnesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Fits the shared card chooser to this dialog: its texts come from this window's language section,
// and the group is limited to kFirstCardSlots, the same bound LoadDoorCards keeps when it reads
// stored cards.
CardChooserRules FirstCardRules()
{
    CardChooserRules r;
    r.section = kMacFirstOpenDoorInfoSection;
    r.cardLabel = "Label3";
    r.oneFromKey = QStringLiteral("SeleOne");
    r.allFromKey = QStringLiteral("SeleAll");
    r.oneToKey = QStringLiteral("DeleOne");
    r.allToKey = QStringLiteral("DeleAll");
    r.limit = kFirstCardSlots;
    r.prefixSearch = false;
    r.refuseEmptyText = true;
    r.walkAllMoves = false;
    return r;
}
} // namespace

frmMacFirstOpenDoorInfo::frmMacFirstOpenDoorInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacFirstOpenDoorInfoSection);
    chkBWork = NamedControl<QCheckBox>("chkBWork", this);
    Frame3 = NamedControl<QGroupBox>("Frame3", this);
    Label2 = NamedControl<QLabel>("Label2", Frame3);
    beginTime = NamedControl<TimeTextBox>("beginTime", Frame3);
    Label9 = NamedControl<QLabel>("Label9", Frame3);
    endTime = NamedControl<TimeTextBox>("endTime", Frame3);
    Label5 = NamedControl<QLabel>("Label5", Frame3);
    cmbCommandWayBegin = NamedControl<QComboBox>("cmbCommandWayBegin", Frame3);
    Label8 = NamedControl<QLabel>("Label8", Frame3);
    cmbCommandWayEnd = NamedControl<QComboBox>("cmbCommandWayEnd", Frame3);
    Label7 = NamedControl<QLabel>("Label7", Frame3);
    Label7->setWordWrap(true);
    auto *times = new QGridLayout(Frame3);
    times->addWidget(Label2, 0, 0);
    times->addWidget(beginTime, 0, 1);
    times->addWidget(Label5, 0, 2);
    times->addWidget(cmbCommandWayBegin, 0, 3);
    times->addWidget(Label9, 1, 0);
    times->addWidget(endTime, 1, 1);
    times->addWidget(Label8, 1, 2);
    times->addWidget(cmbCommandWayEnd, 1, 3);
    auto *days = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "isApplay_" + QByteArray::number(i);
        isApplay[i] = NamedControl<QCheckBox>(name.constData(), Frame3);
        days->addWidget(isApplay[i]);
    }
    times->addLayout(days, 2, 0, 1, 4);
    times->addWidget(Label7, 3, 0, 1, 4);

    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    m_chooser = new CardChooser(FirstCardRules(), Frame2);
    (new QVBoxLayout(Frame2))->addWidget(m_chooser);
    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkBWork);
    layout->addWidget(Frame3);
    layout->addWidget(Frame2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    layout->addLayout(buttons);

    connect(chkBWork, &QCheckBox::toggled, this, [this] { chkBWork_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmMacFirstOpenDoorInfo::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // The captions are all that is filled here. The mode boxes have no entries until SetDoorId
    // runs Form_Load, and ModeOf throws on an empty box.
    LoadCaption();
    resize(CoolGrid::TwipsToPixels(11000), CoolGrid::TwipsToPixels(8400));
}

QString frmMacFirstOpenDoorInfo::Text(const QString &key) const { return LangText(kMacFirstOpenDoorInfoSection, key); }

void frmMacFirstOpenDoorInfo::SetDoorId(const QString &doorId)
{
    m_doorId = doorId;
    Form_Load();
}

// Puts defaults into the times and modes first and lays the stored values over them, so a door
// without a row shows 00:01 to 23:59 with both modes at online. The cards come last, because
// LoadDoorCards also decides the enable box and with it the state of both frames.
void frmMacFirstOpenDoorInfo::Form_Load()
{
    m_chooser->ClearGroup();
    m_chooser->FillDeparts();
    // ModeOf reads the mode back from the first character, so the digit must stay in front of the
    // translated words. The order counts as well: the index is the mode minus 1, so index 2 is
    // mode 3, online.
    for (QComboBox *box : {cmbCommandWayBegin, cmbCommandWayEnd}) {
        box->clear();
        box->addItem(QStringLiteral("1 - ") + Text(QStringLiteral("OpenAlways")));
        box->addItem(QStringLiteral("2 - ") + Text(QStringLiteral("CloseAlways")));
        box->addItem(QStringLiteral("3 - ") + Text(QStringLiteral("Online")));
        box->setCurrentIndex(2);
    }
    beginTime->SetText(QStringLiteral("00:01"));
    endTime->SetText(QStringLiteral("23:59"));
    Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_DoorInfo where cDoorId=?"), {m_doorId}, true);
    if (rs.IsOpen() && !rs.Eof()) {
        // ClearFirstCard stores 00:00 for both times. Such a door opens with 00:00 as its begin,
        // while the end keeps the default 23:59 set above.
        const QString begin = rs.Text(QStringLiteral("cBeginTime")).trimmed();
        beginTime->SetText(begin.isEmpty() ? QStringLiteral("00:00") : begin);
        const QString end = rs.Text(QStringLiteral("cEndTime")).trimmed();
        if (!end.isEmpty() && end != QLatin1String("00:00"))
            endTime->SetText(end);
        // Turns the stored number into exactly seven characters, Monday first, so that bits.at(i)
        // is valid for each box. The value 5 is 101 in binary and becomes 0000101, which ticks
        // indexes 4 and 6, Friday and Sunday. WeekMask is the reverse and must keep the same
        // order.
        const QString bits = IntToBinary(quint16(rs.Value(QStringLiteral("iWeekIndex")).toInt()))
                                 .rightJustified(7, QLatin1Char('0')).right(7);
        for (int i = 0; i < 7; ++i)
            isApplay[i]->setChecked(bits.at(i) == QLatin1Char('1'));
        // The stored modes are shown; a door without stored modes opens at online.
        const int modes[2] = {rs.Value(QStringLiteral("iCommandWayBegin")).toInt(),
                              rs.Value(QStringLiteral("iCommandWayEnd")).toInt()};
        QComboBox *boxes[2] = {cmbCommandWayBegin, cmbCommandWayEnd};
        // A stored 2 selects index 1; a stored 0, as ClearFirstCard leaves it, is outside 1 to 3
        // and selects index 2.
        for (int i = 0; i < 2; ++i)
            boxes[i]->setCurrentIndex(modes[i] >= 1 && modes[i] <= 3 ? modes[i] - 1 : 2);
    }
    LoadDoorCards();
    LoadCaption();
}

// The enable box has no stored flag of its own: it is ticked when the door has card rows, whether
// listed or kept. An operator without department limits gets the door's cards in the chooser; a
// limited one gets those of the permitted departments there, and the others go to m_keptCards.
void frmMacFirstOpenDoorInfo::LoadDoorCards()
{
    chkBWork->setChecked(false);
    m_chooser->ClearGroup();
    m_keptCards.clear();
    const bool limited = !gUserDeparts.isEmpty();
    // gDepartFilter.sql is a condition without its left side, so it has to follow directly on a
    // column or expression. Its values are bound after the door id because the question marks
    // stand in that order.
    QString sql = QStringLiteral("select E.") + CardChooser::CardColumn()
                  + QStringLiteral(",E.vEmp_id,E.vEmp_name,E.vDepart,E.vCardNoH from Employee E,MJ_MacFirstOpenDoor M"
                                   " where E.vCardNoH=M.cCardNo and M.cDoorId=?");
    QVariantList params{m_doorId};
    if (limited) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    bool any = false;
    Recordset rs = ExecuteSql(sql, params, true);
    // The limit goes by the group's own count, so a row skipped for its blank first column takes
    // up no slot.
    for (; rs.IsOpen() && !rs.Eof() && m_chooser->GroupCount() < kFirstCardSlots; rs.MoveNext()) {
        any = true;
        if (rs.Text(0).trimmed().isEmpty())
            continue;
        m_chooser->AddGroupRow({rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3), rs.Text(4)});
    }
    // This query is the complement of the one above. Without coalesce a null department would make
    // the negated condition null, and SQL would drop that holder's card from both results, so the
    // next save would delete it.
    if (limited) {
        // Cards of holders outside the operator's departments stay with the door: they are
        // sent and stored with every save and take their slots of the ten.
        Recordset kept = ExecuteSql(QStringLiteral("select M.cCardNo from MJ_MacFirstOpenDoor M,Employee E"
                                                   " where E.vCardNoH=M.cCardNo and M.cDoorId=? and not (coalesce(E.vDepart,'')")
                                        + gDepartFilter.sql + QStringLiteral(")"),
                                    QVariantList{m_doorId} + gDepartFilter.params, true);
        for (; kept.IsOpen() && !kept.Eof() && m_keptCards.size() < kFirstCardSlots; kept.MoveNext())
            m_keptCards << kept.Text(0).trimmed();
        any = any || !m_keptCards.isEmpty();
    }
    // SaveFirstCard appends the kept cards to the chosen ones, so the chooser has to count them:
    // with 3 kept, 7 of the ten slots are left for the group.
    m_chooser->SetReservedSlots(m_keptCards.size());
    chkBWork->setChecked(any);
    // toggled fires on a change of state only. For a door without cards the box was cleared above
    // and stays clear, so the frames are set by this direct call.
    chkBWork_Click();
}

void frmMacFirstOpenDoorInfo::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    chkBWork->setText(Text(QStringLiteral("BWork")));
    Frame3->setTitle(Text(QStringLiteral("Tip1")));
    Label2->setText(Text(QStringLiteral("TimeStart")));
    Label9->setText(Text(QStringLiteral("TimeEnd")));
    Label5->setText(Text(QStringLiteral("ControlType1")));
    Label8->setText(Text(QStringLiteral("ControlType2")));
    for (int i = 0; i < 7; ++i)
        isApplay[i]->setText(Text(QString::fromLatin1(kWeekdayKeys[i])));
    Label7->setText(Text(QStringLiteral("Tip2")));
    Frame2->setTitle(Text(QStringLiteral("Tip3")));
    cmdSave->setText(Text(QStringLiteral("OK")));
    cmdExit->setText(Text(QStringLiteral("Close")));
}

void frmMacFirstOpenDoorInfo::chkBWork_Click()
{
    const bool on = chkBWork->checkState() == Qt::Checked;
    Frame3->setEnabled(on);
    Frame2->setEnabled(on);
}

// Gives the mode for an entry such as "3 - ...", here 3. An entry without a leading digit raises a
// RuntimeError, so callers need a handler, as SaveFirstCard has.
int frmMacFirstOpenDoorInfo::ModeOf(const QComboBox *box)
{
    // The mode is the first character of the entry.
    const QString text = box->currentText();
    if (text.isEmpty() || !text.at(0).isDigit())
        throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch"));
    return text.at(0).digitValue();
}

// Packs the ticks into seven bits with Monday as 64 and Sunday as 1. Monday and Wednesday give 64
// + 16 = 80, and all seven days give 127.
int frmMacFirstOpenDoorInfo::WeekMask() const
{
    int mask = 0;
    for (int i = 0; i < 7; ++i)
        if (isApplay[i]->isChecked())
            mask |= 1 << (6 - i);
    return mask;
}

// Shared sending step of UpPower and ClearPower. It looks up the door's controller afresh and
// notes its id and serial before sending, so the log lines of SaveFirstCard can name the
// controller after a failed upload too.
bool frmMacFirstOpenDoorInfo::SendFirstCard(const QString &doorId, const QString &command)
{
    const ControllerAddress to = ControllerAddressOfDoor(doorId.trimmed());
    m_macId = to.macId;
    m_macSn = to.serial;
    // No send key; the 34-bit card protocol takes its own framer. The library's code alone decides.
    const ExchangeResult r = m_exchange.SendControllerCommand(to, command, false, Framer::CardProtocol);
    return ClassifyExchange(r.errCode, r.reply, false) == ExchangeOutcome::Ok;
}

// Takes times and modes straight from the controls, while the cards and the week mask come from
// the caller. ModeOf can throw here, which happens before anything is sent.
bool frmMacFirstOpenDoorInfo::UpPower(const QString &doorId, const QString &cards, int weekIndex)
{
    return SendFirstCard(doorId, FirstCardCommand(DoorNumberOf(doorId), beginTime->Text(), ModeOf(cmbCommandWayBegin),
                                                  endTime->Text(), ModeOf(cmbCommandWayEnd), weekIndex, cards));
}

// Uses the same command as UpPower with times and modes at zero. ClearFirstCard adds the slots of
// an empty card list and a week mask of 0.
bool frmMacFirstOpenDoorInfo::ClearPower(const QString &doorId, const QString &cards, int weekIndex)
{
    return SendFirstCard(doorId, FirstCardCommand(DoorNumberOf(doorId), QStringLiteral("0000"), 0,
                                                  QStringLiteral("0000"), 0, weekIndex, cards));
}

void frmMacFirstOpenDoorInfo::cmdSave_Click()
{
    // The enable box decides between storing and removing the rule; an unticked box with OK
    // therefore deletes the door's stored cards.
    if (chkBWork->checkState() == Qt::Checked)
        SaveFirstCard();
    else
        ClearFirstCard();
}

void frmMacFirstOpenDoorInfo::SaveFirstCard()
{
    // Tested before the upload, because the same two texts go to the controller and into the
    // door's row.
    if (!beginTime->IsValid() || !endTime->IsValid()) {
        ShowError(Text(QStringLiteral("ValidTimeNeed")));
        return;
    }
    try {
        // Mask and card list are worked out once and used for both the upload and the store, so
        // the two cannot differ.
        const int mask = WeekMask();
        const QStringList cards = m_chooser->GroupHexCards() + m_keptCards;
        const bool wide = gCardProtocol == QLatin1String("1");
        const QString door = m_doorId.trimmed();
        if (!UpPower(m_doorId, FirstCardSlots(cards, wide), mask)) {
            ShowError(Text(QStringLiteral("UploadErr")));
            WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UploadErr")), m_macId, m_macSn, LogBracket::Before));
            return;
        }
        // The controller has the rule: the door's row and cards now follow what it was sent.
        QList<SqlStatement> store{
            {QStringLiteral("update MJ_DoorInfo set cBeginTime=?,iCommandWayBegin=?,cEndTime=?,iCommandWayEnd=?,"
                            "iWeekIndex=? where cDoorId=?"),
             {beginTime->Text(), ModeOf(cmbCommandWayBegin), endTime->Text(), ModeOf(cmbCommandWayEnd), mask, door}},
            {QStringLiteral("delete from MJ_MacFirstOpenDoor where cDoorId=?"), {door}}};
        // The old rows are deleted in the same batch, so the inserts replace the list instead of
        // adding to it. A card that occurs twice is stored once and does not make the batch fail.
        for (const QString &card : cards)
            store.append({QStringLiteral("insert into MJ_MacFirstOpenDoor(cCardNo,cDoorId) values(?,?)"
                                         " on conflict do nothing"),
                          {card.trimmed(), door}});
        // The success message and its log line need both halves, the upload and the store.
        if (!ExecuteBatch(store))
            return;
        ShowSuccess(Text(QStringLiteral("UploadOK")));
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UploadOK")), m_macId, m_macSn, LogBracket::Before));
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdUpYes_Click"), e);
    }
}

// Counterpart of SaveFirstCard for an unticked enable box. It checks no times, since none of the
// values in the controls are sent or stored.
void frmMacFirstOpenDoorInfo::ClearFirstCard()
{
    try {
        const bool wide = gCardProtocol == QLatin1String("1");
        if (!ClearPower(m_doorId, FirstCardSlots({}, wide), 0)) {
            // The controller keeps its rule, so nothing is reported as done.
            ShowError(Text(QStringLiteral("UploadPowerErr")));
            return;
        }
        const QString door = m_doorId.trimmed();
        // The zero modes and 00:00 times are the values Form_Load turns back into its defaults.
        // The delete covers the door's cards of all departments, including those this operator
        // does not see.
        if (!ExecuteBatch(QList<SqlStatement>{
                {QStringLiteral("update MJ_DoorInfo set cBeginTime='00:00',iCommandWayBegin=0,cEndTime='00:00',"
                                "iCommandWayEnd=0,iWeekIndex=0 where cDoorId=?"),
                 {door}},
                {QStringLiteral("delete from MJ_MacFirstOpenDoor where cDoorId=?"), {door}}}))
            return;
        // The kept cards no longer exist in the database. Left in the list, they would be uploaded
        // and stored again by the next save from this window and would go on taking slots.
        m_keptCards.clear();
        m_chooser->SetReservedSlots(0);
        ShowSuccess(Text(QStringLiteral("Finish")));
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdClearYes_Click"), e);
    }
}
