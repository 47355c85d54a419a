/*
 * Maintains the weekend rule in HolidayWeek and the named holidays in Holiday, where a holiday is
 * stored as one row per day and not as a range. The list dialog reads both tables in LoadData and
 * calls it again after a delete or an edit, so the grid follows the database. The editor checks
 * its input, expands the range into day rows and writes them as one batch. Its add-another button
 * calls back into the list, which opens a fresh editor while the earlier call is still running, so
 * the calls nest.
 */
#include "attendance/frmHoliday.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Function number under which the add and delete rights are checked and reported.
constexpr int kHolidayFunction = 31;
// Each section name is both the dialog's object name and the section its texts are looked up in.
const QString kListSection = QStringLiteral("frmHoliday");
const QString kEditorSection = QStringLiteral("frmHolidayAdd");
// L reads the list's section and E the editor's, so a shared key such as "Caption" or "OK" can
// have a different text in each dialog.
QString L(const char *key) { return LangText(kListSection, QLatin1String(key)); }
QString E(const char *key) { return LangText(kEditorSection, QLatin1String(key)); }
// Grid columns: 1 name, 2 first day with its half-day, 3 last day with its half-day, 4 memo.
enum Col { ColName = 1, ColFrom, ColTo, ColMemo, ColCount };
} // namespace

frmHoliday::frmHoliday(QWidget *parent) : QDialog(parent)
{
    setObjectName(kListSection);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    auto *satLayout = new QVBoxLayout(Frame1);
    auto *sunLayout = new QVBoxLayout(Frame2);
    for (int i = 0; i < 3; ++i) {
        // Qt keeps radio buttons exclusive among those with the same parent. The two group boxes
        // as parents are what let Saturday and Sunday be chosen independently.
        SatDay[i] = new QRadioButton(Frame1);
        SatDay[i]->setObjectName(QStringLiteral("SatDay%1").arg(i + 1));
        satLayout->addWidget(SatDay[i]);
        SunDay[i] = new QRadioButton(Frame2);
        SunDay[i]->setObjectName(QStringLiteral("SunDay%1").arg(i + 1));
        sunLayout->addWidget(SunDay[i]);
    }
    // What the window shows over an empty table: rest days.
    SatDay[0]->setChecked(true);
    SunDay[0]->setChecked(true);
    CoolGrid_ = new CoolGrid(this);
    CoolGrid_->setObjectName(QStringLiteral("CoolGrid"));
    CoolGrid_->SetEditableCols({});
    CoolGrid_->SetCols(ColCount);
    CoolGrid_->SetColBoolean(1, false);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdHolidayAdd = NamedControl<QPushButton>("cmdHolidayAdd", this);
    cmdDeleteHoliday = NamedControl<QPushButton>("cmdDeleteHoliday", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setDefault(true);

    auto *weekend = new QHBoxLayout;
    weekend->addWidget(Frame1);
    weekend->addWidget(Frame2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdHolidayAdd);
    buttons->addWidget(cmdDeleteHoliday);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(weekend);
    main->addWidget(CoolGrid_, 1);
    main->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmHoliday::cmdOK_Click);
    connect(cmdHolidayAdd, &QPushButton::clicked, this, &frmHoliday::cmdHolidayAdd_Click);
    connect(cmdDeleteHoliday, &QPushButton::clicked, this, &frmHoliday::cmdDeleteHoliday_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to come after the grid and both radio groups exist, since it writes to all of them. The
    // rest-day defaults above remain when HolidayWeek has no row.
    LoadData();
    LoadCaption();
    resize(CoolGrid::TwipsToPixels(9600), CoolGrid::TwipsToPixels(6600));
}

void frmHoliday::LoadData()
{
    // Old rows go before the query runs, so a query that does not open leaves an empty grid, still
    // with its header from SetGridHeader.
    CoolGrid_->ClearRows();
    Recordset rs = ExecuteSql(QStringLiteral("select vName,dBeginDate,cFrom,dEndDate,cTo,vMemo from Holiday order by vName"),
                              QVariantList(), false);
    if (rs.IsOpen()) {
        // The rows are gathered first because the grid's row count has to be set before any cell
        // is written.
        QVector<QStringList> rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows.append({rs.Text(0), rs.Text(1) + QLatin1Char(' ') + rs.Text(2), rs.Text(3) + QLatin1Char(' ') + rs.Text(4),
                         rs.Text(5)});
        // One row more than the data, for the header: three day rows give four grid rows, with the
        // data in rows 1 to 3. Column 0 carries no data, so grid column c takes entry c - ColName.
        CoolGrid_->SetRows(1 + rows.size());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = ColName; c < ColCount; ++c)
                CoolGrid_->SetTextMatrix(r + 1, c, rows[r][c - ColName]);
    }
    SetGridHeader();
    // Only the first row counts, as cmdOK_Click inserts only into an empty table. Without a row
    // the radio buttons stay as they are.
    Recordset week = ExecuteSql(QStringLiteral("select iSatDay,iSunDay from HolidayWeek"), QVariantList(), false);
    if (!week.IsOpen() || week.Eof())
        return;
    const int sat = week.Value(0).toInt(), sun = week.Value(1).toInt();
    // A value outside 1 to 3 leaves its group as it is.
    if (sat >= 1 && sat <= 3)
        SatDay[sat - 1]->setChecked(true);
    if (sun >= 1 && sun <= 3)
        SunDay[sun - 1]->setChecked(true);
}

