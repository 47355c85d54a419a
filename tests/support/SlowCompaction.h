// A table of dead rows in the server test database whose compaction outlasts a short wait of a
// second on every machine: the server itself sleeps after each page it compacts (its
// cost-based delay, set on the shared connection for this table only while it is compacted), so
// a busy machine only makes it longer. Its pages are gone once it was compacted to its end.
#pragma once

#include "core/Database.h"
#include "core/DatabaseFiles.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>

class SlowCompaction {
public:
    // At least kPages * 100 ms of work: 2.5 s.
    static constexpr int kPages = 25;

    // `atWork` is called as the compaction comes to the table, before its work.
    explicit SlowCompaction(std::function<void()> atWork = {})
    {
        // Five rows fill a page; autovacuum keeps off it, so that only the compaction clears it.
        m_ok = Run(QStringLiteral("create table compact_slowly(pad char(1500)) with (autovacuum_enabled=false)"))
               && Run(QStringLiteral("insert into compact_slowly select 'x' from generate_series(1, %1)").arg(kPages * 5))
               && Run(QStringLiteral("delete from compact_slowly")) && Pages() >= kPages;
        SetCompactTableStartHook([atWork](const QString &table) {
            QSqlQuery q(SharedDb());
            if (table != QLatin1String("public.compact_slowly")) {
                q.exec(QStringLiteral("RESET vacuum_cost_delay"));
                return;
            }
            // Each page read costs 1 and nothing else, and every cost of 1 sleeps 100 ms.
            for (const char *set : {"SET vacuum_cost_page_hit = 1", "SET vacuum_cost_page_miss = 1", "SET vacuum_cost_page_dirty = 0",
                                    "SET vacuum_cost_limit = 1", "SET vacuum_cost_delay = '100ms'"})
                q.exec(QString::fromLatin1(set));
            if (atWork)
                atWork();
        });
    }
    ~SlowCompaction()
    {
        SetCompactTableStartHook({});
        for (const char *setting : {"vacuum_cost_page_hit", "vacuum_cost_page_miss", "vacuum_cost_page_dirty", "vacuum_cost_limit",
                                    "vacuum_cost_delay"})
            QSqlQuery(SharedDb()).exec(QStringLiteral("RESET %1").arg(QLatin1String(setting)));
    }
    SlowCompaction(const SlowCompaction &) = delete;
    SlowCompaction &operator=(const SlowCompaction &) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    // The table's pages on the disk: kPages or more before, none once compacted.
    int Pages() const
    {
        QSqlQuery q(SharedDb());
        return q.exec(QStringLiteral("select pg_relation_size('compact_slowly') / current_setting('block_size')::int")) && q.next()
                   ? q.value(0).toInt()
                   : -1;
    }

private:
    bool Run(const QString &sql)
    {
        QSqlQuery q(SharedDb());
        if (q.exec(sql))
            return true;
        m_error = sql + QStringLiteral(": ") + q.lastError().text();
        return false;
    }

    bool m_ok = false;
    QString m_error;
};
