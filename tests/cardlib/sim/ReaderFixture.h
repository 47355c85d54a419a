#pragma once

#include "FakeUsbStorage.h"
#include "PtyReaderSim.h"
#include "SimReaderCore.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A machine for the card library: a device tree of its own (sysfs and device folders in a
// temporary folder, set as the library's roots) on which a serial reader (the pseudo-terminal
// simulator) and a storage-class reader (the fake pass-through) can be attached. The library's
// reader state is reset at both ends.
class ReaderFixture
{
public:
    ReaderFixture();
    ~ReaderFixture();

    std::shared_ptr<SimReaderCore> core = std::make_shared<SimReaderCore>();

    PtyReaderSim &attachSerial(const QString &vendor = QStringLiteral("10c4"), const QString &product = QStringLiteral("ea60"));
    FakeUsbStorage &attachUsb(bool onUsbBus = true);
    void detachSerial();
    PtyReaderSim *serial() { return m_serial.get(); }
    FakeUsbStorage *usb() { return m_usb.get(); }

    QStringList scsiPathsOpened() const { return m_opened; }
    QString root() const { return m_dir.path(); }

private:
    QString addUsbDevice(const QString &vendor, const QString &product);
    void link(const QString &target, const QString &linkPath);

    QTemporaryDir m_dir;
    std::unique_ptr<PtyReaderSim> m_serial;
    std::unique_ptr<FakeUsbStorage> m_usb;
    QString m_ttyName;
    QString m_sgPath;
    QStringList m_opened;
    int m_devices = 0;
};
