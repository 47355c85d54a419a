/*
 * Runs a daily schedule from a dialog. LoadData lists the tasks, LoadMacData the controllers, and
 * cmdStart_Click starts Timer2, whose ticks compare each task's minute with the clock and call
 * m_tasks, which writes back through AddLine. Events are handled while a task runs, so
 * m_passRunning keeps passes from overlapping, and a start or close asked for meanwhile is kept in
 * a flag that Timer2_Timer acts on at its end. Whether the service is started is held in the
 * enabled state of cmdStop alone.
 */
#include "records/frmInstantAutomatismServe.h"

#include "core/ConnectionKeeper.h"
#include "core/Database.h"
#include "shell/ConnectionCheck.h"
#include "shell/WindowClosing.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "core/WorkstationClock.h"
#include "devicelib/Yield.h"
#include "platform/Ui.h"
#include "records/frmInstantAutomatismServeEdit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {
constexpr int kInstantAutomatismServeFunction = 61;
const QString kInstantAutomatismServeSection = QStringLiteral("frmInstantAutomatismServe");
// The empty first field fills the grid's tick column, which puts cMacId in column 2, where
// TickedMacIds reads it.
const QString kControllerSql = QStringLiteral("select '',cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo");

// The time of day of a stored date and time as 'HH:mm', in the engine in use.
QString TimeOfDayText(const QString &column)
{
    // A text stored as yyyy-MM-dd HH:mm:ss has HH:mm at characters 12 to 16, counted from 1. The
    // result must match the HH:mm text that LoadData shows, since cmdDelete_Click compares the
    // two.
    return CurrentEngine() == DbEngine::PostgreSQL ? QStringLiteral("to_char(%1,'HH24:MI')").arg(column)
                                                   : QStringLiteral("substr(%1,12,5)").arg(column);
}

QPushButton *Button(const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
    b->setAutoDefault(false);
    return b;
}

QTreeWidget *List(const QString &name, QWidget *parent)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setRootIsDecorated(false);
    l->setColumnCount(3);
    return l;
}
} // namespace

QString frmInstantAutomatismServe::Text(const QString &key) const { return LangText(kInstantAutomatismServeSection, key); }

