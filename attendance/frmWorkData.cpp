#include "attendance/frmWorkData.h"

#include "attendance/AssayRunData.h"
#include "attendance/AttendanceCalculation.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/AssayRunning.h"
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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("frmWorkData");
constexpr int kFunction = 34;
QString T(const char *key) { return LangText(kSection, QLatin1String(key)); }
QString Title(const char *key) { return LangText(QStringLiteral("Public"), QLatin1String(key)); }
} // namespace

frmWorkData::frmWorkData(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Build();
    LayOut();
    connect(cmbYearMonth, &QComboBox::currentIndexChanged, this, &frmWorkData::SetMonthDates);
    connect(cmdSubmit, &QPushButton::clicked, this, &frmWorkData::cmdSubmit_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmWorkData::cmdStop_Click);
    LoadMonths();
    LoadDepartList();
    LoadCaption();
    setFixedSize(sizeHint());
}

void frmWorkData::Build()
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

void frmWorkData::LayOut()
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

void frmWorkData::LoadMonths()
{
    // The current month and the six before it, oldest first; choice only.
    const QDate today = WorkstationToday();
    const QDate current(today.year(), today.month(), 1);
    QSignalBlocker quiet(cmbYearMonth);
    cmbYearMonth->clear();
    for (int back = 6; back >= 0; --back) {
        const QDate month = current.addMonths(-back);
        cmbYearMonth->addItem(QStringLiteral("%1-%2").arg(month.year()).arg(month.month()));
    }
    cmbYearMonth->setCurrentIndex(6);
    SetMonthDates();
    dtpBeginDate->setDate(current);
    dtpEndDate->setDate(today);
}

void frmWorkData::SetMonthDates()
{
    const QDate first = TextToDate(cmbYearMonth->currentText().trimmed() + QStringLiteral("-1"));
    if (!first.isValid())
        return;
    const QDate last(first.year(), first.month(), DaysInMonth(first.year(), first.month()));
    const QDate today = WorkstationToday();
    dtpBeginDate->setDate(first);
    dtpEndDate->setDate(today < last ? today : last);
}

void frmWorkData::LoadDepartList() { FillDepartBox(cmbDepart, T("All")); }

void frmWorkData::LoadCaption()
{
    setWindowTitle(T("Caption"));
    const char *keys[] = {"", "YM", "DateStart", "DateEnd", "Depart", "EmpId", "Tip1"};
    for (int i = 1; i <= 6; ++i)
        Label[i]->setText(T(keys[i]));
    cmdSubmit->setText(T("StartAssay"));
    cmdStop->setText(T("Close"));
    lblMessage->setText(T("Tip2"));
}

void frmWorkData::ToIdle(const QString &status)
{
    m_running = 0;
    ProcBar->setValue(0);
    lblMessage->setText(status);
    cmdSubmit->setText(T("StartAssay"));
    cmdStop->setVisible(true);
}

