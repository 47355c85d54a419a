/*
 * Builds the common frame of the meal reports: toolbar commands, people filter, tickable reader
 * list, and a split panel whose first pane the derived window fills. A changed tick goes through
 * ReaderTicked, which settles the ticks and runs the find command, and that command calls the
 * derived window's Query. Query in turn uses ReaderCondition to turn the ticks into SQL text with
 * bound values.
 */
#include "meals/MealReportWindow.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "platform/SplitPanel.h"
#include "records/TickList.h"
#include "shell/OpeningSize.h"
#include "shell/WindowRegistry.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Equals the function number MealDataTexts gives the run window; the two must change together.
constexpr int kMealRunFunction = 40;
} // namespace

MealReportWindow::MealReportWindow(const QString &section, int functionId, const QString &mealDataKey,
                                   const QString &employeeKey, RecordFilterPanel::Rows filterRows, QWidget *parent)
    : BoundListWindow(section, functionId, parent)
{
    // The lambdas reach the virtual Query, Export and Print when a command runs, after the derived
    // constructor has finished. Called directly from this constructor, they would still be pure
    // virtual.
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { Query(); });
    AddCommand(QStringLiteral("cmdMealData"), mealDataKey, 0, [this] { cmdMealData_Click(); });
    AddCommand(QStringLiteral("cmdTO"), QStringLiteral("Export"), RightKind::Export, [this] { Export(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { Print(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = new RecordFilterPanel(section, this, filterRows, employeeKey);
    listAllReader = new QListWidget(this);
    listAllReader->setObjectName(QStringLiteral("listAllReader"));
    SplitPanel1 = new SplitPanel(this);
    SplitPanel1->setObjectName(QStringLiteral("SplitPanel1"));
    SplitPanel1->setHorizontalSplit(true);
    SplitPanel1->setControl2(listAllReader);
    SplitPanel1->setSplitPercent(75);
    m_filterRow = new QHBoxLayout;
    m_filterRow->addWidget(Frame1, 1);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertLayout(1, m_filterRow);
        box->addWidget(SplitPanel1, 1);
    }
    FillReaders();
    // Connected after the filling, so changes made while entries are added cannot start a query
    // from inside the constructor.
    connect(listAllReader, &QListWidget::itemChanged, this, &MealReportWindow::ReaderTicked);
}

void MealReportWindow::FillReaders()
{
    // Readers are offered by the number of a canteen reader; each entry carries its controller
    // code and reader number, which the query binds (never read back from the entry's text).
    AddTickItem(listAllReader, QLatin1Char('<') + Text(QStringLiteral("All")) + QLatin1Char('>'));
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    // The join to MealReader compares reader numbers alone, so two rows there with the same number
    // would list a reader twice without distinct.
    for (Recordset rs = ExecuteSql(QStringLiteral("select distinct R.cReadId,D.cDoorId,D.vDoorName,R.vImpact,R.cMacId"
                                                  " from MJ_ReadInfo R,MJ_DoorInfo D,MealReader M"
                                                  " where R.cDoorId=D.cDoorId and M.cReaderId=R.cReadId")
                                       + doors.sql + QStringLiteral(" order by D.cDoorId,R.cReadId"),
                                   doors.params);
         rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        // Door D01 named Canteen, direction In and reader 1 give "D01(Canteen)--In-1".
        const QString text = rs.Text(1) + QLatin1Char('(') + rs.Text(2) + QStringLiteral(")--") + rs.Text(3) + QLatin1Char('-') + rs.Text(0);
        AddTickItem(listAllReader, text, QVariantList{rs.Text(4), rs.Value(0)});
    }
    FitListsToEntries({listAllReader});
}

void MealReportWindow::ReaderTicked(QListWidgetItem *item)
{
    // Must come first, so that the query started next sees the settled ticks.
    KeepAllApart(listAllReader, item);
    if (RunCommand(QStringLiteral("cmdFind")))
        ReadersRequeried();
}

// Appends its values to params, so call it at the point where its text joins the statement:
// placeholders are bound by position.
QString MealReportWindow::ReaderCondition(const QString &macColumn, const QString &readerColumn, QVariantList *params) const
{
    return TickedCondition(listAllReader, macColumn, readerColumn, params);
}

void MealReportWindow::cmdMealData_Click()
{
    // Checks the right of the meal run, not that of the report window the button sits in.
    if (!HasRight(gUserRights, kMealRunFunction, RightKind::Open)) {
        ShowNoRight(RightKind::Open, QString::number(kMealRunFunction));
        return;
    }
    if (QWidget *run = CreateRegisteredWindow(QStringLiteral("frmMealData")))
        RunWindowModally(run, this);
}
