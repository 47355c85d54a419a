// While it lives, the device's exchanges treat the answers asked as deciding something (see
// pubOpterDerviceMJ::setDecisive): a reply that may be a copy of one taken before is not taken
// on its own. The flag as it was is put back after.
//
//     { DecisiveAsk decisive(link.Device()); count = ...; }
#pragma once

#include "devicelib/pubOpterDerviceMJ.h"

class DecisiveAsk {
public:
    explicit DecisiveAsk(pubOpterDerviceMJ &device) : m_device(device), m_was(device.Decisive()) { device.setDecisive(true); }
    ~DecisiveAsk() { m_device.setDecisive(m_was); }
    DecisiveAsk(const DecisiveAsk &) = delete;
    DecisiveAsk &operator=(const DecisiveAsk &) = delete;

private:
    pubOpterDerviceMJ &m_device;
    bool m_was;
};
