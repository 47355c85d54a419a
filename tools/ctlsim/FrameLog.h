// What the simulator received: every frame, raw and decoded, so tests can check the exact bytes.
#pragma once
#include <QDateTime>
#include <QString>

struct FrameLogEntry {
    QDateTime at;
    QString transport;   // "udp", "serial", "search"
    QString controller;  // serial of the controller that took it; "" when none did
    QString from;        // the sender's address (UDP): which workstation asked
    QString rawHex;
    bool wellFormed = false;  // start, length, sum and end byte as a request must have them
    QString codeHex;          // the code byte as sent
    QString baseCode;         // the command after taking off the send key
    bool keyed = false;
    QString dataHex;          // the data bytes, padding included
    QString note;             // fault applied, or why nothing answered

    QString toText() const;
};
