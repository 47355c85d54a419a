#include "rights/PairSaves.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/ServerSideLine.h"
#include "rights/RightCommands.h"

#include <QElapsedTimer>
#include <QHash>

#include <optional>

namespace {
// A pair is saved together with the pairs that follow it in the run's order, up to this many:
// a statement or two for many pairs, where a statement per pair was most of the upload's time on
// a server.
constexpr int kPairsPerStretch = 100;
// The first stretch a run waits for on a side line.
constexpr int kFirstStretch = 8;

struct Pair {
    int at;  // person * doors + door
    int timeId;
};

// The run's pairs by their place in it, and the statements that save a stretch of them.
class PairTable {
public:
    PairTable(const QStringList &cards, const QStringList &doors, QSet<QString> stored)
        : m_cards(cards), m_doors(doors), m_stored(std::move(stored))
    {
        for (int c = cards.size() - 1; c >= 0; --c)
            m_cardIndex.insert(cards.at(c), c);
        for (int d = doors.size() - 1; d >= 0; --d)
            m_doorIndex.insert(doors.at(d), d);
    }

    // The pair's place in the run; -1 when it is none of the run's.
    int PlaceOf(const QString &card, const QString &door) const
    {
        const int c = m_cardIndex.value(card, -1), d = m_doorIndex.value(door, -1);
        return c < 0 || d < 0 ? -1 : c * int(m_doors.size()) + d;
    }
    int Count() const { return int(m_cards.size() * m_doors.size()); }
    // The end of the stretch of up to `size` pairs that begins at `at`.
    int StretchEnd(int at, int size = kPairsPerStretch) const { return qMin(Count(), at + size); }
    // Whether a card comes twice in the run (its pairs would then be in two stretches).
    bool CardRepeats() const { return m_cardIndex.size() != m_cards.size(); }

    QString CardAt(int at) const { return m_cards.at(at / m_doors.size()); }
    QString DoorAt(int at) const { return m_doors.at(at % m_doors.size()); }

    // The time zone for the given pairs, a statement per card.
    QList<SqlStatement> ZoneUpdates(const QList<int> &pairs, int timeId) const
    {
        QList<SqlStatement> out;
        for (int i = 0; i < pairs.size();) {
            const QString card = CardAt(pairs.at(i));
            QVariantList doors;
            for (; i < pairs.size() && CardAt(pairs.at(i)) == card; ++i)
                doors << DoorAt(pairs.at(i));
            out.append({QStringLiteral("update MJ_MacPower set cTimeId=? where cCardNo=? and cDoorId in(")
                            + QStringList(doors.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                        QVariantList{timeId, card} + doors});
        }
        return out;
    }

    // Saving the pairs [from, to): the stored ones get the time zone, the others their row.
    struct Statements {
        QList<SqlStatement> updates;
        SqlStatement insert;  // empty when every pair is stored
        QList<int> added;     // the pairs the insert is for
    };
    Statements StatementsFor(int from, int to, int timeId) const
    {
        Statements s;
        QList<int> stored;
        for (int at = from; at < to; ++at)
            (m_stored.contains(StoredRightKey(CardAt(at), DoorAt(at))) ? stored : s.added) << at;
        s.updates = ZoneUpdates(stored, timeId);
        if (s.added.isEmpty())
            return s;
        QVariantList values{timeId};
        for (int at : std::as_const(s.added))
            values << CardAt(at) << DoorAt(at);
        s.insert = {QStringLiteral("insert into MJ_MacPower select D.column1,D.column2,cast(? as integer) from (values ")
                        + QStringList(s.added.size(), QStringLiteral("(?,?)")).join(QLatin1Char(','))
                        + QStringLiteral(") as D where not exists (select 1 from MJ_MacPower as P "
                                         "where P.cCardNo=D.column1 and P.cDoorId=D.column2)"),
                    values};
        return s;
    }

    // The pairs saved again one by one on the shared connection, so that no right sent is missing
    // from the database when the statements that held them failed.
    void SaveOneByOne(const QList<Pair> &pairs) const
    {
        for (const Pair &p : pairs) {
            const QString card = CardAt(p.at), door = DoorAt(p.at);
            ExecuteBatch(QList<SqlStatement>{
                {QStringLiteral("update MJ_MacPower set cTimeId=? where cCardNo=? and cDoorId=?"), {p.timeId, card, door}},
                {QStringLiteral("insert into MJ_MacPower select ?,?,cast(? as integer) where not exists "
                                "(select 1 from MJ_MacPower where cCardNo=? and cDoorId=?)"),
                 {card, door, p.timeId, card, door}}});
        }
    }

private:
    const QStringList m_cards, m_doors;
    QHash<QString, int> m_cardIndex, m_doorIndex;
    const QSet<QString> m_stored;
};

// On the shared connection. When a pair is sent, it and the pairs that follow it in the run's
// order are saved together under a savepoint. Should the run stop or pause (Stop, a question, an
// error) before all of them were tried, the savepoint is rolled back and the tried ones are saved
// again. A stretch the database refuses is saved pair by pair, so that only a refused pair is left
// out (and not sent). The saves are held in one transaction, committed every so many pairs or so
// much time and whenever the run pauses or ends; should that transaction fail, the pairs it held
// (sent already) are saved again one by one.
class SharedLineSaves : public PairSaves {
public:
    explicit SharedLineSaves(PairTable table) : m_table(std::move(table)) {}
    ~SharedLineSaves() override { Commit(); }

