// The "hh:mm" time box: four digits around a fixed colon, an unfilled position shown as "_".
// Its text is what the windows store, and IsValidHourMinute (core/TextRules) is its check.
#pragma once

#include <QLineEdit>

class TimeTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TimeTextBox(QWidget *parent = nullptr);

    // The text as shown, "_" in every position not typed yet ("__:__" when empty).
    QString Text() const;
    // A stored time "hh:mm"; an empty text empties the box.
    void SetText(const QString &text);
    // The text is a time of day 00:00 to 23:59 with nothing left unfilled.
    bool IsValid() const;
};
