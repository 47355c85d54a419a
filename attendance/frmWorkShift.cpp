/*
 * Edits the fixed shift in a dialog and writes it to the `shifts` table. Build makes the controls
 * with preset values, LayOut places them, LoadShift overwrites the presets with the stored row,
 * and ShowMode shows the frame of the chosen mode. The period controls live in arrays of three:
 * elements 0 and 1 belong to the two-period mode in FrameF, element 2 to the one-period mode in
 * FrameT. ShownPeriods turns the mode into those indexes, and Save checks and stores just the
 * periods it names, testing the input in full before it touches the database.
 */
#include "attendance/frmWorkShift.h"

#include "attendance/ShiftEntries.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/TimeTextBox.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kWorkShiftSection = QStringLiteral("frmWorkShift");
QString WorkShiftText(const char *key) { return LangText(kWorkShiftSection, QLatin1String(key)); }
constexpr int kOnePeriod = 2; // the element of the two-swipe row in each control array
} // namespace

frmWorkShift::frmWorkShift(QWidget *parent) : QDialog(parent)
{
    setObjectName(kWorkShiftSection);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The order matters: LayOut uses the pointers Build sets, and they are uninitialised before
    // it.
    Build();
    LayOut();
    connect(chkT, &QRadioButton::toggled, this, &frmWorkShift::ShowMode);
    connect(chkF, &QRadioButton::toggled, this, &frmWorkShift::ShowMode);
    connect(cmdOK, &QPushButton::clicked, this, &frmWorkShift::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadShift();
    LoadCaption();
    ShowMode();
    // Measured last, since the captions and the hidden frame both change the size hint.
    setFixedSize(sizeHint());
}

void frmWorkShift::Build()
{
    txtLateIgnore = NamedControl<QLineEdit>("txtLateIgnore", this);
    txtLateCalHrs = NamedControl<QLineEdit>("txtLateCalHrs", this);
    cmbLateCalHrs = NamedControl<QComboBox>("cmbLateCalHrs", this);
    txtLeaveIgnore = NamedControl<QLineEdit>("txtLeaveIgnore", this);
    txtLeaveCalHrs = NamedControl<QLineEdit>("txtLeaveCalHrs", this);
    cmbLeaveCalHrs = NamedControl<QComboBox>("cmbLeaveCalHrs", this);
    txtDeferMins = NamedControl<QLineEdit>("txtDeferMins", this);
    // LoadShift searches the lists by these texts, so they must match what QString::number gives:
    // 0.5 is "0.5" and 1.0 is "1", not "1.0".
    for (QComboBox *list : {cmbLateCalHrs, cmbLeaveCalHrs})
        list->addItems({QStringLiteral("0"), QStringLiteral("0.5"), QStringLiteral("1")});
    chkT = NamedControl<QRadioButton>("chkT", this);
    chkF = NamedControl<QRadioButton>("chkF", this);
    FrameT = NamedControl<QFrame>("FrameT", this);
    FrameF = NamedControl<QFrame>("FrameF", this);
    for (int i = 0; i < 3; ++i) {
        QWidget *frame = i == kOnePeriod ? FrameT : FrameF;
        beginTime[i] = NamedElement<TimeTextBox>("beginTime", i, frame);
        endTime[i] = NamedElement<TimeTextBox>("endTime", i, frame);
        txtAhead[i] = NamedElement<QLineEdit>("txtAhead", i, frame);
        txtDelay[i] = NamedElement<QLineEdit>("txtDelay", i, frame);
        txtDelay[i]->setText(QStringLiteral("60"));
        txtAhead[i]->setText(QStringLiteral("30"));
    }
    // These presets stay wherever LoadShift writes nothing. With a stored one-period shift, for
    // example, elements 0 and 1 still hold 08:00-12:00 and 14:00-18:00 when the operator switches
    // to two periods.
    beginTime[kOnePeriod]->SetText(QStringLiteral("08:00"));
    endTime[kOnePeriod]->SetText(QStringLiteral("18:00"));
    beginTime[0]->SetText(QStringLiteral("08:00"));
    endTime[0]->SetText(QStringLiteral("12:00"));
    beginTime[1]->SetText(QStringLiteral("14:00"));
    endTime[1]->SetText(QStringLiteral("18:00"));
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setDefault(true);
    for (int i = 0; i < 5; ++i)
        lblTip[i] = NamedElement<QLabel>("lblTip", i, this);
    for (int i = 0; i < 4; ++i)
        lblHead[i] = NamedElement<QLabel>("lblHead", i, this);
    for (int i = 0; i < 2; ++i)
        lblRow[i] = NamedElement<QLabel>("lblRow", i, FrameF);
}

void frmWorkShift::LayOut()
{
    auto *rules = new QFrame(this);
    rules->setFrameShape(QFrame::StyledPanel);
    auto *ruleLayout = new QGridLayout(rules);
    // A rule's label fills one grid row and its boxes the next: index 3 has its label in row 6 and
    // its boxes in row 7. A null marks a rule without a second box.
    QWidget *rows[5][2] = {{txtLateIgnore, nullptr}, {txtLateCalHrs, cmbLateCalHrs}, {txtLeaveIgnore, nullptr},
                           {txtLeaveCalHrs, cmbLeaveCalHrs}, {txtDeferMins, nullptr}};
    for (int i = 0; i < 5; ++i) {
        ruleLayout->addWidget(lblTip[i], 2 * i, 0, 1, 2);
        ruleLayout->addWidget(rows[i][0], 2 * i + 1, 0);
        if (rows[i][1])
            ruleLayout->addWidget(rows[i][1], 2 * i + 1, 1);
    }
    // One grid for the headings and both frames, so that the columns line up.
    const auto periodRow = [this](QGridLayout *grid, int row, int i, QLabel *number) {
        if (number)
            grid->addWidget(number, row, 0);
        grid->addWidget(beginTime[i], row, 1);
        grid->addWidget(endTime[i], row, 2);
        grid->addWidget(txtAhead[i], row, 3);
        grid->addWidget(txtDelay[i], row, 4);
    };
    auto *tLayout = new QGridLayout(FrameT);
    tLayout->setContentsMargins(0, 0, 0, 0);
    auto *blank = new QLabel(FrameT);
    periodRow(tLayout, 0, kOnePeriod, blank);
    // Spare height goes to the empty row 1, which keeps the period at the top.
    tLayout->setRowStretch(1, 1);
    auto *fLayout = new QGridLayout(FrameF);
    fLayout->setContentsMargins(0, 0, 0, 0);
    lblRow[0]->setText(QStringLiteral("1"));
    lblRow[1]->setText(QStringLiteral("2"));
    periodRow(fLayout, 0, 0, lblRow[0]);
    periodRow(fLayout, 1, 1, lblRow[1]);
    for (QGridLayout *g : {tLayout, fLayout}) {
        g->setColumnMinimumWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("88")));
        for (int c = 1; c <= 4; ++c)
            g->setColumnStretch(c, 1);
    }
    auto *heads = new QHBoxLayout;
    // The headings stand outside both grids, so they skip the number column by its least width and
    // share the rest equally, as the grid columns do.
    heads->addSpacing(fontMetrics().horizontalAdvance(QStringLiteral("88")) + 6);
    for (QLabel *h : lblHead)
        heads->addWidget(h, 1);
    auto *modes = new QHBoxLayout;
    modes->addWidget(chkT);
    modes->addWidget(chkF);
    modes->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(rules);
    main->addLayout(modes);
    main->addLayout(heads);
    main->addWidget(FrameT);
    main->addWidget(FrameF);
    main->addLayout(buttons);
}

