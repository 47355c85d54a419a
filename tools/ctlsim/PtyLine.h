// A pseudo-terminal standing in for a serial line: the library opens the device path, the
// simulator reads and writes the other side.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

class PtyLine : public QObject
{
    Q_OBJECT
public:
    explicit PtyLine(QObject *parent = nullptr);
    ~PtyLine() override;

    bool isValid() const { return m_master >= 0; }
    QString devicePath() const { return m_path; }
    void write(const QByteArray &bytes);
    // Carries what is written as a line at `baud` (8N1: ten bits a byte) would, byte after byte
    // behind what is still on the wire; 0 (as made): at once.
    void setBaud(int baud);

signals:
    void frameReceived(const QByteArray &frame);

private:
    void readMaster();
    void splitFrames();
    void writeNow(const QByteArray &bytes);
    void carry();  // writes what a paced line has carried by now

    int m_master = -1;
    int m_slave = -1;  // kept open so the line never hangs up between the library's exchanges
    QString m_path;
    QString m_link;  // the link m_path names, removed with the line ("" when the device is named)
    QByteArray m_buffer;
    QSocketNotifier *m_notifier = nullptr;
    int m_baud = 0;
    QByteArray m_onTheWire;   // written, not yet carried
    QElapsedTimer m_wireBusy;  // since the bytes on the wire began
    qint64 m_carried = 0;      // bytes carried since then
    QTimer *m_pace = nullptr;
};
