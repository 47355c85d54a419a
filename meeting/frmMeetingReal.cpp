#include "meeting/frmMeetingReal.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "devicelib/Yield.h"
#include "meeting/MeetingCounters.h"
#include "shell/CoolGrid.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("frmMeetingReal");
QString T(const char *key) { return LangText(kSection, QLatin1String(key)); }
const TotalGridLayout kLayout{0, true};

template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

frmMeetingReal::frmMeetingReal(const QString &meetingNo, const QString &place, QWidget *parent)
    : QDialog(parent), m_meetingNo(meetingNo.trimmed()), m_place(place.trimmed())
{
    setObjectName(kSection);
    lblMeetingName = Named(new QLabel(this), "lblMeetingName");
    lblMeetingTime = Named(new QLabel(this), "lblMeetingTime");
    lblCurrTime = Named(new QLabel(this), "lblCurrTime");
    Label15 = Named(new QLabel(this), "Label15");
    Frame11 = Named(new QGroupBox(this), "Frame11");
    ListView = Named(new QListWidget(Frame11), "ListView");
    ListView->setViewMode(QListView::IconMode);
    ListView->setFlow(QListView::LeftToRight);
    ListView->setWrapping(true);
    ListView->setResizeMode(QListView::Adjust);
    ListView->setGridSize(QSize(110, 56));
    ListView->setIconSize(QSize(24, 24));
    auto *doors = new QVBoxLayout(Frame11);
    doors->addWidget(ListView);
    cmdReal = Named(new QPushButton(this), "cmdReal");
    cmdStop = Named(new QPushButton(this), "cmdStop");
    cmdRefresh = Named(new QPushButton(this), "cmdRefresh");
    Frame1 = Named(new QGroupBox(this), "Frame1");
    Label1 = Named(new QLabel(Frame1), "Label1");
    Label2 = Named(new QLabel(Frame1), "Label2");
    Label3 = Named(new QLabel(Frame1), "Label3");
    txtUserName = Named(new QLineEdit(Frame1), "txtUserName");
    txtCardNO = Named(new QLineEdit(Frame1), "txtCardNO");
    txtSeatNO = Named(new QLineEdit(Frame1), "txtSeatNO");
    for (QLineEdit *box : {txtUserName, txtCardNO, txtSeatNO})
        box->setReadOnly(true);
    auto *person = new QHBoxLayout(Frame1);
    person->addWidget(Label1);
    person->addWidget(txtUserName);
    person->addWidget(Label2);
    person->addWidget(txtCardNO);
    person->addWidget(Label3);
    person->addWidget(txtSeatNO);
    Label4 = Named(new QLabel(this), "Label4");
    Label5 = Named(new QLabel(this), "Label5");
    CoolGrid_ = Named(new CoolGrid(this), "CoolGrid");
    CoolGrid1 = Named(new CoolGrid(this), "CoolGrid1");
    for (CoolGrid *g : {CoolGrid_, CoolGrid1})
        g->SetEditableCols({});

    auto *head = new QHBoxLayout;
    head->addWidget(lblMeetingName);
    head->addSpacing(20);
    head->addWidget(lblMeetingTime);
    head->addStretch(1);
    head->addWidget(lblCurrTime);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label15);
    buttons->addStretch(1);
    for (QPushButton *b : {cmdReal, cmdStop, cmdRefresh})
        buttons->addWidget(b);
    auto *grids = new QGridLayout;
    grids->addWidget(Label4, 0, 0);
    grids->addWidget(Label5, 0, 1);
    grids->addWidget(CoolGrid_, 1, 0);
    grids->addWidget(CoolGrid1, 1, 1);
    grids->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Frame11);
    layout->addLayout(buttons);
    layout->addWidget(Frame1);
    layout->addLayout(grids, 1);

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    Timer2 = Named(new QTimer(this), "Timer2");
    Timer2->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { lblCurrTime->setText(DateTimeToText(QDateTime::currentDateTime())); });
    connect(Timer2, &QTimer::timeout, this, &frmMeetingReal::Timer2_Timer);
    connect(cmdReal, &QPushButton::clicked, this, &frmMeetingReal::cmdReal_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmMeetingReal::cmdStop_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmMeetingReal::cmdRefresh_Click);

    cmdStop->setEnabled(false);
    BuildLV();
    FormatGrids();
    FillTotalGrid(CoolGrid1, m_meetingNo, kLayout);
    LoadCaption();
    lblCurrTime->setText(DateTimeToText(QDateTime::currentDateTime()));
    Timer1->start();
    resize(960, 600);
}

void frmMeetingReal::LoadCaption()
{
    setWindowTitle(T("Caption"));
    cmdReal->setText(T("Start"));
    cmdStop->setText(T("Stop"));
    cmdRefresh->setText(T("Refresh"));
    Frame1->setTitle(T("CurrentInfo"));
    Label1->setText(T("EmpName"));
    Label2->setText(T("CardNo"));
    Label3->setText(T("SeatNo"));
    Label4->setText(T("DisplayInfo"));
    Label5->setText(T("Total"));
}

