// The personnel lookup lists (education, nation, province): one list window showing the list of
// its kind, with add, rename, delete of ticked entries, export, and tick all / none.
#pragma once

#include "shell/ListWindow.h"

#include <QString>

// What a list kind decides: table, columns, the function whose rights apply, and the digit that
// ends its language keys.
struct FileRelationKind {
    const char *listKind; // "EduBackGround", "Nation" or "ProvinceBackground"
    const char *table;
    const char *idColumn;
    const char *nameColumn;
    int functionId;
    int keyDigit;

    // nullptr for a text that names no kind.
    static const FileRelationKind *Of(const QString &listKind);
};

class frmFileRelation : public ListWindow {
    Q_OBJECT
    Q_PROPERTY(QString ListKind READ ListKind WRITE SetListKind)
    Q_PROPERTY(int FunctionId READ KindFunctionId)
public:
    explicit frmFileRelation(QWidget *parent = nullptr);

    QString ListKind() const { return m_listKind; }
    void SetListKind(const QString &kind);
    int KindFunctionId() const;

    Q_INVOKABLE void cmdAdd_Click();
    Q_INVOKABLE void cmdUpdate_Click();
    Q_INVOKABLE void cmdDel_Click();
    Q_INVOKABLE void cmdExcel_Click();

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;
    void showEvent(QShowEvent *event) override;

private:
    QString KindText(const QString &prefix) const; // e.g. "Add" -> text of "Add2" for nations
    bool TestRight(int position) const;
    void Reload();
    bool HasRows() const;

    QString m_listKind;
    bool m_loaded = false;
};
