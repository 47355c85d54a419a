// The device library's utility class: card reading through a controller on a serial line in
// card-reading mode, and host-name lookup. The serial port of a card reading stays open in the
// object until CloseReadCard or release; meanwhile other exchanges on that port are refused.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QObject>
#include <QString>
#include <memory>

class SerialLine;

class QUILLONMJ_EXPORT pubOpterPublic : public QObject
{
    Q_OBJECT
public:
    explicit pubOpterPublic(QObject *parent = nullptr);
    ~pubOpterPublic() override;

    // Switches card-reading mode on (isVail 1) or off (0) for the controller MacKey/MacType:
    // 8 when its 37-byte answer came, 2 when none or another controller's came, 0 when the
    // port would not open.
    qint32 IsReadCard(qint16 ComPortNo, const QString &MacKey, qint16 MacType, qint16 isVail);
    // Reads one pushed card frame: 8 with the card hex in strCardNo, 0 when no whole frame came
    // (or no port is held), 2 when it came from another controller.
    qint32 GetReadCard34OR26(qint16 ComPortNo, const QString &MacKey, qint16 MacType,
                             QString &strCardNo, const QString &strCardProtocol);
    void CloseReadCard();
    // Dotted IPv4 text of the name's first address; "" when it does not resolve.
    QString URL_TO_IP(const QString &URL);

private:
    std::shared_ptr<SerialLine> m_line;
};
