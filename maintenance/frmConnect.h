// The PostgreSQL server connection: server, login and mode, a test, the creation or the
// initialisation of the database, and OK, which stores a connection that works and restarts.
#pragma once

#include "core/DatabaseFiles.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmConnect final : public QDialog {
    Q_OBJECT
public:
    // Opened from the main window's menu, or from the chooser of the start-up road.
    enum class Road { Menu, Startup };

    explicit frmConnect(QWidget *parent = nullptr) : frmConnect(Road::Menu, parent) {}
    explicit frmConnect(Road road, QWidget *parent = nullptr);

    void cmdComputerName_Click();
    void cmdTest_Click();
    void cmdOK_Click();
    void cmdSQL2005DBCreate_Click();
    // Builds the server database anew from our schema, over the typed login; asks first when it
    // exists. True when it was built.
    bool Start();
    // Whether OK stored the settings.
    bool Stored() const { return m_stored; }

private:
    void Build();
    void LoadCaption();
    void FollowMode();
    QString Mode() const;
    ServerLogin TypedLogin() const;
    void StoreSettings();
    void Status(const QString &text);

    Road m_road;
    bool m_stored = false;
    QLineEdit *txtServer, *txtUser, *txtPassword;
    QRadioButton *rdSQL, *rdWindow;
    QCheckBox *chkDataBase;
    QPushButton *cmdComputerName, *cmdTest, *cmdOK, *cmdCancel, *cmdSQL2005DBCreate;
    QLabel *lblSQLInfo, *lblServerName, *lblMode, *lblSQLUser, *lblSQLPwd, *Label1;
};
