// One serial line at 19200 8N1, held exclusively: a second holder in this process is refused
// as well as one in another process.
#pragma once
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
    void close();
    bool isOpen() const;
    int comPortNo() const { return m_comPortNo; }
    void clearInput();
    bool write(const QByteArray &bytes);
    // Up to count bytes within totalMs (0: only what has come already); after the first byte a gap
    // of intervalMs (if > 0) ends it.
    QByteArray read(int count, int totalMs, int intervalMs = 0);
    // One reply frame, sized by its length byte, within timeoutMs; what came when it fell short.
    // restMs >= 0: the frame must only begin within timeoutMs; its rest then has restMs.
    QByteArray readFrame(int timeoutMs, int restMs = -1);

private:
    std::unique_ptr<QSerialPort> m_port;
    QString m_heldPath;
    int m_comPortNo = 0;
};
