#include "records/DayRecordFile.h"

#include "core/Globals.h"
#include "core/LangText.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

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
    QByteArray lines;
    for (const auto &batch : batches) {
        const QByteArray serial = batch.second.toLatin1() + "\r\n";
        for (const QString &text : batch.first)
            lines += text.toLatin1() + serial;
    }
    return write(lines, error);
}

bool DayRecordAppender::AppendNote(const QString &note, QString *error)
{
    return write(QByteArray(kNoteMark) + note.toUtf8() + "\r\n", error);
}

bool DayRecordAppender::write(const QByteArray &lines, QString *error)
{
    if (!heldFileStands()) {
        m_file.close();
        m_file.setFileName(DayRecordFilePath());
        // The folder is made the first time it is missing only. Unbuffered: a failed write leaves
        // nothing behind in a buffer that a later flush or close would still put in the file.
        const auto open = [this] {
            return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kOwnerOnly);
        };
        if (!(open() || (QDir().mkpath(gAppPath + QStringLiteral("Data")) && open())) || !m_file.setPermissions(kOwnerOnly)) {
            if (error)
                *error = m_file.fileName() + QStringLiteral(": ") + m_file.errorString();
            m_file.close();
            return false;
        }
    }
    const off_t before = ::lseek(m_file.handle(), 0, SEEK_END);
    // One write and a flush to the disk's cache: the lines stand before any row is stored.
    errno = 0;
    const bool ok = before >= 0 && m_file.write(lines) == lines.size() && m_file.flush();
    if (!ok) {
        // A write cut short leaves the file's own error unset: the system's reason is in errno.
        const int reason = errno;
        if (error) {
            QString why;
            if (reason == ENOSPC || reason == EFBIG || reason == EDQUOT)
                why = LangText(QStringLiteral("Public"), QStringLiteral("DiskFull")) + QStringLiteral(" (")
                      + QString::fromLocal8Bit(strerror(reason)) + QLatin1Char(')');
            else if (m_file.error() == QFileDevice::NoError && reason != 0)
                why = QString::fromLocal8Bit(strerror(reason));
            else
                why = m_file.errorString();
            *error = m_file.fileName() + QStringLiteral(": ") + why;
        }
        // A line cut short by a full disk would have the next line glued to it: the file goes
        // back to what it held before this write.
        if (before >= 0 && ::ftruncate(m_file.handle(), before) != 0 && error)
            *error += QStringLiteral(" (") + QString::fromLocal8Bit(strerror(errno)) + QLatin1Char(')');
        m_file.close();  // opened afresh for the next batch
    }
    return ok;
}
