/*
 * Edits one meeting: its data on the first tab, its attendees on the second. Employees move
 * between the candidates in ListView1 and the attendees in ListView2, and nothing is stored until
 * SaveDB checks the whole input and writes it in one batch. EditMode "new" makes SaveDB insert
 * under a free number; any other value makes it change the meeting named in txtMeetingNO, so both
 * must be set before searching or saving. Attendees outside the operator's departments are not
 * listed, and SaveDB keeps them. The role names loaded by LoadRoles are the link between the list
 * texts and the stored role ids.
 */
#include "meeting/frmMeetingAdd.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "doors/CardChooser.h"
#include "meeting/MeetingText.h"
#include "platform/NamedControl.h"
#include "shell/ReaderChooser.h"
#include "shell/ColumnLimit.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kMeetingAddSection = QStringLiteral("frmMeetingAdd");
QString MeetingAddText(const char *key) { return LangText(kMeetingAddSection, QLatin1String(key)); }

// Both person lists have four columns, but in different order: the employee id is column 0 among
// the candidates and column 1 among the attendees.
QTreeWidget *MakeList(QWidget *parent, const char *name)
{
    auto *list = Named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setColumnCount(4);
    list->header()->setSectionsClickable(true);
    return list;
}
} // namespace

// An empty field means seat 0 and is valid. Other texts must be whole numbers up to 32767, the
// largest signed 16-bit value: " 12 " gives 12, while "40000" returns false and leaves *seat
// unchanged.
bool ReadSeat(const QString &text, int *seat)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *seat = 0;
        return true;
    }
    qint64 value = 0;
    if (!IsDecimalDigits(t) || !ReadWholeNumber(t, &value) || value > 32767)
        return false;
    *seat = int(value);
    return true;
}

