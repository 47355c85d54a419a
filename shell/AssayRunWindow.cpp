/*
 * Calculates a chosen set of people one after the other on the GUI thread. Setup builds, connects
 * and fills the controls; a click on cmdSubmit checks the right and the period and calls Run,
 * which gets its people and the work for each of them from the subclass's virtual methods. Run
 * processes events between two people, so a second click or a close can arrive inside it; those
 * handlers clear m_running, and the loop ends when it next looks. m_inRun tells that Run is on the
 * stack, while gAssayRunning keeps other windows from starting a calculation meanwhile.
 */
#include "shell/AssayRunWindow.h"

#include "core/AssayRunning.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/VisibleLists.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

AssayRunWindow::AssayRunWindow(const AssayRunTexts &texts, QWidget *parent) : QDialog(parent), m_texts(texts)
{
    setObjectName(texts.section);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QString AssayRunWindow::T(const char *key) const { return LangText(m_texts.section, QLatin1String(key)); }

// The order matters: the layouts need the controls, LoadMonths needs cmbYearMonth, and the size is
// fixed last because sizeHint depends on the captions and list entries.
void AssayRunWindow::Setup()
{
    Build();
    LayOut();
    connect(cmbYearMonth, &QComboBox::currentIndexChanged, this, &AssayRunWindow::SetMonthDates);
    connect(cmdSubmit, &QPushButton::clicked, this, &AssayRunWindow::cmdSubmit_Click);
    connect(cmdStop, &QPushButton::clicked, this, &AssayRunWindow::cmdStop_Click);
    LoadMonths();
    FillDepartBox(cmbDepart, T("All"), m_texts.bracketAll ? AllEntry::Bracketed : AllEntry::Plain);
    LoadCaption();
    setFixedSize(sizeHint());
}

void AssayRunWindow::Build()
{
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    frmRounad = NamedControl<QGroupBox>("frmRounad", this);
    cmbYearMonth = NamedControl<QComboBox>("cmbYearMonth", Frame1);
    dtpBeginDate = NamedControl<QDateEdit>("dtpBeginDate", Frame1);
    dtpEndDate = NamedControl<QDateEdit>("dtpEndDate", Frame1);
    for (QDateEdit *d : {dtpBeginDate, dtpEndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    txtEmployee = NamedControl<QLineEdit>("txtEmployee", Frame1);
    LimitToColumn(txtEmployee, QStringLiteral("Employee"), QStringLiteral("vEmp_id"));
    // The empty first name keeps the index equal to the number in the name; Label[0] is never set
    // and must not be used. Label6 belongs to the window itself because LayOut places it below
    // Frame1.
    const char *names[] = {"", "Label1", "Label2", "Label3", "Label4", "Label5", "Label6"};
    for (int i = 1; i <= 6; ++i)
        Label[i] = NamedControl<QLabel>(names[i], i == 6 ? static_cast<QWidget *>(this) : Frame1);
    Label[6]->setWordWrap(true);
    ProcBar = NamedControl<QProgressBar>("ProcBar", frmRounad);
    ProcBar->setRange(0, 100);
    lblMessage = NamedControl<QLabel>("lblMessage", frmRounad);
    lblMessage->setWordWrap(true);
    cmdSubmit = NamedControl<QPushButton>("cmdSubmit", this);
    cmdStop = NamedControl<QPushButton>("cmdStop", this);
    cmdSubmit->setDefault(true);
}

void AssayRunWindow::LayOut()
{
    auto *grid = new QGridLayout(Frame1);
    grid->addWidget(Label[1], 0, 0);
    grid->addWidget(cmbYearMonth, 0, 1);
    grid->addWidget(Label[2], 1, 0);
    grid->addWidget(dtpBeginDate, 1, 1);
    grid->addWidget(Label[3], 1, 2);
    grid->addWidget(dtpEndDate, 1, 3);
    grid->addWidget(Label[4], 2, 0);
    grid->addWidget(cmbDepart, 2, 1);
    grid->addWidget(Label[5], 2, 2);
    grid->addWidget(txtEmployee, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *round = new QVBoxLayout(frmRounad);
    round->addWidget(ProcBar);
    round->addWidget(lblMessage);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSubmit);
    buttons->addWidget(cmdStop);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    main->addWidget(Label[6]);
    main->addWidget(frmRounad);
    main->addLayout(buttons);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 70);
}

void AssayRunWindow::LoadMonths()
{
    // The current month and the six before it, oldest first; choice only.
    const QDate today = WorkstationToday();
    const QDate current(today.year(), today.month(), 1);
    // Filling the list would fire currentIndexChanged and run SetMonthDates on a half-filled list,
    // so the signal is held back and the method is called once by hand below.
    QSignalBlocker quiet(cmbYearMonth);
    cmbYearMonth->clear();
    // Counting from the first of the month keeps addMonths from having to shorten a day such as
    // the 31st. With today 2024-03-15 the entries run from "2023-9" to "2024-3", without leading
    // zeros, and index 6 is the current month.
    for (int back = 6; back >= 0; --back) {
        const QDate month = current.addMonths(-back);
        cmbYearMonth->addItem(QStringLiteral("%1-%2").arg(month.year()).arg(month.month()));
    }
    cmbYearMonth->setCurrentIndex(6);
    SetMonthDates();
    // SetMonthDates leaves the dates alone when it cannot read the month text; these two lines set
    // the current month up to today in that case too.
    dtpBeginDate->setDate(current);
    dtpEndDate->setDate(today);
}

// Replaces both dates with the whole chosen month, cut off at today because cmdSubmit_Click
// refuses a later end. On 2024-02-10 the entry "2024-2" gives 02-01 to 02-10; in March it gives
// 02-01 to 02-29.
void AssayRunWindow::SetMonthDates()
{
    const QDate first = TextToDate(cmbYearMonth->currentText().trimmed() + QStringLiteral("-1"));
    if (!first.isValid())
        return;
    const QDate last(first.year(), first.month(), DaysInMonth(first.year(), first.month()));
    const QDate today = WorkstationToday();
    dtpBeginDate->setDate(first);
    dtpEndDate->setDate(today < last ? today : last);
}

void AssayRunWindow::LoadCaption()
{
    setWindowTitle(T("Caption"));
    const char *keys[] = {"", "YM", m_texts.beginKey, m_texts.endKey, "Depart", "EmpId", m_texts.hintKey};
    for (int i = 1; i <= 6; ++i)
        Label[i]->setText(T(keys[i]));
    cmdSubmit->setText(T(m_texts.startKey));
    cmdStop->setText(T("Close"));
    lblMessage->setText(T(m_texts.messageKey));
}

// Clearing m_running is also the stop signal: when this is called from a click during a run, the
// loop in Run sees the 0 before its next person. The bar goes back to 0 here, so a caller that
// wants it full sets it afterwards.
void AssayRunWindow::ToIdle(const QString &status)
{
    m_running = 0;
    ProcBar->setValue(0);
    lblMessage->setText(status);
    cmdSubmit->setText(T(m_texts.startKey));
    cmdStop->setVisible(true);
}

// One button starts and stops. The stopping click is handled in a nested call, while the first
// call is still inside Run, so it must return without touching the run state that the outer call
// resets.
void AssayRunWindow::cmdSubmit_Click()
{
    if (!HasRight(gUserRights, m_texts.function, RightKind::Open)) {
        ShowNoRight(RightKind::Open, QString::number(m_texts.function));
        return;
    }
    if (m_running) {
        ToIdle(T("StopAssay"));
        // The stopped run finishes its person first; no new run starts inside it.
        cmdSubmit->setEnabled(!m_inRun);
        return;
    }
    if (gAssayRunning) {
        // Another calculation holds the shared run state.
        Ui::MsgBox(T("AssayBusy"), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // With this option the window counts as running before the period is checked, so a refusal
    // below leaves m_running at 1 and cmdStop hidden until the next click takes the stop branch.
    if (m_texts.refusalLeavesRunning) {
        m_running = 1;
        cmdSubmit->setText(T("StopAssay"));
        cmdStop->setVisible(false);
    }
    const QDate begin = dtpBeginDate->date(), end = dtpEndDate->date();
    const bool refused = begin > end || end > WorkstationToday();
    if (refused)
        Ui::MsgBox(T("ValidDateNeed"), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    // RefusePeriod is asked only when the date checks passed, so the operator does not get two
    // boxes for one period. A period of a single day passes the date checks.
    if (refused || RefusePeriod(begin, end)) {
        dtpEndDate->setFocus();
        return;
    }
    m_running = 1;
    cmdSubmit->setText(T("StopAssay"));
    cmdStop->setVisible(false);
    ProcBar->setValue(0);
    m_start = WorkstationNow();
    // Both flags must be set before Run, because its event processing can deliver clicks and close
    // requests to this window and to others.
    gAssayRunning = true;
    m_inRun = true;
    Run();
    m_inRun = false;
    cmdSubmit->setEnabled(true);
    gAssayRunning = false;
    // The subclass hears of the end after the shared state is free and before the window may
    // close. A close asked for during the run is carried out only here, when Run has left the
    // stack.
    RunEnded();
    if (m_closeAsked)
        QDialog::reject();
}

void AssayRunWindow::Run()
{
    const QString caption = windowTitle();
    // An early end leaves the window idle, except where the refusal keeps the start button as
    // a stop (the next click returns to idle).
    auto endEarly = [this] {
        if (m_texts.refusalLeavesRunning)
            cmdStop->setVisible(true);
        else
            ToIdle(T(m_texts.messageKey));
    };
    QVector<Person> people;
    if (!SelectPeople(txtEmployee->text().trimmed(), cmbDepart->currentIndex(), cmbDepart->currentText().trimmed(), &people)) {
        endEarly();
        return;
    }
    const qint32 count = qint32(people.size());
    // Besides telling the operator, this return keeps the progress calculation below from dividing
    // by zero.
    if (count == 0) {
        Ui::MsgBox(T(m_texts.noPeopleKey), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        endEarly();
        return;
    }
    const QString yearMonth = cmbYearMonth->currentText().trimmed();
    // Month and period are copied before the loop: the boxes stay usable while events are
    // processed, and a change there must not give later people another period.
    const QDate begin = dtpBeginDate->date(), end = dtpEndDate->date();
    // The people finished before a stop or a failure are written; a failing write is reported
    // in place of what ended the run, so one failure is reported once.
    auto fail = [&](const RuntimeError &error) {
        QString writeError;
        if (WriteFinished(&writeError))
            ShowErrorMessage(caption, QStringLiteral("TimeAassayData"), error);
        else
            ShowErrorMessage(caption, QStringLiteral("TimeAassayData"), writeError);
        endEarly();
    };
    try {
        // The status line and the bar are drawn at most every tenth of a second.
        QElapsedTimer painted;
        for (qint32 p = 1; p <= count; ++p) {
            // This is the one place in the loop where a stop click or a close request gets
            // through, so a person is either calculated completely or not begun.
            QApplication::processEvents();
            if (!m_running) {
                QString error;
                // A stop keeps the people already done: their held-back results are written first,
                // and the window reports the stop only if that worked.
                if (WriteFinished(&error)) {
                    ToIdle(T("StopAssay"));
                } else {
                    ShowErrorMessage(caption, QStringLiteral("TimeAassayData"), error);
                    endEarly();
                }
                return;
            }
            const Person &person = people[p - 1];
            lblMessage->setText(QStringLiteral("%1..%2..%3%4%5/%6")
                                    .arg(T(m_texts.progressKey), person.shown, person.name, QLatin1String(m_texts.beforeNumber))
                                    .arg(p)
                                    .arg(count));
            // The timer is invalid until the first paint, so the first person is shown at once.
            // repaint draws immediately, before CalculateOne blocks the event loop.
            if (!painted.isValid() || painted.elapsed() >= 100) {
                repaint();
                painted.start();
            }
            QString error;
            if (!CalculateOne(p, person, yearMonth, begin, end, &error)) {
                fail(RuntimeError(0, error));
                return;
            }
            // The bar shows finished people in percent: after person 1 of 3 it stands at 33, after
            // the last at 100.
            ProcBar->setValue(int(qMin<qint64>(100, RoundHalfEven(double(p) * 100.0 / count))));
        }
        QString error;
        if (!WriteFinished(&error)) {
            ShowErrorMessage(caption, QStringLiteral("TimeAassayData"), error);
            endEarly();
            return;
        }
        // The elapsed time counts across midnight.
        const qint64 seconds = m_start.secsTo(WorkstationNow());
        ProcBar->setValue(100);
        // Both end days count, so the 1st to the 31st gives 30 + 1 = 31 days. The time is split
        // without leading zeros: 3725 seconds read 1:2:5.
        const QString summary = QStringLiteral("%1:[%2]-[%3]-[%4:%5:%6]")
                                    .arg(T(m_texts.summaryKey))
                                    .arg(count)
                                    .arg(begin.daysTo(end) + 1)
                                    .arg(seconds / 3600)
                                    .arg(seconds / 60 % 60)
                                    .arg(seconds % 60);
        const QString extra = SummaryExtra();
        Ui::MsgBox(extra.isEmpty() ? summary : summary + QStringLiteral("\n\n") + extra, PublicText("Success"),
                   Ui::Icon::Information, Ui::Buttons::Ok, this);
        ToIdle(summary);
        // ToIdle has just emptied the bar; it is filled again so that a completed run stays
        // visible next to its summary.
        ProcBar->setValue(100);
    } catch (const RuntimeError &e) {
        fail(e);
    }
}

// An employee number takes precedence over the department, which is then ignored. Index 0 of the
// department box is the entry for all, so only a higher index narrows the query.
bool AssayRunWindow::ReadEmployees(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people)
{
    QString sql = QStringLiteral("select E.vEmp_id,E.vEmp_name,E.vCardNo from Employee as E,Depart as D where D.vDepart=E.vDepart");
    QVariantList params;
    if (!employee.isEmpty()) {
        sql += QStringLiteral(" and E.vEmp_id=?");
        params << employee;
    } else if (departIndex > 0) {
        sql += QStringLiteral(" and E.vDepart=?");
        params << depart;
    }
    if (!gUserDeparts.isEmpty()) {
        // The filter text follows the column name directly, so it has to bring its own operator.
        // Its values are appended last because the bound values must stand in the order of their
        // placeholders.
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id"));
    Recordset rs = ExecuteSql(sql, params, true);
    if (!rs.IsOpen())
        return false;
    for (; !rs.Eof(); rs.MoveNext())
        people->append({rs.Text(0).trimmed(), rs.Text(1).trimmed(), rs.Text(2).trimmed()});
    return true;
}

void AssayRunWindow::cmdStop_Click() { close(); }

bool AssayRunWindow::RefuseCloseWhileRunning()
{
    if (!m_inRun)
        return false;
    // The person in work is finished, then the run stops and the window closes.
    m_closeAsked = true;
    m_running = 0;
    return true;
}

// Ignoring the event keeps the window alive while Run is still working with its controls.
void AssayRunWindow::closeEvent(QCloseEvent *event)
{
    if (RefuseCloseWhileRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the same check is needed again.
void AssayRunWindow::reject()
{
    if (RefuseCloseWhileRunning())
        return;
    QDialog::reject();
}
