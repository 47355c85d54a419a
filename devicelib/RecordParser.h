// Stored records: the "2F" batch (17 units of 3 records) and the single record of "20".
//
// A binary record is the card (3 bytes 26-bit: facility, number high, number low; 4 bytes 34-bit),
// a status byte and the time YY MM DD hh mm ss in BCD; an empty slot is all FF. Its text is the
// card's display form, the status as 2 hex digits, "20" and the 12 time digits as they stand.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QString>
#include <QStringList>

namespace RecordParser {
QUILLONMJ_EXPORT int recordBytes(bool wide);
QUILLONMJ_EXPORT int unitBytes(bool wide);
// The text of one record given as hex; "" for an empty (all F) slot or text that is no record.
QUILLONMJ_EXPORT QString recordText(const QString &recordHex, bool wide);
// The record texts of a "2F" reply, each followed by one blank, up to the first empty slot
// from slot `held` on: held is how many slots of this batch the controller's record count says
// are used, and an empty slot before it is a hole in the controller's memory, passed over.
// *slotsRead (when given) is the number of slots read, holes included.
// A reply that is not whole units of the protocol's size, each starting 8E with that length
// byte, gives "" with *isBatch false (an empty reply is no batch error).
QUILLONMJ_EXPORT QString batchRecords(const QString &reply, const QString &cardProtocol,
                                      bool *isBatch = nullptr, int held = 0, int *slotsRead = nullptr);
// The text of every slot of a "2F" reply in order, "" for an empty one; the same checks as
// batchRecords.
QUILLONMJ_EXPORT QStringList batchSlots(const QString &reply, const QString &cardProtocol,
                                        bool *isBatch = nullptr);
// How many of a batch's slots are read, holes included, when `held` of them the count says are used.
QUILLONMJ_EXPORT int usedSlots(const QStringList &slotTexts, int held);
// The record of a "20" reply; "" for an empty slot or a reply too short.
QUILLONMJ_EXPORT QString singleRecord(const QString &reply, const QString &cardProtocol);
// The door-state byte at hex character pos as bits 7, 6, 5, 4 ("1" open): character 5 - d is door d.
QUILLONMJ_EXPORT QString doorStates(const QString &reply, int pos);
QUILLONMJ_EXPORT int doorStatePos(bool wide);
}
