// A serial exchange: port held exclusively for the call (and kept open a moment after it, for
// the next exchange on that port), up to N attempts, reply checked.
#pragma once
#include <QString>
#include "devicelib/ExchangeSettings.h"
#include <QByteArray>

struct ExchangeResult {
    int errCode = 0;
    bool portHeldElsewhere = false;  // errCode 1: the serial port is held by another program
    QByteArray reply;
    QString controller;  // names the controller for the memories of answers taken
    // The reply taken was held as a possible copy of an answer taken before, then taken as the
    // controller's own: a copy of it would have been taken alike, so it tells nothing new.
    bool heldAsCopy = false;
};

namespace SerialExchange {
// unitLength > 0 demands reply frames of that size (the record layout of the card protocol).
ExchangeResult run(int comPortNo, const QByteArray &frame, const ExchangeSettings &settings,
                   int unitLength = 0);
}
