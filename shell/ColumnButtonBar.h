// A strip below a grid that keeps a stack of buttons under each chosen grid column: the buttons take
// the column's left edge and width and follow it when columns are resized or the grid scrolls.
#pragma once

#include <QList>
#include <QVector>
#include <QWidget>

class QAbstractButton;
class QTableView;

class ColumnButtonBar : public QWidget {
    Q_OBJECT
public:
    ColumnButtonBar(QTableView *grid, QWidget *parent = nullptr);

    // Puts `buttons`, top to bottom, under grid column `col`; the bar takes them over.
    void AddColumn(int col, const QList<QAbstractButton *> &buttons);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Place();
    int ButtonHeight() const;
    int StackSize() const;

    struct Column {
        int col;
        QList<QAbstractButton *> buttons;
    };
    QTableView *m_grid;
    QVector<Column> m_columns;
};
