#include "shell/CoolGrid.h"

#include "core/TextRules.h"
#include "shell/CoolGridHeader.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>
#include <climits>

namespace {

constexpr int kDefaultColTwips = 1000;

// Runs `changed` whenever the watched widget changes size.
class ResizeWatch : public QObject {
public:
    ResizeWatch(QWidget *watched, std::function<void()> changed) : QObject(watched), m_changed(std::move(changed))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};

// The widths a list shows its columns at: each column as wide as its header and the widest cell of
// the rows on screen (never wider than the list), and as wide as the window set it while the list
// has room for that; when it has not, the window's widths give way first, so that every column
// still shows. A column the window hid (hidden, or no width and no header) keeps its width (-1).
QVector<int> FittedWidths(const CoolGrid *grid, const QStyleOptionViewItem &option)
{
    const CoolGridModel *model = grid->Model();
    const int room = grid->viewport()->width();
    const int rowHeight = qMax(1, grid->verticalHeader()->defaultSectionSize());
    const int first = qMax(0, grid->rowAt(0));
    const int last = qMin(model->rowCount(), first + grid->viewport()->height() / rowHeight + 1);
    const int gridLine = grid->showGrid() ? 1 : 0;
    QVector<int> needed(grid->Cols(), -1), wanted(grid->Cols(), -1);
    int neededSum = 0, wantedSum = 0;
    const QVector<int> headers = grid->HeaderTextWidths();
    for (int c = 0; c < grid->Cols(); ++c) {
        const int set = CoolGrid::TwipsToPixels(grid->ColWidth(c));
        const int header = headers.value(c);
        if (grid->isColumnHidden(c) || qMax(set, header) == 0)
            continue;
        int content = 0;
        if (!model->Boolean(c))
            for (int r = first; r < last; ++r) {
                const QModelIndex index = model->index(r, c);
                if (!index.data(Qt::DisplayRole).toString().isEmpty())
                    content = qMax(content, grid->itemDelegateForIndex(index)->sizeHint(option, index).width() + gridLine);
            }
        // A column without a header text (the row-header column) keeps what it was set; a tick
        // column needs its header and a tick box.
        if (header == 0)
            needed[c] = set;
        else if (model->Boolean(c))
            needed[c] = qMax(header, grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid) + 8);
        else
            needed[c] = qMax(header, qMin(content, room));
        wanted[c] = qMax(needed[c], set);
        neededSum += needed[c];
        wantedSum += wanted[c];
    }
    // A list that wraps its texts shows a long one on more lines, not past its right edge: the
    // columns whose texts ask for more than the room left give way, the last first, down to their
    // headers (a row then grows to hold its text).
    if (grid->wordWrap() && neededSum > room) {
        for (int c = grid->Cols() - 1; c >= 0 && neededSum > room; --c) {
            const int header = headers.value(c);
            if (needed[c] <= header || model->Boolean(c) || header == 0)
                continue;
            const int cut = qMin(neededSum - room, needed[c] - header);
            needed[c] -= cut;
            neededSum -= cut;
        }
    }
    if (wantedSum <= room || neededSum >= room)
        return wantedSum <= room ? wanted : needed;
    // Share the room left over what every column needs by what each was set beyond it.
    const double share = double(room - neededSum) / double(wantedSum - neededSum);
    QVector<int> widths = needed;
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] >= 0)
            widths[c] += int((wanted[c] - needed[c]) * share);
    return widths;
}

// The rows of a recordset, handed to the grid once.
class RecordsetRows : public GridRowSource {
public:
    explicit RecordsetRows(const Recordset &rs) : m_rows(rs.Rows()) {}
    bool Fetch(GridRowStore &store, int rows) override
    {
        for (; rows > 0 && m_next < m_rows.size(); --rows, ++m_next) {
            store.BeginRow();
            store.AddCell(QString());
            for (const QVariant &v : std::as_const(m_rows[m_next]))
                store.AddCell(ValueToText(v));
            store.EndRow();
        }
        return m_next < m_rows.size();
    }

private:
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_next = 0;
};

} // namespace

