// Shared set-up of the card windows' tests: the rights tests' controllers and rows, employees
// with a card in its three forms, and the controller picker answering for the window.
#pragma once

#include "../rights/RightsFixture.h"
#include "../support/TempCards.h"

#include "core/CardNumber.h"
#include "devicelib/SerialPortMap.h"
#include "shell/WindowRegistry.h"

#include <QDialog>
#include <QWidget>

// Ports of this folder's programs (see TestPorts.h). Each program has its own
// number: programs run at once, and two on one port answer each other.
// 0-2 tst_lostcard, 3 tst_batchenrol, 4 tst_import, 5 tst_tempcards.
inline quint16 CardsTestPort(int program, int index) { return TestPort(TestPortBlock::Cards, program, index); }

// An employee with the card of display form `display` (forms as the protocol reads them; none when empty).
inline void AddCardHolder(const QString &id, const QString &name, const QString &display, const QString &depart = QStringLiteral("Sales"))
{
    const CardForms card = display.isEmpty() ? CardForms() : CardFormsFromDisplay(display);
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,dEndDate) "
                              "values(?,?,?,?,?,?,?,?,?)"),
               {id, name, card.display, card.decimal, card.hex, depart, QString(), QStringLiteral("2024-05-07"), QStringLiteral("2031-06-30")});
    QVERIFY(gLastSqlOk);
}

inline QString Cell(const QString &sql, const QVariantList &params = {})
{
    const QStringList c = Column(sql, params);
    return c.isEmpty() ? QString() : c.first();
}

// The real picker stands in for no one here: a bare dialog that the scripted modal handler fills.
inline void RegisterBarePicker()
{
    RegisterWindow(QStringLiteral("frmMacSelect"), [] {
        auto *d = new QDialog;
        d->setObjectName(QStringLiteral("frmMacSelect"));
        return static_cast<QWidget *>(d);
    });
}

// The picker's choice written into the window, as frmMacSelect writes it.
inline std::function<int(QDialog *)> PickController(QWidget *w, const QString &macId, const QString &serial, const QString &conn,
                                                   const QString &ip, int port)
{
    return [=](QDialog *) {
        w->setProperty("MacId", macId);
        w->setProperty("MacSn", serial);
        w->setProperty("ConnType", conn);
        w->setProperty("MacIp", ip);
        w->setProperty("MacPort", port);
        return int(QDialog::Accepted);
    };
}

// A request frame of 37 bytes as it must arrive: `head` runs from the start byte to the data, the
// data padded with zeros to 28 bytes, then the byte sum and the end byte.
inline QString RequestFrame(const QString &head, const QString &sum)
{
    return head + QString(2 * (6 + 28) - head.size(), QLatin1Char('0')) + sum + QStringLiteral("9D");
}

// The raw frames of one command that a controller took, in order.
inline QStringList RawOf(const Simulator &sim, const QString &serial, const QString &baseCode)
{
    QStringList out;
    for (const FrameLogEntry &e : sim.log())
        if (e.controller == serial && e.baseCode == baseCode)
            out << e.rawHex;
    return out;
}

// The command codes a controller took ("35" with its mode byte).
inline QStringList CodesOf(const Simulator &sim, const QString &serial)
{
    QStringList out;
    for (const FrameLogEntry &e : sim.log())
        if (e.controller == serial)
            out << e.baseCode + (e.baseCode == QLatin1String("35") ? e.dataHex.left(2) : QString());
    return out;
}

// A serial line of the simulator behind COM `com`, taken back when the test ends.
struct SerialLine {
    Simulator &sim;
    int com;
    SimController *controller = nullptr;
    SerialLine(Simulator &s, int comPort, int type, int number) : sim(s), com(comPort)
    {
        const int line = sim.addSerialLine();
        if (line < 0)
            return;
        SerialPortMap::setDevicePath(com, sim.linePath(line));
        controller = sim.addSerialController(line, type, number);
    }
    ~SerialLine() { SerialPortMap::setDevicePath(com, QString()); }
};
