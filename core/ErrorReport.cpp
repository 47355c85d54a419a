/*
 * Builds the report's text apart from showing it, so the text can be had without a box. Both
 * ShowErrorMessage forms end in FormatErrorMessage.
 */
#include "core/ErrorReport.h"

#include "platform/Ui.h"

#include <cstring>

QString FormatErrorMessage(const QString &source, const QString &place, const RuntimeError &error,
                           const QString &extra)
{
    // A system error outranks the program's own number; its strerror text fills in only when no
    // description was given.
    const int number = error.systemError != 0 ? error.systemError : error.number;
    QString description = error.description;
    if (description.isEmpty() && error.systemError != 0)
        description = QString::fromLocal8Bit(std::strerror(error.systemError));
    QString text = source + QStringLiteral("  -  ") + place;
    if (error.line != 0)
        text += QStringLiteral("  ") + QString::number(error.line);
    text += QStringLiteral("\n\n  ") + error.source;
    text += QStringLiteral("\n  ") + description + QLatin1Char('(') + QString::number(number) + QLatin1Char(')');
    if (!extra.isEmpty())
        text += QStringLiteral("\n\n  ") + extra;
    return text;
}

void ShowErrorMessage(const QString &source, const QString &place, const RuntimeError &error, const QString &extra)
{
    const QString text = FormatErrorMessage(source, place, error, extra);
    Ui::MsgBox(text, QString(), Ui::Icon::Critical, Ui::Buttons::Ok);
}

void ShowErrorMessage(const QString &source, const QString &place, const QString &description, const QString &extra)
{
    ShowErrorMessage(source, place, RuntimeError(0, description), extra);
}
