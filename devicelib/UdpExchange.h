// A UDP exchange: local port equal to the remote port, up to N sends, each waiting for a reply.
// Exchanges on one local port share one socket; each reply goes to the exchange whose request it
// answers, and a reply owed to an exchange that has ended never answers a later request.
#pragma once
#include "devicelib/SerialExchange.h"
#include <QString>

namespace UdpExchange {
ExchangeResult run(const QString &ip, int port, const QByteArray &frame, int waitMs,
                   const ExchangeSettings &settings);
// Lets the event loop run until no ended exchange, on any local port, is still owed an answer (it
// came, or its time ran out). A run of requests that begins so takes no answer owed to an earlier
// run for its own, and sends nothing twice because of one.
void awaitOwedAnswers();
}
