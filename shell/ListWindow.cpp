#include "shell/ListWindow.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/StatusPanels.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>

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

    connect(m_grid, &CoolGrid::popupRequested, this, [this](const QPoint &pos) {
        if (!m_popup->isEmpty())
            m_popup->popup(pos);
    });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { GridDoubleClicked(row + 1); });
    setWindowTitle(Text(QStringLiteral("Caption")));
}

QString ListWindow::Text(const QString &key) const { return LangText(m_section, key); }

QAction *ListWindow::AddCommand(const QString &key, const QString &captionKey, int rightPosition,
                                std::function<void()> run)
{
    auto *action = new QAction(Text(captionKey), this);
    action->setObjectName(key);
    action->setProperty("rightPosition", rightPosition);
    connect(action, &QAction::triggered, this, [this, key] { RunCommand(key); });
    m_commands.insert(key, {action, std::move(run)});
    m_toolBar->addAction(action);
    if (QWidget *button = m_toolBar->widgetForAction(action))
        button->setObjectName(key);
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
    if (position >= 1 && position <= 6 && !HasRight(gUserRights, m_functionId, position)) {
        ShowNoRight(position, QString::number(m_functionId));
        return false;
    }
    if (it->run)
        it->run();
    return true;
}

void ListWindow::LoadData()
{
    try {
        m_data = ExecuteSql(gListSql);
        m_grid->ClearRows();
        m_grid->LoadRecordset(m_data);
        FormatGrid();
        if (m_data.RecordCount() > 0)
            m_data.MoveLast();
        SetStatusPanelText(2, CountText(m_data.RecordCount()));
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

QString ListWindow::CountText(int rows) const
{
    return Text(m_countKey) + QLatin1Char('[') + QString::number(rows) + QLatin1Char(']');
}

void ListWindow::SelectAll() { m_grid->TickAll(true); }
void ListWindow::ClearAll() { m_grid->TickAll(false); }

void ListWindow::CloseWindow()
{
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else if (auto *host = qobject_cast<QDialog *>(parentWidget()))
        host->reject(); // shown modally inside a host dialog: end that modal run
    else
        close();
}