// m_link is declared before m_tasks, which keeps a reference to it. The writer uses txtMessage,
// which is created only in the body below, so no task may write before that.
frmInstantAutomatismServe::frmInstantAutomatismServe(QWidget *parent)
    : QDialog(parent), m_tasks(m_link, [this](const QString &text) { AddLine(text); })
{
    setObjectName(kInstantAutomatismServeSection);
    ListView1 = List(QStringLiteral("ListView1"), this);
    txtMessage = List(QStringLiteral("txtMessage"), this);
    Grid = new CoolGrid(this);
    Grid->setObjectName(QStringLiteral("CoolGrid"));
    lblTime = new QLabel(this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblOverTime = new QLabel(this);
    lblOverTime->setObjectName(QStringLiteral("lblOverTime"));
    Label1 = new QLabel(Text(QStringLiteral("Tip1")), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3 = new QLabel(Text(QStringLiteral("SeleMac")), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label20 = new QLabel(Text(QStringLiteral("Info")), this);
    Label20->setObjectName(QStringLiteral("Label20"));
    cmdInsert = Button(QStringLiteral("cmdInsert"), this);
    cmdDelete = Button(QStringLiteral("cmdDelete"), this);
    cmdStart = Button(QStringLiteral("cmdStart"), this);
    cmdStop = Button(QStringLiteral("cmdStop"), this);
    cmdSeleAll = Button(QStringLiteral("cmdSeleAll"), this);
    cmdDelAll = Button(QStringLiteral("cmdDelAll"), this);
    cmdClear = Button(QStringLiteral("cmdClear"), this);
    cmdExit = Button(QStringLiteral("cmdExit"), this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cmdInsert, cmdDelete, cmdStart, cmdStop, cmdSeleAll, cmdDelAll, cmdClear, cmdExit})
        buttons->addWidget(b);
    auto *clock = new QHBoxLayout;
    clock->addWidget(lblTime);
    clock->addWidget(lblOverTime, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(clock);
    layout->addWidget(Label1);
    layout->addWidget(ListView1, 1);
    layout->addWidget(Label3);
    layout->addWidget(Grid, 1);
    layout->addWidget(Label20);
    layout->addWidget(txtMessage, 1);
    layout->addLayout(buttons);

    connect(cmdInsert, &QPushButton::clicked, this, &frmInstantAutomatismServe::cmdInsert_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmInstantAutomatismServe::cmdDelete_Click);
    connect(cmdStart, &QPushButton::clicked, this, &frmInstantAutomatismServe::cmdStart_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmInstantAutomatismServe::cmdStop_Click);
    connect(cmdSeleAll, &QPushButton::clicked, this, [this] {
        for (int r = 1; r < Grid->Rows(); ++r) {
            Yield::pause(0);
            Grid->SetTicked(r, true);
        }
    });
    connect(cmdDelAll, &QPushButton::clicked, this, [this] {
        for (int r = 1; r < Grid->Rows(); ++r) {
            Yield::pause(0);
            Grid->SetTicked(r, false);
        }
    });
    connect(cmdClear, &QPushButton::clicked, txtMessage, &QTreeWidget::clear);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);
    connect(Timer1, &QTimer::timeout, this, [this] { lblTime->setText(WorkstationNow().toString(QStringLiteral("HH:mm:ss"))); });
    connect(Timer2, &QTimer::timeout, this, &frmInstantAutomatismServe::Timer2_Timer);

    try {
        lblTime->setText(WorkstationNow().toString(QStringLiteral("HH:mm:ss")));
        AddLine(Text(QStringLiteral("ErrTip2")));
        ListView1->setHeaderLabels({Text(QStringLiteral("ID")), Text(QStringLiteral("ExecuteTime")),
                                    Text(QStringLiteral("ExecuteContent"))});
        ListView1->setColumnWidth(0, CoolGrid::TwipsToPixels(1000));
        ListView1->setColumnWidth(1, CoolGrid::TwipsToPixels(3000));
        ListView1->setColumnWidth(2, CoolGrid::TwipsToPixels(4000));
        txtMessage->setHeaderHidden(true);
        // The number and the time are read whole; the text takes the rest.
        txtMessage->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        txtMessage->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        // LoadData and LoadMacData catch their own RuntimeErrors, so the captions after them are
        // still set when a load fails.
        LoadData();
        LoadMacData();
        setWindowTitle(Text(QStringLiteral("Caption")));
        cmdInsert->setText(Text(QStringLiteral("Add")));
        cmdDelete->setText(Text(QStringLiteral("Dele")));
        cmdStart->setText(Text(QStringLiteral("Start")));
        cmdStop->setText(Text(QStringLiteral("Stop")));
        cmdSeleAll->setText(Text(QStringLiteral("SeleAll")));
        cmdDelAll->setText(Text(QStringLiteral("DeleAll")));
        cmdClear->setText(Text(QStringLiteral("ClearDisplay")));
        cmdExit->setText(Text(QStringLiteral("Close")));
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("Form_Load"), e);
    }
    // Outside the try, so the buttons get their stopped state even after a fault above.
    SetStarted(false);
    Timer1->start(1000);
}

void frmInstantAutomatismServe::AddLine(const QString &text)
{
    auto *item = new QTreeWidgetItem(txtMessage);
    // The item is already in the list when it is counted, so the first line gets 1; after a clear
    // the numbering starts again.
    item->setText(0, QString::number(txtMessage->topLevelItemCount()));
    item->setText(1, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    item->setText(2, text);
    // The newest line is in view.
    txtMessage->scrollToItem(item);
}

void frmInstantAutomatismServe::LoadData()
{
    try {
        Recordset rs = ExecuteSql(QStringLiteral("Select * From AutomatismServe Order By dTime"));
        ListView1->clear();
        // The keys begin with the row number, and a reload can move a task to another row.
        m_ranOn.clear();
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
            auto *item = new QTreeWidgetItem(ListView1);
            item->setText(0, QString::number(ListView1->topLevelItemCount()));
            const QDateTime t = rs.Value(QStringLiteral("dTime")).toDateTime();
            // A task without a valid time gets an empty text, which never equals a minute, so it
            // is listed but not run.
            item->setText(1, t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString());
            item->setText(2, rs.Text(QStringLiteral("vServeType")));
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

void frmInstantAutomatismServe::LoadMacData()
{
    try {
        gListSql = kControllerSql;
        Recordset rs = ExecuteSql(gListSql, QVariantList(), true);
        // Without controllers only the heading row remains, which cmdStart_Click recognises by
        // Rows() <= 1.
        Grid->ClearRows();
        if (rs.IsOpen() && rs.RecordCount() > 0)
            Grid->LoadRecordset(rs);
        Grid->SetCols(8);
        Grid->SetFormatString(Text(QStringLiteral("FormatString")));
        const int widths[] = {0, 500, 2000, 2000, 2000, 2000, 2000, 4000};
        for (int c = 1; c < 8; ++c)
            Grid->SetColWidth(c, widths[c]);
        Grid->SetColBoolean(1, true);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadMacData"), e);
    }
}

// Row 0 is the heading, so reading starts at 1. AutoGetData calls this before each controller, so
// the result follows ticks changed during a run.
QStringList frmInstantAutomatismServe::TickedMacIds() const
{
    QStringList ids;
    for (int r = 1; r < Grid->Rows(); ++r)
        if (Grid->IsTicked(r))
            ids << Grid->TextMatrix(r, 2).trimmed();
    return ids;
}

// The one place that changes the state, because IsStarted reads cmdStop. Stopping ends the ticks
// but does not interrupt a pass already running. cmdClear stays usable in both states.
void frmInstantAutomatismServe::SetStarted(bool started)
{
    for (QPushButton *b : {cmdInsert, cmdDelete, cmdExit, cmdStart, cmdSeleAll, cmdDelAll})
        b->setEnabled(!started);
    cmdStop->setEnabled(started);
    if (started)
        Timer2->start(1000);
    else
        Timer2->stop();
}

void frmInstantAutomatismServe::cmdInsert_Click()
{
    if (!HasRight(gUserRights, kInstantAutomatismServeFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kInstantAutomatismServeFunction));
        return;
    }
    auto *editor = new frmInstantAutomatismServeEdit(this);
    Ui::RunModal(editor);
    // The editor has this window as its parent and would otherwise stay alive until the window is
    // destroyed.
    editor->deleteLater();
    LoadData();
}

void frmInstantAutomatismServe::cmdDelete_Click()
{
    if (!HasRight(gUserRights, kInstantAutomatismServeFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kInstantAutomatismServeFunction));
        return;
    }
    QTreeWidgetItem *item = ListView1->currentItem();
    if (ListView1->topLevelItemCount() == 0 || !item)
        return;
    // Every task with that time of day and type text goes, whatever day it was entered.
    ExecuteSql(QStringLiteral("delete from AutomatismServe where ") + TimeOfDayText(QStringLiteral("dTime"))
                   + QStringLiteral("=? and vServeType=?"),
               {item->text(1).trimmed(), item->text(2).trimmed()});
    LoadData();
}

void frmInstantAutomatismServe::cmdStart_Click()
{
    if (m_passRunning) {
        // A pass stopped meanwhile still runs: the service starts again when it has ended.
        m_startAfterPass = true;
        return;
    }
    lblOverTime->clear();
    // Set before the checks, so that a refusal can go through cmdStop_Click and restore the
    // buttons.
    SetStarted(true);
    if (Grid->Rows() <= 1) {
        Ui::MsgBox(Text(QStringLiteral("ErrTip1")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        cmdStop_Click();
        return;
    }
    if (TickedMacIds().isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("ErrTip1")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        cmdStop_Click();
        return;
    }
    txtMessage->clear();
    AddLine(Text(QStringLiteral("ErrTip2")));
}

void frmInstantAutomatismServe::cmdStop_Click()
{
    // A stop also drops a start that was waiting for the pass to end.
    m_startAfterPass = false;
    SetStarted(false);
}

void frmInstantAutomatismServe::Timer2_Timer()
{
    // One pass at a time: a tick that comes while a pass runs is skipped.
    if (m_passRunning)
        return;
    // Set before the first pause, because that pause may let the next tick in.
    m_passRunning = true;
    Yield::pause(0);
    // The minute is fixed for the whole pass: tasks that share 08:30 all run, even if the first
    // takes until 08:40.
    const QDateTime now = WorkstationNow();
    const QString minute = now.toString(QStringLiteral("HH:mm"));
    const int lines = ListView1->topLevelItemCount();
    // Once the service is stopped, tasks can be added or deleted while the pass goes on, so the
    // row must lie within both the count at the start and the present one.
    for (int i = 0; i < lines && i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (item->text(1) != minute)
            continue;
        // Once a day at its minute, not at every tick of that minute.
        const QString key = QString::number(i) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        // Row 2 holding 08:30 and 1x gives the key 2|08:30|1x. Ticks come about every second; the
        // first in the minute stores the day and later ones find it equal, until the date has
        // changed.
        if (m_ranOn.value(key) == now.date())
            continue;
        // Stored before the task runs, so one that fails or finds no connection is not tried again
        // at the next tick.
        m_ranOn.insert(key, now.date());
        // Copied, because a reload during the task deletes the list entry that item points to.
        const QString type = item->text(2);
        AddLine(Text(QStringLiteral("StartWork")) + QLatin1Char('[') + type + QLatin1Char(']'));
        QString reason;
        // The first character of the text picks the task; any other text gets only the start and
        // finish lines.
        try {
            if (!EnsureConnection(&reason))
                AddLine(UnreachableText(reason));
            else if (type.startsWith(QLatin1Char('1')))
                m_tasks.AutoGetData([this] { return TickedMacIds(); });
            else if (type.startsWith(QLatin1Char('2')))
                m_tasks.UpPower();
            else if (type.startsWith(QLatin1Char('3')))
                m_tasks.AutoBackup();
        } catch (const RuntimeError &e) {
            // The fault ends this task only; the finish line and the remaining rows still follow.
            AddLine(e.description);
        }
        AddLine(Text(QStringLiteral("Finish1")));
        lblOverTime->setText(lblOverTime->text() + minute + QLatin1Char(' '));
    }
    // Cleared first, since close() and cmdStart_Click would otherwise find the pass running and
    // put themselves off again. A waiting close takes precedence over a waiting start.
    m_passRunning = false;
    if (m_closeAfterPass) {
        m_closeAfterPass = false;
        SetClosePending(this, false);
        close();
    } else if (m_startAfterPass) {
        m_startAfterPass = false;
        cmdStart_Click();
    }
}

// Answers for both ways out, reject and closeEvent. A started service refuses, except while the
// program unloads; a running pass postpones the close, because it still uses m_tasks and m_link,
// which are members of this window.
bool frmInstantAutomatismServe::MayClose()
{
    // The operator stops the service before closing it; when the main window unloads, it stops
    // by itself.
    if (IsStarted() && ProgramUnloading())
        cmdStop_Click();
    if (IsStarted()) {
        Ui::MsgBox(Text(QStringLiteral("StopFirst")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    if (m_passRunning) {
        // Stopped while a pass runs: the window closes once that pass has ended.
        m_closeAfterPass = true;
        SetClosePending(this, true);
        return false;
    }
    return true;
}

// Escape calls reject directly, so the check is needed here too. QDialog::closeEvent also calls
// reject on a visible dialog, so MayClose can be asked twice for one close and must then give the
// same answer.
void frmInstantAutomatismServe::reject()
{
    if (MayClose())
        QDialog::reject();
}

void frmInstantAutomatismServe::closeEvent(QCloseEvent *event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    Timer1->stop();
    Timer2->stop();
    QDialog::closeEvent(event);
}
