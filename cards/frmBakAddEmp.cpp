/*
 * Fills a checkable list with cards from a typed range, from swipes or from the users stored in a
 * controller, and writes the ticked rows to the Employee table. The range builds its rows itself,
 * while the other two go through AddCardToList; all refuse a card already listed or held. Hidden
 * columns carry the card forms to the save, which checks them again against freshly loaded
 * holders. Two sets mirror the list for the duplicate test. The swipe reading and the controller
 * reading exclude each other, and either one keeps the window open.
 */
#include "cards/frmBakAddEmp.h"

#include "controllers/CardReading.h"
#include "controllers/ControllerExchange.h"
#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/ChineseText.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/PersonnelUi.h"
#include "platform/NamedControl.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"
#include "shell/DepartTree.h"
#include "shell/WindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Personnel;

namespace {
const QString kBakAddEmpSection = QStringLiteral("frmBakAddEmp");
// The list's columns: the card as shown, the name, and the three forms the save writes.
enum Column { ColShown, ColName, ColDisplay, ColDecimal, ColHex, ColCount };
// Long loops let the window breathe this often.
constexpr int kYieldMs = 50;

// The last `width` characters of n padded with zeros to `width`.
QString Padded(qint64 n, int width) { return QString::number(n).rightJustified(width, QLatin1Char('0')).right(width); }

// A controller's user slot past the end: its card field all "F".
bool IsEndMarker(const QString &reply)
{
    // The field is characters 12 to 19 with protocol "1", otherwise 12 to 17, so "FFFFFF" there
    // ends the list. A reply of 12 characters or fewer gives an empty field, whose count and size
    // are both 0; the isEmpty test keeps that from passing as a marker.
    const QString field = reply.mid(12, gCardProtocol == QLatin1String("1") ? 8 : 6);
    return !field.isEmpty() && field.count(QLatin1Char('F')) == field.size();
}
} // namespace

