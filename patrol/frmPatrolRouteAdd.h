// The route editor: number, name, description and the ordered stops (a checkpoint and the minutes
// after the stop before). The route and its stops are written in one transaction.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPair>

class CoolGrid;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmPatrolRouteAdd final : public QDialog {
    Q_OBJECT
public:
    explicit frmPatrolRouteAdd(QWidget *parent = nullptr);

    QString Mode = QStringLiteral("new"); // "Update" loads the route of txtRouteId
    bool GoOn = false;                    // saved by "save and continue"

    QLineEdit *txtRouteId, *txtRouteName;
    QPlainTextEdit *txtRouteNote;
    CoolGrid *Grid;
    QPushButton *cmdNew, *cmdDel, *cmdConfirm, *cmdAddGoOn, *cmdCancel;

    // Fills the checkpoint drop-down, and in mode "Update" the route of txtRouteId.
    void Load();
    void cmdNew_Click();
    void cmdDel_Click();
    bool SaveDB();

private:
    void Build();
    void LoadCaption();
    void FormatGrid();
    void LoadCheckpointList();
    void LoadRoute();
    bool CheckGrid() const;
    QString CheckpointText(const QString &reader, const QString &impact, const QString &door, const QString &mac);

    QLabel *Label1, *Label2, *Label3, *Label4;
    // Each checkpoint text with its controller and reader, so that the text is never parsed back.
    QHash<QString, QPair<QString, int>> m_checkpoints;
    bool m_hiddenStops = false; // the route has stops at doors the operator may not see
};
