/*
 * Runs the live sign-in window of one meeting. The constructor builds the widgets, reads the
 * readers and doors of the place and fills the totals; Start then runs Timer2, whose ticks hand
 * control to m_poll. The poll asks for its doors through DoorCount and DoorAt, which read the door
 * list, and gives what was read to Show. Show narrows it with SwipesOf, lets Sign decide and store
 * the signs, and only then adds the rows, because Sign fills in the seat and the result.
 * m_readers, filled by BuildLV, tells SwipesOf which readers belong to the place.
 */
#include "meeting/frmMeetingReal.h"

#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "meeting/MeetingCounters.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kMeetingRealSection = QStringLiteral("frmMeetingReal");
QString MeetingRealText(const char *key) { return LangText(kMeetingRealSection, QLatin1String(key)); }
// One layout serves PrepareTotalGrid and both FillTotalGrid calls, so the counts land in the rows
// and columns prepared for them.
const TotalGridLayout kMeetingRealLayout{0, true};
constexpr int kResultCol = 5;       // of the swipe grid
constexpr int kCellPaddingPx = 12;  // a cell's margins beside its text
} // namespace

frmMeetingReal::frmMeetingReal(const QString &meetingNo, const QString &place, QWidget *parent)
    : QDialog(parent), m_meetingNo(meetingNo.trimmed()), m_place(place.trimmed())
{
    setObjectName(kMeetingRealSection);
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
    // The three boxes only mirror the last swipe shown; Show overwrites them with each batch.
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
    // The swipe grid takes most of the room: its lines say why a sign-in did not count.
    grids->setColumnStretch(0, 3);
    grids->setColumnStretch(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Frame11);
    layout->addLayout(buttons);
    layout->addWidget(Frame1);
    layout->addLayout(grids, 1);

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    Timer2 = Named(new QTimer(this), "Timer2");
    // One millisecond makes the next tick due almost as soon as control is back in the event loop,
    // so the doors are polled without a noticeable pause while the window still handles its
    // events.
    Timer2->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { lblCurrTime->setText(DateTimeToText(QDateTime::currentDateTime())); });
    connect(Timer2, &QTimer::timeout, this, &frmMeetingReal::Timer2_Timer);
    connect(cmdReal, &QPushButton::clicked, this, &frmMeetingReal::cmdReal_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmMeetingReal::cmdStop_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmMeetingReal::cmdRefresh_Click);

    // Start and Stop are enabled in turn: one of them is disabled whenever the other can be
    // pressed.
    cmdStop->setEnabled(false);
    BuildLV();
    // FormatGrids has to come before the fill, as it prepares the total rows. It sizes the columns
    // while no count is in them yet, which is why it reserves room for four digits.
    FormatGrids();
    FillTotalGrid(CoolGrid1, m_meetingNo, kMeetingRealLayout);
    LoadCaption();
    // Timer1 fires for the first time after a full second, so the clock is set once by hand to
    // avoid an empty label.
    lblCurrTime->setText(DateTimeToText(QDateTime::currentDateTime()));
    Timer1->start();
    resize(960, 600);
}

void frmMeetingReal::LoadCaption()
{
    setWindowTitle(MeetingRealText("Caption"));
    cmdReal->setText(MeetingRealText("Start"));
    cmdStop->setText(MeetingRealText("Stop"));
    cmdRefresh->setText(MeetingRealText("Refresh"));
    Frame1->setTitle(MeetingRealText("CurrentInfo"));
    Label1->setText(MeetingRealText("EmpName"));
    Label2->setText(MeetingRealText("CardNo"));
    Label3->setText(MeetingRealText("SeatNo"));
    Label4->setText(MeetingRealText("DisplayInfo"));
    Label5->setText(MeetingRealText("Total"));
}

// Texts needed again and again while swipes come in are taken from m_texts; the captions set once
// go through MeetingRealText.
QString frmMeetingReal::Text(const char *key) const { return m_texts(QLatin1String(key)); }