void frmWorkData::cmdSubmit_Click()
{
    if (!HasRight(gUserRights, kFunction, RightKind::Open)) {
        ShowNoRight(RightKind::Open, QString::number(kFunction));
        return;
    }
    if (m_running) {
        ToIdle(T("StopAssay"));
        return;
    }
    if (gAssayRunning) {
        // Another calculation holds the shared run state.
        Ui::MsgBox(T("AssayBusy"), Title("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    m_running = 1;
    cmdSubmit->setText(T("StopAssay"));
    cmdStop->setVisible(false);
    const QDate begin = dtpBeginDate->date(), end = dtpEndDate->date();
    if (begin > end || end > WorkstationToday()) {
        Ui::MsgBox(T("ValidDateNeed"), Title("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        dtpEndDate->setFocus();
        return;
    }
    ProcBar->setValue(0);
    m_start = WorkstationNow();
    gAssayRunning = true;
    m_inRun = true;
    TimeAassayData();
    m_inRun = false;
    gAssayRunning = false;
    if (m_closeAsked)
        QDialog::reject();
}

void frmWorkData::TimeAassayData()
{
    const QString caption = windowTitle();
    // Results of employees who take no part in attendance go, whatever the scope.
    ExecuteSql(QStringLiteral("delete from WorkReportDay where vEmp_id in (select vEmp_id from Employee where bWorkAttend=0)"));
    ExecuteSql(QStringLiteral("delete from WorkReportMonth where vEmp_id in (select vEmp_id from Employee where bWorkAttend=0)"));

    QString sql = QStringLiteral("select vEmp_id,vEmp_name,vDepart from Employee where bWorkAttend<>0");
    QVariantList params;
    const QString employee = txtEmployee->text().trimmed();
    if (!employee.isEmpty()) {
        sql += QStringLiteral(" and vEmp_id=?");
        params << employee;
    } else if (cmbDepart->currentIndex() > 0) {
        sql += QStringLiteral(" and vDepart=?");
        params << cmbDepart->currentText().trimmed();
    }
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    sql += QStringLiteral(" order by vEmp_id");
    struct Person {
        QString id, name, depart;
    };
    QVector<Person> people;
    Recordset rs = ExecuteSql(sql, params, true);
    if (!rs.IsOpen()) {
        ShowErrorMessage(caption, QStringLiteral("TimeAassayData"), QStringLiteral("The employees could not be read."));
        cmdStop->setVisible(true);
        return;
    }
    for (; !rs.Eof(); rs.MoveNext())
        people.append({rs.Text(0).trimmed(), rs.Text(1).trimmed(), rs.Text(2).trimmed()});
    const qint32 count = qint32(people.size());
    if (count == 0) {
        Ui::MsgBox(T("NoEmp"), Title("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        cmdStop->setVisible(true);
        return;
    }

    const QString yearMonth = cmbYearMonth->currentText().trimmed();
    const QDate begin = dtpBeginDate->date(), end = dtpEndDate->date();
    try {
        AssayRunData data(begin, end);
        AttendanceCalculation calculation(data, AttendanceCalculation::LanguageLabels());
        for (qint32 p = 1; p <= count; ++p) {
            QApplication::processEvents();
            if (!m_running) {
                ToIdle(T("StopAssay"));
                return;
            }
            if ((p - 1) % m_groupSize == 0) {
                QStringList group;
                for (qint32 i = p - 1; i < qMin(count, p - 1 + m_groupSize); ++i)
                    group << people[i].id;
                data.LoadEmployees(group);
            }
            const Person &person = people[p - 1];
            lblMessage->setText(QStringLiteral("%1..%2..%3:%4/%5").arg(T("Assaying"), person.depart, person.name).arg(p).arg(count));
            repaint();
            QString error;
            if (!calculation.AssayWorkAttendance(yearMonth, person.id, begin, end, &error)) {
                ShowErrorMessage(caption, QStringLiteral("TimeAassayData"), error);
                cmdStop->setVisible(true);
                return;
            }
            ProcBar->setValue(int(qMin<qint64>(100, RoundHalfEven(double(p) * 100.0 / count))));
            repaint();
            QApplication::processEvents();
        }
        const qint64 seconds = m_start.secsTo(WorkstationNow());
        ProcBar->setValue(100);
        const QString summary = QStringLiteral("%1:[%2]-[%3]-[%4:%5:%6]")
                                    .arg(T("AssayOK"))
                                    .arg(count)
                                    .arg(begin.daysTo(end) + 1)
                                    .arg(seconds / 3600)
                                    .arg(seconds / 60 % 60)
                                    .arg(seconds % 60);
        QString text = summary;
        if (!calculation.UnreadableShifts().isEmpty())
            text += QStringLiteral("\n\n") + T("BadShift") + QLatin1Char(' ') + calculation.UnreadableShifts().join(QStringLiteral(", "));
        Ui::MsgBox(text, Title("Success"), Ui::Icon::Information, Ui::Buttons::Ok, this);
        ToIdle(summary);
        ProcBar->setValue(100);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(caption, QStringLiteral("TimeAassayData"), e);
        cmdStop->setVisible(true);
    }
}

void frmWorkData::cmdStop_Click() { close(); }

bool frmWorkData::RefuseCloseWhileRunning()
{
    if (!m_inRun)
        return false;
    // The employee in work is finished, then the run stops and the window closes.
    m_closeAsked = true;
    m_running = 0;
    return true;
}

void frmWorkData::closeEvent(QCloseEvent *event)
{
    if (RefuseCloseWhileRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmWorkData::reject()
{
    if (RefuseCloseWhileRunning())
        return;
    QDialog::reject();
}