// Fills the controls from the first row of `shifts`, in a fixed order of columns. Without a row,
// or when the query fails, the tolerances become 0 and the one-period mode is chosen with its
// preset times.
void frmWorkShift::LoadShift()
{
    const auto zeroes = [this] {
        for (QLineEdit *box : {txtLateIgnore, txtLateCalHrs, txtLeaveIgnore, txtLeaveCalHrs, txtDeferMins})
            box->setText(QStringLiteral("0"));
        cmbLateCalHrs->setCurrentIndex(0);
        cmbLeaveCalHrs->setCurrentIndex(0);
    };
    Recordset rs = ExecuteSql(QStringLiteral("select * from shifts"), QVariantList(), true);
    if (!rs.IsOpen() || rs.Eof()) {
        zeroes();
        chkT->setChecked(true);
        return;
    }
    // Set before the reading starts, so that a load cut short before CardType still leaves one
    // mode chosen.
    chkT->setChecked(true);
    // A value the window cannot show ends the load there; the boxes not reached keep their defaults.
    try {
        const auto number = [&rs](const char *column) {
            const QVariant v = rs.Value(QLatin1String(column));
            if (v.isNull())
                throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Invalid use of Null"));
            return ValueToText(v);
        };
        // A stored 0.25 has no entry in the list: findText gives -1 and the load ends. Null goes
        // the same way.
        const auto fraction = [&rs](QComboBox *list, const char *column) {
            const QVariant v = rs.Value(QLatin1String(column));
            const int index = v.isNull() ? -1 : list->findText(QString::number(v.toDouble()));
            if (index < 0)
                throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Invalid property value"));
            list->setCurrentIndex(index);
        };
        const auto time = [&rs](TimeTextBox *box, const char *column) {
            const QString t = rs.Text(QLatin1String(column)).trimmed();
            if (t.isEmpty())
                throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Invalid use of Null"));
            box->SetText(t);
        };
        // With LeaveIgnore null, for instance, the late rules are shown, and the rest, mode and
        // times included, stay as they were.
        txtLateIgnore->setText(number("LateIgnore"));
        txtLateCalHrs->setText(number("LateCalHrs"));
        fraction(cmbLateCalHrs, "cLateCalHrs");
        txtLeaveIgnore->setText(number("LeaveIgnore"));
        txtLeaveCalHrs->setText(number("LeaveCalHrs"));
        fraction(cmbLeaveCalHrs, "cLeaveCalHrs");
        txtDeferMins->setText(number("DeferMins"));
        const QVariant cardType = rs.Value(QStringLiteral("CardType"));
        // CardType is 2 for one period; null or another value opens the two-period mode. The mode
        // is set before the times, so it holds even when a time ends the load.
        if (!cardType.isNull() && cardType.toInt() == 2) {
            chkT->setChecked(true);
            time(beginTime[kOnePeriod], "beginTime1");
            time(endTime[kOnePeriod], "endTime1");
            txtDelay[kOnePeriod]->setText(number("delay1"));
            txtAhead[kOnePeriod]->setText(number("ahead1"));
        } else {
            chkF->setChecked(true);
            time(beginTime[0], "beginTime1");
            time(endTime[0], "endTime1");
            time(beginTime[1], "beginTime2");
            time(endTime[1], "endTime2");
            txtDelay[0]->setText(number("delay1"));
            txtAhead[0]->setText(number("ahead1"));
            txtDelay[1]->setText(number("delay2"));
            txtAhead[1]->setText(number("ahead2"));
        }
    } catch (const RuntimeError &) {
    }
}

