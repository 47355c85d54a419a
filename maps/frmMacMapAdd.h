// A map's name and picture file: a new map (iMapId 0) or the map iMapId changed.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmMacMapAdd final : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int iMapId MEMBER iMapId)
public:
    explicit frmMacMapAdd(QWidget *parent = nullptr);

    int iMapId = 0;
    void SetTexts(const QString &name, const QString &file);

    Q_INVOKABLE void cmdFindFile_Click();
    Q_INVOKABLE void cmdSave_Click();

private:
    QString Text(const QString &key) const;
    void Refuse(const QString &key, QLineEdit *box);

    QLabel *Label1, *Label2;
    QLineEdit *txtMapName, *txtMapFile;
    QPushButton *cmdFindFile, *cmdSave, *cmdClose;
};
