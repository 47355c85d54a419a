/*
 * Ties the door windows to the name-based window registry and gives callers two helpers for using
 * them. RegisterDoorWindows maps a text name to a class; RunHandedOverModal takes ownership of a
 * window, shows it modally and deletes it. DoorNumberOf stands apart and works on the text of a
 * door id.
 */
#include "doors/DoorWindows.h"

#include "doors/frmBJChangPassword.h"
#include "doors/frmBJPassword.h"
#include "doors/frmBJSet.h"
#include "doors/frmBJSetInfo.h"
#include "doors/frmCardsInfo.h"
#include "doors/frmLocksInfo.h"
#include "doors/frmMacDoorInfo.h"
#include "doors/frmMacFirstOpenDoorInfo.h"
#include "doors/frmMacPassword.h"
#include "doors/frmMacSetDoorDelay.h"
#include "doors/frmMacSetDoorName.h"
#include "doors/frmPubDoorSele.h"
#include "doors/frmReturnInfo.h"
#include "doors/frmSetCardProtocol.h"
#include "doors/frmSetDoorWay.h"
#include "platform/Ui.h"
#include "shell/WindowRegistry.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

void RegisterDoorWindows()
{
    RegisterWindowClass<frmPubDoorSele>(QStringLiteral("frmPubDoorSele"));
    RegisterWindowClass<frmSetCardProtocol>(QStringLiteral("frmSetCardProtocol"));
    RegisterWindowClass<frmMacPassword>(QStringLiteral("frmMacPassword"));
    RegisterWindowClass<frmSetDoorWay>(QStringLiteral("frmSetDoorWay"));
    RegisterWindowClass<frmMacDoorInfo>(QStringLiteral("frmMacDoorInfo"));
    RegisterWindowClass<frmMacSetDoorDelay>(QStringLiteral("frmMacSetDoorDelay"));
    RegisterWindowClass<frmMacSetDoorName>(QStringLiteral("frmMacSetDoorName"));
    RegisterWindowClass<frmLocksInfo>(QStringLiteral("frmLocksInfo"));
    RegisterWindowClass<frmReturnInfo>(QStringLiteral("frmReturnInfo"));
    RegisterWindowClass<frmMacFirstOpenDoorInfo>(QStringLiteral("frmMacFirstOpenDoorInfo"));
    RegisterWindowClass<frmCardsInfo>(QStringLiteral("frmCardsInfo"));
    RegisterWindowClass<frmBJPassword>(QStringLiteral("frmBJPassword"));
    RegisterWindowClass<frmBJSet>(QStringLiteral("frmBJSet"));
    RegisterWindowClass<frmBJSetInfo>(QStringLiteral("frmBJSetInfo"));
    RegisterWindowClass<frmBJChangPassword>(QStringLiteral("frmBJChangPassword"));
}

void RunHandedOverModal(QWidget *window, QWidget *parent)
{
    if (!window)
        return;
    // The window may delete itself while it is shown; the QPointer then turns null, and the delete
    // at the end does nothing instead of freeing it twice.
    QPointer<QWidget> alive(window);
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        // Changing the parent with no flags would embed the dialog in `parent`, so its own flags
        // are passed again with Qt::Dialog.
        dialog->setParent(parent, dialog->windowFlags() | Qt::Dialog);
        Ui::RunModal(dialog);
    } else {
        QDialog host(parent);
        host.setObjectName(window->objectName() + QStringLiteral("Host"));
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(window);
        host.setWindowTitle(window->windowTitle());
        Ui::RunModal(&host);
        // Detached before `host` goes out of scope, because a QDialog deletes its children; the
        // final delete then stays the one place that frees the window.
        if (alive)
            window->setParent(nullptr);
    }
    delete alive.data();
}

int DoorNumberOf(const QString &doorId)
{
    // "M0001-12" gives 12; "M0001" (no dash) and "M0001-" (nothing after it) leave `ok` false and
    // give 0.
    const int dash = doorId.lastIndexOf(QLatin1Char('-'));
    bool ok = false;
    const int door = dash < 0 ? 0 : doorId.mid(dash + 1).trimmed().toInt(&ok);
    return ok ? door : 0;
}
