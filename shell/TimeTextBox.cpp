#include "shell/TimeTextBox.h"

#include "core/TextRules.h"

#include <QMouseEvent>

TimeTextBox::TimeTextBox(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99:99;_"));
    setAlignment(Qt::AlignCenter);
    // Wide enough for "88:88" with the frame, no wider.
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("888:888")) + 12);
}

void TimeTextBox::SetSecondsForm()
{
    m_seconds = true;
    setInputMask(QStringLiteral("99:99:99;_"));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("888:888:888")) + 12);
}

QString TimeTextBox::Text() const { return displayText(); }

void TimeTextBox::SetText(const QString &text)
{
    if (text.trimmed().isEmpty())
        clear();
    else
        setText(text.trimmed());
}

bool TimeTextBox::IsValid() const { return m_seconds ? IsValidTimeOfDay(Text()) : IsValidHourMinute(Text()); }

void TimeTextBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // A click past the digits typed puts the cursor at the first place not typed, so that typing
    // fills the box from there and not from the middle of the mask.
    const int free = Text().indexOf(QLatin1Char('_'));
    if (event->button() == Qt::LeftButton && !hasSelectedText() && free >= 0 && cursorPosition() > free)
        setCursorPosition(free);
}
