/*
 * Gives the personnel windows their message boxes, modal showing, default door password and
 * employee search conditions. The functions keep no state between calls. EmployeeSearchConditions
 * returns SQL conditions and appends their values in the same order, so a query has to use both
 * together.
 */
#include "shell/PersonnelUi.h"

#include "core/Dialect.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "platform/IniFile.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace Personnel {

Ui::Answer ErrorBox(const QString &text, Ui::Icon icon, Ui::Buttons buttons, QWidget *parent)
{
    return Ui::MsgBox(text, PublicText(QStringLiteral("Error")), icon, buttons, parent);
}

void SuccessBox(const QString &text, QWidget *parent)
{
    Ui::MsgBox(text, PublicText(QStringLiteral("Success")), Ui::Icon::Information, Ui::Buttons::Ok, parent);
}

int ShowModal(QWidget *window, QWidget *parent)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        return Ui::RunModal(dialog);
    QDialog host(parent);
    host.setObjectName(window->objectName() + QStringLiteral("Host"));
    host.setWindowTitle(window->windowTitle());
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    // Read before addWidget, which reparents the window to the host.
    QWidget *oldParent = window->parentWidget();
    layout->addWidget(window);
    // The window may be deleted while the dialog runs; the guard then turns null and the hand-back
    // is skipped. A window left in the host would be destroyed with it.
    const QPointer<QWidget> alive(window);
    const int result = Ui::RunModal(&host);
    if (alive) { // hand the window back before the host goes
        layout->removeWidget(window);
        window->setParent(oldParent);
    }
    return result;
}

QString DefaultDoorPassword()
{
    // Trimmed, so a value of blanks counts as unset.
    const QString value = IniFile::ReadValue(gAppPath + QStringLiteral("dbconnect.ini"), QStringLiteral("DoorPassword"),
                                             QStringLiteral("Default")).trimmed();
    return value.isEmpty() ? QStringLiteral("481937") : value;
}

// A typed search takes precedence and leaves `depart` unused. `params` must not be null and keeps
// what it already holds.
QStringList EmployeeSearchConditions(const QString &search, const QString &depart, QVariantList *params)
{
    QStringList where;
    if (!search.trimmed().isEmpty()) {
        where << TypedSearch({QStringLiteral("vEmp_id"), QStringLiteral("vEmp_name"), QStringLiteral("vCardNo")}, search, params);
    } else if (!depart.isEmpty()) {
        where << QStringLiteral("vDepart=?");
        *params << depart;
    }
    // Added in either case, so typing a search does not lift the operator's department limit.
    const SqlFilter limit = DepartCondition(QStringLiteral("vDepart"), QString());
    if (!limit.sql.isEmpty()) {
        where << limit.sql;
        *params += limit.params;
    }
    return where;
}

} // namespace Personnel
