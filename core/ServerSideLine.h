// A connection of its own to the server database, beside the shared one, on which a statement is
// sent now and its result read later: the server works on it while the program goes on.
//
//     ServerSideLine *line = ServerSideLine::Get(0);   // nullptr on the embedded engine
//     line->Run(QStringLiteral("BEGIN"));
//     line->Send(QStringLiteral("insert into T(a,b) values(?,?)"), {a, b});
//     ...other work...
//     if (!line->Result(&affected)) report(line->Error());
//
// One statement is out at a time: Send and Run first read what the one before left. Each slot
// is opened on first use and kept for the program; it follows the shared connection to another
// database or server and opens again after the server dropped it. Values are bound, as
// everywhere.
#pragma once

#include <QString>
#include <QVariantList>

struct pg_conn;

class ServerSideLine {
public:
    static constexpr int Slots = 2;
    // The line in `slot`, connected like the shared connection now; nullptr when the shared
    // connection is not to the server or the line does not open.
    static ServerSideLine *Get(int slot);

    // Sends one statement without waiting for it; false (Error set) when it could not be sent.
    bool Send(const QString &sql, const QVariantList &values = {});
    // Sends statements that take no values (such as "COMMIT; BEGIN") in one message, without
    // waiting; Result reads them all (false when one failed: those after it did not run).
    bool SendText(const QString &statements);
    // Waits for the statement sent last; false (Error set) when it failed. `affected`: the rows
    // it changed.
    bool Result(int *affected = nullptr);
    // Send, then Result.
    bool Run(const QString &sql, const QVariantList &values = {}, int *affected = nullptr);
    QString Error() const { return m_error; }

private:
    explicit ServerSideLine(int slot);
    bool Connect();

    QString m_connectionName, m_identity;
    pg_conn *m_connection = nullptr;
    bool m_pending = false;
    QString m_error;
};
