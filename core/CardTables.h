// The tables outside Employee that hold a person's card, in the order a card change rewrites them.
#pragma once

#include <QList>

struct CardColumn {
    const char *table;
    // The column that holds the card and by which a card change chooses the rows.
    const char *column;
    // True where the table holds all three forms (vCardNoH, vCardNoD, vCardNo) and the rows are
    // chosen by the display form; otherwise `column` holds the hex form.
    bool threeForms;
};

const QList<CardColumn> &CardBearingTables();

class QString;
class QVariant;
// The one card-taken rule: whether an employee holds the card by its display form or by its hex
// form (two display forms, 26-bit "00165536" and "00200000", name one card). `exceptEid`, when
// given, leaves that employee row (EId) out. RuntimeError when the lookup fails.
bool EmployeeHoldsCard(const QString &display, const QString &hex, const QVariant &exceptEid);
bool EmployeeHoldsCard(const QString &display, const QString &hex);