// 5 March 2024, 09:00:00 becomes "20240305_090000". These 15 characters sort by time and fit the
// varchar(20) used in SaveDB.
QString MeetingNumber(const QDateTime &moment) { return moment.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

// Tries the given second and then each following one until no meeting has that number: if
// 20240305_235959 is taken, 20240306_000000 is next. A query that fails ends the search with the
// number just tried, since the loop would otherwise never stop without a database. The number is
// not reserved until the meeting is inserted.
QString FreeMeetingNumber(QDateTime moment)
{
    for (;; moment = moment.addSecs(1)) {
        Recordset rs = ExecuteSql(QStringLiteral("select count(*) from Meeting where MeetingNO=?"), {MeetingNumber(moment)});
        if (!rs.IsOpen() || rs.Value(0).toInt() == 0)
            return MeetingNumber(moment);
    }
}

// Builds both tabs, connects the buttons and loads places, roles and captions. It sets neither the
// meeting number nor EditMode and leaves both person lists empty.
frmMeetingAdd::frmMeetingAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMeetingAddSection);
    SSTab1 = Named(new QTabWidget(this), "SSTab1");
    auto *page0 = new QWidget(SSTab1);
    auto *page1 = new QWidget(SSTab1);
    SSTab1->addTab(page0, QString());
    SSTab1->addTab(page1, QString());

    Label1 = Named(new QLabel(page0), "Label1");
    Label3 = Named(new QLabel(page0), "Label3");
    Label4 = Named(new QLabel(page0), "Label4");
    Label5 = Named(new QLabel(page0), "Label5");
    Label6 = Named(new QLabel(page0), "Label6");
    Label7 = Named(new QLabel(page0), "Label7");
    Label8 = Named(new QLabel(page0), "Label8");
    Label9 = Named(new QLabel(page0), "Label9");
    txtMeetingNO = Named(new QLineEdit(page0), "txtMeetingNO");
    // The number is the key that ties Meeting, MeetingSign and MeetingAnalysis together, so it
    // cannot be typed over.
    txtMeetingNO->setReadOnly(true);
    txtMeetingName = Named(new QLineEdit(page0), "txtMeetingName");
    LimitToColumn(txtMeetingName, QStringLiteral("Meeting"), QStringLiteral("MeetingName"));
    cmdMeetingAddr = Named(new QComboBox(page0), "cmdMeetingAddr");
    // A place may be typed freely. NoInsert keeps such a text out of the drop-down list, and
    // SaveDB takes whatever the field shows.
    cmdMeetingAddr->setEditable(true);
    cmdMeetingAddr->setInsertPolicy(QComboBox::NoInsert);
    LimitToColumn(cmdMeetingAddr, QStringLiteral("Meeting"), QStringLiteral("MeetingAddress"));
    cndAddMeetingAddr = Named(new QPushButton(page0), "cndAddMeetingAddr");
    dtpSignDate = Named(new QDateEdit(page0), "dtpSignDate");
    dtpSignDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpSignDate->setCalendarPopup(true);
    dtpSignTime = Named(new TimeTextBox(page0), "dtpSignTime");
    dtpBeginTime = Named(new TimeTextBox(page0), "dtpBeginTime");
    dtpEndTime = Named(new TimeTextBox(page0), "dtpEndTime");
    // SaveDB joins these texts to the day without adding anything, so they must carry seconds
    // themselves.
    for (TimeTextBox *box : {dtpSignTime, dtpBeginTime, dtpEndTime})
        box->SetSecondsForm();
    txtMeetingContent = Named(new QPlainTextEdit(page0), "txtMeetingContent");
    LimitToColumn(txtMeetingContent, QStringLiteral("Meeting"), QStringLiteral("MeetingContent"));
    txtMeetingMemo = Named(new QPlainTextEdit(page0), "txtMeetingMemo");
    LimitToColumn(txtMeetingMemo, QStringLiteral("Meeting"), QStringLiteral("MeetingMemo"));

    auto *g0 = new QGridLayout(page0);
    g0->addWidget(Label1, 0, 0);
    g0->addWidget(txtMeetingNO, 0, 1, 1, 2);
    g0->addWidget(Label3, 1, 0);
    g0->addWidget(txtMeetingName, 1, 1, 1, 2);
    g0->addWidget(Label4, 2, 0);
    g0->addWidget(cmdMeetingAddr, 2, 1);
    g0->addWidget(cndAddMeetingAddr, 2, 2);
    g0->addWidget(Label5, 3, 0);
    auto *when = new QHBoxLayout;
    when->addWidget(dtpSignDate);
    when->addWidget(dtpSignTime);
    when->addStretch(1);
    g0->addLayout(when, 3, 1, 1, 2);
    g0->addWidget(Label6, 4, 0);
    g0->addWidget(dtpBeginTime, 4, 1, Qt::AlignLeft);
    g0->addWidget(Label7, 5, 0);
    g0->addWidget(dtpEndTime, 5, 1, Qt::AlignLeft);
    g0->addWidget(Label8, 6, 0, Qt::AlignTop);
    g0->addWidget(txtMeetingContent, 6, 1, 1, 2);
    g0->addWidget(Label9, 7, 0, Qt::AlignTop);
    g0->addWidget(txtMeetingMemo, 7, 1, 1, 2);
    g0->setColumnStretch(1, 1);

    Label2 = Named(new QLabel(page1), "Label2");
    Label12 = Named(new QLabel(page1), "Label12");
    Label10 = Named(new QLabel(page1), "Label10");
    Label11 = Named(new QLabel(page1), "Label11");
    Label13 = Named(new QLabel(page1), "Label13");
    Label13->setWordWrap(true);
    cmbMeetingIdenty = Named(new QComboBox(page1), "cmbMeetingIdenty");
    txtSeatNO = Named(new QLineEdit(page1), "txtSeatNO");
    txtSeatNO->setMaximumWidth(90);
    cmdFind = Named(new QPushButton(page1), "cmdFind");
    ListView1 = MakeList(page1, "ListView1");
    ListView2 = MakeList(page1, "ListView2");
    cmdAllFrom1 = Named(new QPushButton(page1), "cmdAllFrom1");
    cmdOneFrom1 = Named(new QPushButton(page1), "cmdOneFrom1");
    cmdOneTo1 = Named(new QPushButton(page1), "cmdOneTo1");
    cmdAllTo1 = Named(new QPushButton(page1), "cmdAllTo1");
    auto *top = new QHBoxLayout;
    top->addWidget(Label2);
    top->addWidget(cmbMeetingIdenty);
    top->addWidget(Label12);
    top->addWidget(txtSeatNO);
    top->addWidget(cmdFind);
    top->addStretch(1);
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton *b : {cmdAllFrom1, cmdOneFrom1, cmdOneTo1, cmdAllTo1})
        moves->addWidget(b);
    moves->addStretch(1);
    auto *g1 = new QGridLayout(page1);
    g1->addLayout(top, 0, 0, 1, 3);
    g1->addWidget(Label10, 1, 0);
    g1->addWidget(Label11, 1, 2);
    g1->addWidget(ListView1, 2, 0);
    g1->addLayout(moves, 2, 1);
    g1->addWidget(ListView2, 2, 2);
    g1->addWidget(Label13, 3, 0, 1, 3);
    g1->setColumnStretch(0, 1);
    g1->setColumnStretch(2, 1);

    cmdAddGoOn = Named(new QPushButton(this), "cmdAddGoOn");
    cmdSave = Named(new QPushButton(this), "cmdSave");
    cmdCancel = Named(new QPushButton(this), "cmdCancel");
    // Enter in a single-line field triggers this button.
    cmdSave->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdAddGoOn, cmdSave, cmdCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);

    connect(cndAddMeetingAddr, &QPushButton::clicked, this, &frmMeetingAdd::cndAddMeetingAddr_Click);
    connect(cmdFind, &QPushButton::clicked, this, &frmMeetingAdd::cmdFind_Click);
    connect(cmdOneFrom1, &QPushButton::clicked, this, &frmMeetingAdd::cmdOneFrom1_Click);
    connect(cmdAllFrom1, &QPushButton::clicked, this, &frmMeetingAdd::cmdAllFrom1_Click);
    connect(cmdOneTo1, &QPushButton::clicked, this, &frmMeetingAdd::cmdOneTo1_Click);
    connect(cmdAllTo1, &QPushButton::clicked, this, &frmMeetingAdd::cmdAllTo1_Click);
    // Both lists call the same slots as the single-move buttons, so the role and seat check
    // applies to them too.
    ConnectPickerList(ListView1, this, [this] { cmdOneFrom1_Click(); }, &m_order1);
    ConnectPickerList(ListView2, this, [this] { cmdOneTo1_Click(); }, &m_order2);
    connect(cmdSave, &QPushButton::clicked, this, &frmMeetingAdd::cmdSave_Click);
    connect(cmdAddGoOn, &QPushButton::clicked, this, &frmMeetingAdd::cmdAddGoOn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    ListView1->setHeaderLabels(
        {MeetingAddText("EmpId"), MeetingAddText("EmpName"), MeetingAddText("CardNo"), MeetingAddText("Depart")});
    ListView2->setHeaderLabels(
        {MeetingAddText("IdentyPerson"), MeetingAddText("EmpId"), MeetingAddText("EmpName"), MeetingAddText("SeatNo")});
    dtpSignDate->setDate(QDate::currentDate());
    // The tabs were added without titles, and the labels and buttons without texts; LoadCaption at
    // the end of this group fills them.
    LoadPlaceNames();
    LoadRoles();
    LoadCaption();
    resize(820, 560);
}

