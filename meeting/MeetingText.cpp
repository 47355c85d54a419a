/*
 * Shows the meeting windows' messages from the language texts by key; MeetingAsk returns true for
 * OK alone, so every other answer counts as a refusal.
 */
#include "meeting/MeetingText.h"

#include "core/LangText.h"
#include "platform/Ui.h"

void MeetingWarn(QWidget *window, const QString &section, const char *key)
{
    Ui::MsgBox(LangText(section, QLatin1String(key)), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
               Ui::Icon::Exclamation, Ui::Buttons::Ok, window);
}

bool MeetingAsk(QWidget *window, const QString &section, const char *key)
{
    return Ui::MsgBox(LangText(section, QLatin1String(key)), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                      Ui::Icon::Exclamation, Ui::Buttons::OkCancel, window)
        == Ui::Answer::Ok;
}