CoolGrid::CoolGrid(QWidget *parent)
    : QTableView(parent), m_model(new CoolGridModel(this)), m_header(new CoolGridHeader(this))
{
    setObjectName(QStringLiteral("CoolGrid"));
    setHorizontalHeader(m_header);
    setModel(m_model);
    m_model->SetFixedColumnColor(palette().button().color());
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(TwipsToPixels(m_rowHeightTwips));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(false);
    setWordWrap(false);
    SetCols(2);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // The operator's own resizing is kept in twips; widths set by the program stay as set.
        if (!m_applyingWidth && col < m_colTwips.size() && TwipsToPixels(m_colTwips[col]) != size)
            m_colTwips[col] = PixelsToTwips(size);
    });
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Horizontal)
            ApplyWidths(first, last);
    });
    connect(m_model, &CoolGridModel::cellEdited, this, &CoolGrid::cellChanged);
    connect(m_model, &CoolGridModel::loadFinished, this, &CoolGrid::loadFinished);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &i) { emit cellClicked(i.row(), i.column()); });
    // Columns follow the rows of the first screen once a change has settled: one pass for a load,
    // however many rows or cells it touched.
    auto *fit = new QTimer(this);
    fit->setObjectName(QStringLiteral("columnFit"));
    fit->setSingleShot(true);
    fit->setInterval(0);
    connect(fit, &QTimer::timeout, this, [this] {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QVector<int> widths = FittedWidths(this, option);
        m_applyingWidth = true;
        for (int c = 0; c < widths.size(); ++c)
            if (widths[c] >= 0 && widths[c] != columnWidth(c))
                setColumnWidth(c, widths[c]);
        m_applyingWidth = false;
    });
    auto refit = [fit] { fit->start(); };
    connect(m_model, &QAbstractItemModel::modelReset, fit, refit);
    connect(m_model, &QAbstractItemModel::rowsInserted, fit, refit);
    connect(m_model, &QAbstractItemModel::dataChanged, fit, refit);
    connect(m_model, &QAbstractItemModel::layoutChanged, fit, refit);
    new ResizeWatch(viewport(), refit);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit cellDoubleClicked(i.row(), i.column()); });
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

int CoolGrid::Rows() const { return m_model->rowCount() + m_fixedRows; }
int CoolGrid::Cols() const { return m_model->columnCount(); }

void CoolGrid::SetRows(int rows) { m_model->SetRows(qMax(rows, m_fixedRows) - m_fixedRows); }

int CoolGrid::FixedRows() const { return m_fixedRows; }

void CoolGrid::SetFixedRows(int rows)
{
    rows = qBound(1, rows, 2);
    if (rows == m_fixedRows)
        return;
    const int data = m_model->rowCount();
    m_fixedRows = rows;
    m_header->SetFixedRows(rows);
    if (rows == 1)
        m_header->ClearSecondRow();
    updateGeometries();
    m_model->SetRows(data);
}

// A merge changes which header cells a column shares, and so the width its header needs.
void CoolGrid::SetMergeRow(int row, bool merge)
{
    m_header->SetMergeRow(row, merge);
    ApplyWidths();
}

void CoolGrid::SetMergeCol(int col, bool merge)
{
    m_header->SetMergeCol(col, merge);
    ApplyWidths();
}
void CoolGrid::SetMergeCells(int col, bool merge) { m_model->SetMergeCells(col, merge); }

