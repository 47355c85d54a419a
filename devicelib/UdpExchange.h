// A UDP exchange: local port equal to the remote port, up to N sends, each waiting for a reply.
#pragma once
#include "devicelib/SerialExchange.h"
#include <QString>

namespace UdpExchange {
ExchangeResult run(const QString &ip, int port, const QByteArray &frame, int waitMs,
                   const ExchangeSettings &settings);
}
