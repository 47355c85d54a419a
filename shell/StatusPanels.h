// The texts of the main window's status-bar panels (numbered from 1). List windows write their row
// count into panel 2; the main window shows whatever is written here, also when it opens later.
#pragma once

#include <QObject>
#include <QString>

class StatusPanels : public QObject {
    Q_OBJECT
public:
    static StatusPanels &Instance();
    static constexpr int kCount = 3;

    void SetText(int panel, const QString &text);
    QString Text(int panel) const;
    void Clear();

signals:
    void textChanged(int panel, const QString &text);

private:
    QString m_texts[kCount];
};

// Shorthands for the list windows.
void SetStatusPanelText(int panel, const QString &text);
QString StatusPanelText(int panel);