void frmHoliday::SetGridHeader()
{
    CoolGrid_->SetFormatString(L("FormatString"));
    // One width for each column from 0 on. A column added to Col without a width here would get 0,
    // because missing array entries are zero.
    const int widths[ColCount] = {250, 1500, 2700, 2700, 2000};
    for (int c = 0; c < ColCount; ++c)
        CoolGrid_->SetColWidth(c, widths[c]);
}

void frmHoliday::LoadCaption()
{
    setWindowTitle(L("Caption"));
    Frame1->setTitle(L("Saturday"));
    Frame2->setTitle(L("Sunday"));
    for (int i = 0; i < 3; ++i) {
        // The key numbers 1 to 3 match the values stored in iSatDay and iSunDay: button i shows
        // the text of stored value i + 1.
        SatDay[i]->setText(LangText(kListSection, QStringLiteral("SaturdayTip%1").arg(i + 1)));
        SunDay[i]->setText(LangText(kListSection, QStringLiteral("SundayTip%1").arg(i + 1)));
    }
    cmdHolidayAdd->setText(L("Add"));
    cmdDeleteHoliday->setText(L("Dele"));
    cmdOK->setText(L("OK"));
    cmdCancel->setText(L("Close"));
}

void frmHoliday::cmdOK_Click()
{
    // Reverses the index shift of LoadData: the second button gives 2. Falling through to 3 is
    // correct because one button of each group is checked from the constructor on.
    const auto value = [](QRadioButton *const *group) { return group[0]->isChecked() ? 1 : group[1]->isChecked() ? 2 : 3; };
    // The table is used as a single row: a count of 0 inserts it, and otherwise the update, having
    // no where clause, sets whatever is there.
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from HolidayWeek"), QVariantList(), false);
    if (!rs.IsOpen())
        return;
    const QVariantList params{value(SatDay), value(SunDay)};
    if (rs.Value(0).toInt() == 0)
        ExecuteSql(QStringLiteral("insert into HolidayWeek(iSatDay,iSunDay) values(?,?)"), params);
    else
        ExecuteSql(QStringLiteral("update HolidayWeek set iSatDay=?,iSunDay=?"), params);
    // The flag speaks for the latest statement, so no other SQL may run between the write and this
    // test.
    if (!gLastSqlOk)
        return;
    Ui::MsgBox(L("SaveOk"), PublicText("Success"), Ui::Icon::Information, Ui::Buttons::Ok, this);
}

void frmHoliday::cmdDeleteHoliday_Click()
{
    if (!HasRight(gUserRights, kHolidayFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kHolidayFunction));
        return;
    }
    if (Ui::MsgBox(L("DeleAsk"), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    const int row = CoolGrid_->Row();
    // Row 0 is the header and cannot be deleted. The delete goes by name, so it removes all days
    // of the holiday: one that spans five days shows five grid rows, and deleting from any of them
    // removes all five.
    if (row >= 1 && row < CoolGrid_->Rows())
        ExecuteSql(QStringLiteral("delete from Holiday where vName=?"), {CoolGrid_->TextMatrix(row, ColName)});
    LoadData();
}

void frmHoliday::cmdHolidayAdd_Click()
{
    if (!HasRight(gUserRights, kHolidayFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kHolidayFunction));
        return;
    }
    auto *editor = new frmHolidayAdd(this, this);
    Ui::RunModal(editor);
    // Reached once the modal run has ended, so the editor outlives its own click handlers. After
    // add-another the newest editor is released first, then the one that opened it.
    editor->deleteLater();
    // Reloads however the editor was closed, so a cancelled edit costs only a query.
    LoadData();
}

