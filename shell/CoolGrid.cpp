#include "shell/CoolGrid.h"

#include "core/TextRules.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>

namespace {
const QString kTicked = QStringLiteral("-1");
constexpr int kDefaultColTwips = 1000;
} // namespace

CoolGrid::CoolGrid(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("CoolGrid"));
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(false);
    SetCols(2);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (col < m_colTwips.size() && TwipsToPixels(m_colTwips[col]) != size)
            m_colTwips[col] = PixelsToTwips(size);
    });
}

double CoolGrid::TwipsPerPixel()
{
    // Read once: a window moved to another screen keeps the widths it was laid out with.
    static const double factor = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
        return 1440.0 / (dpi > 0 ? dpi : 96.0);
    }();
    return factor;
}

int CoolGrid::TwipsToPixels(int twips) { return qRound(twips / TwipsPerPixel()); }
int CoolGrid::PixelsToTwips(int pixels) { return qRound(pixels * TwipsPerPixel()); }

int CoolGrid::Rows() const { return rowCount() + 1; }
int CoolGrid::Cols() const { return columnCount(); }

void CoolGrid::SetRows(int rows)
{
    const int oldData = rowCount();
    const int data = qMax(rows, 1) - 1;
    setRowCount(data);
    for (int r = oldData; r < data; ++r) {
        setRowHeight(r, TwipsToPixels(m_rowHeightTwips));
        for (int c = 0; c < columnCount(); ++c)
            setItem(r, c, makeItem(c, QString()));
    }
}

void CoolGrid::SetCols(int cols)
{
    cols = qMax(cols, 1);
    const int old = columnCount();
    setColumnCount(cols);
    m_colTwips.resize(cols);
    m_colAlign.resize(cols);
    m_colBool.resize(cols);
    for (int c = old; c < cols; ++c) {
        m_colTwips[c] = c == 0 ? 250 : kDefaultColTwips;
        m_colAlign[c] = General;
        m_colBool[c] = c == 1;
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
        for (int r = 0; r < rowCount(); ++r)
            setItem(r, c, makeItem(c, QString()));
        applyColumn(c);
    }
}

QTableWidgetItem *CoolGrid::cell(int row, int col) const
{
    if (col < 0 || col >= columnCount() || row < 0)
        return nullptr;
    if (row == 0)
        return horizontalHeaderItem(col);
    return row - 1 < rowCount() ? item(row - 1, col) : nullptr;
}

QTableWidgetItem *CoolGrid::makeItem(int col, const QString &text) const
{
    auto *it = new QTableWidgetItem;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool editable = m_editable.contains(col);
    if (col < m_colBool.size() && m_colBool[col]) {
        if (editable)
            flags |= Qt::ItemIsUserCheckable;
        it->setFlags(flags);
        it->setCheckState(text == kTicked ? Qt::Checked : Qt::Unchecked);
    } else {
        if (editable)
            flags |= Qt::ItemIsEditable;
        it->setFlags(flags);
        it->setText(text);
        it->setTextAlignment(qtAlignment(col, text));
    }
    if (col == 0)
        it->setBackground(palette().button());
    return it;
}

QString CoolGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem *it = cell(row, col);
    if (!it)
        return QString();
    if (row > 0 && ColBoolean(col))
        return it->checkState() == Qt::Checked ? kTicked : QString();
    return it->text();
}

void CoolGrid::SetTextMatrix(int row, int col, const QString &text)
{
    if (row == 0) {
        if (QTableWidgetItem *h = cell(0, col))
            h->setText(text);
        return;
    }
    if (row < 1 || row > rowCount() || col < 0 || col >= columnCount())
        return;
    setItem(row - 1, col, makeItem(col, text));
}

void CoolGrid::SetFormatString(const QString &format)
{
    const QStringList parts = format.split(QLatin1Char('|'));
    if (parts.size() > columnCount())
        SetCols(parts.size());
    for (int c = 0; c < parts.size(); ++c) {
        QString text = parts[c];
        if (text.startsWith(QLatin1Char('<')))
            m_colAlign[c] = LeftCenter, text.remove(0, 1);
        else if (text.startsWith(QLatin1Char('^')))
            m_colAlign[c] = CenterCenter, text.remove(0, 1);
        else if (text.startsWith(QLatin1Char('>')))
            m_colAlign[c] = RightCenter, text.remove(0, 1);
        horizontalHeaderItem(c)->setText(text);
    }
}

QStringList CoolGrid::HeaderTexts() const
{
    QStringList texts;
    for (int c = 0; c < columnCount(); ++c)
        texts << TextMatrix(0, c);
    return texts;
}

