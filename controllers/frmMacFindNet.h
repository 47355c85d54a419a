// The network search: broadcasts "49" (with the communication password when it is in use), lists
// every controller that answers once by serial, adds the list to the register, changes a found
// controller's address settings ("4A") and sends the communication password ("47").
#pragma once

#include "controllers/ControllerWindows.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class SearchSocket;

class frmMacFindNet : public QDialog {
    Q_OBJECT
public:
    explicit frmMacFindNet(QWidget *parent = nullptr);
    ~frmMacFindNet() override;

    // Handed back by the address dialog.
    QString MacSn, MacIp, MacWG, MacZW;
    qint32 MacPort = 0;

    QTreeWidget *ListView1;
    QLabel *Label1, *Label2, *lbMacCount;
    QPushButton *cmdFind, *cmdAddMac, *cmdModiy, *cmdMacPwd, *cmdExit;

    bool OpenUdp(const QString &host, int port);
    bool IpFindDervice(const QString &host, int port, const QString &frame);

    void cmdFind_Click();
    void cmdAddMac_Click();
    void cmdModiy_Click();
    void cmdMacPwd_Click();

    // What the window waits for: 0 nothing yet, 1 search replies, 2 the reply to a change command.
    int WaitMode() const { return m_waitMode; }
    QString CommandText() const { return m_commandText; }
    QString FrameText() const { return m_frameText; }
    // Milliseconds of one search pass (1000) and of a change command's wait (2000).
    static constexpr int kPassMs = 1000;
    static constexpr int kChangeWaitMs = 2000;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void InitListColumns();
    void LoadCaption();
    void OnDatagram(const QString &hex);
    bool IsSnListed(const QString &sn) const;
    void SortByColumn(int column);
    // Processes events for `ms` milliseconds, or until a reply is held when `untilReply`.
    void Wait(int ms, bool untilReply);
    // Adds one found controller; false when its database writes were refused.
    bool AddFoundControllers(const QString &id, const QString &serial, const QString &ip, const QString &port);
    QString Text(const QString &key) const;

    SearchSocket *m_socket;
    CloseDeferral m_deferral{this};
    QString m_replyHex, m_commandText, m_frameText;
    int m_waitMode = 0;
    QElapsedTimer m_waitStart;
    bool m_descending = true;
};

// The masked prompt of the search's communication password.
class frmPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    frmPasswordPrompt(const QString &prompt, const QString &title, const QString &answer, QWidget *parent = nullptr);
    QString Answer() const;
};
