/*
 * Plays a door or lift controller in memory: it takes a request frame apart, changes its state as
 * the command asks and builds the reply bytes. The calls fit together in one order: decode and
 * addressedBy, then takeRequest, which opens a slot for the answer, then answer, then answered,
 * which fills that slot and applies the steps due after it. Swipes, buttons and alarms add to the
 * same record list that the record commands read and empty. The flag wide34 sets the size of
 * cards, records and user entries, so both sides must agree on it.
 */
#include "tools/ctlsim/SimController.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"

using namespace ControllerFrame;

namespace {
QByteArray bcdTime(const QDateTime &t, bool withWeekday)
{
    QByteArray out;
    out.append(static_cast<char>(HexText::toBcd(t.date().year() % 100)));
    out.append(static_cast<char>(HexText::toBcd(t.date().month())));
    out.append(static_cast<char>(HexText::toBcd(t.date().day())));
    // Qt counts Monday as 1 and Sunday as 7; the frame counts from Sunday. Sunday gives 7 % 7 + 1
    // = 1, Saturday 6 + 1 = 7.
    if (withWeekday)
        out.append(static_cast<char>(HexText::toBcd(t.date().dayOfWeek() % 7 + 1)));
    out.append(static_cast<char>(HexText::toBcd(t.time().hour())));
    out.append(static_cast<char>(HexText::toBcd(t.time().minute())));
    out.append(static_cast<char>(HexText::toBcd(t.time().second())));
    return out;
}

// Stops at the end of the array, and then only the bytes present count: 12 34 read with a count of
// 4 gives 0x1234, not 0x12340000.
quint32 bigEndian(const QByteArray &bytes, int from, int count)
{
    quint32 value = 0;
    for (int i = from; i < from + count && i < bytes.size(); ++i)
        value = (value << 8) | static_cast<quint8>(bytes.at(i));
    return value;
}

// Keeps the low `count` bytes and drops the rest: 0x01020304 with a count of 3 gives 02 03 04.
QByteArray bigEndianBytes(quint32 value, int count)
{
    QByteArray out;
    for (int i = count - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray addressBytes(const QHostAddress &address)
{
    return bigEndianBytes(address.toIPv4Address(), 4);
}
}

SimController::SimController(int type, int number) : m_type(type), m_number(number) {}

quint8 SimController::typeByte() const
{
    return ControllerFrame::typeByte(m_type);
}

QString SimController::serial() const
{
    return QStringLiteral("%1%2").arg(m_type, 2, 10, QLatin1Char('0')).arg(m_number, 5, 10, QLatin1Char('0'));
}

QDateTime SimController::clock() const
{
    if (m_clockFrozen)
        return m_frozenAt;
    return QDateTime::currentDateTime().addMSecs(m_clockOffsetMs);
}

// A running clock stores only its distance from the machine's clock, so it goes on ticking from
// the value set. A frozen one just moves to the new time and still stands.
void SimController::setClock(const QDateTime &time)
{
    if (m_clockFrozen)
        m_frozenAt = time;
    else
        m_clockOffsetMs = QDateTime::currentDateTime().msecsTo(time);
}

// No method starts the clock again. A door opened under a frozen clock stays open until setClock
// moves the time past its end.
void SimController::freezeClock(const QDateTime &time)
{
    m_clockFrozen = true;
    m_frozenAt = time;
}

// With three bytes the top byte of the card is lost: 0x01ABCDEF goes out as AB CD EF. The lists
// keep the full number, so a later change of protocol loses nothing.
QByteArray SimController::cardBytes(quint32 card) const
{
    return bigEndianBytes(card, wide34 ? 4 : 3);
}

// Card, status byte and six time bytes: 4 + 1 + 6 = 11, or 3 + 1 + 6 = 10. The blank form must
// have the same size, because batch packs records with nothing between them.
QByteArray SimController::recordBytes(const SimRecord &record) const
{
    if (record.blank)
        return QByteArray(wide34 ? 11 : 10, '\xFF');
    return cardBytes(record.card) + static_cast<char>(record.status) + bcdTime(record.time, false);
}

QByteArray SimController::swipe(quint32 card, int reader, bool passed)
{
    // Only one card waits for the "37" poll; a second swipe before it replaces the first.
    if (readingMode) {
        // In card-reading mode the card is reported, not stored as a record.
        hasPendingCard = true;
        pendingCard = card;
        return buildReply(typeByte(), static_cast<quint16>(m_number), 0x37, StandardLength,
                          cardBytes(card));
    }
    // The high bit says passed and the low bits give the reader: reader 2 is 0x82 when passed,
    // 0x02 when refused. Readers outside 1 to 4 are moved to the nearest end.
    const quint8 status = static_cast<quint8>((passed ? 0x80 : 0x00) | (qBound(1, reader, 4)));
    records.append({card, status, clock()});
    return {};
}

// No card is involved, so the card field of the record carries the door number, as it does in
// alarm.
void SimController::button(int door)
{
    records.append({static_cast<quint32>(qBound(1, door, 4)), 0x8C, clock()});
}

void SimController::liftSwipe(quint32 card, bool passed)
{
    records.append({card, static_cast<quint8>(passed ? 0x86 : 0x06), clock()});
}

void SimController::alarm(int door, int code)
{
    records.append({static_cast<quint32>(qBound(1, door, 4)), static_cast<quint8>(code), clock()});
}

// The layout is start, type, number (2), code, length, data, sum (2), end; the sum covers all that
// stands before it. A frame too short gives an empty request. A wrong sum, start or end byte only
// leaves wellFormed false, with the other fields filled in, so callers must look at the flag
// first.
SimRequest SimController::decode(const QByteArray &frame) const
{
    SimRequest request;
    if (frame.size() < HeaderBytes + TrailerBytes)
        return request;
    const int length = static_cast<quint8>(frame.at(5));
    request.typeByte = static_cast<quint8>(frame.at(1));
    request.number = static_cast<quint16>(bigEndian(frame, 2, 2));
    request.code = static_cast<quint8>(frame.at(4));
    // A length byte that disagrees with the frame leaves it malformed; nothing is read by it.
    if (length != frame.size())
        return request;
    request.data = frame.mid(HeaderBytes, length - HeaderBytes - TrailerBytes);
    const quint16 sum = static_cast<quint16>(bigEndian(frame, length - 3, 2));
    request.wellFormed = static_cast<quint8>(frame.at(0)) == RequestStart
                         && static_cast<quint8>(frame.at(length - 1)) == RequestEnd
                         && byteSum(frame, 0, length - 3) == sum;
    // A code that can stand for two commands under the key is taken as configured.
    const QList<quint8> commands = commandsOfCode(request.code, sendKey);
    // This needs a list that is never empty and names the unkeyed command first. With a single
    // entry both picks are the same.
    request.baseCode = keyedBeforeUnkeyed ? commands.last() : commands.first();
    request.keyed = request.baseCode != request.code;
    return request;
}

bool SimController::addressedBy(const SimRequest &request) const
{
    return request.typeByte == typeByte() && request.number == m_number;
}

// The code is echoed as it was sent, key included, while the length is looked up by the command
// without the key. A length of 0 asks for that lookup.
QByteArray SimController::reply(const SimRequest &request, const QByteArray &data, int length) const
{
    return buildReply(request.typeByte, request.number, request.code,
                      length ? length : replyLength(request.baseCode, wide34), data);
}

// The order is fixed: clock (7), record count (3), rights count (2), four modes, four delays, card
// protocol, 21 bytes in all. Only the low byte of a delay fits, so 300 seconds reads as 44. A lift
// controller repeats its one delay four times. A rawClock of any size but 7 is ignored.
QByteArray SimController::runInfo() const
{
    QByteArray data = rawClock.size() == 7 ? rawClock : bcdTime(clock(), true);
    data += bigEndianBytes(static_cast<quint32>(records.size()), 3);
    data += bigEndianBytes(static_cast<quint32>(rights.size()), 2);
    for (const SimDoor &door : doors)
        data.append(static_cast<char>(door.mode));
    for (const SimDoor &door : doors)
        data.append(static_cast<char>(m_type == 6 ? liftDelay & 0xFF : door.delay & 0xFF));
    data.append(static_cast<char>(wide34 ? 0x34 : 0x26));
    return data;
}

// Batches count from 0 and each unit is a whole reply frame of three records: in batch 0, unit 2,
// slot 1 is records[7]. Slots past the last record are filled with FF, so a batch always has
// BatchUnits frames, even with no records held.
QByteArray SimController::batch(int index, const SimRequest &request) const
{
    const QByteArray empty(wide34 ? 11 : 10, '\xFF');
    const int unitLength = replyLength(0x2F, wide34);
    QByteArray out;
    for (int unit = 0; unit < BatchUnits; ++unit) {
        QByteArray data;
        for (int slot = 0; slot < 3; ++slot) {
            const qint64 i = static_cast<qint64>(index) * RecordsPerBatch + unit * 3 + slot;
            data += i < records.size() ? recordBytes(records.at(static_cast<int>(i))) : empty;
        }
        out += reply(request, data, unitLength);
    }
    return out;
}

void SimController::emptyByOtherClient()
{
    ++emptiedByOthers;
    records.clear();
}

void SimController::resetRecordMemory()
{
    ++memoryResets;
    records.clear();
}

// The index counts from 1, so record 1 is records[0]. Index 0 or one past the end gives an FF
// record, but the door states still follow, so such a poll can be used to read the doors.
QByteArray SimController::oneRecord(int index, const SimRequest &request) const
{
    QByteArray data = index >= 1 && index <= records.size()
                          ? recordBytes(records.at(index - 1))
                          : QByteArray(wide34 ? 11 : 10, '\xFF');
    data.append(static_cast<char>(currentDoorStates()));
    return reply(request, data, replyLength(0x20, wide34));
}

// Nothing closes a door when its time is up; the end is compared with the clock at each call. Door
// 1 sets 0x10 and door 4 sets 0x80, added to the bits in doorStates, which are never taken away
// here.
quint8 SimController::currentDoorStates() const
{
    quint8 states = doorStates;
    const QDateTime now = clock();
    for (int door = 0; door < 4; ++door)
        if (openUntil[door].isValid() && now < openUntil[door])
            states |= static_cast<quint8>(0x10 << door);
    return states;
}

// Indexes count from 1 in the order the rights are held. The FF filler matches a real entry: card
// (4 or 3) and eight name bytes.
QByteArray SimController::user(int index) const
{
    if (index < 1 || index > rights.size())
        return QByteArray(wide34 ? 12 : 11, '\xFF');
    const SimRight &right = rights.at(index - 1);
    return cardBytes(right.card) + right.name;
}

// The employee id is split: its first byte leads the data and the other four come at 24. The fixed
// offsets need the padding that answer adds.
void SimController::storeRight(const QByteArray &data)
{
    SimRight right;
    right.empId = data.mid(0, 1) + data.mid(24, 4);
    right.card = bigEndian(data, 1, 4);
    right.door = HexText::fromBcd(static_cast<quint8>(data.at(5)));
    right.begin = data.mid(6, 3);
    right.end = data.mid(9, 3);
    right.timeZone = static_cast<quint8>(data.at(12));
    right.password = data.mid(13, 3);
    right.name = data.mid(16, 8);
    // Card and door together are the key. A repeat is replaced in its place, so the count and the
    // indexes that user reads by do not move.
    for (SimRight &existing : rights) {
        if (existing.card == right.card && existing.door == right.door) {
            existing = right;
            return;
        }
    }
    rights.append(right);
}

void SimController::deleteRight(const QByteArray &data)
{
    // A lift controller and the 34-bit protocol name the whole card; 26-bit its low three bytes.
    const bool wholeCard = wide34 || m_type == 6;
    // Here cardBytes is a count and hides the method of that name; the door byte follows directly
    // after the card.
    const int cardBytes = wholeCard ? 4 : 3;
    const quint32 card = bigEndian(data, 0, cardBytes);
    const int door = HexText::fromBcd(static_cast<quint8>(data.at(cardBytes)));
    // Rights are stored with all four card bytes, so in 26-bit mode the top one is masked off: a
    // delete of ABCDEF also takes 0x01ABCDEF.
    const quint32 maskBits = wholeCard ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // Runs from the end so that a removal does not shift entries still to be looked at, and goes
    // on after a match, as several may fit under the mask.
    for (int i = rights.size() - 1; i >= 0; --i) {
        if ((rights.at(i).card & maskBits) == card && rights.at(i).door == door)
            rights.removeAt(i);
    }
}

void SimController::storeTempRight(const QByteArray &data)
{
    // Index, card (4), door, begin and end (YY MM DD hh mm each); all zeros clear every one.
    if (data.left(16).count('\0') == 16) {
        tempRights.clear();
        return;
    }
    SimTempRight right;
    right.card = bigEndian(data, 1, 4);
    right.door = HexText::fromBcd(static_cast<quint8>(data.at(5)));
    right.begin = data.mid(6, 5);
    right.end = data.mid(11, 5);
    // A second right under the same index replaces the first.
    tempRights.insert(static_cast<quint8>(data.at(0)), right);
}

void SimController::setInOutConfirm(const QByteArray &data)
{
    // Door, flag, five cards of four bytes; zero slots are empty.
    const int door = HexText::fromBcd(static_cast<quint8>(data.at(0)));
    if (door < 1 || door > 4)
        return;
    SimDoor &d = doors[door - 1];
    d.inOutConfirm = data.at(1) == 1;
    // The new list replaces the old one whole; five zero slots leave the door with no cards.
    d.inOutCards.clear();
    for (int i = 0; i < 5; ++i) {
        const quint32 card = bigEndian(data, 2 + 4 * i, 4);
        if (card != 0)
            d.inOutCards.append(card);
    }
}

void SimController::setNetwork(const QByteArray &data)
{
    ip = QHostAddress(bigEndian(data, 0, 4));
    gateway = QHostAddress(bigEndian(data, 4, 4));
    mask = QHostAddress(bigEndian(data, 8, 4));
    port = static_cast<quint16>(bigEndian(data, 12, 2));
}

void SimController::setDoorParameters(const QByteArray &data)
{
    // Lift form: 00 00, delay (16 bits), 00 00, password flag, 00 00.
    if (m_type == 6) {
        // Two bytes, high one first: 01 2C is 300 seconds.
        liftDelay = static_cast<quint16>(bigEndian(data, 2, 2));
        liftPassword = data.at(6) == 1;
        return;
    }
    // Door form: door, mode, delay (16 bits), two flags, reader password flags, 00 00.
    const int door = HexText::fromBcd(static_cast<quint8>(data.at(0)));
    if (door < 1 || door > 4)
        return;
    SimDoor &d = doors[door - 1];
    d.mode = static_cast<quint8>(HexText::fromBcd(static_cast<quint8>(data.at(1))));
    d.delay = static_cast<quint16>(bigEndian(data, 2, 2));
    d.chnShow = static_cast<quint8>(HexText::fromBcd(static_cast<quint8>(data.at(4))));
    d.readerBuzzer = static_cast<quint8>(HexText::fromBcd(static_cast<quint8>(data.at(5))));
    d.passwordFlags = static_cast<quint8>(HexText::fromBcd(static_cast<quint8>(data.at(6))));
}

// Changes the state first and then builds the reply, so the reply already reflects the change. The
// note must point to a string; it is written only where something was refused or merely
// acknowledged, and is otherwise left as the caller had it.
QByteArray SimController::answer(const SimRequest &request, QString *note)
{
    // Data cut shorter than a standard frame's reads as zero bytes, never past its end.
    QByteArray d = request.data;
    if (d.size() < StandardLength - HeaderBytes - TrailerBytes)
        d.append(QByteArray(StandardLength - HeaderBytes - TrailerBytes - d.size(), '\0'));
    switch (request.baseCode) {
    case 0x18:
        return reply(request, runInfo());
    case 0x19: {
        // Byte 3 holds the weekday and is skipped, as the date already fixes it. The year has two
        // digits, so 24 means 2024.
        const QDate date(2000 + HexText::fromBcd(static_cast<quint8>(d.at(0))),
                         HexText::fromBcd(static_cast<quint8>(d.at(1))),
                         HexText::fromBcd(static_cast<quint8>(d.at(2))));
        const QTime time(HexText::fromBcd(static_cast<quint8>(d.at(4))),
                         HexText::fromBcd(static_cast<quint8>(d.at(5))),
                         HexText::fromBcd(static_cast<quint8>(d.at(6))));
        if (date.isValid() && time.isValid())
            setClock(QDateTime(date, time));
        else
            *note = QStringLiteral("clock not valid, kept");
        return reply(request, {});
    }
    case 0x2F: {
        // Built before the emptying below, so this answer still carries the records that are about
        // to go.
        const QByteArray out = batch(static_cast<int>(bigEndian(d, 0, 2)), request);
        // The equal sign makes this happen once, at that very batch. Counting starts at 1, so a
        // setting of 0 or less never matches.
        if (++batchesAnswered == emptiedAfterBatches) {
            if (emptiedByReset)
                resetRecordMemory();
            else
                emptyByOtherClient();
        }
        // Comes after the emptying: with both set to the same batch, the arrivals are what is left
        // in memory.
        if (batchesAnswered == arrivalsAfterBatches) {
            records += arrivals;
            arrivals.clear();
        }
        return out;
    }
    case 0x20:
        return oneRecord(static_cast<int>(bigEndian(d, 0, 3)), request);
    case 0x21:
        ++clears;
        // Kept before the clear, so that what was deleted can be compared with what was collected.
        // Emptyings by others or by a reset do not add here.
        deletedByClear += records;
        records.clear();
        return reply(request, {});
    case 0x35:
        readingMode = d.at(0) == 1;
        // Switching the mode either way drops a card still waiting.
        hasPendingCard = false;
        return reply(request, {});
    case 0x37: {
        // Read before the flag is dropped, so each card is given to one poll only. With none
        // waiting the reply goes out with no card data.
        const QByteArray card = hasPendingCard ? cardBytes(pendingCard) : QByteArray();
        hasPendingCard = false;
        return reply(request, card);
    }
    case 0x1D:
        storeRight(d);
        return reply(request, {});
    case 0x1E:
        deleteRight(d);
        return reply(request, {});
    case 0x41:
        storeTempRight(d);
        return reply(request, {});
    case 0x15:
        setInOutConfirm(d);
        return reply(request, {});
    case 0x2A:
        rights.clear();
        return reply(request, {});
    case 0x11:
        return reply(request, user(static_cast<int>(bigEndian(d, 0, 2))), StandardLength);
    case 0x1A:
    case 0x16: {
        // "1A": door; "16": door and the seconds it stays open.
        const int door = HexText::fromBcd(static_cast<quint8>(d.at(0)));
        // Counted before the door is checked, so a command for a door out of range counts as well.
        if (request.baseCode == 0x1A)
            ++opens;
        else
            ++holdOpens;
        if (door < 1 || door > 4) {
            *note = QStringLiteral("door out of range");
            return reply(request, {});
        }
        // The seconds of "16" are a plain byte, not BCD: 0x0A is ten seconds. The new end replaces
        // the old one, so a later, shorter opening can close the door sooner.
        const int seconds = request.baseCode == 0x1A ? doors[door - 1].delay : static_cast<quint8>(d.at(1));
        openUntil[door - 1] = clock().addSecs(seconds);
        return reply(request, {});
    }
    case 0x22:
        setDoorParameters(d);
        return reply(request, {});
    case 0x0F:
        // The card protocol: 00 26-bit, 01 34-bit.
        wide34 = d.at(0) == 1;
        return reply(request, {});
    case 0x25:
        for (int door = 0; door < 4; ++door)
            doorPasswords[door] = d.mid(door * 6, 6);
        return reply(request, {});
    case 0x39: {
        // A door's mode: 1 open always, 2 closed always, 3 online; "18" reports it.
        const int door = HexText::fromBcd(static_cast<quint8>(d.at(0)));
        const int mode = HexText::fromBcd(static_cast<quint8>(d.at(1)));
        if (door >= 1 && door <= 4 && mode >= 1 && mode <= 3)
            doors[door - 1].mode = static_cast<quint8>(mode);
        else
            *note = QStringLiteral("door or mode out of range, kept");
        return reply(request, {});
    }
    case 0x2C: case 0x2D: case 0x32: case 0x17: case 0x23: case 0x26: case 0x36:
        // The options get the data as it was sent, not the zero-padded copy; the time rules below
        // do too.
        if (!options.take(request.baseCode, request.data))
            *note = QStringLiteral("door or output out of range, kept");
        return reply(request, {});
    case 0x13: case 0x14: case 0x1C: case 0x40: case 0x12:
        timeRules.take(request.baseCode, request.data);
        return reply(request, {});
    case 0x10:
        ++restarts;
        return reply(request, {});
    case 0x1F:
        // What initialising clears in a controller is not said anywhere: it is counted only.
        ++initialises;
        return reply(request, {});
    case 0x4A: {
        setNetwork(d);
        // The status "done" stands where other replies echo the code.
        return buildReply(request.typeByte, request.number, 0x01, StandardLength, {});
    }
    case 0x47:
        commPassword = d.left(3);
        return reply(request, {});
    default:
        *note = QStringLiteral("acknowledged only");
        return reply(request, {});
    }
}

QByteArray SimController::searchReply(const SimRequest &request) const
{
    // Type 0 with number 0 calls every controller; any other pair must name this one.
    const bool anyController = request.typeByte == 0 && request.number == 0;
    if (!anyController && !addressedBy(request))
        return {};
    if (searchNeedsPassword && request.data.left(3) != commPassword)
        return {};
    QByteArray out;
    // This frame has no code or length byte, so it is put together here and not by buildReply. The
    // sum covers everything from the start byte to the end of the MAC.
    out.append(static_cast<char>(ReplyStart));
    out.append(static_cast<char>(typeByte()));
    out += bigEndianBytes(static_cast<quint32>(m_number), 2);
    out += addressBytes(ip) + addressBytes(gateway) + addressBytes(mask);
    out += bigEndianBytes(port, 2);
    out += mac.left(6);
    const quint16 sum = byteSum(out, 0, out.size());
    out += bigEndianBytes(sum, 2);
    out.append(static_cast<char>(ReplyEnd));
    return out;
}

// Call it once for each request, before answer. The empty slot it adds keeps the n-th answer at n
// - 1 even when a request gets no reply.
QList<SimCopy> SimController::takeRequest()
{
    ++requestsTaken;
    answersGiven.append(QByteArray());
    QList<SimCopy> copies;
    for (const SimStep &step : std::as_const(steps)) {
        // A step at request 5 with copyRequests 3 is due at requests 5, 6 and 7.
        const bool due = requestsTaken >= step.atRequest && requestsTaken < step.atRequest + qMax(1, step.copyRequests);
        // The copy must come from a request before the step's own, which keeps the index inside
        // answersGiven. An earlier request that got no answer gives no copy.
        if (due && step.copyOfAnswer > 0 && step.copyOfAnswer < step.atRequest) {
            const QByteArray copy = answersGiven.at(step.copyOfAnswer - 1);
            for (int n = 0; n < qMax(1, step.copyTimes) && !copy.isEmpty(); ++n)
                copies.append({copy, step.copyAfterMs});
        }
    }
    return copies;
}

// Belongs after takeRequest, since it fills the last slot and matches steps against the current
// count. Without this call the slot stays empty and the emptyings and arrivals of that request do
// not happen.
void SimController::answered(const QByteArray &reply)
{
    if (!answersGiven.isEmpty())
        answersGiven.last() = reply;
    for (const SimStep &step : std::as_const(steps)) {
        if (step.atRequest != requestsTaken)
            continue;
        if (step.emptied && step.byReset)
            resetRecordMemory();
        else if (step.emptied)
            emptyByOtherClient();
        // The emptying above has already run, so these records are a refill. Steps with a delay
        // are not added here.
        if (step.arriveAfterMs <= 0)
            records += step.arrive;
    }
}

void SimController::delayReplies(int ms, int count)
{
    // A count of -1 never runs out, because takeFault lowers only positive counts.
    SimFault late{SimFault::Delay, 0, count > 0 ? count : -1};
    late.delayMs = qMax(0, ms);
    faults << late;
}

bool SimController::takeFault(quint8 baseCode, SimFault *fault)
{
    // Every fault of the command counts the request, so each one's skip names a send of its own.
    int chosen = -1;
    for (int i = 0; i < faults.size(); ++i) {
        SimFault &f = faults[i];
        // A code of 0 fits any command; a count of 0 is spent.
        if (f.count == 0 || (f.code != 0 && f.code != baseCode))
            continue;
        // Two faults for one command with skips 0 and 1 and a count of 1 each: the first hits the
        // first send while the second's skip drops to 0, and the second hits the next send.
        if (f.skip > 0)
            --f.skip;
        else if (chosen < 0)
            chosen = i;
    }
    if (chosen < 0)
        return false;
    SimFault &f = faults[chosen];
    *fault = f;
    // The copy is made before this, as the removal ends the reference f.
    if (f.count > 0 && --f.count == 0)
        faults.removeAt(chosen);
    return true;
}
