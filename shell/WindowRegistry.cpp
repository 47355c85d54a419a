/*
 * Makes windows from their names, finds existing ones and runs them modally, so that callers need
 * not know the window classes. Factories are kept in one table; a window made from it carries its
 * registered name as object name, which is what FindOpenWindow searches for.
 */
#include "shell/WindowRegistry.h"

#include "platform/Ui.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {
QHash<QString, WindowFactory> &Registry()
{
    // Built on first use, so it is there however early a window is registered.
    static QHash<QString, WindowFactory> registry;
    return registry;
}
} // namespace

// Registering a name again replaces its earlier factory.
void RegisterWindow(const QString &name, WindowFactory factory) { Registry().insert(name, std::move(factory)); }
void UnregisterWindow(const QString &name) { Registry().remove(name); }
bool IsWindowRegistered(const QString &name) { return Registry().contains(name); }
QStringList RegisteredWindows() { return Registry().keys(); }

QWidget *CreateRegisteredWindow(const QString &name)
{
    const auto it = Registry().constFind(name);
    if (it == Registry().constEnd() || !*it)
        return nullptr;
    QWidget *window = (*it)();
    if (window)
        window->setObjectName(name);
    return window;
}

QWidget *FindOpenWindow(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    // Each top-level window is tested before its children at any depth. Visibility is not tested,
    // so a hidden window is found too.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (QWidget *w = top->findChild<QWidget *>(name))
            return w;
    }
    return nullptr;
}

void RunWindowModally(QWidget *window, QWidget *owner)
{
    auto *dialog = qobject_cast<QDialog *>(window);
    QDialog *host = dialog;
    if (!dialog) {
        host = new QDialog(owner);
        host->setObjectName(window->objectName() + QStringLiteral("Host"));
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the window a child of the host, so deleting the host deletes it as
        // well.
        layout->addWidget(window);
        host->setWindowTitle(window->windowTitle());
    } else if (!dialog->parent()) {
        // setParent with flags is needed: without them the dialog would become a plain child
        // widget inside its owner.
        dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
    }
    // A dialog that deletes itself on close is gone once its modal run returns.
    const QPointer<QDialog> alive(host);
    Ui::RunModal(host);
    if (alive)
        alive->deleteLater();
}

void RunExportWindow(QWidget *caller, const QString &callerName)
{
    QWidget *window = CreateRegisteredWindow(QStringLiteral("frmExportExcel"));
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog) {
        // Covers both a missing window, where delete does nothing, and one that is not a dialog.
        delete window;
        return;
    }
    dialog->setParent(caller, dialog->windowFlags() | Qt::Dialog);
    dialog->setProperty("CallerName", callerName);
    Ui::RunModal(dialog);
    dialog->deleteLater();
}
