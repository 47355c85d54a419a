/*
 * Finds, opens and talks to the one reader that the process uses, over a serial port or as a USB
 * storage device. Finding goes through sysfs to a device path, and opening puts the transport into
 * a shared state that the other calls work on. A serial command purges, sends a frame, then polls
 * the queue until the reply is whole; a USB command sends one frame and reads one reply. The
 * expected reply length must be set before the receive it is meant for. Statuses stay in the
 * shared state for the command layer to read after the call.
 */
#include "ReaderLink.h"

#include "HexText.h"
#include "ReaderFrames.h"
#include "TessalineSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace Tessaline {

namespace {

struct LinkState
{
    std::unique_ptr<ReaderTransport> reader;
    // Tells which class reader points to; the casts in serialPort and usbReader rest on it, so it
    // has to change together with reader.
    bool serialFlag = false;
    int lastStatus = 0;
    int expectedReplyLength = 0;
    int usbReplyStatus = 0;
    QString rememberedUsbPath;
    // Makes the device object for a path; replacing it lets other devices stand in for the SCSI
    // generic ones.
    ScsiOpener opener = &SgIoPassThrough::open;
};

LinkState &state()
{
    static LinkState s;
    return s;
}

// Null without an open serial reader, which is how the calls below turn into plain failures.
SerialReaderPort *serialPort()
{
    auto &s = state();
    return s.serialFlag ? static_cast<SerialReaderPort *>(s.reader.get()) : nullptr;
}

UsbStorageReader *usbReader()
{
    auto &s = state();
    return s.reader && !s.serialFlag ? static_cast<UsbStorageReader *>(s.reader.get()) : nullptr;
}

QString readSysfsText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

// The USB device (the folder with idVendor and idProduct) above a sysfs device folder.
QString usbDeviceFolderOf(const QString &deviceLink)
{
    const QString root = QFileInfo(TessalineSettings::sysfsRoot()).canonicalFilePath();
    // Class entries are links, so the real path is resolved before climbing. From an interface
    // folder such as 1-2:1.0 the walk goes up to 1-2, which holds both id files. A device outside
    // USB reaches the root and gives an empty text.
    QString dir = QFileInfo(deviceLink).canonicalFilePath();
    while (!dir.isEmpty() && dir.startsWith(root) && dir != root) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor")) && QFileInfo::exists(dir + QStringLiteral("/idProduct")))
            return dir;
        dir = QFileInfo(dir).path();
    }
    return {};
}

QStringList classEntries(const QString &className)
{
    QDir dir(TessalineSettings::sysfsRoot() + QStringLiteral("/class/") + className);
    QStringList names = dir.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Natural order, so that ttyUSB2 comes before ttyUSB10.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Shorter names go first, then letters decide, which gives number order among names with
        // the same beginning.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

} // namespace

bool ReaderLink::isOpen() { return state().reader != nullptr; }
bool ReaderLink::isSerial() { return state().serialFlag; }
int ReaderLink::ReaderLastStatus() { return state().lastStatus; }
void ReaderLink::setReaderLastStatus(int status) { state().lastStatus = status; }
void ReaderLink::setExpectedReplyLength(int length) { state().expectedReplyLength = length; }
int ReaderLink::expectedReplyLength() { return state().expectedReplyLength; }
int ReaderLink::usbReplyStatus() { return state().usbReplyStatus; }
QString ReaderLink::rememberedUsbPath() { return state().rememberedUsbPath; }
void ReaderLink::setScsiOpener(ScsiOpener opener) { state().opener = std::move(opener); }

// Forgets the remembered path too, but keeps the opener that was set.
void ReaderLink::resetState()
{
    ReaderClose();
    auto &s = state();
    s.lastStatus = 0;
    s.expectedReplyLength = 0;
    s.usbReplyStatus = 0;
    s.rememberedUsbPath.clear();
}

// Tries the serial reader first and turns to USB storage when no port matches or the port does not
// open.
bool ReaderLink::ReaderOpen()
{
    auto &s = state();
    const QString port = FindComPortOfDevice(QLatin1String(SerialReaderHardwareId));
    s.serialFlag = !port.isEmpty() && SerialReaderOpen(port);
    if (!s.serialFlag)
        return UsbReaderFind();
    return true;
}

// Succeeds with nothing open as well, so it can be called at any time.
bool ReaderLink::ReaderClose()
{
    auto &s = state();
    if (s.reader)
        s.reader->close();
    s.reader.reset();
    s.serialFlag = false;
    return true;
}

QString ReaderLink::devicePathOfPort(const QString &portName)
{
    // A name with a slash is taken as a full path; "ttyUSB0" is put under the device root.
    if (portName.contains(QLatin1Char('/')))
        return portName;
    return TessalineSettings::devRoot() + QLatin1Char('/') + portName;
}

