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
// The forms of a trimmed, numeric entry as gCardProtocol and gCardShowType read it: 34-bit cards
// and the decimal entry (show type 2) pad to 10 digits, the display entry to 8; an over-long entry
// keeps its last digits. An empty entry gives empty forms.
CardForms CardFormsFromEntry(const QString &entry);
