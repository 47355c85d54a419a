// Task 2 of the timed service: every right, controller by controller and door by door.
#include "records/TimedTasks.h"

#include "core/Database.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "devicelib/Yield.h"
#include "rights/RightCommands.h"
#include "shell/DeviceResultLines.h"

// Three nested loops walk the controllers, their doors and each door's rights, sending one right
// per exchange. A failed right is reported and skipped without another attempt, while a
// RuntimeError from the queries or the address lookup leaves the method and ends the whole run.
void TimedTasks::UpPower()
{
    // The run applies no operator's department or door list: every right is uploaded.
    Recordset controllers = ExecuteSql(QStringLiteral("select '',cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo"),
                                       QVariantList(), true);
    for (; controllers.IsOpen() && !controllers.Eof(); controllers.MoveNext()) {
        Yield::pause(0);
        const QString macId = controllers.Text(QStringLiteral("cMacId"));
        const QString serial = controllers.Text(QStringLiteral("cMacSn"));
        // Puts the controller's name to a text. It captures by reference, so it must not outlive
        // this turn of the loop.
        const auto line = [&](const QString &text) {
            return DeviceOutcomeLine(text, macId, serial, LogBracket::BeforeSpaced);
        };
        Recordset doors = ExecuteSql(QStringLiteral("select cDoorId from MJ_DoorInfo where cMacId=? order by cDoorId"),
                                     {macId}, true);
        m_write(line(Text(QStringLiteral("StartUploadPower"))));
        for (; doors.IsOpen() && !doors.Eof(); doors.MoveNext()) {
            const QString doorId = doors.Text(0);
            // The address depends on the door alone, so it is looked up once and used for all the
            // door's rights.
            const ControllerAddress address = ControllerAddressOfDoor(doorId);
            Recordset rights = ExecuteSql(RightQuerySql() + QStringLiteral(" and P.cDoorId=?"), {doorId}, true);
            for (; rights.IsOpen() && !rights.Eof(); rights.MoveNext()) {
                const PowerRow row = PowerRowFromRecord(rights);
                QString data;
                bool sent = false;
                // The && skips the exchange when no data was built. An exception leaves sent
                // false, so refused data, a device error, no answer and a fault all reach the same
                // failure branch.
                try {
                    // A right that cannot be formed is reported and the upload goes on.
                    sent = BuildUpPowerData(m_link.Device(), row, &data)
                           && m_link.ExchangeWithController(address, data, SendKeyMode::With, false) == ExchangeOutcome::Ok;
                } catch (const RuntimeError &) {
                    sent = false;
                }
                if (!sent) {
                    Yield::pause(m_rightFailureMs);
                    // For card 123 and door M0001-1 the text begins with [123:M0001-1].
                    m_write(DeviceOutcomeLine(QLatin1Char('[') + row.cardNo + QLatin1Char(':') + row.doorId + QLatin1Char(']')
                                                  + Text(QStringLiteral("UpLoadErr")),
                                              macId, serial, LogBracket::BeforeSpaced));
                }
                Yield::pause(0);
            }
        }
        m_write(line(Text(QStringLiteral("UploadFinish"))));
    }
}