    bool Save(const QString &card, const QString &door, int timeId) override
    {
        const int at = m_table.PlaceOf(card, door);
        if (at < 0)
            return false;
        if (m_block.open && m_block.timeId == timeId && at == m_block.from + m_block.tried && at < m_block.to) {
            ++m_block.tried;
            m_held.append({at, timeId});
            return true;
        }
        closeBlock();
        if (m_writer && (m_held.size() >= kPairsPerCommit || m_since.elapsed() >= kMsPerCommit))
            Commit();
        if (!m_writer) {
            m_writer.emplace();
            m_since.start();
        }
        // Within a refused stretch, its pairs go one by one.
        const int to = at < m_refusedTo ? at + 1 : m_table.StretchEnd(at);
        if (m_writer->BeginRow() && saveStatements(at, to, timeId)) {
            m_block = {true, at, to, 1, timeId};
            m_held.append({at, timeId});
            return true;
        }
        if (!m_writer->Ok()) {
            saveAgainOneByOne();
            return false;
        }
        // The stretch was refused and rolled back: the pair alone, then the rest of it one by one.
        if (to - at > 1) {
            m_refusedTo = to;
            return Save(card, door, timeId);
        }
        return false;
    }

    void Commit() override
    {
        closeBlock();
        if (m_writer && !m_writer->Commit())
            saveAgainOneByOne();
        m_writer.reset();
        m_held.clear();
    }

private:
    struct Block {
        bool open = false;
        int from = 0, to = 0, tried = 0, timeId = 0;
    };
    static constexpr int kPairsPerCommit = 200;
    static constexpr qint64 kMsPerCommit = 500;

    bool runAll(const QList<SqlStatement> &statements)
    {
        for (const SqlStatement &st : statements)
            if (!m_writer->Run(st.sql, st.params))
                return false;
        return true;
    }

    // Saves the pairs [from, to); should a pair's row have come meanwhile, it gets the time zone.
    bool saveStatements(int from, int to, int timeId)
    {
        const PairTable::Statements s = m_table.StatementsFor(from, to, timeId);
        if (!runAll(s.updates))
            return false;
        if (s.added.isEmpty())
            return true;
        if (!m_writer->Run(s.insert.sql, s.insert.params))
            return false;
        return m_writer->LastAffected() >= s.added.size() || runAll(m_table.ZoneUpdates(s.added, timeId));
    }

    // Ends the open stretch: kept whole when every pair of it was tried, else rolled back and its
    // tried pairs saved again.
    void closeBlock()
    {
        if (!m_block.open)
            return;
        const Block block = m_block;
        m_block = {};
        if (block.tried == block.to - block.from) {
            if (!m_writer->EndRow())
                saveAgainOneByOne();
            return;
        }
        m_writer->UndoRow();
        if (block.tried == 0)
            return;
        if (!m_writer->Ok() || !m_writer->BeginRow() || !saveStatements(block.from, block.from + block.tried, block.timeId)
            || !m_writer->EndRow())
            saveAgainOneByOne();
    }

    void saveAgainOneByOne()
    {
        m_block = {};
        m_writer.reset();
        m_table.SaveOneByOne(m_held);
        m_held.clear();
    }

