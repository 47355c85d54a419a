/*
 * Builds a modal entry dialog and runs the steps that do not depend on the kind of entry. The
 * constructor creates and connects the shared controls but leaves layout and most captions open; a
 * subclass calls LayOut and LoadCaption for those. Browsing writes an employee number and looks up
 * its name, while choosing opens a second dialog that collects further employees in Grid. Both
 * save buttons go through the subclass's SaveDB, and they close the dialog as accepted only when
 * it returns true. MainEmployeeKnown, TickedEmployees and Refuse are there for that save to call.
 */
#include "attendance/EntryEditor.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/WorkstationClock.h"
#include "personnel/frmChooseEmployee.h"
#include "shell/frmQFind.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *Button(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    // QDialog makes its push buttons auto-default, so Enter would press whichever of them has the
    // focus; with this off, Enter goes to the default button, cmdOK.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *Box(QWidget *parent, const QString &name, bool locked)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(locked);
    return box;
}
} // namespace

EntryEditor::EntryEditor(const QString &section, const QString &noEmployeeKey, QWidget *parent)
    : QDialog(parent), m_section(section), m_noEmployeeKey(noEmployeeKey)
{
    setObjectName(section);
    // Read-only because the number is assigned by the caller, as RegisterList::RunNewEntries does
    // before it shows the window.
    txtId = Box(this, QStringLiteral("txtId"), true);
    txtEmpId = Box(this, QStringLiteral("txtEmpId"), false);
    LimitToColumn(txtEmpId, QStringLiteral("Employee"), QStringLiteral("vEmp_id"));
    txtName = Box(this, QStringLiteral("txtName"), true);
    txtDepart = Box(this, QStringLiteral("txtDepart"), true);
    CmdBrowse = Button(this, QStringLiteral("CmdBrowse"));
    CmdBrowse->setText(QStringLiteral("..."));
    CmdBrowse->setFixedWidth(32);
    txtBeginDate = new QDateEdit(WorkstationToday(), this);
    txtBeginDate->setObjectName(QStringLiteral("txtBeginDate"));
    txtEndDate = new QDateEdit(WorkstationToday(), this);
    txtEndDate->setObjectName(QStringLiteral("txtEndDate"));
    for (QDateEdit *d : {txtBeginDate, txtEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    txtCause = new QPlainTextEdit(this);
    txtCause->setObjectName(QStringLiteral("txtCause"));
    txtCause->setFixedHeight(60);

    Frame = new QGroupBox(this);
    Frame->setObjectName(QStringLiteral("Frame"));
    Grid = new CoolGrid(Frame);
    Grid->setObjectName(QStringLiteral("CoolGrid"));
    cmdChoose = Button(Frame, QStringLiteral("cmdChoose"));
    cmdAllYES = Button(Frame, QStringLiteral("cmdAllYES"));
    cmdAllNO = Button(Frame, QStringLiteral("cmdAllNO"));
    cmdAddGoOn = Button(this, QStringLiteral("cmdAddGoOn"));
    cmdOK = Button(this, QStringLiteral("cmdOK"));
    cmdCancel = Button(this, QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);

    // The further employees: only the tick can be changed.
    Grid->SetCols(5);
    Grid->SetRowHeightMin(300);
    Grid->SetColBoolean(1, true);
    Grid->SetEditableCols({1});
    const int widths[] = {250, 350, 1200, 1500, 1500};
    for (int c = 0; c < 5; ++c)
        Grid->SetColWidth(c, widths[c]);

    // The labels stay empty until LoadCaption, since some of their keys are only passed in there.
    Label1 = AddLabel(QStringLiteral("Label1"), QString());
    Label2 = AddLabel(QStringLiteral("Label2"), QString());
    Label3 = AddLabel(QStringLiteral("Label3"), QString());
    Label4 = AddLabel(QStringLiteral("Label4"), QString());
    Label5 = AddLabel(QStringLiteral("Label5"), QString());
    Label8 = AddLabel(QStringLiteral("Label8"), QString());

    connect(CmdBrowse, &QPushButton::clicked, this, &EntryEditor::CmdBrowse_Click);
    connect(cmdChoose, &QPushButton::clicked, this, &EntryEditor::cmdChoose_Click);
    connect(cmdAllYES, &QPushButton::clicked, this, [this] { Grid->TickAll(true); });
    connect(cmdAllNO, &QPushButton::clicked, this, [this] { Grid->TickAll(false); });
    connect(cmdOK, &QPushButton::clicked, this, &EntryEditor::cmdOK_Click);
    connect(cmdAddGoOn, &QPushButton::clicked, this, &EntryEditor::cmdAddGoOn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString EntryEditor::Text(const QString &key) const { return LangText(m_section, key); }

QLabel *EntryEditor::AddLabel(const QString &name, const QString &key)
{
    auto *label = new QLabel(key.isEmpty() ? QString() : Text(key), this);
    label->setObjectName(name);
    return label;
}

// Must run once per window: a widget holds a single layout, and Qt refuses a second one. Rows 0 to
// 3 are fixed, the subclass's rows start at 4 and the reason follows the last of them; with two
// extra rows they take 4 and 5, and the reason takes 6.
void EntryEditor::LayOut(QWidget *dateRow, const QList<QPair<QLabel *, QWidget *>> &rows)
{
    auto *form = new QGridLayout;
    auto *employee = new QHBoxLayout;
    employee->setContentsMargins(0, 0, 0, 0);
    employee->addWidget(txtEmpId, 1);
    employee->addWidget(CmdBrowse);
    form->addWidget(Label1, 0, 0);
    form->addWidget(txtId, 0, 1);
    form->addWidget(Label2, 1, 0);
    form->addLayout(employee, 1, 1);
    form->addWidget(Label4, 1, 2);
    form->addWidget(txtName, 1, 3);
    form->addWidget(Label3, 2, 0);
    form->addWidget(txtDepart, 2, 1);
    form->addWidget(Label5, 3, 0);
    form->addWidget(dateRow, 3, 1, 1, 3);
    int row = 4;
    for (const auto &[label, control] : rows) {
        form->addWidget(label, row, 0);
        form->addWidget(control, row, 1, 1, 3);
        ++row;
    }
    form->addWidget(Label8, row, 0, Qt::AlignTop);
    form->addWidget(txtCause, row, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *frameButtons = new QVBoxLayout;
    frameButtons->addWidget(cmdChoose);
    frameButtons->addWidget(cmdAllYES);
    frameButtons->addWidget(cmdAllNO);
    frameButtons->addStretch(1);
    auto *frameLayout = new QHBoxLayout(Frame);
    frameLayout->addWidget(Grid, 1);
    frameLayout->addLayout(frameButtons);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Frame, 1);
    layout->addLayout(buttons);
    resize(640, 520);
}

// Only the five texts that vary by window arrive as keys; the remaining keys are fixed, so each
// subclass's language section has to contain them.
void EntryEditor::LoadCaption(const QString &numberKey, const QString &dateKey, const QString &causeKey,
                              const QString &frameKey, const QString &chooseKey)
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(numberKey));
    Label2->setText(Text(QStringLiteral("EmpId")));
    Label4->setText(Text(QStringLiteral("EmpName")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label5->setText(Text(dateKey));
    Label8->setText(Text(causeKey));
    Frame->setTitle(Text(frameKey));
    cmdChoose->setText(Text(chooseKey));
    cmdAllYES->setText(Text(QStringLiteral("SeleAll")));
    cmdAllNO->setText(Text(QStringLiteral("DeleAll")));
    cmdAddGoOn->setText(Text(QStringLiteral("AddGoOn")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
    Grid->SetFormatString(Text(QStringLiteral("FormatString")));
    for (int c = 2; c <= 4; ++c)
        Grid->SetColAlignment(c, CoolGrid::RightCenter);
}

void EntryEditor::CmdBrowse_Click()
{
    const QString chosen = QuickFind(m_section, this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
    // Also after a cancelled search: a number typed by hand gets its name here.
    LookUpEmployee();
}

// Joins Employee to Depart, so an employee whose department has no row in Depart is not found
// here, although MainEmployeeKnown, which reads Employee alone, would accept the number.
void EntryEditor::LookUpEmployee()
{
    QString sql = QStringLiteral("select E.vemp_name,D.vDepart from Employee E,Depart D where E.vemp_id=? and E.vDepart=D.vDepart");
    QVariantList params{txtEmpId->text().trimmed()};
    // An empty gUserDeparts means no restriction. The filter's values are appended after the
    // employee number because the placeholders are filled in the order they stand in the text.
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    Recordset rs = ExecuteSql(sql, params);
    if (rs.IsOpen() && !rs.Eof()) {
        txtName->setText(rs.Text(0).trimmed());
        txtDepart->setText(rs.Text(1).trimmed());
    }
}

void EntryEditor::cmdChoose_Click()
{
    if (txtEmpId->text().trimmed().isEmpty()) {
        Refuse(m_noEmployeeKey);
        return;
    }
    frmChooseEmployee chooser(this);
    chooser.CallerName = m_section;
    // CallerName is set before Form_Load, so the chooser knows its caller while it loads, and the
    // dialog is shown only after that.
    chooser.Form_Load();
    Ui::RunModal(&chooser);
}

// A false from SaveDB leaves the dialog open, so the operator can correct the entry and save
// again.
void EntryEditor::cmdOK_Click()
{
    if (SaveDB())
        accept();
}

void EntryEditor::cmdAddGoOn_Click()
{
    if (!SaveDB())
        return;
    // Set only after a successful save and before accept: RunNewEntries reads it once the modal
    // call has returned Accepted, and goes on to the next entry if it is true.
    GoOn = true;
    accept();
}

// The constant false lets a save show its message and leave in one statement, return Refuse(key).
bool EntryEditor::Refuse(const QString &key)
{
    Ui::MsgBox(Text(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
    return false;
}

// A read that fails gives false as well, so the caller cannot tell it from an unknown number.
bool EntryEditor::MainEmployeeKnown() const
{
    QString sql = QStringLiteral("select vEmp_id from Employee where vEmp_id=?");
    QVariantList params{txtEmpId->text().trimmed()};
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    Recordset rs = ExecuteSql(sql, params);
    return rs.IsOpen() && !rs.Eof();
}

// The main employee in txtEmpId is not added to this list, and a number that stands in two ticked
// rows appears twice.
QStringList EntryEditor::TickedEmployees() const
{
    QStringList ids;
    for (int row : Grid->TickedRows())
        ids << Grid->TextMatrix(row, 2);
    return ids;
}
