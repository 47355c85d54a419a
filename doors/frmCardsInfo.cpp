/*
 * Takes a door's card group from the tables into the chooser, back into the tables and from there
 * to the controller. LoadData splits the stored group into rows for the chooser and m_keptCards,
 * and SaveMoreCards joins the two again. UploadMoreCards saves first and then builds the command
 * from what it reads back, not from the controls. DoorId must be set before loading or uploading,
 * and MacType before uploading, because they select the rows and the reader updates.
 */
#include "doors/frmCardsInfo.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/TextRules.h"
#include "doors/CardChooser.h"
#include "doors/DoorOptionCommands.h"
#include "doors/DoorWindows.h"
#include "doors/ReaderCardFlags.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kCardsInfoSection = QStringLiteral("frmCardsInfo");

CardChooserRules MultiCardRules()
{
    CardChooserRules r;
    r.section = kCardsInfoSection;
    r.cardLabel = "Label9";
    r.oneFromKey = QStringLiteral("OneSele");
    r.allFromKey = QStringLiteral("AllSele");
    r.oneToKey = QStringLiteral("OneDele");
    r.allToKey = QStringLiteral("AllDele");
    // SaveMoreCards uses the same constant as the upper bound of the number needed, so the two
    // limits move together.
    r.limit = kMultiCardSlots;
    r.prefixSearch = true;
    r.refuseEmptyText = false;
    r.walkAllMoves = true;
    return r;
}

// The number needed: plain digits (blanks around them allowed), 0 to `most`.
bool ReadNeeded(const QString &text, int most, int *needed)
{
    const QString t = text.trimmed();
    // Three characters at most keep toInt far from overflow. "007" passes as 7; an empty field
    // fails.
    if (t.isEmpty() || t.size() > 3)
        return false;
    // isDigit also accepts digits of other scripts, so the code is held to ASCII as well. A sign
    // fails here, which is why the result cannot be negative.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    *needed = t.toInt();
    // The number is already written when this test fails, so a caller must go by the return value.
    // With `most` at 3, "3" passes and "4" does not.
    return *needed <= most;
}
} // namespace

frmCardsInfo::frmCardsInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kCardsInfoSection);
    chkBWork = NamedControl<QCheckBox>("chkBWork", this);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    chkBCardsIn = NamedControl<QCheckBox>("chkBCardsIn", Frame1);
    chkBCardsOut = NamedControl<QCheckBox>("chkBCardsOut", Frame1);
    auto *readers = new QHBoxLayout(Frame1);
    readers->addWidget(chkBCardsIn);
    readers->addWidget(chkBCardsOut);
    readers->addStretch();

    Frame3 = NamedControl<QGroupBox>("Frame3", this);
    Label1 = NamedControl<QLabel>("Label1", Frame3);
    txtCardsCounts = NamedControl<QLineEdit>("txtCardsCounts", Frame3);
    m_chooser = new CardChooser(MultiCardRules(), Frame3);
    Label5 = NamedControl<QLabel>("Label5", Frame3);
    lblCount = NamedControl<QLabel>("lblCount", Frame3);
    Label3 = NamedControl<QLabel>("Label3", Frame3);
    Label3->setWordWrap(true);
    auto *inner = new QGridLayout(Frame3);
    inner->addWidget(Label1, 0, 0);
    inner->addWidget(txtCardsCounts, 0, 1);
    inner->addWidget(Label5, 0, 2);
    inner->addWidget(lblCount, 0, 3);
    inner->addWidget(m_chooser, 1, 0, 1, 4);
    inner->addWidget(Label3, 2, 0, 1, 4);

    cmdUpYes = NamedControl<QPushButton>("cmdUpYes", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkBWork);
    layout->addWidget(Frame1);
    layout->addWidget(Frame3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpYes);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    connect(chkBWork, &QCheckBox::toggled, this, [this] { chkBWork_Click(); });
    // The chooser counts only the rows it holds, so the unseen cards are added: 5 shown and 2 kept
    // display 7.
    connect(m_chooser, &CardChooser::groupChanged, this,
            [this](int count) { lblCount->setText(QString::number(count + m_keptCards.size())); });
    connect(cmdUpYes, &QPushButton::clicked, this, &frmCardsInfo::UploadMoreCards);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_chooser->FillDeparts();
    m_chooser->ClearGroup();
    m_chooser->SearchList()->clear();
    LoadCaption();
    resize(CoolGrid::TwipsToPixels(11000), CoolGrid::TwipsToPixels(8000));
}

QString frmCardsInfo::Text(const QString &key) const { return LangText(kCardsInfoSection, key); }

