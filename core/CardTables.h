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