void frmMeetingReal::BuildLV()
{
    ListView->clear();
    // A door is listed once however many of its readers the place holds, and only when the
    // operator may see it.
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    Recordset rs = ExecuteSql(QStringLiteral("select D.cDoorId,D.vDoorName from MessageAddr A,MJ_ReadInfo R,MJ_DoorInfo D "
                                             "where A.vMeetingAddrName=? and R.cMacId=A.cMacId and R.cReadId=A.cReaderId "
                                             "and D.cDoorId=R.cDoorId")
                                  + doors.sql + QStringLiteral(" order by D.cDoorId"),
                              QVariantList{m_place} + doors.params);
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    QSet<QString> listed;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const QString id = rs.Text(0).trimmed();
        if (listed.contains(id))
            continue;
        listed.insert(id);
        auto *item = new QListWidgetItem(icon, rs.Text(1).trimmed(), ListView);
        item->setData(Qt::UserRole, id);
    }
}

void frmMeetingReal::FormatGrids()
{
    CoolGrid_->SetCols(5);
    CoolGrid_->SetFormatString(T("FormatString1"));
    CoolGrid_->SetRowHeightMin(300);
    CoolGrid_->SetColBoolean(1, false);
    const int widths[] = {0, 1500, 1500, 1000, 2500};
    for (int c = 1; c < 5; ++c)
        CoolGrid_->SetColWidth(c, widths[c]);
    CoolGrid_->SetRows(1);
    CoolGrid1->SetCols(7);
    CoolGrid1->SetFormatString(T("FormatString2"));
    CoolGrid1->SetRowHeightMin(300);
    for (int c = 0; c < 6; ++c)
        CoolGrid1->SetColWidth(c, 1000);
    CoolGrid1->SetColWidth(6, 1500);
    PrepareTotalGrid(CoolGrid1, kLayout, T("Sum"));
}

bool frmMeetingReal::Polling() const { return Timer2->isActive(); }

void frmMeetingReal::cmdReal_Click()
{
    if (ListView->count() == 0 || Polling())
        return;
    cmdStop->setEnabled(true);
    cmdReal->setEnabled(false);
    m_index = QVector<int>(ListView->count(), 0);
    ListView->setEnabled(false);
    Timer2->start();
}

void frmMeetingReal::cmdStop_Click()
{
    cmdStop->setEnabled(false);
    cmdReal->setEnabled(true);
    Timer2->stop();
    ListView->setEnabled(true);
}

void frmMeetingReal::cmdRefresh_Click()
{
    RecountMeetings();
    FillTotalGrid(CoolGrid1, m_meetingNo, kLayout);
}

bool frmMeetingReal::EndsPass(const ControllerAddress &address, const QString &doorId, const QString &record) const
{
    const int length = gCardProtocol == QLatin1String("1") ? 10 : 8;
    if (record.size() < length + 2)
        return false;
    const QString leading = record.left(length - 1);
    if (leading.count(QLatin1Char('0')) == leading.size() || record.at(length) != QLatin1Char('8'))
        return false;
    bool ok = false;
    const int reader = QString(record.at(length + 1)).toInt(&ok, 16);
    if (!ok)
        return false;
    Recordset rs = ExecuteSql(QStringLiteral("select cDoorId from MJ_ReadInfo where cMacId=? and cReadId=?"), {address.macId, reader}, true);
    return rs.IsOpen() && !rs.Eof() && rs.Text(0).trimmed() == doorId;
}

void frmMeetingReal::Timer2_Timer()
{
    // One pass at a time: a tick while a pass waits for a controller starts nothing.
    if (m_passRunning)
        return;
    m_passRunning = true;
    CloseDeferral::Scope wait(m_deferral);
    QPointer<frmMeetingReal> alive(this);
    for (int i = 0; alive && i < m_index.size() && i < ListView->count(); ++i) {
        Yield::pause(0);
        if (!alive || !Polling())
            break;
        const QString doorId = ListView->item(i)->data(Qt::UserRole).toString();
        const ControllerAddress address = ControllerAddressOfDoor(doorId);
        // A door without its controller row, or of a connection this window cannot speak, is passed over.
        if (address.macId.isEmpty() || !address.HasKnownConnection())
            continue;
        int index = m_index[i];
        DoorPollStep::Reply reply;
        try {
            reply = m_step.Poll(address, index, DoorPollStep::Positioning::MonitorRule);
        } catch (const RuntimeError &) {
            continue;
        }
        if (!alive)
            return;
        m_index[i] = index;
        if (!reply.answered || reply.record.isEmpty())
            continue;
        m_decoder.SetController(address.macId);
        const DecodeResult stored = m_decoder.Decode({reply.record, QString()}, address.serial);
        if (!alive)
            return;
        // The same record is read again until it is safely stored.
        if (!stored.Complete())
            continue;
        m_index[i] = index + 1;
        if (EndsPass(address, doorId, reply.record))
            break;
    }
    if (alive)
        m_passRunning = false;
}

void frmMeetingReal::closeEvent(QCloseEvent *event)
{
    Timer2->stop();
    if (m_deferral.Defer(event))
        return;
    QDialog::closeEvent(event);
}

void frmMeetingReal::done(int result)
{
    Timer2->stop();
    QDialog::done(result);
}