frmHolidayAdd::frmHolidayAdd(frmHoliday *list, QWidget *parent) : QDialog(parent), m_list(list)
{
    setObjectName(kEditorSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    Label4 = NamedControl<QLabel>("Label4", this);
    txtName = NamedControl<QLineEdit>("txtName", this);
    beginDate = NamedControl<QDateEdit>("beginDate", this);
    endDate = NamedControl<QDateEdit>("endDate", this);
    cmdFrom = NamedControl<QComboBox>("cmdFrom", this);
    cmbTO = NamedControl<QComboBox>("cmbTO", this);
    txtMemo = NamedControl<QLineEdit>("txtMemo", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdAddGoOn = NamedControl<QPushButton>("cmdAddGoOn", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setDefault(true);
    LimitToColumn(txtName, QStringLiteral("Holiday"), QStringLiteral("vName"));
    LimitToColumn(txtMemo, QStringLiteral("Holiday"), QStringLiteral("vMemo"));
    for (QComboBox *list : {cmdFrom, cmbTO}) {
        // The order matters: SaveHoliday compares the indexes as times of day, with 0 before 1,
        // and stores the texts of items 0 and 1.
        list->addItems({E("Morning"), E("Afternoon")});
        list->setCurrentIndex(0);
    }
    for (QDateEdit *d : {beginDate, endDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setDate(QDate::currentDate());
    }
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(beginDate, 1, 1);
    grid->addWidget(cmdFrom, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(endDate, 2, 1);
    grid->addWidget(cmbTO, 2, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(txtMemo, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAddGoOn);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    connect(cmdOK, &QPushButton::clicked, this, &frmHolidayAdd::cmdOK_Click);
    connect(cmdAddGoOn, &QPushButton::clicked, this, &frmHolidayAdd::cmdAddGoOn_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(E("Caption"));
    Label1->setText(E("HolidayName"));
    Label2->setText(E("DateBegin"));
    Label3->setText(E("DateEnd"));
    Label4->setText(E("Memo"));
    cmdAddGoOn->setText(E("AddGoOn"));
    cmdOK->setText(E("OK"));
    cmdCancel->setText(E("Close"));
}

// The result can be ignored, since SaveHoliday closes the dialog on success and leaves it open on
// failure.
void frmHolidayAdd::cmdOK_Click() { SaveHoliday(); }

void frmHolidayAdd::cmdAddGoOn_Click()
{
    // Without a list there is nobody to ask for the next editor, so the button then only saves.
    if (!SaveHoliday() || !m_list)
        return;
    ReopenConnection();
    // Refreshes the list before the next editor covers it. The call after it returns only when
    // that next editor has closed; until then this editor still exists, because its own opener has
    // not yet come back from the modal run.
    m_list->LoadData();
    m_list->cmdHolidayAdd_Click();
}

bool frmHolidayAdd::Refuse(const char *key, QWidget *focus)
{
    // Shows the text for the key and hands back false, so that SaveHoliday can refuse and return
    // in one statement. A null focus leaves the focus where it was.
    Ui::MsgBox(E(key), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    if (focus)
        focus->setFocus();
    return false;
}

bool frmHolidayAdd::SaveHoliday()
{
    // The trimmed name is used for both the delete and the inserts, so surrounding blanks cannot
    // create a second holiday.
    const QString name = txtName->text().trimmed();
    if (name.isEmpty())
        return Refuse("NameNeed", txtName);
    const QDate begin = beginDate->date(), end = endDate->date();
    if (begin > end)
        return Refuse("ValidTime", nullptr);
    // The halves are compared only within one day: afternoon (1) to morning (0) is refused there,
    // while over several days any pair is accepted.
    const int from = cmdFrom->currentIndex(), to = cmbTO->currentIndex();
    if (begin == end && from > to)
        return Refuse("ValidTime", nullptr);
    // The stored half-day is the text shown in the box, so it is in the language in use when the
    // holiday is saved. Both boxes hold the same two items, so one of them supplies both texts.
    const QString morning = cmdFrom->itemText(0), afternoon = cmdFrom->itemText(1);
    const QString memo = txtMemo->text().trimmed();
    // The name's old days go and the new ones come in one transaction: a failure keeps the old days.
    QList<SqlStatement> statements{{QStringLiteral("delete from Holiday where vName=?"), {name}}};
    // This is the index of the last day, not the number of days: 1 to 3 May gives 2, and the loop
    // runs for 0, 1 and 2.
    const qint64 last = begin.daysTo(end);
    // Traced for 1 May afternoon to 3 May morning: day 0 becomes afternoon to afternoon, day 1
    // takes the middle branch and becomes morning to afternoon, and day 2 becomes morning to
    // morning.
    for (qint64 i = 0; i <= last; ++i) {
        QString start, finish;
        if (i == 0) {
            if (from == 0)
                start = morning, finish = afternoon;
            else if (from == 1)
                start = afternoon, finish = afternoon;
        } else if (i < last) {
            start = morning, finish = afternoon;
        } else if (to == 0) {
            start = morning, finish = morning;
        } else if (to == 1) {
            start = morning, finish = afternoon;
        }
        // Still empty when the box that decides this day has neither item 0 nor item 1 selected;
        // no row is written for such a day.
        if (start.isEmpty())
            continue;
        const QDate day = begin.addDays(i);
        // Both date columns get the same day, because a row never covers more than one.
        statements.append({QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values(?,?,?,?,?,?)"),
                           {name, day, start, day, finish, memo}});
    }
    // On failure the dialog stays open with its input, and the false result keeps cmdAddGoOn_Click
    // from opening another editor.
    if (!ExecuteBatch(statements))
        return false;
    accept();
    return true;
}
