// The device library's command class: frames commands, exchanges them with a controller over a
// serial line or UDP, and parses the replies. ErrCode holds the outcome of this object's last
// exchange (0 on a new object). Waits let the event loop run; the object may be released while
// one of its exchanges waits, and that exchange then ends without touching it.
#pragma once
#include "devicelib/ExchangeSettings.h"
#include "devicelib/QuillonMJGlobal.h"
#include <QObject>
#include <QString>
#include <functional>

struct ExchangeResult;

class QUILLONMJ_EXPORT pubOpterDerviceMJ : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ErrCode READ ErrCode)
    Q_PROPERTY(int SerialAttempts READ SerialAttempts WRITE setSerialAttempts)
    Q_PROPERTY(int SerialAttemptPause READ SerialAttemptPause WRITE setSerialAttemptPause)
    Q_PROPERTY(int SerialReplyTimeout READ SerialReplyTimeout WRITE setSerialReplyTimeout)
    Q_PROPERTY(int BatchFrameTimeout READ BatchFrameTimeout WRITE setBatchFrameTimeout)
    Q_PROPERTY(int RightWait READ RightWait WRITE setRightWait)
    Q_PROPERTY(int UdpPause READ UdpPause WRITE setUdpPause)
    Q_PROPERTY(int UdpSends READ UdpSends WRITE setUdpSends)
    Q_PROPERTY(int TcpWait READ TcpWait WRITE setTcpWait)
    Q_PROPERTY(int NetWait READ NetWait WRITE setNetWait)
    Q_PROPERTY(QString LocalAddress READ LocalAddress WRITE setLocalAddress)
    Q_PROPERTY(QString NameCodePage READ NameCodePage WRITE setNameCodePage)
    Q_PROPERTY(QString SendKey READ SendKey WRITE setSendKey)

