// Areas of doors: a tree of every area, adding one under the selected area (or the root while
// there is none), renaming and deleting (not the root, nor an area with sub-areas).
#pragma once

#include <QDialog>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QTreeWidget;

// Asks for the name of a new area (Mode "new", under LayerId) or the new name of area LayerId.
class frmLayerAdd final : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(QString LayerId MEMBER LayerId)
public:
    explicit frmLayerAdd(QWidget *parent = nullptr);

    QString Mode;
    QString LayerId;

    Q_INVOKABLE void cmdSave_Click();
    QLineEdit *NameBox() const { return txtLayerName; }

protected:
    void done(int result) override;

private:
    QLabel *LayerName;
    QLineEdit *txtLayerName;
    QPushButton *cmdSave, *cmdClose;
};

class frmLayerMain final : public QWidget {
    Q_OBJECT
public:
    explicit frmLayerMain(QWidget *parent = nullptr);

    Q_INVOKABLE void cmdAdd_Click();
    Q_INVOKABLE void cmdUpdate_Click();
    Q_INVOKABLE void cmdDelete_Click();
    Q_INVOKABLE void BuildAreaTree();

private:
    QString Text(const QString &key) const;
    bool Allowed(int action);
    // Shows the dialog for `mode` over the selected area, then rebuilds the tree.
    void RunDialog(const QString &mode, const QString &layerId, const QString &name);

    QToolBar *ToolBarFrm;
    QTreeWidget *TV;
};
