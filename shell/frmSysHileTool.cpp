/*
 * Shows one tick for each name from FeatureSwitches() and stores those the operator changed. The
 * constructor keeps the state it showed in m_read, under the same switch name as the tick in
 * m_ticks, and cmdOK_Click writes only where the two differ. Logging, closing and the restart
 * follow only when no write has failed.
 */
#include "shell/frmSysHileTool.h"

#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Settings.h"
#include "platform/Ui.h"
#include "shell/ShellHooks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

namespace {
QString SysHileToolText(const QString &key) { return LangText(QStringLiteral("frmSysHileTool"), key); }
// These two are in use whenever they hold anything but 0; a tick must not turn a "2" into a "1".
bool ReadsAsSet(const QString &name)
{
    return name == QLatin1String("DoorCommandWay") || name == QLatin1String("InOutConfirm");
}
} // namespace

frmSysHileTool::frmSysHileTool(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSysHileTool"));
    setWindowTitle(SysHileToolText(QStringLiteral("Caption")));
    auto *grid = new QGridLayout(this);
    const QStringList switches = FeatureSwitches();
    int i = 0;
    for (const QString &name : switches) {
        const QString value = ReadSetting(name, QStringLiteral("Display"));
        // A "2" stored in DoorCommandWay shows as ticked and m_read holds true, so OK without a
        // change writes nothing and the "2" stays.
        const bool on = ReadsAsSet(name) ? SwitchSet(value) : SwitchOn(value);
        auto *tick = new QCheckBox(SysHileToolText(name), this);
        tick->setObjectName(QStringLiteral("chk") + name);
        tick->setChecked(on);
        m_ticks.insert(name, tick);
        m_read.insert(name, on);
        grid->addWidget(tick, i / 2, i % 2);
        ++i;
    }
    // Rounds up to the first free row: 7 switches fill rows 0 to 3, and (7 + 1) / 2 = 4.
    const int row = (i + 1) / 2;
    auto *ok = new QPushButton(SysHileToolText(QStringLiteral("OK")), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true); // Enter confirms, Esc cancels
    auto *cancel = new QPushButton(SysHileToolText(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(ok, row, 0);
    grid->addWidget(cancel, row, 1);
    connect(ok, &QPushButton::clicked, this, &frmSysHileTool::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSysHileTool::cmdOK_Click()
{
    bool failed = false;
    for (auto it = m_ticks.constBegin(); it != m_ticks.constEnd(); ++it) {
        const bool on = it.value()->isChecked();
        if (on == m_read.value(it.key()))
            continue; // untouched switches keep their stored value
        if (!WriteSetting(it.key(), QStringLiteral("Display"), on ? QStringLiteral("1") : QStringLiteral("0")))
            failed = true;
    }
    if (failed) {
        Ui::MsgBox(SysHileToolText(QStringLiteral("SaveErr")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        // The window stays open with its ticks. m_read still holds the states from the start, so
        // the next OK writes every changed switch again, including those that succeeded.
        return;
    }
    WriteLog(windowTitle());
    accept();
    // The tree and the menus are built once per main window: the new switches need a restart.
    RestartProgramLater();
}
