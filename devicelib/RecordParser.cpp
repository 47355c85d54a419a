/*
 * Cuts stored records and door states out of hex replies. A batch reply is checked whole, split
 * into one text per slot, cut where the held count and the empty slots end it, then joined; a
 * single record goes through the same slot conversion. The wide flag, taken from the card
 * protocol, sets the record sizes and offsets.
 */
#include "devicelib/RecordParser.h"
#include "devicelib/CardText.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"

#include <algorithm>

namespace RecordParser {

// Card, one status byte and six time bytes: 4 + 1 + 6 = 11 wide, 3 + 1 + 6 = 10 otherwise.
int recordBytes(bool wide) { return wide ? 11 : 10; }
int unitBytes(bool wide) { return wide ? ControllerFrame::RecordUnit34 : ControllerFrame::RecordUnit26; }
// Counted from 1, as doorStates expects; the extra card byte of a wide record moves it by two
// characters.
int doorStatePos(bool wide) { return wide ? 35 : 33; }

QString recordText(const QString &recordHex, bool wide)
{
    const int chars = recordBytes(wide) * 2;
    if (recordHex.size() != chars || !HexText::isHex(recordHex))
        return {};
    const QString upper = recordHex.toUpper();
    if (std::all_of(upper.cbegin(), upper.cend(), [](QChar c) { return c == QLatin1Char('F'); }))
        return {};
    const int cardChars = wide ? 8 : 6;
    bool ok = false;
    // readNumber counts characters from 1, mid from 0. The length and hex checks above already
    // cover these characters, so ok is not looked at.
    const quint32 card = HexText::readNumber(upper, 1, cardChars, &ok);
    return CardText::displayOfCardBytes(card, wide) + upper.mid(cardChars, 2)
           + QStringLiteral("20") + upper.mid(cardChars + 2, 12);
}

QStringList batchSlots(const QString &reply, const QString &cardProtocol, bool *isBatch)
{
    const bool wide = CardText::isWide(cardProtocol);
    const int unitChars = unitBytes(wide) * 2;
    const int recordChars = recordBytes(wide) * 2;
    const QString unitStart = HexText::numToStrHex(ControllerFrame::ReplyStart, 1);
    const QString lengthByte = HexText::numToStrHex(unitBytes(wide), 1);
    // Set before the loop, which an empty reply never enters: that gives no slots and still counts
    // as a batch.
    if (isBatch)
        *isBatch = true;
    // Units of the other protocol's size would be read at the wrong offsets: garbage records.
    for (int pos = 0; pos < reply.size(); pos += unitChars) {
        if (reply.size() - pos < unitChars || reply.mid(pos, 2).toUpper() != unitStart
            || reply.mid(pos + 10, 2).toUpper() != lengthByte || !HexText::isHex(reply.mid(pos, unitChars))) {
            if (isBatch)
                *isBatch = false;
            return {};
        }
    }
    QStringList slotTexts;
    for (int unit = 0; (unit + 1) * unitChars <= reply.size(); ++unit) {
        for (int slot = 0; slot < 3; ++slot) {
            const int start = unit * unitChars + ControllerFrame::HeaderBytes * 2 + slot * recordChars;
            slotTexts << recordText(reply.mid(start, recordChars), wide);
        }
    }
    return slotTexts;
}

int usedSlots(const QStringList &slotTexts, int held)
{
    // Past the slots the count says are used, an empty slot ends what the controller holds: what
    // follows in its memory is no stored record (read as one, it would come back as a stray or
    // old record). Before that it is a hole, and records follow it.
    for (int passed = 0; passed < slotTexts.size(); ++passed) {
        // With held = 2 and slots A, empty, B, empty, slot 1 is passed over as a hole (1 < 2) and
        // slot 3 ends the count, so 3 is returned.
        if (slotTexts.at(passed).isEmpty() && passed >= held)
            return passed;
    }
    return static_cast<int>(slotTexts.size());
}

QString batchRecords(const QString &reply, const QString &cardProtocol, bool *isBatch, int held, int *slotsRead)
{
    const QStringList slotTexts = batchSlots(reply, cardProtocol, isBatch);
    const int used = usedSlots(slotTexts, held);
    if (slotsRead)
        *slotsRead = used;
    QString out;
    for (int i = 0; i < used; ++i) {
        if (!slotTexts.at(i).isEmpty())
            out += slotTexts.at(i) + QLatin1Char(' ');
    }
    return out;
}

QString singleRecord(const QString &reply, const QString &cardProtocol)
{
    const bool wide = CardText::isWide(cardProtocol);
    // On a short reply mid gives fewer characters, which recordText refuses by its length check.
    return recordText(reply.mid(ControllerFrame::HeaderBytes * 2, recordBytes(wide) * 2), wide);
}

QString doorStates(const QString &reply, int pos)
{
    bool ok = false;
    const quint32 value = HexText::readNumber(reply, pos, 2, &ok);
    if (!ok)
        return {};
    QString bits;
    // Only the high four bits are read, highest first: A0 gives "1010".
    for (int bit = 7; bit >= 4; --bit)
        bits += (value >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return bits;
}

} // namespace RecordParser
