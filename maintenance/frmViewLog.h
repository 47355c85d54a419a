// The operation log of a range of days: listed newest first, ticked entries deleted (the deletion
// itself logged), printed and exported.
#pragma once

#include "shell/ListWindow.h"

#include <QVariantList>

class ACRptEngine;
class QDateEdit;
class QFrame;

class frmViewLog final : public ListWindow {
    Q_OBJECT
public:
    explicit frmViewLog(QWidget *parent = nullptr);

    void LoadData() override;

public slots:
    void cmdFind_Click();
    void cmdClear_Click();
    void cmdExport_Click();
    void cmdPrint_Click();

protected:
    void FormatGrid() override;

private:
    QString m_sql;          // the last query of this window, with
    QVariantList m_params;  // the values of its marks
    ACRptEngine *ACRptEngine1;
    QFrame *Frame1;
    QDateEdit *dtpBegin, *dtpEnd;
};