void CoolGrid::SetSortable(bool sortable)
{
    m_header->setSectionsClickable(sortable);
    m_header->setSortIndicatorShown(sortable);
    disconnect(m_header, &QHeaderView::sectionClicked, this, nullptr);
    if (!sortable)
        return;
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int col) {
        // The first click sorts ascending, each further click on the same header reverses (the
        // header's own indicator has already moved when this runs, so the last sort is kept here).
        const QVariant last = m_header->property("sortedColumn");
        const bool again = last.isValid() && last.toInt() == col;
        Sort(col, again && m_header->property("sortedAscending").toBool() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
}

void CoolGrid::Sort(int col, Qt::SortOrder order)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->Sort(col, order == Qt::AscendingOrder);
    m_header->setSortIndicator(col, order);
    m_header->setProperty("sortedColumn", col);
    m_header->setProperty("sortedAscending", order == Qt::AscendingOrder);
}

void CoolGrid::SetCols(int cols)
{
    cols = qMax(cols, 1);
    const int old = m_colTwips.size();
    m_model->SetColumns(cols);
    m_colTwips.resize(cols);
    for (int c = old; c < cols; ++c)
        m_colTwips[c] = c == 0 ? 250 : kDefaultColTwips;
    ApplyWidths(old, cols - 1);
}

QString CoolGrid::TextMatrix(int row, int col) const
{
    if (row == 0)
        return m_model->HeaderText(col);
    if (row < m_fixedRows)
        return col >= 0 && col < Cols() ? m_header->SecondRowText(col) : QString();
    return m_model->Text(row - m_fixedRows, col);
}

void CoolGrid::SetTextMatrix(int row, int col, const QString &text)
{
    if (row == 0)
        m_model->SetHeaderText(col, text);
    else if (row < m_fixedRows) {
        m_header->SetSecondRowText(col, text);
        ApplyWidths();  // a run of equal texts may have begun or ended here
    } else
        m_model->SetText(row - m_fixedRows, col, text);
}

void CoolGrid::AddRows(const QList<QStringList> &rows, int firstCol) { m_model->AppendRows(rows, firstCol); }

QStringList CoolGrid::RowTexts(int row) const
{
    if (row < m_fixedRows) {
        QStringList texts;
        for (int c = 0; c < Cols(); ++c)
            texts << TextMatrix(row, c);
        return texts;
    }
    return m_model->RowTexts(row - m_fixedRows);
}

void CoolGrid::SetFormatString(const QString &format)
{
    const QStringList parts = format.split(QLatin1Char('|'));
    if (parts.size() > Cols())
        SetCols(int(parts.size()));
    for (int c = 0; c < parts.size(); ++c) {
        QString text = parts[c];
        if (text.startsWith(QLatin1Char('<')))
            m_model->SetAlignment(c, LeftCenter), text.remove(0, 1);
        else if (text.startsWith(QLatin1Char('^')))
            m_model->SetAlignment(c, CenterCenter), text.remove(0, 1);
        else if (text.startsWith(QLatin1Char('>')))
            m_model->SetAlignment(c, RightCenter), text.remove(0, 1);
        m_model->SetHeaderText(c, text);
    }
}

QStringList CoolGrid::HeaderTexts() const
{
    QStringList texts;
    for (int c = 0; c < Cols(); ++c)
        texts << TextMatrix(0, c);
    return texts;
}

int CoolGrid::ColWidth(int col) const { return col >= 0 && col < m_colTwips.size() ? m_colTwips[col] : 0; }

void CoolGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    m_colTwips[col] = qMax(twips, 0);
    ApplyWidth(col);
}

QVector<int> CoolGrid::HeaderTextWidths() const { return m_header->ColumnTextWidths(); }

void CoolGrid::ApplyWidths(int first, int last)
{
    // The header's cells are laid out once for all the columns.
    const QVector<int> headers = HeaderTextWidths();
    last = last < 0 ? int(m_colTwips.size()) - 1 : qMin(last, int(m_colTwips.size()) - 1);
    for (int c = qMax(first, 0); c <= last; ++c)
        ApplyWidth(c, headers.value(c));
}

void CoolGrid::ApplyWidth(int col) { ApplyWidth(col, HeaderTextWidths().value(col)); }

