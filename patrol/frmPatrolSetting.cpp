/*
 * Edits two numbers kept as rows 1 and 2 of PatrolSetting. The constructor builds the controls and
 * fills them from the table; OK checks both texts, makes sure both rows exist and updates them in
 * one batch. The dialog closes when that batch succeeds and otherwise stays open with the input.
 */
#include "patrol/frmPatrolSetting.h"

#include "core/Database.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kPatrolSettingSection = QStringLiteral("frmPatrolSetting");
QString PatrolSettingText(const char *key) { return LangText(kPatrolSettingSection, QLatin1String(key)); }

// A number the parameter column can hold: numeric and finite ("1e400" is not).
bool IsParameter(const QString &text) { return IsNumeric(text) && std::isfinite(Val(text)); }
} // namespace

frmPatrolSetting::frmPatrolSetting(QWidget *parent) : QDialog(parent)
{
    setObjectName(kPatrolSettingSection);
    // Has to run first: the connections, LoadData() and LoadCaption() use the controls created
    // here.
    Build();
    connect(cmdConfirm, &QPushButton::clicked, this, &frmPatrolSetting::cmdConfirm_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadData();
    LoadCaption();
}

void frmPatrolSetting::Build()
{
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    txtMaxMinute = NamedControl<QLineEdit>("txtMaxMinute", Frame1);
    txtMinuteOut = NamedControl<QLineEdit>("txtMinuteOut", Frame1);
    for (QLabel *l : {Label1, Label2})
        l->setWordWrap(true);
    auto *Line1 = NamedControl<QFrame>("Line1", Frame1);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    cmdConfirm = NamedControl<QPushButton>("cmdConfirm", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdConfirm->setDefault(true);

    auto *grid = new QGridLayout(Frame1);
    // The labels are crossed against their numbers: Label2 belongs to txtMaxMinute and Label1 to
    // txtMinuteOut. LoadCaption() follows this by giving Tip1 to Label2 and Tip2 to Label1.
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(txtMaxMinute, 0, 1);
    grid->addWidget(Line1, 1, 0, 1, 2);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(txtMinuteOut, 2, 1);
    grid->setColumnStretch(0, 1);
    for (QLineEdit *e : {txtMaxMinute, txtMinuteOut})
        e->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdConfirm);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    main->addLayout(buttons);
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
}

void frmPatrolSetting::LoadData()
{
    // Zeros stand in for rows the query does not return, so neither field is left blank.
    txtMaxMinute->setText(QStringLiteral("0"));
    txtMinuteOut->setText(QStringLiteral("0"));
    Recordset rs = ExecuteSql(QStringLiteral("select cId,cParam from PatrolSetting"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        // The id is compared as a number, not as text, so "1" and "1.0" both select the first
        // field. Rows with other ids are skipped.
        const qint64 id = RoundHalfEven(Val(rs.Text(0)));
        if (id == 1)
            txtMaxMinute->setText(rs.Text(1));
        else if (id == 2)
            txtMinuteOut->setText(rs.Text(1));
    }
}

void frmPatrolSetting::LoadCaption()
{
    setWindowTitle(PatrolSettingText("Caption"));
    Label2->setText(PatrolSettingText("Tip1"));
    Label1->setText(PatrolSettingText("Tip2"));
    cmdConfirm->setText(PatrolSettingText("OK"));
    cmdCancel->setText(PatrolSettingText("Close"));
}

// Saves both parameters or neither. Both texts are checked before the table is touched, so one bad
// field also holds back the good one.
void frmPatrolSetting::cmdConfirm_Click()
{
    const QString error = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    const QString tolerance = txtMaxMinute->text().trimmed(), window = txtMinuteOut->text().trimmed();
    if (!IsParameter(tolerance) || !IsParameter(window)) {
        Ui::MsgBox(PatrolSettingText("ValidInfoNeed"), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // Only the two shipped rows are updated; a missing one is reported and nothing is saved.
    if (ExecuteSql(QStringLiteral("select count(*) from PatrolSetting where cId in (1,2)")).Value(0).toInt() != 2) {
        Ui::MsgBox(PatrolSettingText("ParamMissing"), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // A failed batch returns without accept(), so the operator can try again with the values still
    // in the fields.
    if (!ExecuteBatch(QList<SqlStatement>{{QStringLiteral("update PatrolSetting set cParam=? where cId=1"), {Val(tolerance)}},
                                          {QStringLiteral("update PatrolSetting set cParam=? where cId=2"), {Val(window)}}}))
        return;
    accept();
}
