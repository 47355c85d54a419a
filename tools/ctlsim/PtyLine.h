// A pseudo-terminal standing in for a serial line: the library opens the device path, the
// simulator reads and writes the other side.
#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class PtyLine : public QObject
{
    Q_OBJECT
public:
    explicit PtyLine(QObject *parent = nullptr);
    ~PtyLine() override;

    bool isValid() const { return m_master >= 0; }
    QString devicePath() const { return m_path; }
    void write(const QByteArray &bytes);

signals:
    void frameReceived(const QByteArray &frame);

private:
    void readMaster();
    void splitFrames();

    int m_master = -1;
    int m_slave = -1;  // kept open so the line never hangs up between the library's exchanges
    QString m_path;
    QByteArray m_buffer;
    QSocketNotifier *m_notifier = nullptr;
};
