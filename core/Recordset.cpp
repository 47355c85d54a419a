/*
 * Holds a query's rows in memory behind a cursor and writes edits back with SQL built from the
 * table's name. FromQuery copies the rows; SetValue or AddNew opens an edit in editRow, and Update
 * sends it as an UPDATE or INSERT and stores the row the database returns. Until then the stored
 * row keeps its old values, because they supply the WHERE. The moves call Update first, so they
 * can throw its errors. Copies of a Recordset share one Data, and with it the position, the
 * pending edit and the closed state.
 */
#include "core/Recordset.h"

#include "core/Database.h"
#include "core/RowStore.h"
#include "core/TextRules.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <unordered_map>

namespace {

// Field names looked up without regard to case, hashed once per recordset.
struct CaseInsensitiveHash {
    // Folds each character before mixing it in: names that CaseInsensitiveEqual calls equal must
    // hash alike, or a lookup would miss them.
    size_t operator()(const QString &s) const noexcept
    {
        size_t h = 1469598103934665603ull;
        for (QChar c : s)
            h = (h ^ c.toCaseFolded().unicode()) * 1099511628211ull;
        return h;
    }
};
struct CaseInsensitiveEqual {
    bool operator()(const QString &a, const QString &b) const noexcept
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
};

} // namespace

// A deleted row is only flagged, so the indexes of the other rows do not shift. While open,
// `deleted` holds one flag per row of `rows` and deletedCount the number set. `pos` runs from -1
// (before the first row) to RowCount (after the last).
struct Recordset::Data {
    bool open = false;
    QString connection;
    QString sql;
    QString table;          // empty when the query does not read exactly one table
    QStringList keys;       // the table's primary key columns, as named in the snapshot
    bool keysKnown = false; // keys looked up (only a change or a deletion needs them)
    QStringList fields;
    std::unordered_map<QString, int, CaseInsensitiveHash, CaseInsensitiveEqual> fieldAt; // first field of a name
    RowStore rows;          // values as last read or written, for the WHERE of a change
    std::vector<bool> deleted;
    int deletedCount = 0;
    int pos = 0;
    enum class Edit { None, Changed, Added } edit = Edit::None;
    QVector<QVariant> editRow; // the current row's values while it is being changed or added

    int live() const { return rows.RowCount() - deletedCount; }
    const QStringList &Keys();
    void setFields(const QStringList &names)
    {
        fields = names;
        rows = RowStore(int(names.size()));
        // emplace does not overwrite: of two columns named ID and id, the name finds the first and
        // the second is reached by index only.
        for (int i = 0; i < names.size(); ++i)
            fieldAt.emplace(names[i], i);
    }
};

