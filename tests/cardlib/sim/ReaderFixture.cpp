/*
 * Builds a small copy of the /sys and /dev layout in a directory of its own and points the library
 * there, so that its device search finds simulated readers. A serial reader is reached through a
 * link to its pseudo-terminal, a storage reader through the SCSI opener set here. These settings
 * are global to the process, so the destructor puts them back.
 */
#include "ReaderFixture.h"

#include "cardlib/ReaderCommands.h"
#include "cardlib/ReaderLink.h"
#include "cardlib/TessalineSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toLatin1() + "\n");
}
} // namespace

ReaderFixture::ReaderFixture()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("sys/class/tty"));
    QDir(m_dir.path()).mkpath(QStringLiteral("sys/class/scsi_generic"));
    QDir(m_dir.path()).mkpath(QStringLiteral("dev"));
    TessalineSettings::setSysfsRoot(m_dir.path() + QStringLiteral("/sys"));
    TessalineSettings::setDevRoot(m_dir.path() + QStringLiteral("/dev"));
    // The simulated reader answers from a thread of this busy test program: a reply that comes
    // late is still its reply, not a silence to ask again after.
    Tessaline::ReaderCommands::SetSerialReplyWaitMs(2000);
    Tessaline::ReaderLink::resetState();
    Tessaline::ReaderLink::setScsiOpener([this](const QString &path) -> std::unique_ptr<Tessaline::ScsiPassThrough> {
        // Refused paths are recorded as well, so a test can see what the library tried.
        m_opened << path;
        if (m_usb && path == m_sgPath)
            return m_usb->openChannel();
        return nullptr;
    });
}

ReaderFixture::~ReaderFixture()
{
    Tessaline::ReaderCommands::SetSerialReplyWaitMs(0);
    Tessaline::ReaderLink::resetState();
    // The opener set in the constructor holds this fixture's pointer and must not stay behind it.
    Tessaline::ReaderLink::setScsiOpener(&Tessaline::SgIoPassThrough::open);
    TessalineSettings::setSysfsRoot(QStringLiteral("/sys"));
    TessalineSettings::setDevRoot(QStringLiteral("/dev"));
}

void ReaderFixture::link(const QString &target, const QString &linkPath)
{
    QFile::link(target, linkPath);
}

QString ReaderFixture::addUsbDevice(const QString &vendor, const QString &product)
{
    const int n = ++m_devices;
    const QString device = m_dir.path() + QStringLiteral("/sys/devices/pci0000:00/usb%1/%1-1").arg(n);
    QDir().mkpath(device + QStringLiteral("/%1-1:1.0").arg(n));
    writeText(device + QStringLiteral("/idVendor"), vendor);
    writeText(device + QStringLiteral("/idProduct"), product);
    // The result is the interface directory, usb1/1-1/1-1:1.0 for the first device, while the id
    // files lie one level above it.
    return device + QStringLiteral("/%1-1:1.0").arg(n);
}

PtyReaderSim &ReaderFixture::attachSerial(const QString &vendor, const QString &product)
{
    m_serial = std::make_unique<PtyReaderSim>(core);
    // A name of its own per process: the serial port's lock file is named after it.
    m_ttyName = QStringLiteral("ttyUSB%1").arg(QCoreApplication::applicationPid() * 10 + m_devices % 10);
    // This raises m_devices, so the name above was made from the count before it.
    const QString iface = addUsbDevice(vendor, product);
    QDir().mkpath(iface + QLatin1Char('/') + m_ttyName);
    const QString classEntry = m_dir.path() + QStringLiteral("/sys/class/tty/") + m_ttyName;
    QDir().mkpath(classEntry);
    link(iface, classEntry + QStringLiteral("/device"));
    link(m_serial->slavePath(), m_dir.path() + QStringLiteral("/dev/") + m_ttyName);
    return *m_serial;
}

void ReaderFixture::detachSerial()
{
    // The entries go before the simulator does, so none is left pointing to a closed terminal.
    // Only the links are removed, not what they lead to.
    QDir(m_dir.path() + QStringLiteral("/sys/class/tty/") + m_ttyName).removeRecursively();
    QFile::remove(m_dir.path() + QStringLiteral("/dev/") + m_ttyName);
    m_serial.reset();
}

FakeUsbStorage &ReaderFixture::attachUsb(bool onUsbBus)
{
    m_usb = std::make_unique<FakeUsbStorage>(core);
    // Both branches below raise the count by one, so the first device is sg1 in either case.
    const QString name = QStringLiteral("sg%1").arg(m_devices + 1);
    QString parent;
    if (onUsbBus) {
        parent = addUsbDevice(QStringLiteral("1234"), QStringLiteral("5678"));
    } else {
        ++m_devices;
        // No id files are written on this path, so nothing above the device marks it as USB.
        parent = m_dir.path() + QStringLiteral("/sys/devices/pci0000:00/ata%1").arg(m_devices);
    }
    const QString scsiDevice = parent + QStringLiteral("/host0/target0:0:0/0:0:0:0");
    QDir().mkpath(scsiDevice);
    const QString classEntry = m_dir.path() + QStringLiteral("/sys/class/scsi_generic/") + name;
    QDir().mkpath(classEntry);
    link(scsiDevice, classEntry + QStringLiteral("/device"));
    // No file is made under this path; the opener just compares it with the one the library asks
    // for.
    m_sgPath = m_dir.path() + QStringLiteral("/dev/") + name;
    return *m_usb;
}