QString ReaderLink::FindComPortOfDevice(const QString &deviceId)
{
    const QRegularExpression idForm(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                    QRegularExpression::CaseInsensitiveOption);
    const auto m = idForm.match(deviceId);
    if (!m.hasMatch())
        return {};
    // Both sides of the comparison are made lower case, so "PID_00AB" matches a file that holds
    // "00ab".
    const QString vendor = m.captured(1).toLower();
    const QString product = m.captured(2).toLower();
    const QString ttyClass = TessalineSettings::sysfsRoot() + QStringLiteral("/class/tty/");
    for (const QString &name : classEntries(QStringLiteral("tty"))) {
        const QString usbDevice = usbDeviceFolderOf(ttyClass + name + QStringLiteral("/device"));
        if (usbDevice.isEmpty()
            || readSysfsText(usbDevice + QStringLiteral("/idVendor")).toLower() != vendor
            || readSysfsText(usbDevice + QStringLiteral("/idProduct")).toLower() != product)
            continue;
        // A matching port counts if it can be opened, else the search goes on. The probe is closed
        // before the name is returned, so that the caller can open the port itself.
        SerialReaderPort probe;
        if (probe.open(devicePathOfPort(name))) {
            probe.close();
            return name;
        }
    }
    return {};
}

bool ReaderLink::SerialReaderOpen(const QString &portName)
{
    auto &s = state();
    // With a serial reader already open the call succeeds without looking at portName; another
    // port needs a close first.
    if (s.reader && s.serialFlag)
        return true;
    auto port = std::make_unique<SerialReaderPort>();
    if (!port->open(devicePathOfPort(portName)))
        return false;
    // The old reader is closed after the new port has opened, so a failed open leaves it in use.
    if (s.reader)
        s.reader->close();
    s.reader = std::move(port);
    s.serialFlag = true;
    return true;
}

bool ReaderLink::SerialReaderClose()
{
    // Leaves an open USB reader alone.
    if (serialPort())
        ReaderClose();
    return true;
}

bool ReaderLink::SerialReaderWrite(const QByteArray &bytes, int timeoutMs)
{
    auto *port = serialPort();
    return port && port->write(bytes, timeoutMs);
}

bool ReaderLink::SerialReaderRead(QByteArray &buffer, int count, int timeoutMs)
{
    auto *port = serialPort();
    return port && port->read(buffer, count, timeoutMs);
}

bool ReaderLink::SerialReaderPurge()
{
    auto *port = serialPort();
    return port && port->purge();
}

int ReaderLink::SerialReaderQueued()
{
    auto *port = serialPort();
    // -1 means no serial reader, as opposed to 0 for an empty queue.
    return port ? port->queued() : -1;
}

bool ReaderLink::ReaderSendFrame(const QByteArray &payload, int delayMs)
{
    const QByteArray frame = ReaderFrames::serialRequest(payload.left(255));
    // Drops what is left of an earlier reply, which would otherwise be read as the answer to this
    // frame. It also fails here, before the delay, when no serial reader is open.
    if (!SerialReaderPurge())
        return false;
    QThread::msleep(ulong(delayMs));
    return SerialReaderWrite(frame, 1000);
}

namespace {

// The common wait of both receives: polls the queue in 10 ms steps until a reply has arrived
// whole (the expected length is queued, or nothing more came for 10 ms), then reads it.
// Returns false on the early failures, which leave the expected length set.
bool waitForReply(QByteArray &bytes, int timeoutMs)
{
    constexpr int QueueLimit = 2500;
    QElapsedTimer started;
    started.start();
    bytes.clear();
    while (started.elapsed() <= timeoutMs) {
        QThread::msleep(10);
        int q = ReaderLink::SerialReaderQueued();
        if (q == -1)
            return false;
        // Compares the queue before and after a 10 ms pause. With 3 bytes, then 22, the reply is
        // still coming and the loop runs again; 22 and 22 end it.
        for (;;) {
            q = ReaderLink::SerialReaderQueued();
            QThread::msleep(10);
            const int now = ReaderLink::SerialReaderQueued();
            // Ends a stream that does not stop, which would otherwise keep this inner loop going
            // past the timeout.
            if (now > QueueLimit) {
                ReaderLink::SerialReaderPurge();
                return false;
            }
            const int expected = ReaderLink::expectedReplyLength();
            // Tests the count from before the pause, since q is also the number of bytes read
            // below.
            if (expected > 0 && q >= expected)
                break;
            if (now == q)
                break;
        }
        // An empty queue is equal to itself and leaves the inner loop too; the outer loop then
        // polls on until the time is up.
        if (q > 0) {
            if (!ReaderLink::SerialReaderRead(bytes, q, 1000))
                return false;
            // Bytes that came after q was taken are dropped.
            ReaderLink::SerialReaderPurge();
            break;
        }
    }
    // A timeout ends here as well and returns true with bytes empty, so the callers test for that.
    // The reset makes an expected length count for one receive.
    ReaderLink::setExpectedReplyLength(0);
    return true;
}

} // namespace

