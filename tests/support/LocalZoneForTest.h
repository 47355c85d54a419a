// The process's local time zone set for one test (a POSIX TZ rule), and the one before put back
// when it ends.
#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

class LocalZoneForTest {
public:
    explicit LocalZoneForTest(const char *rule) : m_before(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", rule);
        tzset();
    }
    ~LocalZoneForTest()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZoneForTest(const LocalZoneForTest &) = delete;
    LocalZoneForTest &operator=(const LocalZoneForTest &) = delete;

private:
    QByteArray m_before;
    bool m_had;
};