// Fills two things from the place: m_readers with all its readers, whatever the operator may see,
// and the door list with the doors the operator's rights allow. The poll walks the list, so a door
// left out of it is not polled from this window.
void frmMeetingReal::BuildLV()
{
    ListView->clear();
    m_readers.clear();
    Recordset readers = ExecuteSql(QStringLiteral("select cMacId,cReaderId from MessageAddr where vMeetingAddrName=?"), {m_place});
    // The key is the controller, a slash and the reader as a plain decimal number: controller "12"
    // with reader "03" gives "12/3". SwipesOf builds its key the same way, so both must change
    // together.
    for (; readers.IsOpen() && !readers.Eof(); readers.MoveNext())
        m_readers.insert(readers.Text(0).trimmed() + QLatin1Char('/') + QString::number(readers.Value(1).toInt()));
    // A door is listed once however many of its readers the place holds, and only when the
    // operator may see it.
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    // The placeholders are filled in order: the place comes first, then the parameters of the
    // rights filter, whose text follows the place test in the statement.
    Recordset rs = ExecuteSql(QStringLiteral("select D.cDoorId,D.vDoorName from MessageAddr A,MJ_ReadInfo R,MJ_DoorInfo D "
                                             "where A.vMeetingAddrName=? and R.cMacId=A.cMacId and R.cReadId=A.cReaderId "
                                             "and D.cDoorId=R.cDoorId")
                                  + doors.sql + QStringLiteral(" order by D.cDoorId"),
                              QVariantList{m_place} + doors.params);
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    // The join returns one row for each reader, so a door with an entry and an exit reader at the
    // place comes back twice.
    QSet<QString> listed;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const QString id = rs.Text(0).trimmed();
        if (listed.contains(id))
            continue;
        listed.insert(id);
        auto *item = new QListWidgetItem(icon, rs.Text(1).trimmed(), ListView);
        // The door id travels with the item; DoorAt and ReadIndex read it back from this role.
        item->setData(Qt::UserRole, id);
    }
}

