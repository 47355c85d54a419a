#include "maintenance/RecordFileImport.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/PageCacheScope.h"

#include <QFile>
#include <algorithm>

namespace {

constexpr int kSerialLength = 7;
constexpr qint64 kBlock = 64 * 1024;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A batch's records in the order of the record table's key, card then time (records of one card
// and time keep their order): each card's rows go into the indexes together, page by page, and
// not all over them in the file's order of time.
void SortByCardAndTime(QStringList *records, int recordLength)
{
    constexpr int kTimeLength = 14;
    const int cardLength = recordLength - 2 - kTimeLength; // the status field between them
    std::stable_sort(records->begin(), records->end(), [cardLength](const QString &a, const QString &b) {
        const int card = QStringView(a).left(cardLength).compare(QStringView(b).left(cardLength));
        return card < 0 || (card == 0 && QStringView(a).right(kTimeLength) < QStringView(b).right(kTimeLength));
    });
}

} // namespace

RecordFileImport::Outcome RecordFileImport::Run(const Progress &progress)
{
    m_read = m_handed = m_setAsideLines = m_failedLine = 0;
    m_records = DecodeCounts{};
    m_error.clear();
    m_stopped = false;
    m_recordLength = gCardProtocol == QLatin1String("1") ? 26 : 24;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return Outcome::Unreadable;
    }
    const auto failed = [this] { return m_stopped ? Outcome::Stopped : Outcome::Failed; };
    const PageCacheScope cache;
    // Lines end at LF, CR LF or a lone CR. A line longer than a record line can be is not
    // gathered: only its end is looked for.
    const int longest = m_recordLength + kSerialLength;
    Batch batch;
    QByteArray line;
    bool overlong = false, afterCr = false;
    const auto endLine = [&] {
        bool ok = true;
        // A collection's note may be longer than a record line; its start still says what it is.
        if (overlong && !line.startsWith(kNoteMark)) {
            ++m_read;
            ++m_setAsideLines;
        } else {
            ok = TakeLine(line, &batch, progress);
        }
        line.clear();
        overlong = false;
        return ok;
    };
    for (;;) {
        const QByteArray block = file.read(kBlock);
        if (block.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                m_error = file.errorString();
                return Outcome::Unreadable;
            }
            break;
        }
        for (const char c : block) {
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\n' || c == '\r') {
                if (!endLine())
                    return failed();
            } else if (!overlong) {
                line.append(c);
                overlong = line.size() > longest;
            }
        }
    }
    if ((!line.isEmpty() || overlong) && !endLine()) // a last line without its end
        return failed();
    if (!Store(&batch, progress))
        return failed();
    return Outcome::Finished;
}

bool RecordFileImport::TakeLine(const QByteArray &line, Batch *batch, const Progress &progress)
{
    ++m_read;
    // An empty line, and a note the collection wrote beside the records, are read and passed over.
    if (line.isEmpty() || line.startsWith(kNoteMark))
        return true;
    const bool wellFormed = line.size() == m_recordLength + kSerialLength && std::all_of(line.begin(), line.end(), IsHexDigit);
    if (!wellFormed) {
        ++m_setAsideLines;
        return true;
    }
    const QString text = QString::fromLatin1(line);
    const QString serial = text.right(kSerialLength);
    // A door controller must be registered; a lift controller is known by its type "06".
    if (!serial.startsWith(QLatin1String("06")) && MacIdBySn(serial).isEmpty()) {
        ++m_setAsideLines;
        return true;
    }
    // A batch holds the lines of one controller, up to its size.
    if (!batch->records.isEmpty() && (batch->serial != serial || batch->records.size() >= m_batchLines)
        && !Store(batch, progress))
        return false;
    if (batch->records.isEmpty()) {
        batch->serial = serial;
        batch->firstLine = m_read;
    }
    ++m_handed;
    batch->records << text.left(m_recordLength);
    return true;
}

bool RecordFileImport::Store(Batch *batch, const Progress &progress)
{
    if (batch->records.isEmpty())
        return true;
    if (progress && !progress(m_read, batch->records.first())) {
        m_stopped = true;
        return false;
    }
    const bool lift = batch->serial.startsWith(QLatin1String("06"));
    m_decoder.SetController(lift ? QString() : MacIdBySn(batch->serial));
    SortByCardAndTime(&batch->records, m_recordLength);
    // The decoder never reads the last element of its list: the batch gets an empty one.
    const DecodeResult result = m_decoder.Decode(batch->records + QStringList{QString()}, batch->serial);
    if (!result.Complete()) {
        m_failedLine = batch->firstLine;
        m_error = result.error;
        return false;
    }
    m_records += result.counts;
    batch->records.clear();
    return true;
}

QString RecordFileImport::MacIdBySn(const QString &serial)
{
    const auto known = m_macIds.constFind(serial);
    if (known != m_macIds.constEnd())
        return *known;
    QString macId;
    // The last row read names the controller, as a serial registered twice was always read.
    for (Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_MacInfo where cMacSn=?"), {serial}); rs.IsOpen() && !rs.Eof();
         rs.MoveNext())
        macId = rs.Text(0);
    m_macIds.insert(serial, macId);
    return macId;
}
