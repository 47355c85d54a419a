#include "records/RecordFilterPanel.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "core/WorkstationClock.h"
#include "personnel/frmQFind.h"
#include "shell/ColumnLimit.h"
#include "shell/TimeTextBox.h"
#include "shell/VisibleLists.h"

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
    Label4 = new QLabel(LangText(section, employeeKey), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    cmbDepart = new QComboBox(this);
    cmbDepart->setObjectName(QStringLiteral("cmbDepart"));
    cmbDepart->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FillDepartBox(cmbDepart, text("All"));
    txtEmpId = new QLineEdit(this);
    txtEmpId->setObjectName(QStringLiteral("txtEmpId"));
    LimitToColumn(txtEmpId, QStringLiteral("Employee"), QStringLiteral("vEmp_id"));
    txtEmpId->setMinimumWidth(txtEmpId->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    cmdBrowse = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setFixedWidth(32);
    auto *people = new QHBoxLayout;
    people->addWidget(Label3);
    people->addWidget(cmbDepart);
    people->addWidget(Label4);
    people->addWidget(txtEmpId);
    people->addWidget(cmdBrowse);
    people->addStretch(1);
    auto *rows = new QVBoxLayout(this);
    rows->addLayout(people);
    connect(cmdBrowse, &QPushButton::clicked, this, &RecordFilterPanel::BrowseEmployee);
    if (shown == Rows::PeopleOnly)
        return;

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

void RecordFilterPanel::BrowseEmployee()
{
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

bool RecordFilterPanel::TimesValid() const { return beginTime->IsValid() && endTime->IsValid(); }

QDateTime RecordFilterPanel::Begin() const
{
    return QDateTime(txtBeginDate->date(), QTime::fromString(beginTime->Text(), QStringLiteral("HH:mm")));
}

QDateTime RecordFilterPanel::EndBefore() const
{
    return QDateTime(txtEndDate->date(), QTime::fromString(endTime->Text(), QStringLiteral("HH:mm"))).addSecs(60);
}

QString RecordFilterPanel::PersonCondition(const QString &employee, const QString &depart, QVariantList *params) const
{
    QString sql;
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and ") + depart + gDepartFilter.sql;
        *params += gDepartFilter.params;
    }
    if (!txtEmpId->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and ") + employee + QStringLiteral("=?");
        *params << txtEmpId->text();
    } else if (cmbDepart->currentIndex() > 0) {
        sql += QStringLiteral(" and ") + depart + QStringLiteral("=?");
        *params << cmbDepart->currentText();
    }
    return sql;
}