bool ReaderLink::ReaderReceiveFrame(quint8 command, QByteArray &data, int &length, int timeoutMs)
{
    // The zero fill lets the command and status bytes be read even from a very short reply; length
    // tells how much is real.
    data = QByteArray(4096, '\0');
    length = 0;
    QByteArray bytes;
    if (!waitForReply(bytes, timeoutMs))
        return false;
    bool result = false;
    if (!bytes.isEmpty() && ReaderFrames::serialReplyValid(bytes)) {
        const QByteArray handedOn = ReaderFrames::serialReplyData(bytes);
        data.replace(0, handedOn.size(), handedOn);
        length = handedOn.size();
        const quint8 status = quint8(data.at(2));
        // Stored for a valid frame even if it answers another command, while a timeout or bad
        // frame leaves the old status. Apart from 0xFF, values are kept as received, so 0xFB
        // stands after a success.
        state().lastStatus = status == ReaderStatusFault ? 3 : status;
        // Both must hold: a late reply to another command is refused even if it reports success.
        result = quint8(data.at(1)) == command && status == ReaderStatusDone;
    }
    SerialReaderPurge();
    return result;
}

bool ReaderLink::ReaderReceiveRaw(QByteArray &data, int &count, int timeoutMs)
{
    data.clear();
    count = 0;
    QByteArray bytes;
    if (!waitForReply(bytes, timeoutMs))
        return false;
    data = bytes;
    count = bytes.size() % 256;
    SerialReaderPurge();
    return !bytes.isEmpty();
}

bool ReaderLink::UsbReaderFind()
{
    auto &s = state();
    // The path that worked last time is tried first and spares the scan; if it no longer answers,
    // the scan follows.
    if (!s.rememberedUsbPath.isEmpty() && UsbReaderOpenPath(s.rememberedUsbPath))
        return true;
    return UsbReaderScanClasses();
}

bool ReaderLink::UsbReaderScanClasses()
{
    // Only storage devices on a USB bus are asked: a vendor command is never sent to a disk
    // on another bus.
    const QString sgClass = TessalineSettings::sysfsRoot() + QStringLiteral("/class/scsi_generic/");
    for (const QString &name : classEntries(QStringLiteral("scsi_generic"))) {
        if (usbDeviceFolderOf(sgClass + name + QStringLiteral("/device")).isEmpty())
            continue;
        const QString path = devicePathOfPort(name);
        if (UsbReaderOpenPath(path)) {
            // Remembered once the device has answered, so a failed scan does not replace the
            // earlier path.
            state().rememberedUsbPath = path;
            return true;
        }
    }
    return false;
}

bool ReaderLink::UsbReaderOpenPath(const QString &path)
{
    auto &s = state();
    auto device = s.opener ? s.opener(path) : nullptr;
    if (!device)
        return false;
    auto reader = std::make_unique<UsbStorageReader>(std::move(device));
    // The inquiry decides whether the device is the reader. On a refusal the new object goes out
    // of scope and the reader in use stays.
    if (!reader->inquiry())
        return false;
    if (s.reader)
        s.reader->close();
    s.reader = std::move(reader);
    s.serialFlag = false;
    return true;
}

bool ReaderLink::UsbReaderSend(const QString &frameText)
{
    auto *reader = usbReader();
    return reader && reader->send(HexText::toBytes(frameText));
}

bool ReaderLink::UsbReaderReceive(const QString &frameText, QString &replyText)
{
    auto &s = state();
    // Reset first, so a status from an earlier exchange does not outlive it. After a failure it is
    // 0, so look at the return value before the status.
    s.usbReplyStatus = 0;
    replyText.clear();
    auto *reader = usbReader();
    QByteArray received;
    if (!reader || !reader->receive(received))
        return false;
    const ReaderFrames::UsbReply reply = ReaderFrames::parseUsbReply(frameText, received);
    if (!reply.ok)
        return false;
    s.usbReplyStatus = reply.status;
    replyText = reply.text;
    return true;
}

bool ReaderLink::UsbExchange(const QString &commandText, QString &replyText)
{
    replyText.clear();
    // A payload that is not hex fails the call here, before anything is sent.
    HexText::toBytes(commandText);
    const QString frame = ReaderFrames::UsbReaderBuildFrame(commandText);
    // The same frame goes to the receive, which looks for its first 18 digits in the bytes read.
    return UsbReaderSend(frame) && UsbReaderReceive(frame, replyText);
}

} // namespace Tessaline