// Sets texts only, so a repeated call keeps everything entered. The headers of the two lists are
// not included; the constructor sets them.
void frmMeetingAdd::LoadCaption()
{
    setWindowTitle(MeetingAddText("Caption"));
    SSTab1->setTabText(0, MeetingAddText("MeetingInfo"));
    SSTab1->setTabText(1, MeetingAddText("MeetingPerson"));
    const std::pair<QLabel *, const char *> labels[] = {
        {Label1, "MeetingNO"},        {Label3, "MeetingName"},         {Label4, "MeetingAddr"},
        {Label5, "MeetingTime"},      {Label6, "MeetingSignTimeBegin"}, {Label7, "MeetingSignTimeEnd"},
        {Label8, "MeetingContext"},   {Label9, "Memo"},                 {Label2, "IdentyPerson"},
        {Label12, "SeatNo"},          {Label10, "EmpUnSele"},           {Label11, "EmpSele"},
        {Label13, "Tip1"}};
    for (const auto &[label, key] : labels)
        label->setText(MeetingAddText(key));
    const std::pair<QPushButton *, const char *> buttons[] = {
        {cndAddMeetingAddr, "MeetingAddrManage"}, {cmdFind, "Find"},   {cmdAllFrom1, "SeleAll"},
        {cmdOneFrom1, "SeleOne"},                 {cmdOneTo1, "DeleOne"}, {cmdAllTo1, "DeleAll"},
        {cmdAddGoOn, "AddGoOn"},                  {cmdSave, "OK"},     {cmdCancel, "Close"}};
    for (const auto &[button, key] : buttons)
        button->setText(MeetingAddText(key));
}