    const PairTable m_table;
    std::optional<BulkWriter> m_writer;
    Block m_block;
    int m_refusedTo = 0;
    QList<Pair> m_held;
    QElapsedTimer m_since;
};

// On the server, beside the shared connection: each stretch is saved in a transaction of its own
// on one of two side lines, and the next stretch's save is sent before this one's pairs go out, so
// that the server stores it while the controllers are being told instead of the run waiting for
// it. A stretch is committed once all its pairs were tried (its commit read when its line is used
// next); one that ends part way is rolled back and its tried pairs saved again; a save sent ahead
// that is not taken is rolled back. A stretch the database refuses goes pair by pair, as on the
// shared connection. No card comes twice in such a run, so no pair is in two stretches and
// neither waits for the other's rows.
class SideLineSaves : public PairSaves {
public:
    SideLineSaves(PairTable table, ServerSideLine *first, ServerSideLine *second)
        : m_table(std::move(table)), m_lines{first, second}
    {
    }
    ~SideLineSaves() override { Commit(); }

    bool Save(const QString &card, const QString &door, int timeId) override
    {
        const int at = m_table.PlaceOf(card, door);
        if (at < 0)
            return false;
        if (m_now.open && m_now.timeId == timeId && at == m_now.from + m_now.tried && at < m_now.to) {
            ++m_now.tried;
            sendAheadWhenDue();
            return true;
        }
        closeNow(true);
        // The run waits for a stretch it did not send ahead: it is kept short, and the ones sent
        // ahead grow to the full size while their pairs go out.
        const bool oneByOne = at < m_refusedTo;
        if (m_ahead.sent && m_ahead.from == at && m_ahead.timeId == timeId && !oneByOne) {
            m_now = std::exchange(m_ahead, {});
        } else {
            const int to = oneByOne ? at + 1 : m_table.StretchEnd(at, kFirstStretch);
            dropAhead();
            m_now = begin(m_lines[m_nextLine], at, to, timeId);
            m_nextLine = 1 - m_nextLine;
        }
        if (!finish(m_now)) {
            const int to = m_now.to;
            m_now = {};
            // The stretch was refused and rolled back: the pair alone, then the rest of it one by one.
            if (to - at > 1) {
                m_refusedTo = to;
                return Save(card, door, timeId);
            }
            return false;
        }
        m_now.open = true;
        m_now.tried = 1;
        sendAheadWhenDue();
        return true;
    }

    void Commit() override
    {
        closeNow(false);
        dropAhead();
        // No line is left inside a transaction between runs.
        for (ServerSideLine *line : m_lines) {
            readCommit(line);
            if (m_begun[line == m_lines[0] ? 0 : 1])
                endTransaction(line, QStringLiteral("ROLLBACK"));
        }
    }

private:
    struct Stretch {
        ServerSideLine *line = nullptr;
        bool sent = false;    // its save is out on its line
        bool failed = false;  // a statement before the insert failed
        bool open = false;    // saved, its pairs being sent
        int from = 0, to = 0, tried = 0, timeId = 0;
        QList<int> added;
    };

    // The commit sent on `line` for a stretch that ended: should it fail, the stretch's pairs
    // (sent already) are saved again one by one.
    void readCommit(ServerSideLine *line)
    {
        const int i = line == m_lines[0] ? 0 : 1;
        if (!m_committing[i].isEmpty() && !line->Result()) {
            m_table.SaveOneByOne(m_committing[i]);
            m_begun[i] = false;  // the next transaction's BEGIN did not run after a failed commit
        }
        m_committing[i].clear();
    }

    // Ends the line's transaction (nothing of it kept) unless none is open.
    void endTransaction(ServerSideLine *line, const QString &how)
    {
        const int i = line == m_lines[0] ? 0 : 1;
        line->Run(how);
        m_begun[i] = false;
    }

    // The next stretch's save goes out once a quarter of this one's pairs were tried: by then the
    // commit of the stretch before, on the same line, is done, and there is still time for the
    // server to store it before its pairs are due.
    void sendAheadWhenDue()
    {
        if (m_ahead.sent || m_now.to >= m_table.Count() || m_now.to < m_refusedTo)
            return;
        const int size = m_now.to - m_now.from;
        if (m_now.tried < qMax(1, size / 4))
            return;
        m_ahead = begin(m_lines[m_nextLine], m_now.to, m_table.StretchEnd(m_now.to, qMin(kPairsPerStretch, 4 * size)),
                        m_now.timeId);
        m_nextLine = 1 - m_nextLine;
    }

