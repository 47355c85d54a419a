// A large page cache for the embedded database while one long run changes rows all over an index
// (a record import, a month's deletion): with the connection's small default, the index's changed
// pages are written out and read back again and again within one transaction. The connection's
// own size comes back when the scope ends. On the server it does nothing.
//
//     {
//         PageCacheScope cache;
//         ... the run's transactions ...
//     }
#pragma once

#include "core/Database.h"

#include <QSqlDatabase>

class PageCacheScope {
public:
    static constexpr int DefaultMebibytes = 256;

    explicit PageCacheScope(int mebibytes = DefaultMebibytes, const QSqlDatabase &db = SharedDb());
    ~PageCacheScope();
    PageCacheScope(const PageCacheScope &) = delete;
    PageCacheScope &operator=(const PageCacheScope &) = delete;

private:
    QSqlDatabase m_db;
    bool m_raised = false;
    qint64 m_previous = 0; // the connection's cache_size (pages, or KiB when negative)
};
