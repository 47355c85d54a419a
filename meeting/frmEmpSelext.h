// Marking attendees by hand: the ticked attendees of the statistics window's meeting are marked
// signed in ("Sign") or on leave ("Regleave") at the chosen day and time, or their mark cleared.
// Only attendees of the operator's departments are listed and marked.
#pragma once

#include <QDialog>

class CoolGrid;
class QDateEdit;
class QLineEdit;
class QToolBar;
class TimeTextBox;
class frmMeetingStatistics;

class frmEmpSelext final : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString SignMode MEMBER SignMode)
public:
    explicit frmEmpSelext(frmMeetingStatistics *statistics = nullptr, const QString &signMode = QString(), QWidget *parent = nullptr);

    QString SignMode; // "Sign" or "Regleave"
    Q_INVOKABLE void LoadData();
    void cmdAdd_Click();
    void cmdDel_Click();

    CoolGrid *Grid;
    QDateEdit *dtpDate;
    TimeTextBox *dtpTime;
    QLineEdit *Text1;

private:
    void FormatGrid();
    void Mark(bool clear);
    QString MeetingNo() const;

    frmMeetingStatistics *m_statistics;
    QToolBar *ToolBarFrm;
};
