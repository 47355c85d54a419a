// The "hh:mm" time box: four digits around a fixed colon, an unfilled position shown as "_"; or
// in its seconds form "hh:mm:ss". Its text is what the windows store, and IsValidHourMinute (or
// IsValidTimeOfDay for the seconds form, core/TextRules) is its check.
#pragma once

#include <QLineEdit>

class TimeTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TimeTextBox(QWidget *parent = nullptr);
    // The seconds form "hh:mm:ss" (six digits), checked by IsValidTimeOfDay.
    void SetSecondsForm();

    // The text as shown, "_" in every position not typed yet ("__:__" when empty).
    QString Text() const;
    // A stored time "hh:mm"; an empty text empties the box.
    void SetText(const QString &text);
    // The text is a time of day 00:00 to 23:59 (00:00:00 to 23:59:59) with nothing left unfilled.
    bool IsValid() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_seconds = false;
};