void CoolGrid::ApplyWidth(int col, int headerWidth)
{
    if (col < 0 || col >= m_colTwips.size())
        return;
    m_applyingWidth = true;
    setColumnWidth(col, qMax(TwipsToPixels(m_colTwips[col]), headerWidth));
    m_applyingWidth = false;
    // A width set while the list has no rows to load is fitted too.
    if (auto *fit = findChild<QTimer *>(QStringLiteral("columnFit"), Qt::FindDirectChildrenOnly))
        fit->start();
}

void CoolGrid::SetRowHeightMin(int twips)
{
    m_rowHeightTwips = qMax(twips, 0);
    verticalHeader()->setDefaultSectionSize(TwipsToPixels(m_rowHeightTwips));
}

int CoolGrid::ColAlignment(int col) const { return m_model->Alignment(col); }

void CoolGrid::SetColAlignment(int col, int alignment)
{
    if (col < 0 || col >= Cols() || alignment < LeftTop || alignment > General)
        return;
    m_model->SetAlignment(col, alignment);
}

void CoolGrid::SetColBoolean(int col, bool boolean) { m_model->SetBoolean(col, boolean); }
bool CoolGrid::ColBoolean(int col) const { return m_model->Boolean(col); }
void CoolGrid::SetEditableCols(const QVector<int> &cols) { m_model->SetEditable(cols); }

int CoolGrid::Row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + m_fixedRows : 0;
}

void CoolGrid::SetRow(int row)
{
    if (row >= m_fixedRows && row < Rows())
        setCurrentIndex(m_model->index(row - m_fixedRows, qMax(Col(), 0)));
}

int CoolGrid::Col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void CoolGrid::setCurrentCell(int row, int col)
{
    const QModelIndex i = m_model->index(row, col);
    if (i.isValid())
        setCurrentIndex(i);
}

void CoolGrid::ClearRows() { m_model->SetRows(0); }

void CoolGrid::LoadRecordset(const Recordset &rs)
{
    LoadRows(std::make_unique<RecordsetRows>(rs), rs.FieldCount(), INT_MAX);
}

bool CoolGrid::LoadRows(std::unique_ptr<GridRowSource> source, int fields, int firstRows)
{
    if (fields + 1 > Cols())
        SetCols(fields + 1);
    return m_model->Load(std::move(source), firstRows);
}

void CoolGrid::SetExpectedRows(int dataRows) { m_model->SetExpectedRows(dataRows); }
bool CoolGrid::Loading() const { return m_model->Loading(); }
void CoolGrid::FetchAll() { m_model->FetchAll(); }

bool CoolGrid::IsTicked(int row) const { return m_model->Ticked(row - m_fixedRows); }
void CoolGrid::SetTicked(int row, bool ticked) { m_model->SetTicked(row - m_fixedRows, ticked); }

QVector<int> CoolGrid::TickedRows() const
{
    QVector<int> rows = m_model->TickedRows();
    for (int &r : rows)
        r += m_fixedRows;
    return rows;
}

void CoolGrid::TickAll(bool ticked) { m_model->TickAll(ticked); }

Qt::ItemFlags CoolGrid::CellItem::flags() const { return m_grid->m_model->flags(m_grid->m_model->index(m_row, m_col)); }
QString CoolGrid::CellItem::text() const { return m_grid->TextMatrix(m_row + m_grid->m_fixedRows, m_col); }

Qt::CheckState CoolGrid::CellItem::checkState() const
{
    return m_grid->ColBoolean(m_col) && m_grid->TextMatrix(m_row + m_grid->m_fixedRows, m_col) == QLatin1String("-1") ? Qt::Checked
                                                                                                   : Qt::Unchecked;
}

void CoolGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
        emit popupRequested(event->globalPosition().toPoint());
        return;
    }
    QTableView::mousePressEvent(event);
}

void CoolGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        ApplyWidths();
}