public:
    explicit pubOpterDerviceMJ(QObject *parent = nullptr);
    ~pubOpterDerviceMJ() override;

    // 0 success, 1 port not opened / no network, 2 no reply, 3 wrong checksum, 4 frame refused.
    int ErrCode() const { return m_errCode; }
    // With ErrCode 1 after a serial exchange: the port is held by another program.
    bool PortInUse() const { return m_portInUse; }

    // Framing. "" when the text cannot be framed (not hex of whole bytes, a number above 16 bits,
    // a type above 99, data longer than the frame); LastFrameError says why.
    QString CreateBstrCommand(qint32 lngSN, qint16 intType, const QString &strFuncData);
    QString CreateBstrCommand34(qint32 lngSN, qint16 intType, const QString &strFuncData);
    QString LastFrameError() const { return m_lastFrameError; }

    // Exchanges: the reply as upper-case hex, "" with ErrCode != 0 when there is none.
    QString GetAndSendInfo(qint16 ComPortNo, const QString &strCommand);
    QString GetAndSendInfo34Or26(qint16 ComPortNo, const QString &strCommand,
                                 const QString &strCardProtocol);
    QString GetAndSendTcpData(const QString &strIP, qint32 lPort, const QString &strCommand);
    QString GetAndSendNetData(const QString &strIP, qint32 lPort, const QString &strCommand);

    // Encoders.
    QString GetTimeNow() const;
    QString NumToStrHex(qint32 value, qint16 bytes) const;
    QString GetStrEmpID(const QString &EmpId) const;
    QString GetStrEmpName(const QString &EmpName) const;
    QString ConvHexCardToDecCard(QString &strCardHex, const QString &strCardProtocol) const;

    // Parsers. Each gives "" (MJGetPort -1) for a reply too short for it.
    // MJGetModRecordRunInfo34OR26 also gives "" and sets ErrCode 2, as a serial exchange would,
    // when the reply is not a batch of the card protocol's unit size (a controller on the other
    // protocol), so no garbage records come out of it.
    QString GetStrCardNoFromRunInfo34OR26(const QString &strRunInfo,
                                          const QString &strCardProtocol) const;
    QString GetStrEmpNameFromRunInfo34OR26(const QString &strRunInfo,
                                           const QString &strCardProtocol) const;
    QString MJGetTimeFromRunInfo(const QString &strRunInfo) const;
    QString MJGetCountRecordsFromRunInfo(const QString &strRunInfo) const;
    QString MJGetPowersFromRunInfo(const QString &strRunInfo) const;
    QString MJGetDoorCommRunInfo(const QString &strRunInfo) const;
    QString MJGetDoorDlayRunInfo(const QString &strRunInfo) const;
    QString MJGetCardProtocolRunInfo(const QString &strRunInfo) const;
    // held and slotsRead: the slots of the batch the record count says are used (empty ones
    // before it are holes, read past) and the slots read, as RecordParser::batchRecords has them.
    QString MJGetModRecordRunInfo34OR26(const QString &strRunInfo,
                                        const QString &strCardProtocol, int held = 0,
                                        int *slotsRead = nullptr) const;
    QString MJGetRecordRunInfo34OR26(const QString &strRunInfo,
                                     const QString &strCardProtocol) const;
    QString MJGetRecordStatusRunInfo34OR26(const QString &strRunInfo,
                                           const QString &strCardProtocol) const;
    QString MJGetRecordStatusRunInfo(const QString &strRunInfo) const;
    QString MJGetSN(const QString &strSearchReply) const;
    QString MJGetIP(const QString &strSearchReply) const;
    QString MJGetWG(const QString &strSearchReply) const;
    QString MJGetZW(const QString &strSearchReply) const;
    qint32 MJGetPort(const QString &strSearchReply) const;
    QString MJGetMac(const QString &strSearchReply) const;

    // Waits and attempts (milliseconds), defaulting to the protocol's values.
    int SerialAttempts() const { return m_settings.serialAttempts; }
    void setSerialAttempts(int v) { m_settings.serialAttempts = qMax(1, v); }
    int SerialAttemptPause() const { return m_settings.serialAttemptPauseMs; }
    void setSerialAttemptPause(int v) { m_settings.serialAttemptPauseMs = qMax(0, v); }
    int SerialReplyTimeout() const { return m_settings.serialReplyTimeoutMs; }
    void setSerialReplyTimeout(int v) { m_settings.serialReplyTimeoutMs = qMax(1, v); }
    int BatchFrameTimeout() const { return m_settings.batchFrameTimeoutMs; }
    void setBatchFrameTimeout(int v) { m_settings.batchFrameTimeoutMs = qMax(1, v); }
    int RightWait() const { return m_settings.rightWaitMs; }
    void setRightWait(int v) { m_settings.rightWaitMs = qMax(0, v); }
    int UdpPause() const { return m_settings.udpPauseMs; }
    void setUdpPause(int v) { m_settings.udpPauseMs = qMax(0, v); }
    int UdpSends() const { return m_settings.udpSends; }
    void setUdpSends(int v) { m_settings.udpSends = qMax(1, v); }
    int TcpWait() const { return m_settings.tcpWaitMs; }
    void setTcpWait(int v) { m_settings.tcpWaitMs = qMax(1, v); }
    int NetWait() const { return m_settings.netWaitMs; }
    void setNetWait(int v) { m_settings.netWaitMs = qMax(1, v); }
    // Whether the answers asked now decide something, and a possible copy of one taken before (a
    // count, an empty record or batch among them) is no answer until asked again (off by default).
    bool Decisive() const { return m_settings.decisive; }
    void setDecisive(bool v) { m_settings.decisive = v; }
    // The least a reply that may be a copy is held for an answer that may follow it (longer where
    // the controller's answers take longer).
    int CopySettle() const { return m_settings.copySettleMs; }
    void setCopySettle(int v) { m_settings.copySettleMs = qMax(1, v); }
    QString LocalAddress() const { return m_settings.localAddress; }
    void setLocalAddress(const QString &v) { m_settings.localAddress = v; }
    // Code page of names sent to controllers ("GBK" by default, "BIG5" possible).
    QString NameCodePage() const { return m_nameCodePage; }
    void setNameCodePage(const QString &v) { m_nameCodePage = v; }
    // The send key the caller applied to keyed command codes (hex text; "" or not hex: none).
    // Exchanges take it off the code byte, so a command keeps its reply rules under a key.
    QString SendKey() const { return m_sendKey; }
    void setSendKey(const QString &v);
    // Before a new run of requests: waits, letting the event loop run, until no answer to an
    // earlier UDP exchange of any object is owed any more (at most one exchange's whole time).
    static void AwaitOwedAnswers();
    // The last answer taken was found to be a copy of another request's: it no longer stands
    // for its own request's answer in what the library remembers.
    void DisownLastAnswer();
    // The last answer taken was held as a possible copy of one taken before and then taken as the
    // controller's own (it came again, or nothing came behind it): a copy would look the same.
    bool LastAnswerMayBeCopy() const { return m_lastTaken.heldAsCopy; }
    // Forgets every answer the library remembers as taken, and how long each controller's answers
    // took: for a process that starts over with other controllers at the same addresses.
    static void ForgetAnswersTaken();

private:
    QString frame(qint32 number, qint16 type, const QString &data, bool wide34);
    // Frames the command, runs one exchange on a copy of the settings and keeps its ErrCode.
    QString exchange(const QString &command,
                     const std::function<ExchangeResult(const QByteArray &, const ExchangeSettings &)> &run);
    QString serial(qint16 comPortNo, const QString &command, int unitLength);
    QString udp(const QString &ip, qint32 port, const QString &command, int waitMs);

    mutable int m_errCode = 0;  // a batch parse that finds no batch reports it here too
    bool m_portInUse = false;
    QString m_sendKey;
    QString m_lastFrameError;
    QString m_nameCodePage = QStringLiteral("GBK");
    // The last name converted, with its code page: a person's rights go out door after door.
    mutable QString m_lastName, m_lastNameCodePage, m_lastNameField;
    ExchangeSettings m_settings;
    struct LastTaken {
        QString controller;
        QByteArray request, reply;
        bool heldAsCopy = false;
    } m_lastTaken;
};
