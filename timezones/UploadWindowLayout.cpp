/*
 * Builds the toolbar and two grids of an upload window and stacks them without margins. The window
 * becomes their Qt parent and deletes them, so the returned pointers are valid only as long as it
 * lives.
 */
#include "timezones/UploadWindowLayout.h"

#include "shell/CoolGrid.h"

#include <QDialog>
#include <QToolBar>
#include <QVBoxLayout>

UploadWindowParts LayOutUploadWindow(QDialog *window)
{
    UploadWindowParts parts;
    parts.toolBar = new QToolBar(window);
    parts.toolBar->setObjectName(QStringLiteral("ToolBarFrm"));
    parts.toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    parts.targets = new CoolGrid(window);
    parts.targets->setObjectName(QStringLiteral("CoolGrid"));
    parts.results = new CoolGrid(window);
    parts.results->setObjectName(QStringLiteral("CoolGrid1"));
    parts.results->SetEditableCols({});
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(parts.toolBar);
    // Equal stretch shares the height left by the toolbar.
    layout->addWidget(parts.targets, 1);
    layout->addWidget(parts.results, 1);
    return parts;
}
