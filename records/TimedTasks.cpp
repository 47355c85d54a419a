/*
 * Collects records from controllers and backs up the database for the timed service, reporting
 * through the line writer m_write. AutoGetData picks the controllers one by one, CollectController
 * resolves the address, and CollectFrom counts the records and reads them in batches.
 * RuntimeErrors are caught per controller, so the run goes on to the next one. AutoBackup stands
 * apart and shares only the writer and the texts.
 */
#include "records/TimedTasks.h"

#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "core/Settings.h"
#include "devicelib/Yield.h"
#include "records/RecordCollection.h"
#include "shell/DeviceResultLines.h"

#include <QDate>
#include <QDir>

namespace {
const QString kTimedTasksSection = QStringLiteral("frmInstantAutomatismServe");
// A batch is asked at most this many times before the controller is given up.
constexpr int kBatchAttempts = 4;
} // namespace

QString TimedTasks::Text(const QString &key) const { return LangText(kTimedTasksSection, key); }

void TimedTasks::AutoGetData(const std::function<QStringList()> &tickedMacIds)
{
    // Grows by one id per round; the loop ends when no ticked id is missing from it. With A and B
    // ticked, and C ticked while A is read, B and C still follow; an id unticked before its turn
    // is left out.
    QStringList done;
    for (;;) {
        // The ticks are read again before each controller.
        QString next;
        for (const QString &id : tickedMacIds())
            if (!done.contains(id)) {
                next = id;
                break;
            }
        if (next.isEmpty())
            return;
        // Noted before the collection, so a controller that fails is not picked again in this run.
        done << next;
        // What still arrives here was raised outside CollectController's own try, as by the
        // address lookup.
        try {
            CollectController(next);
        } catch (const RuntimeError &e) {
            // A fault in one controller's row ends that controller only.
            m_write(QLatin1Char('[') + next + QStringLiteral("]") + e.description);
        }
    }
}

void TimedTasks::CollectController(const QString &macId)
{
    const QString id = macId.trimmed();
    const ControllerAddress address = ControllerAddressOfMac(id);
    // Written without the controller prefix, because there is no address to name.
    if (address.macId.isEmpty()) {
        m_write(Text(QStringLiteral("NoMac")));
        return;
    }
    const auto line = [&](const QString &text) {
        return DeviceOutcomeLine(text, address.macId, address.serial, LogBracket::BeforeSpaced);
    };
    try {
        CollectFrom(address, line);
    } catch (const RuntimeError &e) {
        // A fault in the controller's row (a port that is no number, say) ends this controller.
        m_write(line(e.description));
    }
}

void TimedTasks::CollectFrom(const ControllerAddress &address, const std::function<QString(const QString &)> &line)
{
    RecordCollection collection(m_link, RecordCollection::Mode::TimedService);
    collection.Begin(address);
    const RecordCollection::CountStep count = collection.Count();
    if (count.outcome == ExchangeOutcome::DeviceError) {
        m_write(line(Text(QStringLiteral("ReadErr"))));
        return;
    }
    if (count.outcome == ExchangeOutcome::NoAnswer) {
        m_write(QString());
        return;
    }
    if (count.records == 0) {
        m_write(line(Text(QStringLiteral("NoData"))));
        return;
    }
    m_write(line(Text(QStringLiteral("Tip2")) + QLatin1Char(':') + QString::number(count.records)));
    const int last = RecordCollection::LastBatchIndex(count.records);
    for (int j = 0; j <= last; ++j) {
        Yield::pause(0);
        RecordCollection::BatchStep step;
        // Only DeviceError is asked again. Attempts 0 to 3 make four reads with three pauses
        // between them, 30 s at the default 10000 ms; the fourth failure ends this controller.
        for (int attempt = 0;; ++attempt) {
            step = collection.ReadBatch(j);
            if (step.outcome != ExchangeOutcome::DeviceError)
                break;
            if (attempt + 1 >= kBatchAttempts) {
                m_write(line(Text(QStringLiteral("GetDataErr1"))));
                return;
            }
            Yield::pause(m_batchRetryMs);
        }
        // A batch that decodes only in part is reported, and the next batch is still read.
        if (step.outcome == ExchangeOutcome::Ok && !step.decoded.Complete())
            m_write(line(step.decoded.error));
        Yield::pause(0);
    }
    m_write(line(Text(QStringLiteral("GetDataFinish")) + QLatin1Char(':') + QString::number(count.records)));
}

void TimedTasks::AutoBackup()
{
    const QString folder = ReadSetting(QStringLiteral("AutoBakUpPath"), QStringLiteral("Path")).trimmed();
    if (folder.isEmpty()) {
        m_write(Text(QStringLiteral("BakErr")) + QStringLiteral(": ") + Text(QStringLiteral("NoBakFolder")));
    } else if (!QDir(folder).exists()) {
        m_write(Text(QStringLiteral("BakErr")) + QStringLiteral(": ") + Text(QStringLiteral("BakFolderMissing")).arg(QDir::toNativeSeparators(folder)));
    } else {
        const bool server = IsServerKind(gDbKind);
        // The name holds the day only, so a second backup on the same day uses the same file name.
        const QString file = QDir(folder).filePath(QStringLiteral("DBBak(") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                   + (server ? QStringLiteral(").bak") : QStringLiteral(").db")));
        m_write(Text(QStringLiteral("StartBak")) + QLatin1Char(':') + file);
        const QString outcome = server ? BackupSqlDatabase(file, true) : BackupAccessDatabase(file);
        // Both backup calls return "0" for success; any other text is shown as the reason.
        if (outcome == QLatin1String("0"))
            m_write(Text(QStringLiteral("BakSuccess")));
        else
            m_write(Text(QStringLiteral("BakErr")) + QLatin1Char(':') + QLatin1Char('\n') + outcome);
    }
    m_write(Text(QStringLiteral("BakFinish")));
}
