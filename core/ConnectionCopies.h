// The connections of the program besides the shared one (OpenConnectionCopy, core/Database.h),
// each known by name with a way to have it ended, so that the files of the embedded database are
// rewritten or replaced only while no connection of the program holds them.
//
//     const CopiesEnded ended;             // every copy ended, new ones held back
//     if (!ended.Ended()) return ended.Error();
//     ... rewrite the file ...             // copies may open again once `ended` goes
#pragma once

#include <QString>
#include <functional>

// Asks the owner of a copy to store the work it holds and close the copy; called on the thread
// that rewrites the files. True once the copy is closed.
using CopyEnder = std::function<bool()>;

// OpenConnectionCopy (core/Database.h) for a copy its owner can be asked to end: `end` stores the
// work in hand and closes it. False, with the reason, also while the files are held.
bool OpenConnectionCopy(const QString &name, QString *error, CopyEnder end);

namespace ConnectionCopies {
// Kept by OpenConnectionCopy before the copy opens; false (nothing kept, the reason in `refusal`)
// while the files are held.
bool Add(const QString &name, CopyEnder end, QString *refusal);
// Let go by CloseConnectionCopy.
void Remove(const QString &name);
} // namespace ConnectionCopies

class CopiesEnded {
public:
    // Holds new copies back, then ends every open one: through its ender, or, having none,
    // closed here when it was opened on this thread.
    CopiesEnded();
    ~CopiesEnded();
    CopiesEnded(const CopiesEnded &) = delete;
    CopiesEnded &operator=(const CopiesEnded &) = delete;

    bool Ended() const { return m_remaining.isEmpty(); }
    // Why the files may not be touched: the copies still open, by name.
    QString Error() const;
    // The copies still open, by name.
    QString Remaining() const { return m_remaining.join(QStringLiteral(", ")); }

private:
    QStringList m_remaining;
};