int CoolGrid::ColWidth(int col) const { return col >= 0 && col < m_colTwips.size() ? m_colTwips[col] : 0; }

void CoolGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= columnCount())
        return;
    m_colTwips[col] = qMax(twips, 0);
    setColumnWidth(col, TwipsToPixels(m_colTwips[col]));
}

void CoolGrid::SetRowHeightMin(int twips)
{
    m_rowHeightTwips = qMax(twips, 0);
    verticalHeader()->setDefaultSectionSize(TwipsToPixels(m_rowHeightTwips));
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, TwipsToPixels(m_rowHeightTwips));
}

int CoolGrid::ColAlignment(int col) const { return col >= 0 && col < m_colAlign.size() ? m_colAlign[col] : General; }

void CoolGrid::SetColAlignment(int col, int alignment)
{
    if (col < 0 || col >= columnCount() || alignment < LeftTop || alignment > General)
        return;
    m_colAlign[col] = alignment;
    applyColumn(col);
}

void CoolGrid::SetColBoolean(int col, bool boolean)
{
    if (col < 0 || col >= columnCount() || m_colBool[col] == boolean)
        return;
    QStringList texts;
    for (int r = 1; r <= rowCount(); ++r)
        texts << TextMatrix(r, col);
    m_colBool[col] = boolean;
    for (int r = 1; r <= rowCount(); ++r)
        setItem(r - 1, col, makeItem(col, texts[r - 1]));
}

bool CoolGrid::ColBoolean(int col) const { return col >= 0 && col < m_colBool.size() && m_colBool[col]; }

void CoolGrid::SetEditableCols(const QVector<int> &cols)
{
    m_editable = cols;
    for (int c = 0; c < columnCount(); ++c)
        applyColumn(c);
}

int CoolGrid::Row() const { return currentRow() < 0 ? 0 : currentRow() + 1; }

void CoolGrid::SetRow(int row)
{
    if (row >= 1 && row <= rowCount())
        setCurrentCell(row - 1, qMax(currentColumn(), 0));
}

int CoolGrid::Col() const { return currentColumn(); }

void CoolGrid::ClearRows() { setRowCount(0); }

void CoolGrid::LoadRecordset(const Recordset &rs)
{
    const QVector<QVector<QVariant>> rows = rs.Rows();
    if (rs.FieldCount() + 1 > columnCount())
        SetCols(rs.FieldCount() + 1);
    setUpdatesEnabled(false);
    setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        setRowHeight(r, TwipsToPixels(m_rowHeightTwips));
        setItem(r, 0, makeItem(0, QString()));
        for (int c = 1; c < columnCount(); ++c) {
            const QString text = c - 1 < rows[r].size() ? ValueToText(rows[r][c - 1]) : QString();
            setItem(r, c, makeItem(c, text));
        }
    }
    setUpdatesEnabled(true);
}

bool CoolGrid::IsTicked(int row) const { return TextMatrix(row, 1) == kTicked; }

void CoolGrid::SetTicked(int row, bool ticked) { SetTextMatrix(row, 1, ticked ? kTicked : QString()); }

QVector<int> CoolGrid::TickedRows() const
{
    QVector<int> rows;
    for (int r = 1; r <= rowCount(); ++r)
        if (IsTicked(r))
            rows << r;
    return rows;
}

void CoolGrid::TickAll(bool ticked)
{
    for (int r = 1; r <= rowCount(); ++r)
        SetTicked(r, ticked);
}

void CoolGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentCell(index.row(), index.column());
        emit popupRequested(event->globalPosition().toPoint());
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void CoolGrid::applyColumn(int col)
{
    setColumnWidth(col, TwipsToPixels(m_colTwips[col]));
    if (QTableWidgetItem *h = horizontalHeaderItem(col))
        h->setTextAlignment(Qt::AlignCenter);
    for (int r = 0; r < rowCount(); ++r) {
        const QString text = TextMatrix(r + 1, col);
        setItem(r, col, makeItem(col, text));
    }
}

Qt::Alignment CoolGrid::qtAlignment(int col, const QString &text) const
{
    const int a = ColAlignment(col);
    Qt::Alignment vertical = Qt::AlignVCenter;
    if (a == LeftTop || a == CenterTop || a == RightTop)
        vertical = Qt::AlignTop;
    else if (a == LeftBottom || a == CenterBottom || a == RightBottom)
        vertical = Qt::AlignBottom;
    if (a == General) {
        bool number = false;
        text.toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    if (a <= LeftBottom)
        return Qt::AlignLeft | vertical;
    if (a <= CenterBottom)
        return Qt::AlignHCenter | vertical;
    return Qt::AlignRight | vertical;
}
