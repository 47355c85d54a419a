/*
 * A list window with a toolbar, a popup menu and a grid, whose commands all pass through one
 * rights check. A load clears the grid, reads the first rows and, when more remain, has the engine
 * count the whole so that the grid knows what to expect. The count goes to status panel 2, which
 * other code may also write, so the window remembers its own text and clears or refreshes the
 * panel only while that text still stands there. Data reads the same query again, on first use.
 */
#include "shell/ListWindow.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/ConnectionCheck.h"
#include "shell/ListQuery.h"
#include "shell/NamedAction.h"
#include "shell/StatusPanels.h"
#include "shell/WindowClosing.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

namespace {
// Rows read at once when a list loads: a screenful and more; longer lists read the rest while the
// operator already works with the first rows.
constexpr int kFirstRows = 1000;
} // namespace

ListWindow::ListWindow(const QString &section, int functionId, QWidget *parent)
    : QWidget(parent), m_section(section), m_functionId(functionId)
{
    setObjectName(section);
    setAttribute(Qt::WA_DeleteOnClose);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_grid = new CoolGrid(this);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("mnuPopup"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);

    // A window without commands shows no empty menu.
    connect(m_grid, &CoolGrid::popupRequested, this, [this](const QPoint &pos) {
        if (!m_popup->isEmpty())
            m_popup->popup(pos);
    });
    // The signal's row is passed on one higher, as the grid's own row numbers include the header.
    connect(m_grid, &CoolGrid::cellDoubleClicked, this, [this](int row, int) { GridDoubleClicked(row + 1); });
    connect(m_grid, &CoolGrid::loadFinished, this, [this] {
        // Rows deleted while the list was read: the count follows what the list holds.
        if (!m_countText.isEmpty() && StatusPanelText(2) == m_countText)
            WriteCount();
    });
    setWindowTitle(Text(QStringLiteral("Caption")));
}

QString ListWindow::Text(const QString &key) const { return LangText(m_section, key); }

// The same action sits in the toolbar and the popup menu, and it triggers by key, so both ways
// reach the rights check in RunCommand.
QAction *ListWindow::AddCommand(const QString &key, const QString &captionKey, int rightPosition,
                                std::function<void()> run)
{
    QAction *action = AddNamedAction(m_toolBar, key, Text(captionKey));
    action->setProperty("rightPosition", rightPosition);
    connect(action, &QAction::triggered, this, [this, key] { RunCommand(key); });
    m_commands.insert(key, {action, std::move(run)});
    m_popup->addAction(action);
    return action;
}

QAction *ListWindow::Command(const QString &key) const
{
    const auto it = m_commands.find(key);
    return it == m_commands.end() ? nullptr : it->action;
}

bool ListWindow::RunCommand(const QString &key)
{
    const auto it = m_commands.find(key);
    if (it == m_commands.end())
        return false;
    const int position = it->action->property("rightPosition").toInt();
    // Only positions 1 to 6 stand for a right; a command added with 0, for example, runs without a
    // check.
    if (position >= 1 && position <= 6 && !HasRight(gUserRights, m_functionId, position)) {
        ShowNoRight(position, QString::number(m_functionId));
        return false;
    }
    if (it->run)
        it->run();
    return true;
}

void ListWindow::LoadData() { LoadDataWith(QVariantList()); }

void ListWindow::LoadDataWith(const QVariantList &params) { LoadQuery(gListSql, params); }

// The old rows go first, so a failed query leaves an empty grid, not stale rows. `loading` is set
// only on success and tells whether rows remain to be read.
bool ListWindow::FillGrid(CoolGrid *grid, const QString &sql, const QVariantList &params, bool *loading)
{
    grid->ClearRows();
    auto query = std::make_unique<ListQuery>();
    RuntimeError error(0, QString());
    if (!query->Open(sql, params, &error)) {
        gLastSqlOk = false;
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), error);
        return false;
    }
    gLastSqlOk = true;
    // The field count is taken before the query is moved into the grid.
    const int fields = query->FieldCount();
    // A query that cannot be paged is read whole at once, because no other statement may run
    // between its pages.
    const int firstRows = query->Paged() ? kFirstRows : INT_MAX;
    *loading = grid->LoadRows(std::move(query), fields, firstRows);
    return true;
}

// Fills a grid without touching the status count or the query that Data reads.
bool ListWindow::LoadGrid(CoolGrid *grid, const QString &sql, const QVariantList &params)
{
    bool loading = false;
    if (!FillGrid(grid, sql, params, &loading))
        return false;
    if (loading)
        ExpectRows(grid, ListQuery::Count(sql, params));
    return true;
}

