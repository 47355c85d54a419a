// The controller picker of the card-reading windows: a double click on a controller writes its id,
// serial, connection type, port and address into the open window named by CallerName (as that
// window's properties MacId, MacSn, ConnType, MacPort, MacIp) and closes the picker. A controller
// that cannot read cards is refused: the window's five properties are emptied, the picker stays
// open, and Refused tells the caller so until a later choice succeeds.
#pragma once

#include "core/Recordset.h"

#include <QDialog>
#include <QString>

class CoolGrid;

class frmMacSelect : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CallerName MEMBER CallerName)
    Q_PROPERTY(bool Refused READ Refused)
public:
    explicit frmMacSelect(QWidget *parent = nullptr);

    QString CallerName;

    Q_INVOKABLE void LoadData();
    // The choice of data row `row` (1-based), as a double click on it.
    void ChooseRow(int row);
    // The last choice was refused (the window holds no controller).
    bool Refused() const { return m_refused; }

protected:
    void done(int result) override;

private:
    void FormatGrid();
    QString Text(const QString &key) const;
    void Refuse(QWidget *target, const QString &key);

    CoolGrid *CoolGrid_ = nullptr;
    Recordset m_data;
    bool m_refused = false;
};
