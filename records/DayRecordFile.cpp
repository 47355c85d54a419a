#include "records/DayRecordFile.h"

#include "core/Globals.h"

#include <QDir>

#include <sys/stat.h>

namespace {
// Cards, times and serials: only the owner reads them, as only the owner reads the database.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
}

QString DayRecordFilePath(const QDate &day)
{
    return gAppPath + QStringLiteral("Data/DCJL") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

bool DayRecordAppender::heldFileStands() const
{
    if (!m_file.isOpen() || m_file.fileName() != DayRecordFilePath())
        return false;
    struct stat atPath {}, held {};
    if (::stat(QFile::encodeName(m_file.fileName()).constData(), &atPath) != 0 || ::fstat(m_file.handle(), &held) != 0)
        return false;
    return atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino && (held.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool DayRecordAppender::Append(const QStringList &recordTexts, const QString &macSn, QString *error)
{
    return Append({{recordTexts, macSn}}, error);
}

bool DayRecordAppender::Append(const QList<QPair<QStringList, QString>> &batches, QString *error)
{
    if (!heldFileStands()) {
        m_file.close();
        m_file.setFileName(DayRecordFilePath());
        // The folder is made the first time it is missing only.
        const auto open = [this] { return m_file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly); };
        if (!(open() || (QDir().mkpath(gAppPath + QStringLiteral("Data")) && open())) || !m_file.setPermissions(kOwnerOnly)) {
            if (error)
                *error = m_file.fileName() + QStringLiteral(": ") + m_file.errorString();
            m_file.close();
            return false;
        }
    }
    QByteArray lines;
    for (const auto &batch : batches) {
        const QByteArray serial = batch.second.toLatin1() + "\r\n";
        for (const QString &text : batch.first)
            lines += text.toLatin1() + serial;
    }
    // One write and a flush to the disk's cache: the lines stand before any row is stored.
    const bool ok = m_file.write(lines) == lines.size() && m_file.flush();
    if (!ok) {
        if (error)
            *error = m_file.fileName() + QStringLiteral(": ") + m_file.errorString();
        m_file.close();  // opened afresh for the next batch
    }
    return ok;
}
