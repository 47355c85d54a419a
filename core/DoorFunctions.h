// One line about a door's setting of one function, for the door property read-back: "Has" or
// "No" of section "mdlWindow", by whether the database holds that setting for the door.
//   "Locks"        the door's controller has an interlock switched on (MJ_MoreTool.cLocks)
//   "Return"       the door's controller has anti-passback on (MJ_MoreTool.isReturn)
//   "DoorPwd"      a reader of the door asks for card and password (MJ_ReadInfo.isAndPassword)
//   "FirstCard"    the door has first cards (MJ_MacFirstOpenDoor)
//   "MoreCard"     a reader of the door asks for several cards and the door has its card counts
//                  (MJ_ReadInfo.bCards, MJ_MacMoreCards)
//   "InOutConfirm" the door has in/out confirmation cards (MJ_MacInOutConfirm)
// Any other kind gives an empty text.
#pragma once

#include <QString>

QString DescribeDoorFunction(const QString &doorId, const QString &kind);
