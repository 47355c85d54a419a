/*
 * Runs a list query with bound values and feeds its rows to a grid page by page. LoadInto opens
 * the query, has the engine count its rows, then hands the object to the grid, which draws pages
 * through Fetch. On PostgreSQL the rows come over a cloned connection when one can be opened,
 * otherwise over the shared one. Close releases query and clone at the end of the rows, on a new
 * Open and on destruction.
 */
#include "records/BoundListQuery.h"

#include "core/Database.h"
#include "core/TextRules.h"
#include "shell/CoolGrid.h"

#include <QSqlError>
#include <QSqlRecord>
#include <climits>

namespace {
constexpr int kFirstRows = 1000;
}

BoundListQuery::~BoundListQuery() { Close(); }

bool BoundListQuery::Open(const QString &sql, const QVariantList &params, QString *error)
{
    Close();
    m_sql = sql;
    m_params = params;
    m_read = 0;
    if (CurrentEngine() == DbEngine::PostgreSQL && SharedDb().isOpen()) {
        static int serial = 0;
        const QString name = QStringLiteral("velmora-records-%1").arg(++serial);
        bool opened = false;
        {
            // This handle must leave scope before removeDatabase, which expects no live handle on
            // the connection.
            QSqlDatabase own = QSqlDatabase::cloneDatabase(SharedDb(), name);
            opened = own.open();
        }
        if (opened)
            m_ownConnection = name;
        else
            QSqlDatabase::removeDatabase(name);
    }
    return Execute(sql, error);
}

bool BoundListQuery::Execute(const QString &sql, QString *error)
{
    QSqlDatabase db = m_ownConnection.isEmpty() ? SharedDb() : QSqlDatabase::database(m_ownConnection, false);
    m_query = std::make_unique<QSqlQuery>(db);
    // Must be set before exec; the driver then need not keep rows already passed.
    m_query->setForwardOnly(true);
    bool ok = m_query->prepare(sql);
    for (int i = 0; ok && i < m_params.size(); ++i)
        m_query->bindValue(i, BindableValue(m_params.at(i)));
    ok = ok && m_query->exec();
    if (!ok) {
        if (error)
            *error = m_query->lastError().text();
        m_query.reset();
        return false;
    }
    m_fields = m_query->record().count();
    return true;
}

qint64 BoundListQuery::CountRows() const
{
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from (") + m_sql + QStringLiteral(") as listcount"), m_params, true);
    return rs.IsOpen() && !rs.Eof() ? rs.Value(0).toLongLong() : -1;
}

bool BoundListQuery::Fetch(GridRowStore &store, int rows)
{
    while (rows-- > 0) {
        // True means only that the page was filled: with exactly 1000 rows, the first call for
        // 1000 returns true and the next closes and returns false.
        if (!m_query || !m_query->next()) {
            Close();
            return false;
        }
        store.BeginRow();
        // The empty leading cell puts field f in column f + 1.
        store.AddCell(QString());
        for (int f = 0; f < m_fields; ++f)
            store.AddCell(ValueToText(m_query->value(f)));
        store.EndRow();
        ++m_read;
    }
    return true;
}

void BoundListQuery::Close()
{
    // The query goes first, as it still uses the connection removed below.
    m_query.reset();
    if (!m_ownConnection.isEmpty()) {
        {
            QSqlDatabase own = QSqlDatabase::database(m_ownConnection, false);
            own.close();
        }
        QSqlDatabase::removeDatabase(m_ownConnection);
        m_ownConnection.clear();
    }
}

qint64 BoundListQuery::LoadInto(CoolGrid *grid, const QString &sql, const QVariantList &params, QString *error)
{
    grid->ClearRows();
    auto query = std::make_unique<BoundListQuery>();
    if (!query->Open(sql, params, error))
        return -1;
    // Both values are taken before std::move leaves `query` null.
    const qint64 count = query->CountRows();
    const int fields = query->FieldCount();
    if (grid->LoadRows(std::move(query), fields, kFirstRows)) {
        // Without a count everything is read now, so that Rows() - 1 below is the full total.
        if (count < 0)
            grid->FetchAll();
        else
            grid->SetExpectedRows(int(qMin<qint64>(count, INT_MAX - 1)));
    }
    return count < 0 ? grid->Rows() - 1 : count;
}