    // Opens a transaction on `line` and sends the stretch's save without waiting for it.
    Stretch begin(ServerSideLine *line, int from, int to, int timeId)
    {
        readCommit(line);
        Stretch s;
        s.line = line;
        s.from = from, s.to = to, s.timeId = timeId;
        const PairTable::Statements st = m_table.StatementsFor(from, to, timeId);
        s.added = st.added;
        s.sent = true;
        // A line whose last stretch was committed while the run went on has begun its next
        // transaction with that commit.
        const int i = line == m_lines[0] ? 0 : 1;
        bool ok = m_begun[i] || line->Run(QStringLiteral("BEGIN"));
        m_begun[i] = ok;
        for (const SqlStatement &u : st.updates)
            ok = ok && line->Run(u.sql, u.params);
        if (ok && !st.added.isEmpty())
            ok = line->Send(st.insert.sql, st.insert.params);
        s.failed = !ok;
        return s;
    }

    // Waits for the stretch's save: false, with its transaction rolled back, when it failed.
    bool finish(Stretch &s)
    {
        int affected = 0;
        bool ok = !s.failed && s.line->Result(&affected);
        // Should a pair's row have come meanwhile, it gets the time zone.
        if (ok && !s.added.isEmpty() && affected < s.added.size())
            for (const SqlStatement &u : m_table.ZoneUpdates(s.added, s.timeId))
                ok = ok && s.line->Run(u.sql, u.params);
        if (!ok)
            endTransaction(s.line, QStringLiteral("ROLLBACK"));
        return ok;
    }

    // Ends the stretch being sent: committed when every pair of it was tried, else rolled back and
    // its tried pairs saved again.
    void closeNow(bool goingOn)
    {
        if (!m_now.open)
            return;
        const Stretch s = std::exchange(m_now, {});
        QList<Pair> tried;
        for (int at = s.from; at < s.from + s.tried; ++at)
            tried.append({at, s.timeId});
        const int i = s.line == m_lines[0] ? 0 : 1;
        if (s.tried == s.to - s.from) {
            // While the run goes on, the line's next transaction begins with the commit.
            if (s.line->SendText(goingOn ? QStringLiteral("COMMIT; BEGIN") : QStringLiteral("COMMIT"))) {
                m_committing[i] = tried;
                m_begun[i] = goingOn;
            } else {
                m_begun[i] = false;
                m_table.SaveOneByOne(tried);
            }
            return;
        }
        endTransaction(s.line, QStringLiteral("ROLLBACK"));
        if (s.tried == 0)
            return;
        Stretch again = begin(s.line, s.from, s.from + s.tried, s.timeId);
        const bool saved = finish(again);
        if (saved)
            endTransaction(s.line, QStringLiteral("COMMIT"));
        if (!saved || !s.line->Error().isEmpty())
            m_table.SaveOneByOne(tried);
    }

    // The save sent ahead, not taken: rolled back.
    void dropAhead()
    {
        if (!m_ahead.sent)
            return;
        const Stretch s = std::exchange(m_ahead, {});
        s.line->Result();
        endTransaction(s.line, QStringLiteral("ROLLBACK"));
    }

    const PairTable m_table;
    ServerSideLine *m_lines[2];
    QList<Pair> m_committing[2];  // per line: the pairs of the stretch whose commit is out
    bool m_begun[2] = {false, false};  // per line: a transaction is open (or begins with the commit out)
    int m_nextLine = 0;
    Stretch m_now, m_ahead;
    int m_refusedTo = 0;
};
} // namespace

std::unique_ptr<PairSaves> PairSaves::Make(const QStringList &cards, const QStringList &doors, QSet<QString> stored)
{
    PairTable table(cards, doors, std::move(stored));
    if (!table.CardRepeats()) {
        ServerSideLine *first = ServerSideLine::Get(0);
        ServerSideLine *second = first ? ServerSideLine::Get(1) : nullptr;
        if (first && second)
            return std::make_unique<SideLineSaves>(std::move(table), first, second);
    }
    return std::make_unique<SharedLineSaves>(std::move(table));
}