void ListWindow::LoadQuery(const QString &sql, const QVariantList &params)
{
    m_loadedSql = sql;
    m_loadedParams = params;
    // Drops the records of the previous load, so that Data does not answer with them.
    m_data = Recordset();
    m_dataRead = false;
    bool loading = false;
    if (!ConnectionReadyOrSay(this)) {
        // With m_dataRead set, Data returns the empty recordset instead of running a query that
        // could not be loaded.
        m_grid->ClearRows();
        m_dataRead = true;
        return;
    }
    if (!FillGrid(m_grid, sql, params, &loading)) {
        m_dataRead = true;
        return;
    }
    // Each load that fills the grid takes a new number, so a delayed count from an earlier one
    // sees the difference and stops.
    const int load = ++m_loadSerial;
    if (loading && m_countLater) {
        FormatGrid();
        // The timer fires once control is back in the event loop, so the first rows need not wait
        // for the count. Query and values are captured as copies, since the members may change by
        // then.
        QTimer::singleShot(0, this, [this, load, sql, params] {
            if (load != m_loadSerial)
                return;
            const qint64 count = ListQuery::Count(sql, params);
            ExpectRows(m_grid, count);
            // A count of -1 has made ExpectRows read everything, so the grid's own rows give the
            // number.
            ShowCount(int(count < 0 ? m_grid->Rows() - m_grid->FixedRows() : qMin<qint64>(count, INT_MAX)));
        });
        return;
    }
    // A list that fitted into the first read needs no count query.
    if (m_grid->Loading())
        ExpectRows(m_grid, ListQuery::Count(sql, params));
    FormatGrid();
    WriteCount();
}

// The count is capped one below INT_MAX, so adding one row to it still fits an int.
void ListWindow::ExpectRows(CoolGrid *grid, qint64 count)
{
    if (count < 0)
        grid->FetchAll(); // a query the engine cannot count is read whole
    else if (grid->Loading())
        grid->SetExpectedRows(int(qMin<qint64>(count, INT_MAX - 1)));
}

// Runs the query on the first call after a load and keeps the records for later calls. The flag is
// set before the query runs, so a failed read is not repeated. A filled recordset is left on its
// last record.
const Recordset &ListWindow::Data() const
{
    if (!m_dataRead) {
        m_dataRead = true;
        m_data = ExecuteSql(m_loadedSql, m_loadedParams, true);
        if (m_data.IsOpen() && m_data.RecordCount() > 0)
            m_data.MoveLast();
    }
    return m_data;
}

void ListWindow::WriteCount()
{
    ShowCount(m_grid->Rows() - m_grid->FixedRows());
}

void ListWindow::ShowCount(int rows)
{
    m_countText = CountText(rows);
    SetStatusPanelText(2, m_countText);
}

void ListWindow::ClearCount()
{
    if (!m_countText.isEmpty() && StatusPanelText(2) == m_countText)
        SetStatusPanelText(2, QString());
    m_countText.clear();
}

// With the key text "Rows", an opener of "[" and 12 rows this gives "[Rows12]" when the key stands
// inside, otherwise "Rows[12]".
QString ListWindow::CountText(int rows) const
{
    if (m_countKeyInside)
        return QLatin1Char('[') + Text(m_countKey) + QString::number(rows) + QLatin1Char(']');
    return Text(m_countKey) + m_countOpener + QString::number(rows) + QLatin1Char(']');
}

void ListWindow::SelectAll() { m_grid->TickAll(true); }
void ListWindow::ClearAll() { m_grid->TickAll(false); }

void ListWindow::CloseWindow() { CloseItself(this); }

// A window that refuses to close keeps its count.
void ListWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        ClearCount();
}

void ListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again after hiding or minimizing; the placing and the connection below are
    // wanted once.
    if (m_placed)
        return;
    m_placed = true;
    // Finishing a dialog hides it without a close event for the widgets inside, so the count is
    // cleared from its signal.
    if (auto *host = qobject_cast<QDialog *>(parentWidget()))
        connect(host, &QDialog::finished, this, [this] { ClearCount(); });
    if (qobject_cast<QMdiSubWindow *>(parentWidget())) {
        FillWorkArea();
        // The area places a new window once it is shown; fill it again after that.
        QTimer::singleShot(0, this, [this] { FillWorkArea(); });
    }
}

// Does nothing outside an MDI frame, and leaves a maximized or minimized frame in its state.
void ListWindow::FillWorkArea()
{
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame || !frame->parentWidget() || frame->isMaximized() || frame->isMinimized())
        return;
    frame->setGeometry(QRect(QPoint(0, 0), frame->parentWidget()->size()));
}