frmBakAddEmp::frmBakAddEmp(QWidget *parent) : QDialog(parent)
{
    setObjectName(kBakAddEmpSection);
    setModal(true);
    Label3 = NamedControl<QLabel>("Label3", this);
    TV = NamedControl<QTreeWidget>("TV", this);
    TV->setHeaderHidden(true);
    Label2 = NamedControl<QLabel>("Label2", this);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label5 = NamedControl<QLabel>("Label5", this);
    for (QLabel *l : {Label1, Label2, Label5})
        l->setWordWrap(true);
    txtCardNoBegin = NamedControl<QLineEdit>("txtCardNoBegin", this);
    txtCardNoEnd = NamedControl<QLineEdit>("txtCardNoEnd", this);
    cmdAdd = NamedControl<QPushButton>("cmdAdd", this);
    cmdSeleAll = NamedControl<QPushButton>("cmdSeleAll", this);
    cmdDelAll = NamedControl<QPushButton>("cmdDelAll", this);
    cmdRead = NamedControl<QPushButton>("cmdRead", this);
    cmdStop = NamedControl<QPushButton>("cmdStop", this);
    cmdReadFrom = NamedControl<QPushButton>("cmdReadFrom", this);
    cmdStopReadFrom = NamedControl<QPushButton>("cmdStopReadFrom", this);
    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdMessage = NamedControl<QPushButton>("cmdMessage", this);
    lblTip = NamedControl<QLabel>("lblTip", this);
    ListView1 = NamedControl<QTreeWidget>("ListView1", this);
    ListView1->setColumnCount(ColCount);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    // Columns 2 to 4 stay out of sight but hold the display, decimal and hex forms that
    // ForgetEntry and the save read back from the row.
    for (int c = ColDisplay; c < ColCount; ++c)
        ListView1->setColumnHidden(c, true);
    ListView1->setColumnWidth(ColShown, CoolGrid::TwipsToPixels(2000));

    auto *left = new QVBoxLayout;
    left->addWidget(Label3);
    left->addWidget(TV, 1);
    auto *range = new QHBoxLayout;
    range->addWidget(txtCardNoBegin);
    range->addWidget(new QLabel(QStringLiteral("-"), this));
    range->addWidget(txtCardNoEnd);
    range->addWidget(cmdAdd);
    auto *reading = new QHBoxLayout;
    reading->addWidget(cmdRead);
    reading->addWidget(cmdStop);
    reading->addWidget(cmdReadFrom);
    reading->addWidget(cmdStopReadFrom);
    reading->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(Label1);
    right->addLayout(range);
    right->addWidget(Label2);
    right->addLayout(reading);
    right->addWidget(cmdMessage);
    right->addWidget(ListView1, 1);
    right->addWidget(Label5);
    right->addWidget(lblTip);
    auto *panes = new QHBoxLayout;
    panes->addLayout(left, 2);
    panes->addLayout(right, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSeleAll);
    buttons->addWidget(cmdDelAll);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    connect(cmdAdd, &QPushButton::clicked, this, &frmBakAddEmp::cmdAdd_Click);
    connect(cmdSeleAll, &QPushButton::clicked, this, &frmBakAddEmp::cmdSeleAll_Click);
    connect(cmdDelAll, &QPushButton::clicked, this, &frmBakAddEmp::cmdDelAll_Click);
    connect(cmdRead, &QPushButton::clicked, this, &frmBakAddEmp::cmdRead_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmBakAddEmp::cmdStop_Click);
    connect(cmdReadFrom, &QPushButton::clicked, this, &frmBakAddEmp::cmdReadFrom_Click);
    connect(cmdStopReadFrom, &QPushButton::clicked, this, &frmBakAddEmp::cmdStopReadFrom_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmBakAddEmp::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmBakAddEmp::reject);
    // The lambda drops the signal's item and column, as the handler works from the list's current
    // item.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });

    m_reading = std::make_unique<CardReading>(this, CardReadingKeys{kBakAddEmpSection, QStringLiteral("Tip6"),
                                                                    QStringLiteral("Tip8"), QStringLiteral("Tip7"),
                                                                    QStringLiteral("StartErr"), QStringLiteral("StopErr")});
    m_reading->readPlace = QStringLiteral("cmdRead");
    // Only the stop button and the message stay visible while swiping is on, so neither reading
    // can be started from the buttons. When it ends, ShowIdle restores the same state that a
    // stopped controller reading returns to.
    m_reading->onReading = [this](bool on, const QString &message) {
        if (!on) {
            ShowIdle();
            return;
        }
        cmdRead->hide();
        cmdReadFrom->hide();
        cmdStopReadFrom->hide();
        cmdStop->show();
        cmdMessage->setText(message);
        cmdMessage->show();
    };
    // Every card swiped is listed under its display form as name; the reading goes on.
    m_reading->onCard = [this](const CardForms &card, const QString &) { AddCardToList(card.display, card.decimal, card.hex, card.display); };

    for (QLineEdit *box : {txtCardNoBegin, txtCardNoEnd})
        LimitToColumn(box, QStringLiteral("Employee"), QStringLiteral("vCardNoD"));
    Form_Load();
    ShowIdle();
    resize(CoolGrid::TwipsToPixels(11000), CoolGrid::TwipsToPixels(8000));
}

frmBakAddEmp::~frmBakAddEmp() = default;

QString frmBakAddEmp::Text(const QString &key) const { return LangText(kBakAddEmpSection, key); }

void frmBakAddEmp::Form_Load()
{
    ListView1->setHeaderLabels({Text(QStringLiteral("CardNo")), Text(QStringLiteral("EmpName")), QString(), QString(), QString()});
    ListView1->clear();
    BuildDepartTree();
    LoadCaption();
}