// Refills the drop-down list and empties the field, including a place already chosen or typed.
void frmMeetingAdd::LoadPlaceNames()
{
    cmdMeetingAddr->clear();
    cmdMeetingAddr->setEditText(QString());
    Recordset rs = ExecuteSql(QStringLiteral("select distinct vMeetingAddrName from MessageAddr order by vMeetingAddrName"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        cmdMeetingAddr->addItem(rs.Text(0).trimmed());
    // Qt makes the first item added to an empty combo box the current one. The index is reset so
    // that no place looks chosen before the operator picks one.
    cmdMeetingAddr->setCurrentIndex(-1);
    cmdMeetingAddr->setEditText(QString());
}

// Fills the role box and the map from name to id. SaveDB finds the id by the trimmed name shown in
// the list, so role names have to be distinct: of two equal names, the later id would replace the
// earlier.
void frmMeetingAdd::LoadRoles()
{
    cmbMeetingIdenty->clear();
    m_roleIds.clear();
    Recordset rs = ExecuteSql(QStringLiteral("select vMeetingIdentId,vMeetingIdentName from MeetingIdentfy order by vMeetingIdentId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        cmbMeetingIdenty->addItem(rs.Text(1).trimmed());
        m_roleIds.insert(rs.Text(1).trimmed(), rs.Value(0).toInt());
    }
    // A preselected role lets the first move pass SeatFieldValid without a choice by the operator.
    if (cmbMeetingIdenty->count() > 0)
        cmbMeetingIdenty->setCurrentIndex(0);
}

void frmMeetingAdd::Warn(const char *key) { MeetingWarn(this, kMeetingAddSection, key); }

// Lists the employees with a card number in the operator's departments; the comparison with ''
// leaves out null card numbers as well. With leaveOutAttendees the meeting's stored attendees are
// missing from the list, but those moved and not yet saved are not.
void frmMeetingAdd::LoadCandidates(bool leaveOutAttendees)
{
    ListView1->clear();
    const SqlFilter departs = DepartCondition(QStringLiteral("E.vDepart"));
    // A column name cannot be a bound parameter, so it is put into the text. This happens before
    // the filter is appended, so that nothing in the filter is taken for a placeholder.
    QString sql = QStringLiteral("select E.vEmp_id,E.vEmp_name,E.%1,E.vDepart from Employee E where E.vCardNo<>''")
                      .arg(CardChooser::CardColumn())
        + departs.sql;
    // The values must follow the order of the placeholders: the departments first, then the
    // meeting number of the condition appended below.
    QVariantList params = departs.params;
    if (leaveOutAttendees) {
        // One statement: the stored attendees of the meeting, in any role, are left out.
        sql += QStringLiteral(" and not exists (select 1 from MeetingSign M where M.vMeetingNO=? and M.vEmpId=E.vEmp_id)");
        params << txtMeetingNO->text().trimmed();
    }
    sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id"));
    Recordset rs = ExecuteSql(sql, params);
    // The rows are collected and added in one call, which spares the list an update per employee.
    QList<QTreeWidgetItem *> items;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        items.append(new QTreeWidgetItem({rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3)}));
    ListView1->addTopLevelItems(items);
}

void frmMeetingAdd::LoadLV1() { LoadCandidates(true); }

// Shows the stored attendees this operator may see. The role appears by name, joined from
// MeetingIdentfy, because the list and SaveDB work with names.
void frmMeetingAdd::LoadLV2()
{
    ListView2->clear();
    const SqlFilter departs = DepartCondition(QStringLiteral("E.vDepart"));
    Recordset rs = ExecuteSql(QStringLiteral("select I.vMeetingIdentName,E.vEmp_id,E.vEmp_name,M.vSeatNO "
                                             "from Employee E,MeetingSign M,MeetingIdentfy I "
                                             "where M.vMeetingNO=? and M.vEmpId=E.vEmp_id and I.vMeetingIdentId=M.vMeetingIdenty")
                                  + departs.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")),
                              QVariantList{txtMeetingNO->text().trimmed()} + departs.params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        ListView2->addTopLevelItem(new QTreeWidgetItem({rs.Text(0).trimmed(), rs.Text(1), rs.Text(2), rs.Text(3)}));
}

// A new meeting has no stored attendees, so a search starts over with all candidates and an empty
// attendee list. For a change only the candidates are reloaded, and the attendees chosen so far
// stay.
void frmMeetingAdd::cmdFind_Click()
{
    if (EditMode == QLatin1String("new")) {
        LoadCandidates(false);
        ListView2->clear();
    } else {
        LoadLV1();
    }
}

// Runs before a move, so that each row it adds has a role and a readable seat. An empty seat
// passes as 0.
bool frmMeetingAdd::SeatFieldValid()
{
    int seat = 0;
    if (cmbMeetingIdenty->currentText().trimmed().isEmpty() || !ReadSeat(txtSeatNO->text(), &seat)) {
        Warn("ValidInfoNeed");
        return false;
    }
    return true;
}

// Both sides are trimmed, because the lists keep the ids as the database returned them, possibly
// padded.
bool frmMeetingAdd::HoldsAttendee(const QString &empId) const
{
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        if (ListView2->topLevelItem(i)->text(1).trimmed() == empId.trimmed())
            return true;
    return false;
}

// The attendee gets the role and seat standing in the fields at this moment, so a move of all
// candidates gives them the same role and seat.
void frmMeetingAdd::MoveCandidate(QTreeWidgetItem *item)
{
    // An employee stands once among the attendees (a search in a change lists the unsaved ones again).
    if (!HoldsAttendee(item->text(0)))
        ListView2->addTopLevelItem(new QTreeWidgetItem(
            {cmbMeetingIdenty->currentText().trimmed(), item->text(0), item->text(1), txtSeatNO->text().trimmed()}));
    // Deleting a tree item also takes it out of its list. It must happen for an employee already
    // listed too, or the loop in cmdAllFrom1_Click would never end.
    delete item;
}

void frmMeetingAdd::cmdOneFrom1_Click()
{
    if (!SeatFieldValid())
        return;
    // Without a current row the first one is taken; an empty list does nothing.
    if (QTreeWidgetItem *item = ListView1->currentItem() ? ListView1->currentItem() : ListView1->topLevelItem(0))
        MoveCandidate(item);
}

void frmMeetingAdd::cmdAllFrom1_Click()
{
    if (!SeatFieldValid())
        return;
    // The fields are checked once before the loop, as they do not change while it runs. Each pass
    // removes row 0, so the next candidate moves up.
    while (ListView1->topLevelItemCount() > 0)
        MoveCandidate(ListView1->topLevelItem(0));
}

// The attendee row has no card number or department, so the employee is read again to build the
// candidate row. Role and seat are dropped with the old row.
void frmMeetingAdd::MoveAttendeeBack(QTreeWidgetItem *item)
{
    const SqlFilter departs = DepartCondition(QStringLiteral("vDepart"));
    Recordset rs = ExecuteSql(QStringLiteral("select vEmp_id,vEmp_name,%1,vDepart from Employee where vEmp_id=?")
                                      .arg(CardChooser::CardColumn())
                                  + departs.sql,
                              QVariantList{item->text(1).trimmed()} + departs.params);
    // An employee who is gone or outside the operator's departments does not return to the
    // candidates, yet still leaves the attendees.
    if (rs.IsOpen() && !rs.Eof())
        ListView1->addTopLevelItem(new QTreeWidgetItem({rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3)}));
    delete item;
}

void frmMeetingAdd::cmdOneTo1_Click()
{
    if (QTreeWidgetItem *item = ListView2->currentItem() ? ListView2->currentItem() : ListView2->topLevelItem(0))
        MoveAttendeeBack(item);
}

void frmMeetingAdd::cmdAllTo1_Click()
{
    // Every pass deletes row 0 whether or not the employee was found again, which guarantees that
    // the loop ends.
    while (ListView2->topLevelItemCount() > 0)
        MoveAttendeeBack(ListView2->topLevelItem(0));
}

// Opens the place window for operators with the right to add, then reloads the names so that new
// places can be chosen. The reload also empties the place field.
void frmMeetingAdd::cndAddMeetingAddr_Click()
{
    if (!HasRight(gUserRights, 37, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QStringLiteral("37"));
        return;
    }
    if (QWidget *places = CreateRegisteredWindow(QStringLiteral("frmMeetingAddrAdd")))
        RunWindowModally(places, this);
    LoadPlaceNames();
}

// Checks the input, settles the number, compares the listed attendees with the stored ones and
// writes all changes as one batch. Each false return comes after a message and leaves the input in
// place for correction.
bool frmMeetingAdd::SaveDB()
{
    // All three times are put on the one chosen day, so a meeting and its sign-in window cannot
    // cross midnight.
    const QString day = dtpSignDate->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString meetingTime = day + QLatin1Char(' ') + dtpSignTime->Text();
    const QString beginTime = day + QLatin1Char(' ') + dtpBeginTime->Text();
    const QString endTime = day + QLatin1Char(' ') + dtpEndTime->Text();
    if (txtMeetingName->text().trimmed().isEmpty() || cmdMeetingAddr->currentText().trimmed().isEmpty()) {
        Warn("ValidInfoNeed");
        return false;
    }
    if (!dtpSignDate->date().isValid() || !dtpSignTime->IsValid() || !dtpBeginTime->IsValid() || !dtpEndTime->IsValid()) {
        Warn("ValidTimeNeed");
        return false;
    }
    // Same day, same form: text order is time order.
    if (!(beginTime < meetingTime && meetingTime < endTime)) {
        // Equal times are refused as well: 08:30:00, 09:00:00 and 10:00:00 pass, but a window
        // opening at 09:00:00 does not. This strict order keeps the signed-in and late ranges of
        // the classification apart.
        Warn("ValidTimeNeed");
        return false;
    }
    // A meeting is not stored without at least one listed attendee.
    if (ListView2->topLevelItemCount() == 0) {
        Warn("TipErr1");
        return false;
    }
    struct Attendee {
        QString empId;
        int role = 0;
        int seat = 0;
    };
    QVector<Attendee> attendees;
    QSet<QString> listed;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView2->topLevelItem(i);
        Attendee a;
        a.empId = item->text(1).trimmed();
        // The role name must still be known and the seat readable. The seat is read again here
        // because rows from LoadLV2 never went through SeatFieldValid.
        const auto role = m_roleIds.constFind(item->text(0).trimmed());
        if (role == m_roleIds.constEnd() || !ReadSeat(item->text(3), &a.seat)) {
            Warn("ValidInfoNeed");
            return false;
        }
        a.role = *role;
        // Of two rows for one employee the first counts, so the batch holds one statement per
        // attendee.
        if (listed.contains(a.empId))
            continue;
        listed.insert(a.empId);
        attendees.append(a);
    }

    const bool isNew = EditMode == QLatin1String("new");
    QString number = txtMeetingNO->text();
    if (isNew) {
        // Another workstation may have stored this second meanwhile: the next free one is taken.
        number = FreeMeetingNumber(QDateTime::fromString(number, QStringLiteral("yyyyMMdd_HHmmss")));
    } else {
        // The meeting may have been deleted since it was opened. The update would then match no
        // row while the attendees were still inserted, so saving stops here; a failed query is
        // treated the same way.
        Recordset rs = ExecuteSql(QStringLiteral("select count(*) from Meeting where MeetingNO=?"), {number});
        if (!rs.IsOpen() || rs.Value(0).toInt() == 0) {
            ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), MeetingAddText("MeetingGone"));
            return false;
        }
    }

    // The stored attendees: those who stay keep their marks; those this operator cannot see stay.
    QSet<QString> stored, hidden;
    if (!isNew) {
        // This set decides later whether an attendee is updated, inserted or deleted. For a new
        // meeting it stays empty, so everyone is inserted.
        for (Recordset rs = ExecuteSql(QStringLiteral("select vEmpId from MeetingSign where vMeetingNO=?"), {number});
             rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            stored.insert(rs.Text(0).trimmed());
        // The same department filter turned round finds attendees outside the operator's
        // departments. An empty filter means there is no restriction, so nobody is hidden.
        const SqlFilter others = DepartCondition(QStringLiteral("E.vDepart"), QStringLiteral(" and not "));
        if (!others.sql.isEmpty())
            for (Recordset rs = ExecuteSql(QStringLiteral("select M.vEmpId from MeetingSign M,Employee E where M.vMeetingNO=? and E.vEmp_id=M.vEmpId")
                                               + others.sql,
                                           QVariantList{number} + others.params);
                 rs.IsOpen() && !rs.Eof(); rs.MoveNext())
                hidden.insert(rs.Text(0).trimmed());
    }

    QList<SqlStatement> batch;
    // The number is bound last in both statements: the insert names MeetingNO as its last column
    // and the update has it in the where clause, so both share this list.
    const QVariantList fields{txtMeetingName->text(), cmdMeetingAddr->currentText(), meetingTime, beginTime, endTime,
                              txtMeetingContent->toPlainText(), txtMeetingMemo->toPlainText()};
    if (isNew)
        batch.append({QStringLiteral("insert into Meeting(MeetingName,MeetingAddress,MeetingDateTime,SignBeginTime,SignEndTime,"
                                     "MeetingContent,MeetingMemo,MeetingNO) values(?,?,?,?,?,?,?,?)"),
                      fields + QVariantList{number}});
    else
        batch.append({QStringLiteral("update Meeting set MeetingName=?,MeetingAddress=?,MeetingDateTime=?,SignBeginTime=?,"
                                     "SignEndTime=?,MeetingContent=?,MeetingMemo=? where MeetingNO=?"),
                      fields + QVariantList{number}});
    // With A, B and C stored, C hidden and A and D listed, B is deleted here; below, A is updated
    // and D inserted, while C is not touched.
    for (const QString &empId : std::as_const(stored))
        if (!listed.contains(empId) && !hidden.contains(empId))
            batch.append({QStringLiteral("delete from MeetingSign where vMeetingNO=? and vEmpId=?"), {number, empId}});
    // The update changes role and seat only, so a sign way and time already recorded survive the
    // edit. Deleting and reinserting the attendee would lose them.
    for (const Attendee &a : attendees) {
        if (stored.contains(a.empId))
            batch.append({QStringLiteral("update MeetingSign set vMeetingIdenty=?,vSeatNO=? where vMeetingNO=? and vEmpId=?"),
                          {a.role, a.seat, number, a.empId}});
        else
            batch.append({QStringLiteral("insert into MeetingSign(vMeetingNO,vEmpId,vMeetingIdenty,vSeatNO) values(?,?,?,?)"),
                          {number, a.empId, a.role, a.seat}});
    }
    // The counter rows are replaced by one for each current role. They must exist because
    // RecountMeetings only updates; the counts themselves come with its next run.
    batch.append({QStringLiteral("delete from MeetingAnalysis where vMeetingNO=?"), {number}});
    // A parameter in a select list has no column to take its type from, hence the cast.
    batch.append({QStringLiteral("insert into MeetingAnalysis(vMeetingNO,vMeetingIdentfy) select cast(? as varchar(20)),vMeetingIdentId from MeetingIdentfy"),
                  {number}});
    QString failure;
    if (!ExecuteBatch(batch, &failure)) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), failure);
        return false;
    }
    // The stored number can be later than the one shown before, so the field is brought up to
    // date.
    txtMeetingNO->setText(number);
    // The meeting exists now, so a further save has to change it and not insert it again. After a
    // failure the mode stays "new" and a retry inserts.
    EditMode.clear();
    return true;
}

void frmMeetingAdd::cmdSave_Click()
{
    // A refused or failed save keeps the dialog open.
    if (SaveDB())
        accept();
}

void frmMeetingAdd::cmdAddGoOn_Click()
{
    if (!SaveDB())
        return;
    // Set before accept ends the dialog, so that the caller finds it when it looks at the result.
    // It stays unset when the save fails.
    GoOn = true;
    accept();
}
