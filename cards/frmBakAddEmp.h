// Batch enrolment: cards gathered in a list (a typed range, live swipes at a controller in
// card-reading mode, or the users a controller holds) become one new employee each, in the chosen
// department, for every ticked entry. A card already held or already listed is refused with a tip.
#pragma once

#include "controllers/HandedController.h"
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class CardReading;
class ControllerExchange;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmBakAddEmp : public QDialog, public HandedController {
    Q_OBJECT
    HANDED_CONTROLLER_PROPERTIES
public:
    explicit frmBakAddEmp(QWidget *parent = nullptr);
    ~frmBakAddEmp() override;

    // Appends the card unless an employee holds it or the list has it (the tip names it then).
    void AddCardToList(const QString &display, const QString &decimal, const QString &hex, const QString &name);
    Q_INVOKABLE void cmdAdd_Click();
    Q_INVOKABLE void cmdSeleAll_Click();
    Q_INVOKABLE void cmdDelAll_Click();
    Q_INVOKABLE void cmdRead_Click();
    Q_INVOKABLE void cmdStop_Click();
    Q_INVOKABLE void cmdReadFrom_Click();
    Q_INVOKABLE void cmdStopReadFrom_Click();
    Q_INVOKABLE void cmdSave_Click();
    // Removes the selected entry (a double click on it).
    void ListView1_DblClick();

    // The users a controller holds: "18" for their count, then "11" per index.
    void ReadControllerUsers();
    int ReadStoredUserCount(const QString &macId);
    void SaveBatchEmployees();

    // The name bytes of a controller's user as text: 4 hex digits per double-byte character, and
    // single bytes below 0x80 as one character each (GB2312 codes).
    static QString HexToGB(const QString &hex);
    static QString HextoStr(const QString &hex);

    bool ListReading() const { return m_listReading; }
    CardReading &Reading() { return *m_reading; }
    // The exchange of the user-list reading, while one is held ("" after Stop).
    ControllerExchange *ListExchange() const { return m_listLink.get(); }
    // Quick exchanges for tests: the user-list reading's waits.
    int ListTcpWaitMs = 0;

    void reject() override;

    QTreeWidget *ListView1;
    QTreeWidget *TV;
    QLineEdit *txtCardNoBegin, *txtCardNoEnd;
    QPushButton *cmdAdd, *cmdSeleAll, *cmdDelAll, *cmdRead, *cmdStop, *cmdReadFrom, *cmdStopReadFrom, *cmdSave, *cmdCancel, *cmdMessage;
    QLabel *lblTip;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void LoadCaption();
    void BuildDepartTree();
    void ShowIdle();
    bool MayClose();
    QString Text(const QString &key) const;
    QString Shown(const QString &display, const QString &decimal) const;
    void Refuse(const QString &shown);
    void ForgetEntry(QTreeWidgetItem *item);

    QLabel *Label1, *Label2, *Label3, *Label5;
    std::unique_ptr<CardReading> m_reading;
    std::shared_ptr<ControllerExchange> m_listLink;
    bool m_listReading = false;
    // The cards listed, by shown and by hex form.
    QSet<QString> m_listedShown, m_listedHex;
    // Employees this window saved (by number): a later save writes their rows again.
    QSet<QString> m_saved;
};
