// Small pieces the personnel windows share: their texts, the standard boxes, showing a window
// modally, and the default door password.
#pragma once

#include "platform/Ui.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class QWidget;

namespace Personnel {
// A box titled "Public"/"Error" (or "Success"), with one OK button unless other buttons are given.
Ui::Answer ErrorBox(const QString &text, Ui::Icon icon = Ui::Icon::Exclamation, Ui::Buttons buttons = Ui::Buttons::Ok,
                    QWidget *parent = nullptr);
void SuccessBox(const QString &text, QWidget *parent = nullptr);
// Shows a window modally: a dialog as it is, any other window inside a host dialog. Returns the
// dialog's result; the window is not deleted.
int ShowModal(QWidget *window, QWidget *parent = nullptr);
// The door password a new employee starts with and the controllers treat as "no password":
// dbconnect.ini [DoorPassword] Default, "481937" when unset.
QString DefaultDoorPassword();
// The conditions of the employee lists' search: a typed text begins the number, the name or the
// card as stored ("%", "_" and "!" match themselves), else the chosen department (empty for all);
// the operator's departments restrict either. Their values are appended to `params`.
QStringList EmployeeSearchConditions(const QString &search, const QString &depart, QVariantList *params);
} // namespace Personnel
