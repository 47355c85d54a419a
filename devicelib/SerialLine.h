// One serial line at 19200 8N1, held exclusively: a second holder in this process is refused
// as well as one in another process, unless the line holding it is idle (kept open between
// exchanges only to spare an opening): that one gives it up.
#pragma once
#include "devicelib/DeviceClock.h"
#include "devicelib/QuillonMJGlobal.h"
#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;

class QUILLONMJ_EXPORT SerialLine
{
public:
    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    bool open(int comPortNo);
    // Whether the last open was refused because another program holds the port (its lock, or the
    // device busy), where this program may open it otherwise.
    bool heldByAnotherProgram() const { return m_heldElsewhere; }
    void close();
    bool isOpen() const;
    int comPortNo() const { return m_comPortNo; }
    // The device path the line was opened on ("" when closed).
    QString path() const { return m_path; }
    // An idle line is closed when another line of this process opens its port.
    void setIdle(bool idle) { m_idle = idle; }
    void clearInput();
    bool write(const QByteArray &bytes);
    // Up to count bytes within totalMs (0: only what has come already); after the first byte a gap
    // of intervalMs (if > 0) ends it.
    // `reason` is what its waits are noted as.
    QByteArray read(int count, int totalMs, int intervalMs = 0,
                    DeviceClock::WaitReason reason = DeviceClock::WaitReason::Reply);
    // One reply frame, sized by its length byte, within timeoutMs; what came when it fell short.
    // restMs >= 0: the frame must only begin within timeoutMs; its rest then has restMs.
    QByteArray readFrame(int timeoutMs, int restMs = -1,
                         DeviceClock::WaitReason reason = DeviceClock::WaitReason::Reply);

private:
    std::unique_ptr<QSerialPort> m_port;
    QString m_heldPath;
    QString m_path;
    int m_comPortNo = 0;
    bool m_idle = false;
    bool m_heldElsewhere = false;
};
