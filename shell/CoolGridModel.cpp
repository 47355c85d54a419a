/*
 * Serves a flat table to a view while its rows may still be arriving from a source. A load reads a
 * first page at once and a timer reads the rest in short slices; Text and SetText pull the pages
 * they need sooner. Pages pass through FetchPage, which stores them, announces them in RowsArrived
 * and closes the load in EndLoad. During a load the shown count m_rows can run ahead of the
 * store's count, and m_ticks is kept as long as m_rows. Sorting, appending and resizing finish the
 * load first, except emptying, which drops it.
 */
#include "shell/CoolGridModel.h"

#include <QColor>
#include <QElapsedTimer>
#include <algorithm>

namespace {
// The cell text that counts as a tick; in a tick column any other text reads as unticked.
const QString kTicked = QStringLiteral("-1");
constexpr int kGeneral = 9;
constexpr int kPageRows = 512;
// One background step reads for about this long before the event loop runs again.
constexpr int kBackgroundSliceMs = 25;
} // namespace

CoolGridModel::CoolGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // A zero interval fires whenever the event loop has handled its pending events, so reading
    // goes on between user input.
    m_background.setInterval(0);
    connect(&m_background, &QTimer::timeout, this, &CoolGridModel::FetchInBackground);
}

CoolGridModel::~CoolGridModel() = default;

int CoolGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int CoolGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

void CoolGridModel::SetColumns(int cols)
{
    cols = qMax(cols, 1);
    const int old = int(m_headers.size());
    if (cols == old)
        return;
    if (cols > old) {
        beginInsertColumns(QModelIndex(), old, cols - 1);
        for (int c = old; c < cols; ++c) {
            m_headers << QString();
            m_align << kGeneral;
            // Column 1 starts as the tick column, with its ticks in m_ticks; the other columns
            // start as text.
            m_bool << (c == 1);
        }
        endInsertColumns();
        return;
    }
    // Rows still to come keep their extra cells unseen; a list is never read whole for this.
    beginRemoveColumns(QModelIndex(), cols, old - 1);
    m_headers = m_headers.mid(0, cols);
    m_align.resize(cols);
    m_bool.resize(cols);
    m_store.TruncateColumns(cols);
    endRemoveColumns();
}

QString CoolGridModel::HeaderText(int col) const { return m_headers.value(col); }

void CoolGridModel::SetHeaderText(int col, const QString &text)
{
    if (col < 0 || col >= m_headers.size())
        return;
    m_headers[col] = text;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

int CoolGridModel::Alignment(int col) const { return m_align.value(col, kGeneral); }

void CoolGridModel::SetAlignment(int col, int alignment)
{
    if (col < 0 || col >= m_align.size())
        return;
    m_align[col] = alignment;
    if (m_rows > 0)
        emit dataChanged(index(0, col), index(m_rows - 1, col), {Qt::TextAlignmentRole});
}

bool CoolGridModel::Boolean(int col) const { return m_bool.value(col, false); }

void CoolGridModel::SetMergeCells(int col, bool merge)
{
    if (col < 0)
        return;
    if (m_merge.size() <= col)
        m_merge.resize(col + 1);
    m_merge[col] = merge;
    if (m_rows > 0)
        emit dataChanged(index(0, col), index(m_rows - 1, col), {Qt::DisplayRole});
}

void CoolGridModel::SetBoolean(int col, bool boolean)
{
    // The unchanged case must stop here: a second switch of column 1 to ticks would read the cells
    // already emptied below and clear the ticks.
    if (col < 0 || col >= m_bool.size() || m_bool[col] == boolean)
        return;
    const int rows = m_store.Count();
    if (col == 1) {
        // Column 1 keeps its ticks as flags while it is a tick column and as cell text otherwise.
        // Rows still to come need nothing: RowsArrived moves their ticks while the column is one.
        // A column turned to text keeps the texts its rows arrived with.
        for (int r = 0; r < rows; ++r) {
            if (boolean) {
                m_ticks[size_t(r)] = m_store.Cell(r, 1) == kTicked;
                m_store.SetCell(r, 1, QString());
            } else {
                if (m_ticks[size_t(r)])
                    m_store.SetCell(r, 1, kTicked);
                m_ticks[size_t(r)] = 0;
            }
        }
    } else if (boolean) {
        // Other tick columns keep "-1" or an empty text in the store, so any other text is lost
        // here and does not come back when the column turns to text again.
        for (int r = 0; r < rows; ++r)
            if (m_store.Cell(r, col) != kTicked)
                m_store.SetCell(r, col, QString());
    }
    m_bool[col] = boolean;
    if (m_rows > 0)
        emit dataChanged(index(0, col), index(m_rows - 1, col));
}

void CoolGridModel::SetEditable(const QVector<int> &cols)
{
    m_editable = cols;
    if (m_rows > 0 && !m_headers.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_headers.size()) - 1));
}

