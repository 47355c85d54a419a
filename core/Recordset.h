// A client-side snapshot of a query's rows, read by field name (case-insensitive) or position,
// with row moves, and with added, changed and deleted rows written back through the table's key
// when the query reads one table. A recordset whose query failed is closed: any use of it raises
// RuntimeError (ErrNo::ObjectClosed), which the calling handler catches and reports.
#pragma once

#include "core/RuntimeError.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class Recordset {
public:
    Recordset(); // closed

    // Snapshot of an executed query on the given connection; `sql` is kept to find the table.
    static Recordset FromQuery(QSqlQuery &query, const QString &connectionName, const QString &sql);
    // An open recordset without rows (statements that return none, such as DROP TABLE).
    static Recordset Empty();

    bool IsOpen() const;
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;
    int FieldCount() const;
    QString FieldName(int index) const;
    QStringList FieldNames() const;
    int FieldIndex(const QString &name) const; // -1 when there is none
    int AbsolutePosition() const;              // 0-based index of the current row

    QVariant Value(const QString &name) const;
    QVariant Value(int index) const;
    // The value as text: null gives "", dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss".
    QString Text(const QString &name) const;
    QString Text(int index) const;
    bool IsNull(const QString &name) const;

    void SetValue(const QString &name, const QVariant &value);
    void SetValue(int index, const QVariant &value);

    // Moving off a changed row writes it back first.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    void AddNew();
    void Update();       // writes the added or changed current row
    void CancelUpdate(); // drops unsaved changes of the current row
    void Delete();       // deletes the current row; it stays current until the next move
    void Close();

    // Every row's values, for grids and reports (deleted rows left out).
    QVector<QVector<QVariant>> Rows() const;
    QString Table() const;

private:
    struct Data;
    std::shared_ptr<Data> d;
    void requireOpen() const;
    void requireCurrent() const;
    int resolve(const QString &name) const;
    void checkIndex(int index) const;
    void flushPending();
    void step(int direction);
};
