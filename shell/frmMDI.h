// The main window: the navigation tree, the menu bar shaped by feature switches and rights, the
// guide panel, one feature window at a time in the MDI area, and the status bar list windows use.
#pragma once

#include "shell/WindowClosing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class frmMDI : public QMainWindow {
    Q_OBJECT
public:
    frmMDI();
    ~frmMDI() override;

    // The loaded main window, or nullptr.
    static frmMDI *Instance();

    // The load order: LoadMenu, SetMenu, BuildTV, LoadCaption (run by the constructor).
    void LoadMenu();
    void SetMenu();
    void BuildTV();
    void LoadCaption();

    // The opener: closes the children, tests the open right, sets up and shows, then logs.
    void tvNavigation_NodeClick(QTreeWidgetItem *node);
    // Finds the node by key and hands it to the opener; false when the tree has no such node.
    bool OpenNode(const QString &key);
    QTreeWidgetItem *FindNode(const QString &key) const;

    void CloseAllChildren();
    QWidget *ActiveChild() const;
    QMdiArea *MdiArea() const { return m_mdi; }
    QAction *MenuItem(const QString &name) const { return m_items.value(name); }

    // The shared file dialog: a title, initial folder, default extension, filter and proposed
    // name; gives the chosen name, or "" when the operator cancelled.
    QString dsCmDlg(bool save, const QString &title, const QString &folder, const QString &defaultExt, const QString &filter,
                    const QString &proposedName = QString());

    // Asks "ExitAsk"; on Yes closes the children, runs the exit sequence and unloads the window.
    // With `restarting` the program goes on afterwards. False when the operator said No, when a
    // window kept itself open, and while windows still end their work: the unloading then ends
    // by itself once they have closed (a restart goes on with the start-up road).
    bool Unload(bool restarting = false);
    // How long an unloading waits for windows to end their work before it gives up (30 s; 0
    // puts that back). A test's seam.
    static void SetUnloadWaitMs(int ms);

    // Re-reads the company texts into the title, icon, background, telephone and contact.
    void ApplyCompanyInfo();
    // The same with another background picture than the stored one.
    void ApplyCompanyInfo(const QString &backgroundPicture);

    // Menu commands that open their window or act themselves.
    void mnuSetCardProtocol_Click();
    void mnuSQLConnect_Click();
    void mnuSysSetting_Click();
    void opendoorpassword_Click();
    void mnuViewLog_Click();
    void mnuTime_Click();
    void mnuWorkData_Click();
    void mnuUpdatePassword_Click();
    void mnuRestData_Click();
    void mnuReLogin_Click();
    void mnuBackUp_Click();
    void mnuCompressData_Click();
    void mnuLockSys_Click();
    void mnuAbout_Click();
    void mnuManageUser_Click();
    void mnuHileTool_Click();
    void mnuDirection_Click();
    void mnuHelp_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct MenuDef;
    static const MenuDef *MenuTable(int *count);
    void BuildMenuBar();
    void BuildGuidePanel();
    void BuildStatusBar();
    QMenu *MenuOf(const QString &name) const { return m_menus.value(name); }
    void RunMenuItem(const QString &name);
    // Log (unless `log` is false), close the children, then open `window` as the function's
    // mode; a right the operator lacks is refused first. False when refused or not opened.
    // `beforeLoad` sets the shared state the window reads while it loads.
    bool OpenDirect(int id, bool log, const std::function<void(QWidget *)> &setUp = {},
                    const std::function<void()> &beforeLoad = {});
    bool ShowWindow(QWidget *window, int mode);
    // The guide panel, while the operator has it on, takes what room the work window leaves of
    // its size hint: it narrows, then steps aside, before the work window is squeezed.
    void FitGuidePanel();
    bool TestOpenRight(int id);
    // Asks every work window and the windows beside the main window to close for its unloading;
    // Pending while one still ends its work, Refused (with its name in `kept`) when one kept
    // itself open.
    CloseStep CloseWindowsForUnload(QString *kept);
    // The windows left open, or ending their work too long: the unloading ends, the program goes
    // on and says which window kept it.
    void CancelUnload(const QString &kept);
    // Every window has closed: the exit sequence runs and the main window lets go of the status
    // bar and of being the program's main window.
    void FinishUnload();
    void LogMenu(const QString &name);
    // The same for a command that rewrites the database files: the row waits only a short while
    // for another process's lock; false, said to the operator, when it could not be written.
    // Another failure of the row is said only when `sayLogFailure`.
    bool LogRewriteMenu(const QString &name, bool sayLogFailure = true);

    void BackUp(bool server);
    void RestDataBase(bool server);
    void CompressData(bool server);

    QTreeWidget *m_tree = nullptr;
    QMdiArea *m_mdi = nullptr;
    QWidget *m_guide = nullptr;
    QLabel *m_linkTel = nullptr;
    QLabel *m_contact = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QString> m_itemCaptionKeys;
    bool m_unloading = false;
    bool m_unloaded = false;
    bool m_unloadBusy = false;  // while the windows are asked to close or the exit sequence runs
    bool m_restarting = false;
    // While windows end their work the unloading looks again from the event loop; never waits in
    // place, as the work it would wait for may lie beneath it on the stack.
    QTimer *m_unloadStep = nullptr;
    QElapsedTimer m_unloadClock;
};