void frmBakAddEmp::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label2->setText(Text(QStringLiteral("Tip1")));
    Label1->setText(Text(QStringLiteral("Tip2")));
    Label5->setText(Text(QStringLiteral("Tip3")));
    cmdAdd->setText(Text(QStringLiteral("Add")));
    cmdSeleAll->setText(Text(QStringLiteral("SeleAll")));
    cmdDelAll->setText(Text(QStringLiteral("DeleAll")));
    cmdRead->setText(Text(QStringLiteral("Read")));
    cmdStop->setText(Text(QStringLiteral("Stop")));
    cmdReadFrom->setText(Text(QStringLiteral("ReadFrom")));
    cmdStopReadFrom->setText(Text(QStringLiteral("StopFrom")));
    cmdSave->setText(Text(QStringLiteral("Save")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

void frmBakAddEmp::BuildDepartTree()
{
    // Roots are shown to everyone; below them only the operator's departments.
    DepartTreeBuilder builder(TV, true);
    builder.BuildDepartTree();
}

void frmBakAddEmp::ShowIdle()
{
    cmdRead->show();
    cmdReadFrom->show();
    cmdStop->hide();
    cmdStopReadFrom->hide();
    cmdMessage->setText(QString());
    cmdMessage->hide();
}

QString frmBakAddEmp::Shown(const QString &display, const QString &decimal) const
{
    return CardReading::ShownForm(CardForms{display, decimal, QString()});
}

void frmBakAddEmp::Refuse(const QString &shown) { lblTip->setText(Text(QStringLiteral("CardExist")) + QStringLiteral("--") + shown); }

// Lists one card from a swipe or a controller slot. It looks up the holder for each card, unlike
// cmdAdd_Click, which loads the holders once for a whole range. A refused card is named in the tip
// and a failed lookup shows a box; either way the caller simply carries on.
void frmBakAddEmp::AddCardToList(const QString &display, const QString &decimal, const QString &hex, const QString &name)
{
    const QString shown = Shown(display, decimal);
    // The tests on memory come first, so a card swiped twice is refused without the holder lookup,
    // which can throw. A card with no hex form is refused too, since the hex form is one of the
    // keys for finding duplicates.
    if (hex.isEmpty() || m_listedShown.contains(shown) || m_listedHex.contains(hex)) {
        Refuse(shown);
        return;
    }
    try {
        if (CardTakenBy(display, hex) != CardHolderKind::None) {
            Refuse(shown);
            return;
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("AddCardToList"), e);
        return;
    }
    auto *item = new QTreeWidgetItem({shown, name, display, decimal, hex});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Rows start unticked and the save takes only ticked ones, so a card is not stored just
    // because it was read.
    item->setCheckState(ColShown, Qt::Unchecked);
    ListView1->addTopLevelItem(item);
    // Both sets must change together with the list: a row without its entries could be listed
    // twice, and an entry without its row would block the card until the window is made anew.
    m_listedShown.insert(shown);
    m_listedHex.insert(hex);
    lblTip->clear();
}

// Lists each number from the first box to the second, both included: 100 to 102 gives three cards,
// and equal ends give one. Cards that are listed or held already are passed over without stopping
// the range.
void frmBakAddEmp::cmdAdd_Click()
{
    const QString begin = txtCardNoBegin->text().trimmed(), end = txtCardNoEnd->text().trimmed();
    // Digits only, at most 32 bits, and a range that does not run backwards.
    bool okBegin = false, okEnd = false;
    // Empty text or a number too long for 64 bits leaves the ok flag false. The digit test is
    // still needed because toLongLong also accepts a sign.
    const qint64 from = begin.toLongLong(&okBegin), to = end.toLongLong(&okEnd);
    if (!IsDecimalDigits(begin) || !IsDecimalDigits(end) || !okBegin || !okEnd || from > 0xFFFFFFFFLL || to > 0xFFFFFFFFLL || to < from) {
        ErrorBox(Text(QStringLiteral("Tip4")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    CardHolders held;
    try {
        // The holders are loaded once, ahead of the loop, and TakenBy is then asked for each
        // number. If loading fails, nothing has been listed yet.
        held.Load();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdAdd->objectName(), e);
        return;
    }
    const bool wide = gCardProtocol == QLatin1String("1");
    QList<QTreeWidgetItem *> items;
    QElapsedTimer breath;
    breath.start();
    QString lastRefused;
    for (qint64 n = from; n <= to; ++n) {
        CardForms card;
        if (wide) {
            // With protocol "1" both forms are the same ten digits: 123 becomes 0000000123. Ten
            // places hold even the largest number accepted, 4294967295, so nothing is cut off.
            card.display = card.decimal = Padded(n, 10);
        } else if (gCardShowType == 2) {
            // With show type 2 the typed number is the decimal form and the display form is
            // derived from it. In the branch below it is the other way round: 123 is taken as the
            // display form 00000123, and the decimal form is worked out from that.
            card.decimal = Padded(n, 10);
            card.display = CardNoToDisplay(card.decimal);
        } else {
            card.display = Padded(n, 8);
            card.decimal = DisplayToCardNo(card.display);
        }
        card.hex = CardNoToHex(card.decimal);
        const QString shown = Shown(card.display, card.decimal);
        if (card.hex.isEmpty() || m_listedShown.contains(shown) || m_listedHex.contains(card.hex) || held.TakenBy(card.display, card.hex) != CardHolderKind::None) {
            lastRefused = shown;
        } else {
            auto *item = new QTreeWidgetItem({shown, card.display, card.display, card.decimal, card.hex});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ColShown, Qt::Unchecked);
            items << item;
            // The sets are updated at once although the row may wait in items, so a later number
            // that leads to the same card is already refused.
            m_listedShown.insert(shown);
            m_listedHex.insert(card.hex);
            lastRefused.clear();
        }
        if (breath.elapsed() >= kYieldMs) {
            // The waiting rows go into the tree before events are handled, so a handler that runs
            // now finds the list and the two sets in agreement. Clearing items keeps the same rows
            // from being added again with the next batch.
            ListView1->addTopLevelItems(items);
            items.clear();
            QCoreApplication::processEvents();
            breath.restart();
        }
    }
    // Adds the rows gathered since the last pause; a range finished in under 50 ms arrives here in
    // one piece.
    ListView1->addTopLevelItems(items);
    // The tip names the last card refused, unless a card was listed after it.
    if (lastRefused.isEmpty())
        lblTip->clear();
    else
        Refuse(lastRefused);
}

void frmBakAddEmp::cmdSeleAll_Click()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(ColShown, Qt::Checked);
}

// Takes the ticks away and leaves the rows in the list. Removing a row is done by double-clicking
// it.
void frmBakAddEmp::cmdDelAll_Click()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(ColShown, Qt::Unchecked);
}

void frmBakAddEmp::ForgetEntry(QTreeWidgetItem *item)
{
    // The texts are the keys into both sets, so they are read before the item is deleted. Deleting
    // a QTreeWidgetItem also takes it out of its tree, and the card can then be listed again.
    m_listedShown.remove(item->text(ColShown));
    m_listedHex.remove(item->text(ColHex));
    delete item;
}

void frmBakAddEmp::ListView1_DblClick()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    // The current item can be one that is not selected, so both are asked for before a row is
    // removed.
    if (ListView1->topLevelItemCount() == 0 || !item || !item->isSelected())
        return;
    ForgetEntry(item);
}