void frmCardsInfo::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    chkBWork->setText(Text(QStringLiteral("BWork")));
    chkBCardsIn->setText(Text(QStringLiteral("WorkIn")));
    chkBCardsOut->setText(Text(QStringLiteral("Workut")));
    Frame3->setTitle(Text(QStringLiteral("ChooseEmp")));
    Label1->setText(Text(QStringLiteral("CardCountInSame")));
    Label5->setText(Text(QStringLiteral("GroupPeopleCount")));
    Label3->setText(Text(QStringLiteral("Tip1")));
    cmdUpYes->setText(Text(QStringLiteral("UpLoad")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

// Disabling the frames leaves their contents alone. A save with the box clear still stores the
// card group, but the number needed and the reader flags it writes are 0.
void frmCardsInfo::chkBWork_Click()
{
    const bool on = chkBWork->checkState() == Qt::Checked;
    Frame1->setEnabled(on);
    Frame3->setEnabled(on);
}

// Gives an empty string when the query fails or the door has no row.
QString frmCardsInfo::MacCode() const
{
    Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_DoorInfo where cDoorId=?"), {DoorId}, true);
    return rs.IsOpen() && !rs.Eof() ? rs.Text(0).trimmed() : QString();
}

// Also runs after each successful save, so that the dialog then shows the stored state.
void frmCardsInfo::LoadData()
{
    // Both parts of the group are emptied first, because the loops below append; a second load
    // would otherwise double the cards.
    m_chooser->ClearGroup();
    m_keptCards.clear();
    // An empty gUserDeparts means no department limit: the first query then takes the whole group
    // and m_keptCards stays empty.
    const bool limited = !gUserDeparts.isEmpty();
    QString sql = QStringLiteral("select E.") + CardChooser::CardColumn()
                  + QStringLiteral(",E.vEmp_id,E.vEmp_name,E.vDepart,E.vCardNoH from MJ_MacMoreCardsInfo M,Employee E"
                                   " where E.vCardNoH=M.vCardNo and E.vCardNo<>'' and M.cDoorId=?");
    QVariantList params{DoorId};
    if (limited) {
        // The filter is an SQL fragment that continues the column name. Its parameters go after
        // DoorId, in the order of the placeholders.
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    Recordset rs = ExecuteSql(sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")), params, true);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        m_chooser->AddGroupRow({rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3), rs.Text(4)});
    // The coalesce matters for holders without a department: an ordinary comparison with null and
    // its negation both yield null, so such a card would be in neither query, and the next save
    // would delete it.
    if (limited) {
        // Cards of holders outside the operator's departments stay in the group, unseen.
        Recordset kept = ExecuteSql(QStringLiteral("select M.vCardNo from MJ_MacMoreCardsInfo M,Employee E"
                                                   " where E.vCardNoH=M.vCardNo and E.vCardNo<>'' and M.cDoorId=?"
                                                   " and not (coalesce(E.vDepart,'')")
                                        + gDepartFilter.sql + QStringLiteral(") order by M.iCardOrder"),
                                    QVariantList{DoorId} + gDepartFilter.params, true);
        for (; kept.IsOpen() && !kept.Eof(); kept.MoveNext())
            m_keptCards << kept.Text(0).trimmed();
    }
    // Must follow the loop above, when the number of kept cards is final.
    m_chooser->SetReservedSlots(m_keptCards.size());
    // Without a stored rule the field keeps the text it has.
    Recordset need = ExecuteSql(QStringLiteral("select iNeedCards from MJ_MacMoreCards where cDoorId=?"), {DoorId}, true);
    for (; need.IsOpen() && !need.Eof(); need.MoveNext())
        txtCardsCounts->setText(need.Text(0));
    // Set last, since a count shown while the rows were being added could not yet include the kept
    // cards.
    lblCount->setText(QString::number(m_chooser->GroupCount() + m_keptCards.size()));
}

// Only builds the statements; SaveMoreCards runs them in its batch, so the flags and the card
// group are stored together or not at all.
QList<SqlStatement> frmCardsInfo::SaveReaderFlags() const
{
    // With the main box clear both flags become 0, whatever the two reader boxes show.
    const bool work = chkBWork->checkState() == Qt::Checked;
    const int in = work && chkBCardsIn->isChecked() ? 1 : 0;
    const int out = work && chkBCardsOut->isChecked() ? 1 : 0;
    // The last character of DoorId tells the doors of one controller apart. For MacType 2 a door
    // ending in 1 has readers 1 and 2, a door ending in 2 has readers 3 and 4.
    const QString door = DoorId.trimmed().right(1);
    const QString oneReader = QStringLiteral("update MJ_ReadInfo set bCards=? where cDoorId=? and cReadId=?");
    int entry = 0;
    if (MacType == 1 || (MacType == 2 && door == QLatin1String("1")))
        entry = 1;
    else if (MacType == 2 && door == QLatin1String("2"))
        entry = 3;
    // The "in" flag goes to the first reader of the pair and the "out" flag to the next number.
    if (entry)
        return {{oneReader, {in, DoorId, entry}}, {oneReader, {out, DoorId, entry + 1}}};
    // Here the flag goes to every reader row of the door and chkBCardsOut plays no part.
    if (MacType == 4)
        return {{QStringLiteral("update MJ_ReadInfo set bCards=? where cDoorId=?"), {in, DoorId}}};
    // Any other type or door ending changes no reader row; the rest of the rule is still stored.
    return {};
}

// Returns false when the number needed is refused or the batch fails; UploadMoreCards then stops
// before sending.
bool frmCardsInfo::SaveMoreCards()
{
    // Cleared first, so that an earlier success cannot stand for a save that fails now.
    m_saved = false;
    const bool work = chkBWork->checkState() == Qt::Checked;
    // The deletes below remove all cards of the door, so the kept ones must be written again, or
    // an operator with limited departments would erase cards not shown to them.
    const QStringList cards = m_chooser->GroupHexCards() + m_keptCards;
    int needed = 0;
    // The number may not exceed the cards in the group: 6 cards allow 0 to 6. With the main box
    // clear the field is not checked at all, and 0 is stored.
    if (work && !ReadNeeded(txtCardsCounts->text(), qMin<int>(kMultiCardSlots, cards.size()), &needed)) {
        ShowError(Text(QStringLiteral("ErrTip1")));
        return false;
    }
    // All or nothing: a failure leaves the stored rule as it was and nothing is sent.
    QList<SqlStatement> store = SaveReaderFlags();
    // The old rows go before the new ones are inserted, so saving the same group twice leaves one
    // copy of it.
    store.append({QStringLiteral("delete from MJ_MacMoreCards where cDoorId=?"), {DoorId}});
    store.append({QStringLiteral("delete from MJ_MacMoreCardsInfo where cDoorId=?"), {DoorId}});
    store.append({QStringLiteral("insert into MJ_MacMoreCards(cDoorId,iTotalCards,iNeedCards) values(?,?,?)"),
                  {DoorId, int(cards.size()), work ? needed : 0}});
    // The insert gives no iCardOrder, the column by which the upload later sorts the cards.
    for (const QString &card : cards)
        store.append({QStringLiteral("insert into MJ_MacMoreCardsInfo(cDoorId,vCardNo) values(?,?)"), {DoorId, card}});
    if (!ExecuteBatch(store))
        return false;
    LoadData();
    m_saved = true;
    return true;
}

void frmCardsInfo::UploadMoreCards()
{
    if (!SaveMoreCards() || !m_saved)
        return;
    // Declared outside the try block so that the catch can still name the controller in the log,
    // if it was found before the failure.
    ControllerAddress to;
    try {
        int needed = 0;
        // Read back from the table, so that what is sent is what was stored.
        Recordset need = ExecuteSql(QStringLiteral("select iNeedCards from MJ_MacMoreCards where cDoorId=?"), {DoorId});
        for (; need.IsOpen() && !need.Eof(); need.MoveNext())
            needed = need.Value(0).toInt();
        QStringList cards;
        Recordset rs = ExecuteSql(
            QStringLiteral("select vCardNo from MJ_MacMoreCardsInfo where cDoorId=? order by iCardOrder"), {DoorId});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            cards << rs.Text(0).trimmed();
        // A door without its row has no controller: nothing is sent and the upload fails.
        to = ControllerAddressOfMac(MacCode());
        const int flags = GetReaderCardFlags(int(Val(to.serial.left(2))), DoorId);
        const ExchangeResult r = m_exchange.SendControllerCommand(
            to, MultiCardCommand(DoorNumberOf(DoorId), flags, needed, cards), false);
        // Every outcome other than Ok is reported as a failure.
        const bool ok = ClassifyExchange(r.errCode, r.reply, false) == ExchangeOutcome::Ok;
        const QString text = Text(ok ? QStringLiteral("SeetingOk") : QStringLiteral("SeetingErr"));
        if (ok)
            ShowSuccess(text);
        else
            ShowError(text);
        // Success and failure are both logged, with the same text the operator has just seen.
        WriteLog(DeviceOutcomeLine(text, to.macId, to.serial));
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdUpYes->text(), e);
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("SeetingErr")), to.macId, to.serial));
    }
}
