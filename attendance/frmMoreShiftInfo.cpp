/*
 * Builds, fills and saves the dialog that edits one MoreShift row. The constructor creates the
 * controls; Form_Load then reads the stored row, or sets defaults and proposes the next number,
 * depending on whether ShiftId is set. Both buttons that save go through SaveShift, which checks
 * the input, chooses between insert and update, closes the dialog and reloads the list that opened
 * it. ShiftId has to be set before Form_Load runs, because the load happens once and the save uses
 * ShiftId again to tell a new shift from a change.
 */
#include "attendance/frmMoreShiftInfo.h"

#include "attendance/ShiftEntries.h"
#include "attendance/frmMoreShift.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/TimeTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kMoreShiftInfoSection = QStringLiteral("frmMoreShiftInfo");
QString MoreShiftInfoText(const char *key) { return LangText(kMoreShiftInfoSection, QLatin1String(key)); }
// Hours up to 47: a period that crosses midnight ends on the next day (22:00 to 30:00).
constexpr int kMaxHour = 47;
} // namespace

frmMoreShiftInfo::frmMoreShiftInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMoreShiftInfoSection);
    cmbId = NamedControl<QComboBox>("cmbId", this);
    // Shift numbers are limited to 1 to 99 here. A number outside that range is not found in the
    // box, which then has no selection, and SaveShift refuses to store without one.
    for (int id = 1; id <= 99; ++id)
        cmbId->addItem(QString::number(id));
    cmbId->setCurrentIndex(-1);
    txtMoreShiftName = NamedControl<QLineEdit>("txtMoreShiftName", this);
    LimitToColumn(txtMoreShiftName, QStringLiteral("MoreShift"), QStringLiteral("MoreShiftName"));
    cmbCardType = NamedControl<QComboBox>("cmbCardType", this);
    cmbCardType->addItems({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")});
    txtLateIgnore = NamedControl<QLineEdit>("txtLateIgnore", this);
    txtLeaveIgnore = NamedControl<QLineEdit>("txtLeaveIgnore", this);
    txtAheadAndDelay = NamedControl<QLineEdit>("txtAheadAndDelay", this);
    txtDeferMins = NamedControl<QLineEdit>("txtDeferMins", this);
    txtOverTimeMins = NamedControl<QLineEdit>("txtOverTimeMins", this);
    lblShiftNo = NamedControl<QLabel>("lblShiftNo", this);
    lblShiftName = NamedControl<QLabel>("lblShiftName", this);
    lblCardsCount = NamedControl<QLabel>("lblCardsCount", this);
    // Both arrays have five entries for different reasons: lblTip names the five minute boxes,
    // lblHead names the five columns of the period rows.
    for (int i = 0; i < 5; ++i) {
        lblTip[i] = NamedElement<QLabel>("lblTip", i, this);
        lblHead[i] = NamedElement<QLabel>("lblHead", i, this);
        lblHead[i]->setAlignment(Qt::AlignCenter);
    }
    auto *top = new QGridLayout;
    top->addWidget(lblShiftNo, 0, 0);
    top->addWidget(cmbId, 0, 1);
    top->addWidget(lblShiftName, 1, 0);
    top->addWidget(txtMoreShiftName, 1, 1);
    top->addWidget(lblCardsCount, 2, 0);
    top->addWidget(cmbCardType, 2, 1);
    // The order must match the texts Tip1 to Tip5 that LoadCaption puts in lblTip, since box i
    // sits beside label i.
    QLineEdit *minutes[5] = {txtLateIgnore, txtLeaveIgnore, txtAheadAndDelay, txtDeferMins, txtOverTimeMins};
    for (int i = 0; i < 5; ++i) {
        top->addWidget(lblTip[i], i, 2);
        top->addWidget(minutes[i], i, 3);
    }
    top->setColumnStretch(1, 1);
    auto *periods = new QGridLayout;
    for (int i = 0; i < 5; ++i)
        periods->addWidget(lblHead[i], 0, i);
    auto *rows = new QVBoxLayout;
    for (int n = 0; n < 4; ++n) {
        Frame[n] = new QFrame(this);
        Frame[n]->setObjectName(QStringLiteral("Frame%1").arg(n + 1));
        beginTime[n] = NamedElement<TimeTextBox>("beginTime", n, Frame[n]);
        chkSignIn[n] = NamedElement<QCheckBox>("chkSignIn", n, Frame[n]);
        endTime[n] = NamedElement<TimeTextBox>("endTime", n, Frame[n]);
        chkSignOut[n] = NamedElement<QCheckBox>("chkSignOut", n, Frame[n]);
        IsOverTime[n] = NamedElement<QCheckBox>("IsOverTime", n, Frame[n]);
        // Each period is a grid of its own inside its frame, so that hiding the frame hides all
        // five controls of the period at once.
        auto *row = new QGridLayout(Frame[n]);
        row->setContentsMargins(0, 0, 0, 0);
        // Same order as the heads array in LoadCaption, otherwise the headings would stand over
        // the wrong controls.
        QWidget *cells[5] = {beginTime[n], chkSignIn[n], endTime[n], chkSignOut[n], IsOverTime[n]};
        for (int c = 0; c < 5; ++c) {
            row->addWidget(cells[c], 0, c, Qt::AlignCenter);
            row->setColumnStretch(c, 1);
        }
        rows->addWidget(Frame[n]);
    }
    // Equal stretch here and in each period row keeps the headings lined up with the controls,
    // although they are in separate layouts.
    for (int c = 0; c < 5; ++c)
        periods->setColumnStretch(c, 1);
    cmdAddGoOn = NamedControl<QPushButton>("cmdAddGoOn", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(periods);
    main->addLayout(rows);
    main->addStretch();
    main->addLayout(buttons);
    connect(cmbCardType, &QComboBox::currentTextChanged, this, &frmMoreShiftInfo::ShowPeriods);
    connect(cmdOK, &QPushButton::clicked, this, &frmMoreShiftInfo::cmdOK_Click);
    connect(cmdAddGoOn, &QPushButton::clicked, this, &frmMoreShiftInfo::cmdAddGoOn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    cmbCardType->setCurrentIndex(0);
    // Called directly because the signal only comes on a change: adding the items already selected
    // the first one, before the connection was made, so setting index 0 again changes nothing.
    ShowPeriods();
    LoadCaption();
}

// Loads late so that the opener has time to set ShiftId after construction. If Form_Load was
// already called by hand, the values in the controls are left alone.
void frmMoreShiftInfo::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        Form_Load();
    QDialog::showEvent(event);
}

void frmMoreShiftInfo::Form_Load()
{
    if (m_loaded)
        return;
    // Set before any reading, so a load that finds no row also counts as done and is not tried
    // again when the window is shown.
    m_loaded = true;
    if (!ShiftId.isEmpty()) {
        // The number is the key of the row being changed, so it is shown but locked.
        cmbId->setCurrentIndex(cmbId->findText(ShiftId));
        cmbId->setEnabled(false);
        // The name and the card count are read below by position, 1 and 2, so this select depends
        // on the column order of the table. The other values are read by column name.
        Recordset rs = ExecuteSql(QStringLiteral("select * from MoreShift where MoreShiftID=?"), {ShiftId.toInt()}, false);
        if (!rs.IsOpen() || rs.Eof())
            return;
        // A value that cannot be shown leaves its control as it is.
        try {
            txtMoreShiftName->setText(rs.Text(1));
            const int type = cmbCardType->findText(rs.Text(2).trimmed());
            // Changing the selection also runs ShowPeriods through the signal, so the right number
            // of period rows appears without a further call.
            if (type >= 0)
                cmbCardType->setCurrentIndex(type);
            // Accepts a flag stored as a word or as a number: "True", "1" and "-1" are ticked,
            // while "0", an empty text and any other word are not, because a failed conversion
            // gives 0.
            const auto ticked = [](const QString &v) {
                const QString t = v.trimmed().toUpper();
                return t == QLatin1String("TRUE") || (!t.isEmpty() && t != QLatin1String("0") && t.toLongLong() != 0);
            };
            for (int n = 0; n < 4; ++n) {
                const QString p = QString::number(n + 1);
                beginTime[n]->SetText(rs.Text(QStringLiteral("beginTime") + p));
                endTime[n]->SetText(rs.Text(QStringLiteral("endTime") + p));
                IsOverTime[n]->setChecked(rs.Text(QStringLiteral("IsOverTime") + p) == QLatin1String("Y"));
                chkSignIn[n]->setChecked(ticked(rs.Text(QStringLiteral("bSignIn") + p)));
                chkSignOut[n]->setChecked(ticked(rs.Text(QStringLiteral("bSignOut") + p)));
            }
            const std::pair<const char *, QLineEdit *> boxes[] = {{"LateIgnore", txtLateIgnore}, {"LeaveIgnore", txtLeaveIgnore},
                                                                  {"AheadAndDelay", txtAheadAndDelay}, {"DeferMins", txtDeferMins},
                                                                  {"OverTimeMins", txtOverTimeMins}};
            for (const auto &[column, box] : boxes) {
                const QString v = rs.Text(QLatin1String(column));
                // An empty column is shown as 0 minutes, so the box does not start out blank.
                box->setText(v.isEmpty() ? QStringLiteral("0") : v);
            }
        } catch (const RuntimeError &) {
        }
        return;
    }
    // Starting values for a new shift. All four periods are set, including those hidden at the
    // moment, so a higher card count later shows rows that are already filled.
    for (int n = 0; n < 4; ++n) {
        beginTime[n]->SetText(QStringLiteral("00:00"));
        endTime[n]->SetText(QStringLiteral("00:00"));
        IsOverTime[n]->setChecked(false);
        chkSignIn[n]->setChecked(true);
        chkSignOut[n]->setChecked(true);
    }
    txtLateIgnore->setText(QStringLiteral("5"));
    txtLeaveIgnore->setText(QStringLiteral("5"));
    txtAheadAndDelay->setText(QStringLiteral("60"));
    txtDeferMins->setText(QStringLiteral("60"));
    txtOverTimeMins->setText(QStringLiteral("360"));
    Recordset rs = ExecuteSql(QStringLiteral("select max(MoreShiftID) from MoreShift"), QVariantList(), false);
    // Proposes the number after the highest one: 7 stored gives "8", and an empty table gives a
    // null maximum and so index 0, which is "1". With 99 stored, "100" is not in the box and
    // nothing is selected; the user then has to pick a free number.
    if (rs.IsOpen() && !rs.Eof())
        cmbId->setCurrentIndex(rs.Value(0).isNull() ? 0 : cmbId->findText(QString::number(rs.Value(0).toInt() + 1)));
}

void frmMoreShiftInfo::ShowPeriods()
{
    // Two cards make one period, a sign-in and a sign-out: "6" gives 3, so the first three frames
    // show and the fourth is hidden. A text outside 2 to 8 leaves the frames as they are.
    const int shown = cmbCardType->currentText().toInt() / 2;
    if (shown < 1 || shown > 4)
        return;
    for (int n = 0; n < 4; ++n)
        Frame[n]->setVisible(n < shown);
}

void frmMoreShiftInfo::LoadCaption()
{
    setWindowTitle(MoreShiftInfoText("Caption"));
    lblShiftNo->setText(MoreShiftInfoText("ShiftNo"));
    lblShiftName->setText(MoreShiftInfoText("ShiftName"));
    lblCardsCount->setText(MoreShiftInfoText("CardsCount"));
    for (int i = 0; i < 5; ++i)
        lblTip[i]->setText(LangText(kMoreShiftInfoSection, QStringLiteral("Tip%1").arg(i + 1)));
    const char *heads[] = {"TimeBegin", "IsSignIn", "TimeEnd", "IsSignOut", "IsOverTime"};
    for (int i = 0; i < 5; ++i)
        lblHead[i]->setText(MoreShiftInfoText(heads[i]));
    cmdAddGoOn->setText(MoreShiftInfoText("AddGoOn"));
    cmdOK->setText(MoreShiftInfoText("OK"));
    cmdCancel->setText(MoreShiftInfoText("Close"));
}

// Shows the message, puts the cursor in the control at fault and returns false every time, so that
// SaveShift can refuse and leave in one statement.
bool frmMoreShiftInfo::Refuse(const char *key, QWidget *focus)
{
    Ui::MsgBox(MoreShiftInfoText(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
    focus->setFocus();
    return false;
}

void frmMoreShiftInfo::cmdOK_Click() { SaveShift(); }

void frmMoreShiftInfo::cmdAddGoOn_Click()
{
    // The save comes first and must succeed; by then this dialog is already accepted and the list
    // reloaded. List is a guarded pointer that turns null when the list window is destroyed, hence
    // the test.
    if (SaveShift() && List)
        List->cmdNew_Click();
}

bool frmMoreShiftInfo::SaveShift()
{
    // Each shown period must be a time the calculation can read, its end after its begin.
    const int shown = qBound(1, cmbCardType->currentText().toInt() / 2, 4);
    for (int n = 0; n < shown; ++n) {
        const int begin = ShiftTimeMinutes(beginTime[n]->Text(), kMaxHour);
        if (begin <= 0)
            return Refuse("ValidTimeNeed", beginTime[n]);
        const int end = ShiftTimeMinutes(endTime[n]->Text(), kMaxHour);
        // The end must be strictly later than the begin. A night shift is therefore entered as
        // 22:00 to 30:00, or 1320 to 1800 minutes; 22:00 to 06:00 is refused.
        if (end <= 0 || end <= begin)
            return Refuse("ValidTimeNeed", endTime[n]);
    }
    int minutes[5] = {};
    // Each column name is paired with its box once and used twice: to check the input here and to
    // build the column list below. Entry i of minutes belongs to entry i of this table.
    const std::pair<const char *, QLineEdit *> checks[] = {{"LateIgnore", txtLateIgnore}, {"LeaveIgnore", txtLeaveIgnore},
                                                           {"DeferMins", txtDeferMins}, {"AheadAndDelay", txtAheadAndDelay},
                                                           {"OverTimeMins", txtOverTimeMins}};
    for (int i = 0; i < 5; ++i)
        if (!ReadShiftMinutes(checks[i].second->text(), &minutes[i]))
            return Refuse("ValidInfoNeed", checks[i].second);
    if (cmbId->currentIndex() < 0) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), RuntimeError(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument")));
        return false;
    }
    const int id = cmbId->currentText().toInt();
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from MoreShift where MoreShiftID=?"), {id}, false);
    if (!rs.IsOpen())
        return false;
    const bool stored = rs.Value(0).toInt() > 0;
    // A new shift must not take over a number already in use, so it is refused instead of
    // overwriting that row.
    if (ShiftId.isEmpty() && stored)
        return Refuse("TipErr1", cmbId);
    // The row being changed has disappeared since the editor was loaded. It is reported and not
    // inserted again.
    if (!ShiftId.isEmpty() && !stored) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), RuntimeError(ErrNo::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.")));
        return false;
    }
    // Columns and values must be added in the same order, because the placeholders are filled by
    // position. Two general columns, five for each of four periods and five tolerances make 27;
    // hidden periods are written too.
    QStringList columns{QStringLiteral("MoreShiftName"), QStringLiteral("CardType")};
    QVariantList values{txtMoreShiftName->text(), cmbCardType->currentText().toInt()};
    for (int n = 0; n < 4; ++n) {
        const QString p = QString::number(n + 1);
        columns << QStringLiteral("beginTime") + p << QStringLiteral("endTime") + p << QStringLiteral("IsOverTime") + p
                << QStringLiteral("bSignIn") + p << QStringLiteral("bSignOut") + p;
        values << beginTime[n]->Text() << endTime[n]->Text() << QString(IsOverTime[n]->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"))
               << (chkSignIn[n]->isChecked() ? 1 : 0) << (chkSignOut[n]->isChecked() ? 1 : 0);
    }
    for (int i = 0; i < 5; ++i) {
        columns << QLatin1String(checks[i].first);
        values << minutes[i];
    }
    QString sql;
    if (stored) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=?");
        sql = QStringLiteral("update MoreShift set %1 where MoreShiftID=?").arg(sets.join(QLatin1Char(',')));
        // The number goes last because its placeholder, in the where clause, comes after all the
        // set ones.
        values << id;
    } else {
        // For an insert the number goes first in both lists, which makes 28 columns and as many
        // question marks.
        columns.prepend(QStringLiteral("MoreShiftID"));
        values.prepend(id);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("insert into MoreShift(%1) values(%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    ExecuteSql(sql, values);
    // On failure the dialog stays open with the input intact, and cmdAddGoOn_Click opens no
    // further editor.
    if (!gLastSqlOk)
        return false;
    accept();
    if (List)
        List->LoadData();
    return true;
}
