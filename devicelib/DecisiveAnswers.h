// While it lives, the device's exchanges ask what decides something (a deletion, an emptying, a
// door's place): a possible copy of an answer taken before is no answer until asked again.
#pragma once
#include "devicelib/pubOpterDerviceMJ.h"

class DecisiveAnswers {
public:
    explicit DecisiveAnswers(pubOpterDerviceMJ &device) : m_device(device), m_was(device.Decisive())
    {
        device.setDecisive(true);
    }
    ~DecisiveAnswers() { m_device.setDecisive(m_was); }
    DecisiveAnswers(const DecisiveAnswers &) = delete;
    DecisiveAnswers &operator=(const DecisiveAnswers &) = delete;

private:
    pubOpterDerviceMJ &m_device;
    bool m_was;
};