void frmMeetingReal::FormatGrids()
{
    CoolGrid_->SetCols(6);
    CoolGrid_->SetFormatString(MeetingRealText("FormatString1"));
    CoolGrid_->SetRowHeightMin(300);
    // Column 1 holds the person's name, so it must not be drawn as a tick.
    CoolGrid_->SetColBoolean(1, false);
    // Widths are in twips and indexed by column; the entry for column 0 is not used, as the loop
    // starts at 1. The 4000 of the result column is only its starting width, since Show widens it
    // for longer lines.
    const int widths[] = {0, 1500, 1500, 1000, 2500, 4000};
    for (int c = 1; c <= kResultCol; ++c)
        CoolGrid_->SetColWidth(c, widths[c]);
    // One row is the header alone; swipes are added below it.
    CoolGrid_->SetRows(1);
    CoolGrid1->SetCols(7);
    CoolGrid1->SetFormatString(MeetingRealText("FormatString2"));
    CoolGrid1->SetRowHeightMin(300);
    PrepareTotalGrid(CoolGrid1, kMeetingRealLayout, MeetingRealText("Sum"));
    // Each total column as wide as its header, its role names and a count of four digits, no
    // wider: the swipes take the rest of the width, and their lines say why a sign-in did not count.
    const QVector<int> headers = CoolGrid1->HeaderTextWidths();
    const QFontMetrics metrics(CoolGrid1->font());
    for (int c = 0; c < CoolGrid1->Cols(); ++c) {
        // The larger of two widths is the start, and each cell below the header may raise it. With
        // a header of 35 pixels and "9999" taking 28, the column starts at 28 + 12 = 40; a role
        // name of 60 pixels then makes it 72.
        int width = qMax(headers.value(c), metrics.horizontalAdvance(QStringLiteral("9999")) + kCellPaddingPx);
        for (int r = 1; r < CoolGrid1->Rows(); ++r)
            width = qMax(width, metrics.horizontalAdvance(CoolGrid1->TextMatrix(r, c)) + kCellPaddingPx);
        // The grid takes twips while the font metrics give pixels, hence the conversion.
        CoolGrid1->SetColWidth(c, CoolGrid::PixelsToTwips(width));
    }
    // The totals keep room for all their columns; the swipes take the rest of the width.
    const int rowHeads = CoolGrid1->verticalHeader()->isHidden() ? 0 : CoolGrid1->verticalHeader()->sizeHint().width();
    // The header length is the sum of the widths set above, so this must follow the loop. Both
    // frame edges and the strip of a vertical scroll bar are added, or the bar would cover part of
    // the last column when it appears.
    CoolGrid1->setMinimumWidth(CoolGrid1->horizontalHeader()->length() + rowHeads + 2 * CoolGrid1->frameWidth() +
                               CoolGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// The running timer is itself the state; no separate flag has to be kept in step with it.
bool frmMeetingReal::Polling() const { return Timer2->isActive(); }

// An index outside the list gives 0 as well, the same answer as for a door whose count is still to
// be read.
int frmMeetingReal::ReadIndex(int i) const
{
    const QListWidgetItem *item = ListView->item(i);
    return item ? m_poll.ReadIndex(item->data(Qt::UserRole).toString()) : 0;
}

// With no door listed there is nothing to poll, and a second call while polling must not run
// m_poll.Start again in the middle of the work.
void frmMeetingReal::cmdReal_Click()
{
    if (ListView->count() == 0 || Polling())
        return;
    cmdStop->setEnabled(true);
    cmdReal->setEnabled(false);
    // The poll is reset before the timer starts, so that the first tick already finds it ready.
    m_poll.Start();
    ListView->setEnabled(false);
    Timer2->start();
}

// Only the timer is stopped, which makes Polling false at once. Whether a cycle is still under way
// is a separate question, answered by CycleRunning.
void frmMeetingReal::cmdStop_Click()
{
    cmdStop->setEnabled(false);
    cmdReal->setEnabled(true);
    Timer2->stop();
    ListView->setEnabled(true);
}

// The recount comes first because the grid is filled from the stored counters. Show leaves the
// totals alone, so signs made since the last fill appear in them after this.
void frmMeetingReal::cmdRefresh_Click()
{
    RecountMeetings();
    FillTotalGrid(CoolGrid1, m_meetingNo, kMeetingRealLayout);
}

void frmMeetingReal::Timer2_Timer() { m_poll.Tick(Timer2, true); }

int frmMeetingReal::DoorCount() const { return ListView->count(); }

// Returns false for an index outside the list and then leaves both outputs untouched; the pointers
// themselves are written without a test and must be valid.
bool frmMeetingReal::DoorAt(int i, QString *doorId, QString *doorName) const
{
    const QListWidgetItem *item = ListView->item(i);
    if (!item)
        return false;
    *doorId = item->data(Qt::UserRole).toString();
    *doorName = item->text();
    return true;
}

// Label15 is shared: Sign writes its own storage errors to the same label.
void frmMeetingReal::StoreFailed(const QString &error) { Label15->setText(Text("StoreErr") + QLatin1Char(' ') + error); }

void frmMeetingReal::StoreRecovered() { Label15->clear(); }

QList<frmMeetingReal::Swipe> frmMeetingReal::SwipesOf(const QList<LiveRead> &reads) const
{
    QList<Swipe> swipes;
    for (const LiveRead &read : reads) {
        // A read can come without a record; there is nothing to parse in it.
        if (read.record.isEmpty())
            continue;
        const LiveRecord r = LiveRecord::Parse(read.record);
        // Buttons and alarms carry no card.
        if (CardFieldReadsAsEvent(r.card))
            continue;
        bool ok = false;
        // The record gives the reader as hexadecimal text, so "0A" is reader 10 and its key ends
        // in "/10". Text that is not hexadecimal leaves ok false and the read is dropped.
        const int reader = QString(r.reader).toInt(&ok, 16);
        // Filled by FindReader, so its door may be compared only after that call has returned
        // true; the order of the tests below ensures it.
        LiveLookups::Reader row;
        // Every door of a controller reads all its records: a swipe is shown at its reader's door,
        // and only a reader of the place makes it a sign-in swipe.
        if (!ok || !m_poll.Lookups().FindReader(read.door.address.macId, reader, &row) || row.doorId != read.door.doorId
            || !m_readers.contains(read.door.address.macId.trimmed() + QLatin1Char('/') + QString::number(reader)))
            continue;
        Swipe s;
        s.card = r.card;
        // Only the shown form depends on the display setting; the person is looked up by the card
        // as it stands in the record.
        s.shownCard = gCardShowType == 2 ? DisplayToCardNo(r.card) : r.card;
        s.time = r.time;
        s.passed = r.Passed();
        LiveLookups::Person person;
        // A card without a person keeps an empty empId and still becomes a row; Sign turns the
        // empty id into the unknown-card result.
        if (m_poll.Lookups().FindPerson(r.card, &person)) {
            s.empId = person.id.trimmed();
            s.name = person.name;
        }
        swipes.append(s);
    }
    return swipes;
}

// Works on a whole batch: the attendees are read once, the swipes are judged in order, and the
// signs found are written together at the end. Results are set before the write, so a failed write
// has to replace them afterwards.
void frmMeetingReal::Sign(QList<Swipe> &swipes)
{
    struct Attendee {
        QString seat;
        int way = 0;
        bool marked = false;  // a sign time (by card or by hand) or leave is stored already
    };
    QHash<QString, Attendee> attendees;
    QString at, begin, end;
    // The attendees and the meeting times are queried only if at least one swipe has a known
    // person; a batch of unknown cards costs no query here.
    bool anyPerson = false;
    for (const Swipe &s : swipes)
        anyPerson = anyPerson || !s.empId.isEmpty();
    if (anyPerson) {
        Recordset rs = ExecuteSql(QStringLiteral("select vEmpId,vSeatNO,vSignWay,vSignTime from MeetingSign where vMeetingNO=?"), {m_meetingNo});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
            const int way = rs.Value(2).toInt();
            // Leave counts as marked even without a sign time. Way 2 with no time is marked, way 0
            // with a time is marked, and way 0 with no time is still open; a null way reads as 0.
            attendees.insert(rs.Text(0).trimmed(), {rs.Text(1).trimmed(), way, way == 2 || !ValueToText(rs.Value(3)).trimmed().isEmpty()});
        }
        Recordset meeting = ExecuteSql(QStringLiteral("select MeetingDateTime,SignBeginTime,SignEndTime from Meeting where MeetingNO=?"),
                                       {m_meetingNo});
        if (meeting.IsOpen() && !meeting.Eof()) {
            at = ValueToText(meeting.Value(0));
            begin = ValueToText(meeting.Value(1));
            end = ValueToText(meeting.Value(2));
        }
    }
    QList<SqlStatement> signs;
    QList<int> signed_;
    for (int i = 0; i < swipes.size(); ++i) {
        Swipe &s = swipes[i];
        const auto attendee = attendees.find(s.empId);
        if (s.empId.isEmpty()) {
            s.result = Text("UnknownCard");
            continue;
        }
        if (attendee == attendees.end()) {
            s.result = Text("NotAttendee");
            continue;
        }
        // The seat is set before the remaining tests, so a refused or untimely swipe of an
        // attendee still shows it.
        s.seat = attendee->seat;
        if (!s.passed) {
            // A door that refuses the card (no right at it yet) lets nobody in to sign.
            s.result = Text("Refused");
            continue;
        }
        if (attendee->marked) {
            s.result = Text(attendee->way == 2 ? "OnLeave" : "SignedBefore");
            continue;
        }
        // The first swipe in the sign-in time is the attendee's sign by card, counted by the
        // same rules as every sign.
        const SignClass c = ClassifyAttendee(0, s.time, at, begin, end);
        // The start second itself is neither before the start nor after it: counted neither way.
        if (!c.signedIn && !c.late && !c.absent && TextToDateTime(s.time) == TextToDateTime(at)) {
            // For a meeting at 09:00:00 this is a swipe at exactly 09:00:00 for which the
            // classifier set none of its flags. Nothing is stored and the attendee stays unmarked,
            // so a later swipe can still sign.
            s.result = Text("AtStart").arg(DateTimeToText(TextToDateTime(at)));
            continue;
        }
        // Swipes outside the sign-in time end here, including those classed as absent. The
        // attendee is not marked, so a card shown too early does not use up the sign.
        if (!c.signedIn && !c.late) {
            s.result = Text("OutOfTime").arg(DateTimeToText(TextToDateTime(begin)), DateTimeToText(TextToDateTime(end)));
            continue;
        }
        // A late swipe is stored exactly like a timely one; only the shown result differs.
        s.result = Text(c.signedIn ? "Signed" : "Late");
        // Marked in memory at once, because nothing is stored before the loop ends: a second swipe
        // of the same person in this batch then gets the signed-before result instead of a second
        // update.
        attendee->marked = true;
        // Only a sign not made meanwhile (by hand, or at another workstation) is written.
        signs.append({QStringLiteral("update MeetingSign set vSignWay=0,vSignTime=? where vMeetingNO=? and vEmpId=? "
                                     "and vSignTime is null and (vSignWay=0 or vSignWay is null)"),
                      {s.time, m_meetingNo, s.empId}});
        // Keeps the position of the swipe, so that its result can be replaced if the write fails.
        signed_.append(i);
    }
    if (signs.isEmpty())
        return;
    QString failure;
    if (ExecuteBatch(signs, &failure)) {
        // Unless a failed sign was reported earlier, a successful write leaves Label15 alone,
        // since StoreFailed may have put a message there.
        if (m_signFailShown) {
            m_signFailShown = false;
            Label15->clear();
        }
        return;
    }
    m_signFailShown = true;
    Label15->setText(Text("StoreErr") + QLatin1Char(' ') + failure);
    // The rows must not claim a sign that could not be stored. The marks in attendees go with this
    // call, so the next batch judges these people afresh from the table.
    for (int i : signed_)
        swipes[i].result = Text("StoreErr");
}

bool frmMeetingReal::Show(const QList<LiveRead> &reads)
{
    QList<Swipe> swipes = SwipesOf(reads);
    // With nothing to show, the frame keeps the person of the last swipe and no query is made.
    if (swipes.isEmpty())
        return true;
    Sign(swipes);
    // A row a swipe, added together: the grid fits its columns and repaints once for all.
    QList<QStringList> rows;
    rows.reserve(swipes.size());
    // The result column widens to its longest line: one that tells why a sign-in did not count
    // names both times, and the operator reads it whole.
    const QFontMetrics metrics(CoolGrid_->font());
    // Starting from the present width lets the column grow but never shrink from one batch to the
    // next.
    int resultWidth = CoolGrid_->ColWidth(kResultCol);
    for (const Swipe &s : swipes) {
        rows.append({s.name, s.shownCard, s.seat, s.time, s.result});
        resultWidth = qMax(resultWidth, CoolGrid::PixelsToTwips(metrics.horizontalAdvance(s.result) + kCellPaddingPx));
    }
    CoolGrid_->SetColWidth(kResultCol, resultWidth);
    CoolGrid_->AddRows(rows, 1);
    const Swipe &last = swipes.last();
    txtUserName->setText(last.name);
    txtCardNO->setText(last.shownCard);
    txtSeatNO->setText(last.seat);
    return true;
}

void frmMeetingReal::closeEvent(QCloseEvent *event)
{
    // Stopped before Defer is asked, so that no new tick starts while the close is put off.
    Timer2->stop();
    if (m_deferral.Defer(event))
        return;
    QDialog::closeEvent(event);
}

// Accepting and rejecting a dialog both end in done, so polling is stopped on this path too.
void frmMeetingReal::done(int result)
{
    Timer2->stop();
    QDialog::done(result);
}
