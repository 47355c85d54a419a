#include "doors/DoorWindows.h"

#include "platform/Ui.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

void RunHandedOverModal(QWidget *window, QWidget *parent)
{
    if (!window)
        return;
    QPointer<QWidget> alive(window);
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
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
        if (alive)
            window->setParent(nullptr);
    }
    delete alive.data();
}

int DoorNumberOf(const QString &doorId)
{
    const int dash = doorId.lastIndexOf(QLatin1Char('-'));
    bool ok = false;
    const int door = dash < 0 ? 0 : doorId.mid(dash + 1).trimmed().toInt(&ok);
    return ok ? door : 0;
}