void frmWorkShift::LoadCaption()
{
    setWindowTitle(WorkShiftText("Caption"));
    for (int i = 0; i < 5; ++i)
        lblTip[i]->setText(LangText(kWorkShiftSection, QStringLiteral("Tip%1").arg(i + 1)));
    chkT->setText(WorkShiftText("CardType1"));
    chkF->setText(WorkShiftText("CardType2"));
    const char *heads[] = {"TimeBegin", "TimeEnd", "Ahead", "Defer"};
    for (int i = 0; i < 4; ++i)
        lblHead[i]->setText(WorkShiftText(heads[i]));
    cmdOK->setText(WorkShiftText("OK"));
    cmdCancel->setText(WorkShiftText("Close"));
}

void frmWorkShift::ShowMode()
{
    FrameT->setVisible(chkT->isChecked());
    FrameF->setVisible(!chkT->isChecked());
}

// The position in the list, not the index, gives the column number: {2} is stored under suffix 1,
// {0, 1} under 1 and 2.
QList<int> frmWorkShift::ShownPeriods() const
{
    return chkT->isChecked() ? QList<int>{kOnePeriod} : QList<int>{0, 1};
}

// Always returns false, so that Save can report, move the focus and leave in one return statement.
bool frmWorkShift::Refuse(QWidget *box)
{
    Ui::MsgBox(WorkShiftText("ValidInfoNeed"), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
    box->setFocus();
    return false;
}

// The window stays open after a save as well as after a refusal, so further changes can be saved.
void frmWorkShift::cmdOK_Click()
{
    if (!Save())
        return;
    Ui::MsgBox(WorkShiftText("SaveOk"), LangText(QStringLiteral("Public"), QStringLiteral("Success")), Ui::Icon::Information,
               Ui::Buttons::Ok, this);
}

bool frmWorkShift::Save()
{
    // Minutes are stored as the whole numbers the calculation reads.
    QList<QPair<QString, QVariant>> values;
    const std::pair<const char *, QLineEdit *> rules[] = {{"LateIgnore", txtLateIgnore},   {"LateCalHrs", txtLateCalHrs},
                                                          {"LeaveIgnore", txtLeaveIgnore}, {"LeaveCalHrs", txtLeaveCalHrs},
                                                          {"DeferMins", txtDeferMins}};
    int minutes = 0;
    for (const auto &[column, box] : rules) {
        if (!ReadShiftMinutes(box->text(), &minutes))
            return Refuse(box);
        values.append({QLatin1String(column), minutes});
    }
    // After the loop the list is LateIgnore, LateCalHrs, LeaveIgnore, LeaveCalHrs, DeferMins.
    // Inserting at 2 puts cLateCalHrs after LateCalHrs and moves the rest up by one, so 5 is the
    // place right after LeaveCalHrs. Name and value travel as a pair, so the places affect the
    // order of the columns and not which value goes where.
    values.insert(2, {QStringLiteral("cLateCalHrs"), cmbLateCalHrs->currentText().toDouble()});
    values.insert(5, {QStringLiteral("cLeaveCalHrs"), cmbLeaveCalHrs->currentText().toDouble()});
    const QList<int> periods = ShownPeriods();
    // Times first, then the minute boxes; an end not after its begin cannot be evaluated.
    for (int i : periods) {
        if (!beginTime[i]->IsValid())
            return Refuse(beginTime[i]);
        // Compared as text, which sorts times correctly as long as both have two-digit hours:
        // "12:00" is after "08:00", but "9:00" would be after "18:00". An end equal to the begin
        // is refused, and so is a shift past midnight such as 22:00 to 06:00.
        if (!endTime[i]->IsValid() || endTime[i]->Text() <= beginTime[i]->Text())
            return Refuse(endTime[i]);
    }
    int ahead[3] = {}, delay[3] = {};
    for (int i : periods) {
        if (!ReadShiftMinutes(txtAhead[i]->text(), &ahead[i]))
            return Refuse(txtAhead[i]);
        if (!ReadShiftMinutes(txtDelay[i]->text(), &delay[i]))
            return Refuse(txtDelay[i]);
    }
    // Swipes in a day: 2 for one period, 4 for two. LoadShift reads the same code back.
    values.append({QStringLiteral("CardType"), chkT->isChecked() ? 2 : 4});
    // With one period nothing is written for the columns numbered 2, and an update leaves their
    // stored values as they are.
    for (int n = 0; n < periods.size(); ++n) {
        const int i = periods[n];
        const QString suffix = QString::number(n + 1);
        values.append({QStringLiteral("ahead") + suffix, ahead[i]});
        values.append({QStringLiteral("beginTime") + suffix, beginTime[i]->Text()});
        values.append({QStringLiteral("endTime") + suffix, endTime[i]->Text()});
        values.append({QStringLiteral("delay") + suffix, delay[i]});
    }
    QStringList columns, marks;
    QVariantList params;
    for (const auto &[column, value] : values) {
        columns << column;
        params << value;
    }
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from shifts"), QVariantList(), true);
    if (!rs.IsOpen()) {
        ShowErrorMessage(windowTitle(), QStringLiteral("SaveDB"), QStringLiteral("select count(*) from shifts"));
        return false;
    }
    QString sql;
    // The count picks the statement: "insert into shifts(LateIgnore,...) values(?,...)" for an
    // empty table, "update shifts set LateIgnore=?,..." otherwise. Both take the same parameters
    // in the same order.
    if (rs.Value(0).toInt() == 0) {
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql = QStringLiteral("insert into shifts(%1) values(%2)").arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        for (const QString &c : columns)
            marks << c + QStringLiteral("=?");
        // The window keeps the one row: every row of the table takes the values.
        sql = QStringLiteral("update shifts set ") + marks.join(QLatin1Char(','));
    }
    ExecuteSql(sql, params);
    // A failed write leaves the connection as it is and stops cmdOK_Click from reporting success.
    if (!gLastSqlOk)
        return false;
    ReopenConnection();
    return true;
}
