// The UDP ports of the test and benchmark programs. Each folder has a block of its own, ten
// programs of 40 ports each: programs run at once, and two on one port answer each other. The
// blocks lie below the range from which the system hands a free port to any program that asks
// (net.ipv4.ip_local_port_range), so that no other program's socket can hold one of them.
#pragma once

#include <QFile>
#include <QtGlobal>

enum class TestPortBlock {
    DeviceLib,
    Personnel,
    Controllers,
    Records,
    Timezones,
    Doors2,
    Doors,
    Monitor,
    Meeting,
    Rights,
    Lift,
    Cards,
    Attendance,
    Bench,  // last: a bench run with more controllers than usual may reach past its 400 ports
};

namespace TestPorts {
constexpr int kProgramPorts = 40;
constexpr int kBlockPorts = 10 * kProgramPorts;
constexpr int kBlocks = int(TestPortBlock::Bench) + 1;
// The table's first port, and what it spans with room for the benches' larger runs.
constexpr int kFirst = 20000;
constexpr int kSpan = kBlocks * kBlockPorts + 2000;

// Where the table starts on this system: at kFirst unless the system's free-port range reaches
// into it, then just below that range, or else just above it.
inline int First()
{
    static const int first = [] {
        QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
        if (!file.open(QIODevice::ReadOnly))
            return kFirst;
        const QList<QByteArray> range = file.readAll().simplified().split(' ');
        const int low = range.value(0).toInt(), high = range.value(1).toInt();
        if (range.size() != 2 || low <= 0 || high < low || kFirst + kSpan <= low || kFirst > high)
            return kFirst;
        if (low - kSpan >= 1024)
            return low - kSpan;
        if (high + 1 + kSpan <= 65536)
            return high + 1;
        qWarning("The system hands out every port from %d to %d: test ports may be taken", low, high);
        return kFirst;
    }();
    return first;
}
} // namespace TestPorts

// Port `index` (0-39) of program `program` (0-9) of the folder's block.
inline quint16 TestPort(TestPortBlock block, int program, int index)
{
    return static_cast<quint16>(TestPorts::First() + int(block) * TestPorts::kBlockPorts
                                + program * TestPorts::kProgramPorts + index);
}
