// A list window whose list query carries bound values (the record reports): the list loads a page
// at a time with its count in the status bar, and prints through the report engine from the same
// query and values.
#pragma once

#include "shell/ListWindow.h"

#include <QVariantList>

class ACRptEngine;

class BoundListWindow : public ListWindow {
    Q_OBJECT
public:
    BoundListWindow(const QString &section, int functionId, QWidget *parent = nullptr);

    // Loads gListSql with the values of the last SetList.
    void LoadData() override;

protected:
    void SetList(const QString &sql, const QVariantList &params);
    // Previews the list with the template Reports/<language>/<dataSet>.apt, data set `dataSet`.
    void PrintList(const QString &dataSet);
    // After a load with rows.
    virtual void Loaded() {}

    QVariantList m_params;
    ACRptEngine *ACRptEngine1;
};
