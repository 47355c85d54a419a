// A list window whose list query carries bound values, kept for the lists that still derive from
// it: the shared list load with its values (ListWindow::LoadDataWith), and printing the same query
// and values with progress and Stop.
#pragma once

#include "shell/ListWindow.h"

#include <QVariantList>

class ACRptEngine;

class BoundListWindow : public ListWindow {
    Q_OBJECT
public:
    BoundListWindow(const QString &section, int functionId, QWidget *parent = nullptr);

    // Loads the query and values of the last SetList (gListSql until the first SetList).
    void LoadData() override;

protected:
    void SetList(const QString &sql, const QVariantList &params);
    // Previews the list with the template Reports/<language>/<dataSet>.apt, data set `dataSet`.
    void PrintList(const QString &dataSet);
    // After a load with rows.
    virtual void Loaded() {}

    QVariantList m_params;
    // The window's own query: gListSql is shared by every open list, so another list's load must
    // not change what this one reloads or prints.
    QString m_sql;
    ACRptEngine *ACRptEngine1;
};
