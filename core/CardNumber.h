// The three forms of a card number: the display form the operator sees (26-bit cards: 3-digit
// facility code and 5-digit number; 34-bit cards: the decimal number), the 10-digit decimal form
// and the 8-digit hex form stored for controllers. They follow gCardProtocol.
#pragma once

#include <QString>

// Display form -> decimal text; "" when the entry is not numeric. 34-bit: the trimmed entry as it
// stands when it is digits of at most 32 bits. 26-bit: facility (characters 1-3) x 65536 +
// number (4-8), as 10 digits.
QString DisplayToCardNo(const QString &display);
// Decimal text -> display form; "" gives "". 34-bit: unchanged. 26-bit: the low 24 bits as
// facility (3 digits) and number (5 digits). "" when the text is not a card number of at most
// 32 bits.
QString CardNoToDisplay(const QString &decimal);
// Decimal text -> 8 upper-case hex digits; "" when it is not a number of at most 32 bits.
QString CardNoToHex(const QString &decimal);

// The stored forms of one card entry of the employee editor (vCardNo, vCardNoD, vCardNoH).
struct CardForms {
    QString display; // vCardNo
    QString decimal; // vCardNoD
    QString hex;     // vCardNoH
    // What the card box shows afterwards: the decimal form when gCardShowType is 2.
    QString shown() const;
};
// The forms of a stored display form (8 digits for 26-bit cards, 10 for 34-bit cards after padding).
CardForms CardFormsFromDisplay(const QString &display);

// Why a card cannot be given to a person.
enum class CardFault {
    None,
    NotCard,       // not digits, or more than 32 bits
    ReadsAsEvent,  // its record field starts with the zeros of an event record: it would come back as an alarm
    CutDigits,     // longer than the entry's width with digits other than zeros in front
    Over24Bits,    // 26-bit: facility code above 255 or decimal form above 16777215 (the controller keeps 24 bits)
};

// Whether a record's card field (8 characters under the 26-bit protocol, 10 under the 34-bit one)
// is an event: every character but the last is a zero. The record decoder and every card entry
// read cards by this one rule.
bool CardFieldReadsAsEvent(const QString &field);
// The fault of a card's forms as read or entered; None for a card that can be given.
CardFault CardFormsFault(const CardForms &forms);
// The operator's message for a fault ("" for None).
QString CardFaultText(CardFault fault);

// The forms of a trimmed, numeric entry as gCardProtocol and gCardShowType read it: 34-bit cards
// and the decimal entry (show type 2) pad to 10 digits, the display entry to 8. An over-long entry
// keeps its last digits only when the cut ones are zeros. An empty entry gives empty forms and no
// fault; an entry that cannot be given (CardFormsFault) gives empty forms and its fault.
CardForms CardFormsFromEntry(const QString &entry, CardFault *fault = nullptr);