bool CoolGridModel::Editable(int col) const { return m_editable.contains(col); }

void CoolGridModel::SetRows(int rows)
{
    rows = qMax(rows, 0);
    if (rows == 0) { // emptied: rows still to come are not wanted any more
        // Dropping the source before FetchAll keeps the rest from being read. EndLoad is bypassed,
        // so loadFinished is not emitted for a load ended this way.
        m_source.reset();
        m_background.stop();
    }
    // Finishing the load can change m_rows, so the new size is compared with it after this call.
    FetchAll();
    if (rows == m_rows)
        return;
    if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_store.Resize(qMin(rows, m_store.Count()));
        m_ticks.resize(size_t(rows));
        if (rows == 0)
            m_ticks.shrink_to_fit();
        m_rows = rows;
        endRemoveRows();
    } else {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_store.Resize(rows);
        m_ticks.resize(size_t(rows), 0);
        m_rows = rows;
        endInsertRows();
    }
}

QString CoolGridModel::Text(int row, int col)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_headers.size())
        return QString();
    // The tick flag exists for rows still to come too, so this answer needs no fetching.
    if (col == 1 && Boolean(1))
        return m_ticks[size_t(row)] ? kTicked : QString();
    FetchUpTo(row);
    const QString text = m_store.Cell(row, col);
    if (Boolean(col))
        return text == kTicked ? kTicked : QString();
    return text;
}

QStringList CoolGridModel::RowTexts(int row)
{
    const int cols = int(m_headers.size());
    if (row < 0 || row >= m_rows)
        return QStringList();
    FetchUpTo(row);
    QStringList texts = m_store.RowCells(row, cols);
    for (int c = 0; c < cols; ++c)
        if (Boolean(c))
            texts[c] = (c == 1 ? m_ticks[size_t(row)] != 0 : texts[c] == kTicked) ? kTicked : QString();
    return texts;
}

void CoolGridModel::SetText(int row, int col, const QString &text)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_headers.size())
        return;
    // SetText and SetTicked hand over to each other on opposite states of Boolean(1), so the calls
    // cannot circle.
    if (col == 1 && Boolean(1)) {
        SetTicked(row, text == kTicked);
        return;
    }
    FetchUpTo(row);
    // The source may end before this row: with 100 rows expected and 80 delivered, a text for row
    // 90 is dropped.
    if (row >= m_store.Count())
        return;
    m_store.SetCell(row, col, Boolean(col) && text != kTicked ? QString() : text);
    const QModelIndex i = index(row, col);
    emit dataChanged(i, i);
}

void CoolGridModel::AppendRows(const QList<QStringList> &rows, int firstCol)
{
    if (rows.isEmpty())
        return;
    // The rows of a running load must be in before the insertion range is taken from m_rows.
    FetchAll();
    beginInsertRows(QModelIndex(), m_rows, m_rows + int(rows.size()) - 1);
    // Rows emptied at the end (SetRows) may still wait in the store: new rows come after the shown ones.
    m_store.Resize(m_rows);
    m_ticks.resize(size_t(m_rows), 0);
    const int cols = int(m_headers.size());
    for (const QStringList &cells : rows) {
        // Cells beyond the last column are dropped: firstCol 2 with three cells in a grid of four
        // columns gives count 4, so columns 0 and 1 are empty and the third cell is left out.
        const int count = qMin(firstCol + int(cells.size()), cols);
        unsigned char ticked = 0;
        m_store.BeginRow();
        for (int c = 0; c < count; ++c) {
            const QString &text = c < firstCol ? QString() : cells.at(c - firstCol);
            if (c == 1 && Boolean(1)) {
                ticked = text == kTicked;
                m_store.AddCell(QString());
            } else {
                m_store.AddCell(Boolean(c) && text != kTicked ? QString() : text);
            }
        }
        m_store.EndRow();
        m_ticks.push_back(ticked);
    }
    m_rows += int(rows.size());
    endInsertRows();
}

bool CoolGridModel::Ticked(int row) const
{
    if (row < 0 || row >= m_rows)
        return false;
    if (Boolean(1))
        return m_ticks[size_t(row)] != 0;
    return const_cast<CoolGridModel *>(this)->Text(row, 1) == kTicked;
}

