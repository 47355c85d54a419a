// The meeting place list: one row per reader of a place on the operator's doors, with find, new,
// change, delete of the ticked readers, export, print and tick all. Its query stays its own, so the
// meeting list it may be opened over keeps its list.
#pragma once

#include "shell/ListWindow.h"

class ACRptEngine;

class frmMeetingAddrAdd final : public ListWindow {
    Q_OBJECT
public:
    explicit frmMeetingAddrAdd(QWidget *parent = nullptr);

    void LoadPlaceList();
    void cmdNew_Click();
    void cmdUpdate_Click();
    void cmdDel_Click();
    void cmdExport_Click();
    void cmdPrint_Click();

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    bool Empty() const;
    void OpenEditor(bool change);

    QString m_sql;
    QVariantList m_params;
    ACRptEngine *ACRptEngine1;
};
