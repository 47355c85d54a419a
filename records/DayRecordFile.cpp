#include "records/DayRecordFile.h"

#include "core/Globals.h"

#include <QDir>
#include <QFile>

QString DayRecordFilePath(const QDate &day)
{
    return gAppPath + QStringLiteral("Data/DCJL") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

bool AppendDayRecordLines(const QStringList &recordTexts, const QString &macSn, QString *error)
{
    const QString path = DayRecordFilePath();
    QFile file(path);
    // The folder is made the first time it is missing only. Cards, times and serials: only the
    // owner reads them, as only the owner reads the database.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const auto open = [&file, ownerOnly] { return file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly); };
    if (!(open() || (QDir().mkpath(gAppPath + QStringLiteral("Data")) && open())) || !file.setPermissions(ownerOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QByteArray lines;
    for (const QString &text : recordTexts)
        lines += text.toLatin1() + macSn.toLatin1() + "\r\n";
    // One write and a flush to the disk's cache: the lines stand before any row is stored.
    const bool ok = file.write(lines) == lines.size() && file.flush();
    if (!ok && error)
        *error = path + QStringLiteral(": ") + file.errorString();
    return ok;
}