void CoolGridModel::SetTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_rows)
        return;
    if (!Boolean(1)) {
        SetText(row, 1, ticked ? kTicked : QString());
        return;
    }
    m_ticks[size_t(row)] = ticked;
    const QModelIndex i = index(row, 1);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void CoolGridModel::TickAll(bool ticked)
{
    if (m_headers.size() < 2 || m_rows == 0)
        return;
    if (!Boolean(1)) {
        for (int r = 0; r < m_rows; ++r)
            SetText(r, 1, ticked ? kTicked : QString());
        return;
    }
    // Rows still to come are set as well; RowsArrived raises flags but does not lower them, so
    // these ticks survive the arrival.
    std::fill(m_ticks.begin(), m_ticks.end(), ticked ? 1 : 0);
    emit dataChanged(index(0, 1), index(m_rows - 1, 1), {Qt::CheckStateRole});
}

QVector<int> CoolGridModel::TickedRows() const
{
    QVector<int> rows;
    // m_rows is read anew on each pass: with column 1 as text, Ticked can fetch, and the end of
    // the load can lower the count.
    for (int r = 0; r < m_rows; ++r)
        if (Ticked(r))
            rows << r;
    return rows;
}

void CoolGridModel::Sort(int col, bool ascending)
{
    if (col < 0 || col >= m_headers.size())
        return;
    FetchAll();
    const int rows = m_store.Count();
    const int cols = int(m_headers.size());
    struct Key {
        bool number;
        double value;
        QString text;
    };
    std::vector<Key> keys(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        Key &k = keys[size_t(r)];
        k.text = col == 1 && Boolean(1) ? (m_ticks[size_t(r)] ? kTicked : QString()) : m_store.Cell(r, col);
        k.value = k.text.trimmed().toDouble(&k.number);
    }
    std::vector<int> order(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        order[size_t(r)] = r;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // Descending swaps the operands instead of negating the result, so equal rows compare as
        // not less both ways and keep their order. 10, 9, abc sort to 9, 10, abc ascending and to
        // abc, 10, 9 descending.
        const Key &x = keys[size_t(ascending ? a : b)], &y = keys[size_t(ascending ? b : a)];
        if (x.number != y.number)
            return x.number;
        if (x.number)
            return x.value < y.value;
        return QString::localeAwareCompare(x.text, y.text) < 0;
    });
    // A reset makes attached views drop their selection and current cell, since row numbers now
    // mean other rows.
    beginResetModel();
    GridRowStore sorted;
    std::vector<unsigned char> ticks(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const int from = order[size_t(i)];
        sorted.BeginRow();
        for (const QString &cell : m_store.RowCells(from, cols))
            sorted.AddCell(cell);
        sorted.EndRow();
        ticks[size_t(i)] = m_ticks[size_t(from)];
    }
    m_store = std::move(sorted);
    m_ticks = std::move(ticks);
    endResetModel();
}

bool CoolGridModel::Load(std::unique_ptr<GridRowSource> source, int firstRows)
{
    SetRows(0);
    m_source = std::move(source);
    if (m_source)
        FetchPage(qMax(firstRows, 1));
    // The first page may already have ended the load; loadFinished is then emitted before Load
    // returns, and the timer is not started.
    if (m_source)
        m_background.start();
    return Loading();
}

void CoolGridModel::SetExpectedRows(int rows)
{
    if (!m_source)
        return;
    m_source->Expect(rows);
    // A count can raise the number of shown rows but not lower it; one that proves too high is
    // corrected in EndLoad. The added rows have no cells in the store yet and show empty.
    if (rows <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_ticks.resize(size_t(rows), 0);
    m_rows = rows;
    endInsertRows();
}

// Needs a source, which the callers check first. RowsArrived comes before EndLoad because the last
// page can bring rows and report the end at once, and loadFinished must follow their announcement.
void CoolGridModel::FetchPage(int rows)
{
    const int from = m_store.Count();
    const bool more = m_source->Fetch(m_store, rows);
    RowsArrived(from);
    if (!more)
        EndLoad();
}

void CoolGridModel::FetchUpTo(int row)
{
    // With 100 rows fetched, row 2000 asks for 1901 rows in one page, while row 120 needs 21 and
    // asks for 512. The loop asks again if the source gives fewer.
    while (m_source && m_store.Count() <= row)
        FetchPage(qMax(kPageRows, row - m_store.Count() + 1));
}

void CoolGridModel::FetchAll()
{
    while (m_source)
        FetchPage(64 * kPageRows);
}

void CoolGridModel::FetchInBackground()
{
    QElapsedTimer slice;
    slice.start();
    // The time is tested between pages, so a slow page can overrun the slice.
    while (m_source && slice.elapsed() < kBackgroundSliceMs)
        FetchPage(kPageRows);
}

void CoolGridModel::RowsArrived(int from)
{
    const int fetched = m_store.Count();
    if (fetched <= from)
        return;
    // Rows already shown through SetExpectedRows are just refreshed below; further ones are
    // inserted. With 600 shown and 1024 fetched, rows 600 to 1023 are new.
    if (fetched > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, fetched - 1);
        m_ticks.resize(size_t(fetched), 0);
        m_rows = fetched;
        endInsertRows();
    }
    if (Boolean(1)) {
        // A query may give "-1" in its first field: such a row shows ticked, as typed into the grid.
        for (int r = from; r < fetched; ++r) {
            if (m_store.Cell(r, 1) == kTicked) {
                m_ticks[size_t(r)] = 1;
                m_store.SetCell(r, 1, QString());
            }
        }
    }
    emit dataChanged(index(from, 0), index(fetched - 1, int(m_headers.size()) - 1));
}