void frmBakAddEmp::cmdRead_Click()
{
    // The two kinds of reading shut each other out: ReadControllerUsers makes the same test before
    // it starts.
    if (m_reading->Running() || m_listReading)
        return;
    if (!CardReading::ControllerRegistered()) {
        ErrorBox(Text(QStringLiteral("Tip5")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    m_reading->Run();
}

void frmBakAddEmp::cmdStop_Click() { m_reading->Stop(); }

void frmBakAddEmp::cmdReadFrom_Click() { ReadControllerUsers(); }

// Serves as the stop button's handler and as the clean-up after the controller reading, whether
// that finished, failed or was stopped. A second call changes nothing more. Clearing the flag does
// not break off a command under way; the loop sees it before the next slot.
void frmBakAddEmp::cmdStopReadFrom_Click()
{
    m_listReading = false;
    ShowIdle();
    // The exchange in hand keeps its own hold of the device objects until it returns.
    m_listLink.reset();
}

// Returns how many users the controller reports. A failed command, an empty reply or a count that
// is not a number gives 0, so the caller's loop does not run and no box is shown.
int frmBakAddEmp::ReadStoredUserCount(const QString &macId)
{
    const ControllerAddress address = ControllerAddressOfMac(macId);
    if (!m_listLink)
        return 0;
    // This copy keeps the exchange alive if the stop button resets m_listLink while the command is
    // under way; link is also needed afterwards to decode the reply.
    const std::shared_ptr<ControllerExchange> link = m_listLink;
    const ExchangeResult r = link->SendControllerCommand(address, QStringLiteral("18"), true);
    if (r.errCode != 0 || r.reply.isEmpty()) {
        cmdStopReadFrom_Click();
        return 0;
    }
    return link->Device().MJGetPowersFromRunInfo(r.reply).toInt();
}

// Asks the chosen controller for its user count, then fetches the slots one by one and lists each
// card under its stored name. Rows listed before a stop or an error stay in the list.
void frmBakAddEmp::ReadControllerUsers()
{
    if (m_reading->Running() || m_listReading)
        return;
    if (!CardReading::ControllerRegistered()) {
        ErrorBox(Text(QStringLiteral("Tip5")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (CardReading::PickController(this) != CardReading::Pick::Chosen)
        return;
    // The flag is raised before the first command, so from then on another reading, a save and
    // closing the window are refused until it falls.
    m_listReading = true;
    cmdRead->hide();
    cmdReadFrom->hide();
    cmdStop->hide();
    cmdStopReadFrom->show();
    m_listLink = std::make_shared<ControllerExchange>();
    // A positive ListTcpWaitMs replaces the TCP wait and also drops the UDP pause. With zero or
    // less the exchange keeps its own settings.
    if (ListTcpWaitMs > 0) {
        m_listLink->Device().setTcpWait(ListTcpWaitMs);
        m_listLink->Device().setUdpPause(0);
    }
    try {
        const ControllerAddress address = ControllerAddressOfMac(MacId);
        MacSn = address.serial;
        const int count = ReadStoredUserCount(MacId);
        pubOpterDerviceMJ decoder;
        // Slots are numbered from 1, and count is an upper limit: the list may end sooner at an
        // empty reply or an end marker.
        for (int i = 1; i <= count; ++i) {
            // Stop clears both the flag and the link, so this test has to come before the link is
            // copied and used for the next slot.
            if (!m_listReading || !m_listLink)
                break;
            const std::shared_ptr<ControllerExchange> link = m_listLink;
            const ExchangeResult r = link->SendControllerCommand(address, QStringLiteral("11") + decoder.NumToStrHex(i, 2), false);
            // An empty reply, or the slot past the end, ends the list.
            if (r.reply.isEmpty() || IsEndMarker(r.reply))
                break;
            CardForms card;
            card.display = decoder.GetStrCardNoFromRunInfo34OR26(r.reply, gCardProtocol);
            // The same rule as for a typed range: with protocol "1" the display and decimal forms
            // are equal, otherwise the decimal form is derived from the display form.
            card.decimal = gCardProtocol == QLatin1String("1") ? card.display : DisplayToCardNo(card.display);
            card.hex = CardNoToHex(card.decimal);
            QString name = decoder.GetStrEmpNameFromRunInfo34OR26(r.reply, gCardProtocol);
            // The controller pads a short name with zero bytes: the name ends at the first.
            const int zero = name.indexOf(QChar(0));
            if (zero >= 0)
                name.truncate(zero);
            if (gLanguage == QLatin1String("ChineseTraditional"))
                name = ConvertChineseText(name, 936);
            // A card refused here is named in the tip and the loop goes on to the next slot. A
            // reply that comes in after Stop is still listed, because the flag is next looked at
            // when the loop turns.
            AddCardToList(card.display, card.decimal, card.hex, name);
        }
    } catch (const RuntimeError &e) {
        // The flag falls before the box opens, since the box handles events while it waits and the
        // reading is already over.
        m_listReading = false;
        ShowErrorMessage(windowTitle(), cmdReadFrom->text(), e);
    }
    cmdStopReadFrom_Click();
}

// Reads four hex digits at a time, high byte first. Codes below 0x100 become that character
// directly, so "0041" gives "A"; others are decoded as a GBK byte pair, such as "B0A1". Groups
// that are not hex are skipped and a remainder shorter than four digits is dropped.
QString frmBakAddEmp::HexToGB(const QString &hex)
{
    QString out;
    for (int i = 0; i + 4 <= hex.size(); i += 4) {
        bool ok = false;
        const uint code = hex.mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            continue;
        QByteArray pair;
        pair.append(char(code >> 8)).append(char(code & 0xFF));
        out += code < 0x100 ? QString(QChar(code)) : DecodeCodePage(pair, "GBK");
    }
    return out;
}

// Decodes text that mixes one-byte and two-byte characters. In "41B0A1" the byte 41 is below 0x80
// and gives "A", moving on two digits; B0 is not, so the four digits "B0A1" go to HexToGB. An odd
// number of digits gives an empty string.
QString frmBakAddEmp::HextoStr(const QString &hex)
{
    if (hex.size() % 2 != 0)
        return QString();
    QString out;
    for (int i = 0; i + 2 <= hex.size();) {
        const uint byte = hex.mid(i, 2).toUInt(nullptr, 16);
        if (byte < 0x80) {
            out += QChar(byte);
            i += 2;
        } else {
            out += HexToGB(hex.mid(i, 4));
            i += 4;
        }
    }
    return out;
}

void frmBakAddEmp::cmdSave_Click() { SaveBatchEmployees(); }

// Writes each ticked row as an employee in the selected department, with one commit for the batch.
// Rows whose card or number belongs to someone else are left out and named at the end; they do not
// stop the others.
void frmBakAddEmp::SaveBatchEmployees()
{
    if (m_listReading) {
        ErrorBox(Text(QStringLiteral("StopFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    QTreeWidgetItem *node = DepartTreeBuilder::SelectedNode(TV);
    // Without a selected department the employees go under the company text.
    const QString depart = node ? DepartTreeBuilder::DepartOf(node) : Text(QStringLiteral("Company"));
    CardHolders held;
    try {
        // Loaded afresh because a card that was free when it was listed may have been given out
        // since.
        held.Load();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdSave->objectName(), e);
        return;
    }
    const QDate today = QDate::currentDate();
    const QDate later = today.addYears(20);
    const QString password = DefaultDoorPassword();
    const QString columns = QStringLiteral("vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,dEndDate,vEmpSex,"
                                           "vEmpPosition,dEmpBirthday,vEmpEduBackground,vEmpPoliticalBackground,vEmpNation,"
                                           "vEmpProvinceName,vEmpPhoneNO,vEmpAddress,dEmpWorkIn,dEmpWorkOut,EmpMemo,bWorkAttend,"
                                           "vEmpIdentifyCode");
    const QString insert = QStringLiteral("insert into Employee(") + columns
                           + QStringLiteral(") values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    QString update = QStringLiteral("update Employee set ");
    const QStringList names = columns.split(QLatin1Char(','));
    // Starts at 1 because vEmp_id, the first name, is the key in the where clause. The 22 other
    // columns are set in the order of the values below, and the key is bound last, as the 23rd
    // value.
    for (int i = 1; i < names.size(); ++i)
        update += names[i] + (i + 1 < names.size() ? QStringLiteral("=?,") : QStringLiteral("=?"));
    update += QStringLiteral(" where vEmp_id=?");

    QStringList skipped, skippedTemp, written;
    BulkWriter writer;
    for (int i = 0; i < ListView1->topLevelItemCount() && writer.Ok(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (item->checkState(ColShown) != Qt::Checked)
            continue;
        // The card number as shown in the list becomes the employee number, so id serves both as
        // the new key and as the entry in m_saved.
        const QString id = item->text(ColShown).trimmed(), display = item->text(ColDisplay).trimmed();
        const QString decimal = item->text(ColDecimal).trimmed(), hex = item->text(ColHex).trimmed();
        // A row this window saved is written again; a card or number anyone else holds is not.
        const QString own = m_saved.contains(id) ? id : QString();
        const CardHolderKind holder = held.TakenBy(display, hex, own);
        if (holder == CardHolderKind::TempCard) {
            skippedTemp << id;
            continue;
        }
        // A free card is not enough: if an employee saved elsewhere already has this text as
        // number, the row is skipped as well, since inserting it would use that number twice.
        if (holder != CardHolderKind::None || (held.employees.HasEmployee(id) && id != own)) {
            skipped << id;
            continue;
        }
        // The order must follow the column list from vEmp_name on. The card is valid from
        // 2000-01-01 until twenty years from today, the birthday and the start of work are set to
        // today, and details not known here are left empty.
        const QVariantList values{item->text(ColName).trimmed(), display, decimal, hex, depart, password, QDate(2000, 1, 1), later,
                                  QString(), QString(), today, QString(), QString(), QString(), QString(), QString(), QString(),
                                  today, later, QString(), 1, QString()};
        // A row saved earlier from this window may have been deleted since; it is then inserted
        // again, as an update would find no row to change.
        if (!own.isEmpty() && held.employees.HasEmployee(own))
            writer.Run(update, values + QVariantList{own});
        else
            writer.Insert(insert, QVariantList{id} + values);
        written << id;
    }
    if (!writer.Commit()) {
        ErrorBox(Text(QStringLiteral("SaveErr")) + QLatin1Char('\n') + writer.Error(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // Rows count as saved only after the commit. Had they been noted in the loop, a failed commit
    // would leave this window claiming employees it never stored.
    for (const QString &id : written)
        m_saved.insert(id);
    ReopenConnection();
    // An open employee list is told to search again, after the commit so that it can find the new
    // rows. The method is looked up by name at run time, so the compiler would not notice if it
    // were renamed.
    if (QWidget *list = FindOpenWindow(QStringLiteral("frmEmployee")))
        QMetaObject::invokeMethod(list, "cmdFind_Click");
    // One box names the entries not saved, under who holds them.
    QStringList notes;
    const auto name = [this, &notes](const char *key, const QStringList &ids) {
        if (ids.isEmpty())
            return;
        // Keeps the box to a readable size: with 60 skipped cards the first 50 are named, followed
        // by "...".
        constexpr int kNamed = 50;
        QString cards = ids.mid(0, kNamed).join(QStringLiteral(", "));
        if (ids.size() > kNamed)
            cards += QStringLiteral(", ...");
        notes << Text(QLatin1String(key)) + QLatin1Char('\n') + cards;
    };
    name("CardHeld", skipped);
    name("CardHeldTemp", skippedTemp);
    if (!notes.isEmpty())
        ErrorBox(notes.join(QLatin1Char('\n')), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

// Asked by both ways out of the window. Refusing while a reading is active keeps the dialog there
// for the callbacks and the loop that still use its controls.
bool frmBakAddEmp::MayClose()
{
    if (m_reading->LiveReading() == 1 || m_reading->Running() || m_listReading) {
        ErrorBox(Text(QStringLiteral("StopFirst")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    return true;
}

// The Close button and the Escape key both end up here, so they pass the same test as the title
// bar's close button.
void frmBakAddEmp::reject()
{
    if (MayClose())
        QDialog::reject();
}

void frmBakAddEmp::closeEvent(QCloseEvent *event)
{
    // The test comes before QDialog::closeEvent, which itself calls reject. Ignoring the event and
    // returning here means that a refusal shows its message once, not twice.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