namespace {

const QString kSource = QStringLiteral("Recordset");

// An empty result makes AddNew, Update and Delete refuse the recordset. The first pattern accepts
// one table with an optional alias, so `from A, B` fails it; the second catches what the
// open-ended WHERE part lets through, such as a GROUP BY after the condition.
QString SingleTableOf(const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+.+?\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:(?:as\s+)?[A-Za-z_][A-Za-z0-9_]*\s*)?(?:where\b.*|order\b.*|limit\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression joins(QStringLiteral(R"(\bjoin\b|\bgroup\s+by\b|\bunion\b|\bdistinct\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch() || joins.match(sql).hasMatch())
        return QString();
    // Words after the table name other than an alias, WHERE, ORDER or LIMIT mean a join list.
    return m.captured(1);
}

} // namespace

Recordset::Recordset() : d(std::make_shared<Data>()) {}

// There is no table name, so AddNew is refused, and with no live row Eof and Bof are both true.
Recordset Recordset::Empty()
{
    Recordset rs;
    rs.d->open = true;
    return rs;
}

Recordset Recordset::FromQuery(QSqlQuery &query, const QString &connectionName, const QString &sql)
{
    Recordset rs;
    Data &d = *rs.d;
    d.open = true;
    d.connection = connectionName;
    d.sql = sql;
    const QSqlRecord rec = query.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    d.setFields(names);
    while (query.next())
        d.rows.Append([&query](int i) { return query.value(i); });
    d.deleted.assign(size_t(d.rows.RowCount()), false);

    // The table's key is looked up when a row is first changed or deleted: most reads never are,
    // and the lookup is a catalog query of its own.
    d.table = SingleTableOf(sql);
    return rs;
}

// Looks the primary key up once. keysKnown is set before the lookup, so an early return leaves the
// empty list as the lasting answer. Empty means that the table has no key or that part of it was
// not read; callers then match on every field and check with RequireSingleRow.
const QStringList &Recordset::Data::Keys()
{
    if (keysKnown)
        return keys;
    keysKnown = true;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // PostgreSQL folds unquoted names to lower case, and the statements here do not quote the
    // table, so its catalog is asked for the folded name.
    const bool server = db.driverName() == QLatin1String("QPSQL");
    const QSqlIndex pk = db.primaryIndex(server ? table.toLower() : table);
    QStringList found;
    for (int i = 0; i < pk.count(); ++i) {
        const auto at = fieldAt.find(pk.fieldName(i));
        if (at == fieldAt.end())
            return keys;  // a key column not read: rows are found by every value
        found << fields[at->second];
    }
    keys = found;
    return keys;
}

void Recordset::requireOpen() const
{
    if (!d->open)
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("The recordset is closed."), kSource);
}

// A deleted row does not count as current: after Delete the cursor still stands on it, and reading
// or changing a value throws until a move.
void Recordset::requireCurrent() const
{
    requireOpen();
    if (d->pos < 0 || d->pos >= d->rows.RowCount() || d->deleted[size_t(d->pos)])
        throw RuntimeError(ErrNo::NoCurrentRecord, QStringLiteral("There is no current record."), kSource);
}

bool Recordset::IsOpen() const { return d->open; }

bool Recordset::Eof() const
{
    requireOpen();
    // Once no live row is left this is true wherever `pos` stands, so a loop on Eof ends even when
    // the cursor rests on a deleted row. Bof does the same.
    return d->pos >= d->rows.RowCount() || d->live() == 0;
}

bool Recordset::Bof() const
{
    requireOpen();
    return d->pos < 0 || d->live() == 0;
}

int Recordset::RecordCount() const
{
    requireOpen();
    return d->live();
}

int Recordset::FieldCount() const
{
    requireOpen();
    return d->fields.size();
}

QString Recordset::FieldName(int index) const
{
    checkIndex(index);
    return d->fields[index];
}

QStringList Recordset::FieldNames() const
{
    requireOpen();
    return d->fields;
}

int Recordset::FieldIndex(const QString &name) const
{
    const auto it = d->fieldAt.find(name);
    return it == d->fieldAt.end() ? -1 : it->second;
}

int Recordset::AbsolutePosition() const
{
    requireOpen();
    return d->pos;
}

void Recordset::checkIndex(int index) const
{
    requireOpen();
    if (index < 0 || index >= d->fields.size())
        throw RuntimeError(ErrNo::ItemNotFound, QStringLiteral("No field at position %1.").arg(index), kSource);
}

int Recordset::resolve(const QString &name) const
{
    requireOpen();
    const int i = FieldIndex(name);
    if (i < 0)
        throw RuntimeError(ErrNo::ItemNotFound, QStringLiteral("No field named %1.").arg(name), kSource);
    return i;
}

QVariant Recordset::Value(const QString &name) const { return Value(resolve(name)); }

QVariant Recordset::Value(int index) const
{
    checkIndex(index);
    requireCurrent();
    // Only the current row can be under edit, since the moves and AddNew finish a pending edit
    // first, so editRow stands in for it and callers read back their unsaved values.
    if (d->edit != Data::Edit::None)
        return d->editRow[index];
    return d->rows.Value(d->pos, index);
}

QString Recordset::Text(const QString &name) const { return ValueToText(Value(name)); }
QString Recordset::Text(int index) const { return ValueToText(Value(index)); }
bool Recordset::IsNull(const QString &name) const { return Value(name).isNull(); }

void Recordset::SetValue(const QString &name, const QVariant &value) { SetValue(resolve(name), value); }

void Recordset::SetValue(int index, const QVariant &value)
{
    checkIndex(index);
    requireCurrent();
    // The first change copies the row and leaves the stored one as the original for the WHERE.
    // After AddNew the state is already Added and stays so, which keeps the write an INSERT.
    if (d->edit == Data::Edit::None) {
        d->editRow = d->rows.Row(d->pos);
        d->edit = Data::Edit::Changed;
    }
    d->editRow[index] = value;
}

// When Update throws, the calling move stops before `pos` changes and the edit stays pending, so
// the caller can correct it, try again or call CancelUpdate.
void Recordset::flushPending()
{
    if (d->open && d->edit != Data::Edit::None)
        Update();
}

// Skips flagged rows in the given direction and stops at most one place outside the rows. With
// five rows of which 3 and 4 are deleted, step(1) from 2 passes both and sets `pos` to 5, which is
// Eof.
void Recordset::step(int direction)
{
    int p = d->pos + direction;
    const int count = d->rows.RowCount();
    while (p >= 0 && p < count && d->deleted[size_t(p)])
        p += direction;
    d->pos = qBound(-1, p, count);
}

void Recordset::MoveFirst()
{
    requireOpen();
    flushPending();
    // Starts one place before the first row, so step finds the first live row even when row 0 is
    // deleted; MoveLast mirrors this from the other end.
    d->pos = -1;
    step(1);
}

void Recordset::MoveLast()
{
    requireOpen();
    flushPending();
    d->pos = d->rows.RowCount();
    step(-1);
}

void Recordset::MoveNext()
{
    requireOpen();
    if (d->pos >= d->rows.RowCount())
        throw RuntimeError(ErrNo::NoCurrentRecord, QStringLiteral("Already at the end of the rows."), kSource);
    flushPending();
    step(1);
}

void Recordset::MovePrevious()
{
    requireOpen();
    if (d->pos < 0)
        throw RuntimeError(ErrNo::NoCurrentRecord, QStringLiteral("Already before the first row."), kSource);
    flushPending();
    step(-1);
}

void Recordset::AddNew()
{
    requireOpen();
    flushPending();
    if (d->table.isEmpty())
        throw RuntimeError(ErrNo::NotUpdatable, QStringLiteral("Rows of this query cannot be added."), kSource);
    // The new row gets a placeholder of null values in `rows`, so it has an index and can be
    // current before the database knows it. Fields left null are omitted from the INSERT.
    d->editRow = QVector<QVariant>(d->fields.size());
    d->rows.AppendRow(d->editRow);
    d->deleted.push_back(false);
    d->pos = d->rows.RowCount() - 1;
    d->edit = Data::Edit::Added;
}

void Recordset::CancelUpdate()
{
    requireOpen();
    // The added row is the last one, because AddNew appends and a further AddNew first writes the
    // pending row, so RemoveLast takes the right one. The cursor is then at the end, not back on
    // its earlier row.
    if (d->edit == Data::Edit::Added) {
        d->rows.RemoveLast();
        d->deleted.pop_back();
        d->pos = d->rows.RowCount();
    }
    d->editRow.clear();
    d->edit = Data::Edit::None;
}

namespace {

// WHERE text and values that pick out one row: by key when the table has one, else by every value.
QString RowCondition(const QStringList &fields, const QStringList &keys, const QVector<QVariant> &orig,
                     QVariantList *binds)
{
    QStringList parts;
    const QStringList &cols = keys.isEmpty() ? fields : keys;
    for (const QString &c : cols) {
        // The keys were copied from `fields` with the same spelling, so this case-sensitive search
        // finds them.
        const int i = fields.indexOf(c);
        // In SQL `=NULL` matches no row. This branch adds no placeholder and so no bind either,
        // which keeps the two in step.
        if (orig[i].isNull()) {
            parts << c + QStringLiteral(" IS NULL");
        } else {
            parts << c + QStringLiteral("=?");
            binds->append(BindableValue(orig[i]));
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// A table without a key finds its row by every value: when other rows hold the same values the
// change would reach them too, so it is refused and nothing is written.
void RequireSingleRow(QSqlDatabase &db, const QString &table, const QString &where, const QVariantList &binds)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        throw RuntimeError(ErrNo::UpdateFailed, q.lastError().text(), kSource);
    // A count of zero passes: Update then gets no row back and reports that itself, while Delete
    // simply flags the row.
    if (q.value(0).toLongLong() > 1)
        throw RuntimeError(ErrNo::UpdateFailed,
                           QStringLiteral("The row cannot be told apart from other rows with the same values."), kSource);
}

} // namespace

void Recordset::Update()
{
    requireOpen();
    if (d->edit == Data::Edit::None)
        return;
    if (d->table.isEmpty())
        throw RuntimeError(ErrNo::NotUpdatable, QStringLiteral("Rows of this query cannot be written back."), kSource);
    QSqlDatabase db = QSqlDatabase::database(d->connection, false);
    QSqlQuery q(db);
    QVector<QVariant> &row = d->editRow;
    const QVector<QVariant> orig = d->rows.Row(d->pos);
    QVariantList binds;
    QString sql;
    if (d->edit == Data::Edit::Added) {
        QStringList cols, marks;
        for (int i = 0; i < d->fields.size(); ++i) {
            if (row[i].isNull())
                continue; // leaves defaults and generated ids to the database
            cols << d->fields[i];
            marks << QStringLiteral("?");
            binds << BindableValue(row[i]);
        }
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(d->table)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                                   .arg(d->table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    } else {
        QStringList sets;
        for (int i = 0; i < d->fields.size(); ++i) {
            // The separate null test catches a change between null and a value that compares equal
            // to it.
            if (row[i] == orig[i] && row[i].isNull() == orig[i].isNull())
                continue;
            sets << d->fields[i] + QStringLiteral("=?");
            binds << BindableValue(row[i]);
        }
        // Setting the values a row already had ends the edit without a statement.
        if (sets.isEmpty()) {
            d->editRow.clear();
            d->edit = Data::Edit::None;
            return;
        }
        QVariantList whereBinds;
        // Built from the original values, so a changed key column still finds its row under the
        // old key.
        const QString where = RowCondition(d->fields, d->Keys(), orig, &whereBinds);
        if (d->Keys().isEmpty())
            RequireSingleRow(db, d->table, where, whereBinds);
        // Placeholders are filled by position: in `SET Name=? WHERE Id=?` the new name must be
        // bound before the id.
        binds << whereBinds;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                  .arg(d->table, sets.join(QLatin1Char(',')), where);
    }
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    // RETURNING yields the written row, so a statement that succeeds without one matched nothing.
    if (!q.exec() || !q.next()) {
        const QString why = q.lastError().isValid() ? q.lastError().text()
                                                    : QStringLiteral("The row was not found; it may have been changed or deleted.");
        throw RuntimeError(ErrNo::UpdateFailed, why, kSource);
    }
    // Takes over what the database stored, such as generated ids and defaults, matched by name;
    // returned columns outside the snapshot are skipped. The result becomes the original for the
    // next change, so a later WHERE can find the row.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        const int at = FieldIndex(rec.fieldName(i));
        if (at >= 0)
            row[at] = q.value(i);
    }
    d->rows.Replace(d->pos, row);
    d->editRow.clear();
    d->edit = Data::Edit::None;
}

void Recordset::Delete()
{
    requireCurrent();
    // A row still being added exists only in this snapshot, so dropping it needs no SQL.
    if (d->edit == Data::Edit::Added) {
        CancelUpdate();
        return;
    }
    if (d->table.isEmpty())
        throw RuntimeError(ErrNo::NotUpdatable, QStringLiteral("Rows of this query cannot be deleted."), kSource);
    QVariantList binds;
    // Uses the stored values, not editRow: unsaved changes play no part in the condition and are
    // dropped once the deletion succeeds.
    const QString where = RowCondition(d->fields, d->Keys(), d->rows.Row(d->pos), &binds);
    QSqlDatabase db = QSqlDatabase::database(d->connection, false);
    if (d->Keys().isEmpty())
        RequireSingleRow(db, d->table, where, binds);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(d->table, where));
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw RuntimeError(ErrNo::UpdateFailed, q.lastError().text(), kSource);
    d->deleted[size_t(d->pos)] = true;
    ++d->deletedCount;
    d->editRow.clear();
    d->edit = Data::Edit::None;
}

// Closes every copy that shares this Data. The field names and the table name are kept, so
// FieldIndex and Table still answer, while calls that go through requireOpen throw.
void Recordset::Close()
{
    d->open = false;
    d->rows.Clear();
    d->deleted.clear();
    d->deletedCount = 0;
    d->editRow.clear();
    d->edit = Data::Edit::None;
}

QVector<QVector<QVariant>> Recordset::Rows() const
{
    requireOpen();
    QVector<QVector<QVariant>> out;
    out.reserve(d->live());
    for (int i = 0; i < d->rows.RowCount(); ++i) {
        if (d->deleted[size_t(i)])
            continue;
        // The row under edit appears with its unsaved values, including one just added.
        out.push_back(d->edit != Data::Edit::None && i == d->pos ? d->editRow : d->rows.Row(i));
    }
    return out;
}

QString Recordset::Table() const { return d->table; }