void CoolGridModel::EndLoad()
{
    // The source goes first, so that slots run by the signals below see Loading as false and start
    // no further fetch.
    m_source.reset();
    m_background.stop();
    const int fetched = m_store.Count();
    if (m_rows > fetched) { // fewer rows than counted: the rows were deleted meanwhile
        beginRemoveRows(QModelIndex(), fetched, m_rows - 1);
        m_ticks.resize(size_t(fetched));
        m_rows = fetched;
        endRemoveRows();
    }
    emit loadFinished();
}

// Reads the store as it stands and never fetches: a fetch can insert or remove rows, which must
// not happen while a view is painting.
QVariant CoolGridModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row(), col = index.column();
    if (!index.isValid() || row >= m_rows || col >= m_headers.size())
        return QVariant();
    if (role == Qt::BackgroundRole)
        return col == 0 && m_fixedColor.isValid() ? QVariant(m_fixedColor) : QVariant();
    // Rows still to come show empty until the background reading brings them.
    const bool fetched = row < m_store.Count();
    if (Boolean(col)) {
        if (role == Qt::CheckStateRole) {
            const bool on = col == 1 ? m_ticks[size_t(row)] != 0 : fetched && m_store.Cell(row, col) == kTicked;
            return on ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        // A merged cell shows its text once, at the top of its run.
        if (fetched && row > 0 && MergeCells(col) && m_store.Cell(row, col) == m_store.Cell(row - 1, col))
            return QString();
        return fetched ? m_store.Cell(row, col) : QString();
    // Editing needs the cell's real text, also where merging shows it empty.
    case Qt::EditRole:
        return fetched ? m_store.Cell(row, col) : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(QtAlignment(col, fetched ? m_store.Cell(row, col) : QString()));
    default:
        return QVariant();
    }
}

// Changes made through the view come here and emit cellEdited; SetText and SetTicked called from
// code do not, so a handler can use them without being called again.
bool CoolGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = index.row(), col = index.column();
    if (!index.isValid() || !Editable(col))
        return false;
    if (Boolean(col) && role == Qt::CheckStateRole)
        SetText(row, col, value.toInt() == Qt::Checked ? kTicked : QString());
    else if (!Boolean(col) && role == Qt::EditRole)
        SetText(row, col, value.toString());
    else
        return false;
    emit cellEdited(row, col);
    return true;
}

QVariant CoolGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return QVariant();
}

Qt::ItemFlags CoolGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A tick column gets a check box and no text editor, matching the role setData accepts for it.
    if (Editable(index.column()))
        f |= Boolean(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

Qt::Alignment CoolGridModel::QtAlignment(int col, const QString &text) const
{
    // Codes 0 to 8 run through left, centre and right, three apiece for top, middle and bottom: 5
    // is centre bottom, 7 is right middle. Code 9 goes by content, and an empty text is no number,
    // so it goes left.
    const int a = Alignment(col);
    Qt::Alignment vertical = Qt::AlignVCenter;
    if (a == 0 || a == 3 || a == 6)
        vertical = Qt::AlignTop;
    else if (a == 2 || a == 5 || a == 8)
        vertical = Qt::AlignBottom;
    if (a == kGeneral) {
        bool number = false;
        text.toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    if (a <= 2)
        return Qt::AlignLeft | vertical;
    if (a <= 5)
        return Qt::AlignHCenter | vertical;
    return Qt::AlignRight | vertical;
}
