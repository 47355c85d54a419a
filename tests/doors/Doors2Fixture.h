// Set-up shared by the tests of the interlock, anti-passback, first-card, multi-card and alarm
// windows: employees with cards, the operator's departments, the check boxes and lists found by
// name, and the simulated controller a window talks to.
#pragma once

#include "../controllers/ControllerFixture.h"

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerRegister.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/CoolGrid.h"

#include "core/Rights.h"

#include <QCheckBox>
#include <QTreeWidget>

// Ports of the programs of these windows, away from the other test programs (see TestPorts.h).
inline quint16 Doors2Port(int program, int index) { return TestPort(TestPortBlock::Doors2, program, index); }

// A door controller as the controller editor stores it: its row, its doors and its readers.
inline void RegisterDoorController(const QString &id, const QString &serial, const QString &conn = QStringLiteral("TCP/IP"),
                                   const QString &ip = QStringLiteral("127.0.0.2"), const QString &port = QStringLiteral("60000"))
{
    AddController(id, serial, conn, ip, port);
    QVERIFY(ExecuteBatch(DoorRowStatements(id, serial, QStringLiteral("frmMacAdd"), false)));
}

// The operator sees only these doors ("/"-joined ids); empty: every door.
inline void SetOperatorDoors(const QString &doors)
{
    gUserDoors = doors;
    gDoorFilter = BuildDoorFilter(doors);
}

inline QStringList LogLines()
{
    QStringList out;
    Recordset rs = ExecuteSql(QStringLiteral("select LogText from Log order by iLogId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        out << rs.Text(0);
    return out;
}

// Waits long enough that a loaded machine never makes a reply late, so each frame is sent once:
// a controller kept silent then costs one wait, not one for each of the library's own repeats.
inline void MakePatient(ControllerExchange &exchange)
{
    exchange.Device().setUdpPause(0);
    exchange.Device().setSerialAttemptPause(0);
    exchange.Device().setTcpWait(1500);
    exchange.Device().setNetWait(1500);
    exchange.Device().setUdpSends(1);
}

// An employee with a card: display form, decimal form and the 8-digit hex form.
inline void AddEmployee(const QString &id, const QString &name, const QString &depart, const QString &card,
                        const QString &hex, const QString &decimal = QString())
{
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH)"
                              " values(?,?,?,?,?,?)"),
               {id, name, depart, card, decimal.isEmpty() ? card : decimal, hex});
    QVERIFY(gLastSqlOk);
}

inline void AddDepart(const QString &name)
{
    ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,'')"), {name});
    QVERIFY(gLastSqlOk);
}

// The operator sees only these departments ("/"-joined); empty: every department.
inline void SetVisibleDeparts(const QString &departs)
{
    gUserDeparts = departs;
    gDepartFilter = BuildDepartFilter(departs);
}

template <class Control = QCheckBox>
Control *Child(QObject *window, const QString &name)
{
    auto *c = window->findChild<Control *>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

inline void Tick(QObject *window, const QString &name, bool on = true) { Child<QCheckBox>(window, name)->setChecked(on); }
inline bool Ticked(QObject *window, const QString &name) { return Child<QCheckBox>(window, name)->isChecked(); }

// Item texts (column 0) of a list, in order.
inline QStringList ListTexts(const QTreeWidget *list, int column = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// A simulated controller on UDP at 127.0.0.2 and its register row.
inline SimController *AddSimController(Simulator &sim, const QString &macId, int type, int number, quint16 port,
                                       const QString &address = QStringLiteral("127.0.0.2"))
{
    SimController *ctl = sim.addUdpController(type, number, QHostAddress(address), port);
    if (ctl)
        RegisterDoorController(macId, ctl->serial(), QStringLiteral("TCP/IP"), address, QString::number(port));
    return ctl;
}

// The last operation-log line without its operator prefix "[user]--[" and closing "]".
inline QString LastLogLine()
{
    const QStringList lines = LogLines();
    if (lines.isEmpty())
        return QString();
    QString line = lines.last();
    const int start = line.indexOf(QStringLiteral("--["));
    return start < 0 ? line : line.mid(start + 3).chopped(1);
}

// The data bytes of a frame (without padding past `chars` characters).
inline QString DataStart(const Simulator &sim, int index, int chars)
{
    return index < sim.log().size() ? sim.log().at(index).dataHex.left(chars) : QString();
}
