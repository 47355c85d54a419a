// The editor of one lookup-list entry: a new name, or a new name for an existing number.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmUpdateFileRelation : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ListKind MEMBER ListKind)
    Q_PROPERTY(QString Mode MEMBER Mode)
public:
    explicit frmUpdateFileRelation(QWidget *parent = nullptr);

    QString ListKind;
    QString Mode; // "new" or "update"

    void cmdSave_Click();
    void cmdAddGoOn_Click();

    // After the editor closed: whether it stored the entry, and whether the operator asked for
    // another new entry.
    bool Saved() const { return m_saved; }
    bool GoOn() const { return m_goOn; }

protected:
    // The name box takes the length of the chosen list's name column, known once ListKind is set.
    void showEvent(QShowEvent *event) override;

private:
    bool Store();

    QLabel *Label1_0, *Label1_1;
    QLineEdit *txtFileNo, *txtFileTextContext;
    QPushButton *cmdSave, *cmdAddGoOn, *cmdClose;
    bool m_saved = false;
    bool m_goOn = false;
};
