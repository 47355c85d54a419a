// The windows the main window can open, by window name. Each folder registers its own windows with
// one function of its own (e.g. RegisterDoorWindows); the program's top calls them all
// (ProgramWindows.cpp). A name nobody registered opens nothing.
//
// Set-up before showing goes through Qt's meta-object system, so the opener needs no window's
// header: values are written as properties (Q_PROPERTY or MEMBER, e.g. "Mode", "IsQueried") and
// set-up calls are invokable methods (Q_INVOKABLE or slots, e.g. "cmdFind_Click").
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

using WindowFactory = std::function<QWidget *()>;

void RegisterWindow(const QString &name, WindowFactory factory);
void UnregisterWindow(const QString &name);
bool IsWindowRegistered(const QString &name);
QStringList RegisteredWindows();
// A new instance of the window (objectName = name), or nullptr when the name is not registered.
QWidget *CreateRegisteredWindow(const QString &name);

// The open window whose objectName is `name` (a top-level window or a child of one); nullptr when none.
QWidget *FindOpenWindow(const QString &name);
// Shows `window` modally over `owner`: a dialog as it is, any other window hosted in a dialog of
// its own (named after it + "Host"). Returns once the modal run ended; the window is then gone.
void RunWindowModally(QWidget *window, QWidget *owner);
// Opens the export window modally over `caller` for the caller table entry `callerName`; nothing
// when the export window is not registered.
void RunExportWindow(QWidget *caller, const QString &callerName);

// One line per window: RegisterWindowClass<frmEmployee>("frmEmployee");
template <class Window>
void RegisterWindowClass(const QString &name)
{
    RegisterWindow(name, [] { return static_cast<QWidget *>(new Window); });
}
