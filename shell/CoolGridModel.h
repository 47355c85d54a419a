// The data behind CoolGrid: header texts and column layout, the rows in a compact store, a tick
// flag per row for the tick column 1, and, while a list loads, the source its further rows come
// from. Rows are numbered from 0 here (data rows only); CoolGrid adds the header row.
#pragma once

#include "shell/GridRowStore.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <memory>
#include <vector>

// Where the rows of a loading list come from, page by page.
class GridRowSource {
public:
    virtual ~GridRowSource() = default;
    // Appends up to `rows` rows (cells from grid column 0 on) to `store`; false once none is left.
    virtual bool Fetch(GridRowStore &store, int rows) = 0;
    // How many rows the source will give in all, once that is known.
    virtual void Expect(qint64 /*rows*/) {}
};

class CoolGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CoolGridModel(QObject *parent = nullptr);
    ~CoolGridModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Columns and their layout. Alignment codes as CoolGrid names them.
    void SetColumns(int cols);
    QString HeaderText(int col) const;
    void SetHeaderText(int col, const QString &text);
    int Alignment(int col) const;
    void SetAlignment(int col, int alignment);
    bool Boolean(int col) const;
    void SetBoolean(int col, bool boolean);
    void SetEditable(const QVector<int> &cols);
    bool Editable(int col) const;
    // Equal neighbouring cells of a merged data column show as one: the text stands in the first
    // cell of each run of equal texts, the cells below it show empty.
    void SetMergeCells(int col, bool merge);
    bool MergeCells(int col) const { return m_merge.value(col, false); }
    void SetFixedColumnColor(const QColor &color) { m_fixedColor = color; }

    // Data rows. Reading or writing a row that is not fetched yet fetches up to it first.
    void SetRows(int rows);
    QString Text(int row, int col);
    QStringList RowTexts(int row);
    void SetText(int row, int col, const QString &text);
    // Appends data rows after the last (cells from column `firstCol` on, the ones before it
    // empty), all in one insertion: a view lays itself out once for them, not once a row and a cell.
    void AppendRows(const QList<QStringList> &rows, int firstCol = 0);
    bool Ticked(int row) const;
    void SetTicked(int row, bool ticked);
    void TickAll(bool ticked);
    QVector<int> TickedRows() const; // 0-based
    // Reorders every row (ticks with them) by the texts of `col`: numbers as numbers, numbers
    // before texts, equal rows keeping their order.
    void Sort(int col, bool ascending);

    // Starts a load from `source`: fetches up to `firstRows` rows at once; the rest come in the
    // background (or as they are read). Gives whether rows are still to come.
    bool Load(std::unique_ptr<GridRowSource> source, int firstRows);
    // The row count the source will give (known from a count): the list shows that many rows.
    void SetExpectedRows(int rows);
    bool Loading() const { return bool(m_source); }
    int FetchedRows() const { return m_store.Count(); }
    // Reads rows until row `row` is there (or the source ends).
    void FetchUpTo(int row);
    void FetchAll();
    std::size_t Bytes() const { return m_store.Bytes() + m_ticks.capacity(); }

signals:
    void loadFinished();
    // The operator changed a cell (0-based row).
    void cellEdited(int row, int col);

private:
    void FetchPage(int rows);
    void EndLoad();
    void FetchInBackground();
    void RowsArrived(int from);
    Qt::Alignment QtAlignment(int col, const QString &text) const;

    GridRowStore m_store;
    std::vector<unsigned char> m_ticks; // one per row shown
    int m_rows = 0;                     // rows shown (>= fetched while a load runs)
    QStringList m_headers;
    QVector<int> m_align;
    QVector<bool> m_bool;
    QVector<bool> m_merge;
    QVector<int> m_editable{1};
    QColor m_fixedColor;
    std::unique_ptr<GridRowSource> m_source;
    QTimer m_background;
};
