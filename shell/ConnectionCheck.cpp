/*
 * Asks EnsureConnection for a working connection and, when that fails, passes the reason it filled
 * in through UnreachableText to a critical message box parented to the caller's widget.
 */
#include "shell/ConnectionCheck.h"

#include "core/ConnectionKeeper.h"
#include "core/Database.h"
#include "core/LangText.h"
#include "platform/Ui.h"

QString UnreachableText(const QString &reason)
{
    return LangText(QStringLiteral("Public"), QStringLiteral("DbUnreachable")) + QLatin1Char(' ') + reason;
}

bool ConnectionReadyOrSay(QWidget *parent)
{
    QString reason;
    if (EnsureConnection(&reason))
        return true;
    Ui::MsgBox(UnreachableText(reason), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Critical,
               Ui::Buttons::Ok, parent);
    return false;
}
