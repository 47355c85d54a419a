/*
 * Builds the filter frame and turns its entries into query values. The people row is made in every
 * panel, the date and time row only when asked for. A report checks TimesValid first, then takes
 * Begin and EndBefore as the bounds of its window, and has PersonCondition append the people part
 * to its SQL and values.
 */
#include "records/RecordFilterPanel.h"

#include "core/LangText.h"
#include "core/WorkstationClock.h"
#include "records/ReportControls.h"
#include "shell/TimeTextBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RecordFilterPanel::RecordFilterPanel(const QString &section, QWidget *parent, Rows shown, const QString &employeeKey)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Frame1"));
    auto text = [&](const char *key) { return LangText(section, QLatin1String(key)); };
    auto label = [&](const QString &name, const char *key) {
        auto *l = new QLabel(text(key), this);
        l->setObjectName(name);
        return l;
    };
    Label3 = label(QStringLiteral("Label3"), "Depart");
    // Made without the label helper, which takes its key as a C string while this one comes as a
    // QString.
    Label4 = new QLabel(LangText(section, employeeKey), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    cmbDepart = AddDepartBox(this, text("All"));
    txtEmpId = AddEmployeeBox(this, QStringLiteral("vEmp_id"));
    cmdBrowse = AddBrowseButton(this, QStringLiteral("cmdBrowse"));
    auto *people = new QHBoxLayout;
    people->addWidget(Label3);
    people->addWidget(cmbDepart);
    people->addWidget(Label4);
    people->addWidget(txtEmpId);
    people->addWidget(cmdBrowse);
    people->addStretch(1);
    auto *rows = new QVBoxLayout(this);
    rows->addLayout(people);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { BrowseInto(txtEmpId, QStringLiteral("frmRegleaveInfo"), this); });
    // The people row is complete and connected by now; the window's pointers keep their null
    // defaults.
    if (shown == Rows::PeopleOnly)
        return;

    // Read once for both boxes, so the first of the month and the end date belong to the same
    // day's reading even around midnight.
    const QDate today = WorkstationToday();
    txtBeginDate = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    txtBeginDate->setObjectName(QStringLiteral("txtBeginDate"));
    txtEndDate = new QDateEdit(today, this);
    txtEndDate->setObjectName(QStringLiteral("txtEndDate"));
    for (QDateEdit *d : {txtBeginDate, txtEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(d->sizeHint().width());
    }
    beginTime = new TimeTextBox(this);
    beginTime->setObjectName(QStringLiteral("beginTime"));
    beginTime->SetText(QStringLiteral("00:00"));
    endTime = new TimeTextBox(this);
    endTime->setObjectName(QStringLiteral("endTime"));
    endTime->SetText(QStringLiteral("23:59"));
    auto *window = new QHBoxLayout;
    window->addWidget(label(QStringLiteral("lblFrom"), "From"));
    window->addWidget(txtBeginDate);
    window->addWidget(beginTime);
    window->addWidget(label(QStringLiteral("lblTo"), "To"));
    window->addWidget(txtEndDate);
    window->addWidget(endTime);
    window->addStretch(1);
    rows->addLayout(window);
}

// To be asked before Begin or EndBefore: a text that is not "HH:mm" parses to an invalid QTime,
// which QDateTime takes as midnight without an error.
bool RecordFilterPanel::TimesValid() const { return beginTime->IsValid() && endTime->IsValid(); }

QDateTime RecordFilterPanel::Begin() const
{
    return QDateTime(txtBeginDate->date(), QTime::fromString(beginTime->Text(), QStringLiteral("HH:mm")));
}

QDateTime RecordFilterPanel::EndBefore() const
{
    // An exclusive bound, to be compared with "<". An end of 31 May 23:59 gives 1 June 00:00, so a
    // record at 23:59:59 is still inside.
    return QDateTime(txtEndDate->date(), QTime::fromString(endTime->Text(), QStringLiteral("HH:mm"))).addSecs(60);
}

QString RecordFilterPanel::PersonCondition(const QString &employee, const QString &depart, QVariantList *params) const
{
    // The leading "::" is needed: the member of the same name hides the free function.
    return ::PersonCondition(cmbDepart, txtEmpId, employee, depart, params);
}
