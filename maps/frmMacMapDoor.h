// The doors of map iMapId: the operator's doors off the map on the left, those on it on the
// right; OK puts the right ones on the map (new ones at its top-left corner) and takes the left
// ones off. Each item keeps its door id, so two doors of one name stay apart.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class frmMacMapDoor final : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int iMapId MEMBER iMapId)
public:
    explicit frmMacMapDoor(QWidget *parent = nullptr);

    int iMapId = 0;

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void cmdRight_Click();
    Q_INVOKABLE void cmdLeft_Click();
    Q_INVOKABLE void cmdOK_Click();

private:
    QString Text(const QString &key) const;
    static void MoveSelected(QListWidget *from, QListWidget *to);

    QLabel *Label1, *Label2;
    QListWidget *ListView1, *ListView2;
    QPushButton *cmdRight, *cmdLeft, *cmdOK, *cmdExit;
};
