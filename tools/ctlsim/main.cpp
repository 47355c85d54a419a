// ctlsim: simulated door controllers, so Velmora can be tried without hardware.
#include "tools/ctlsim/Simulator.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {
// Hosts simulated controllers from a terminal and steers them with typed commands. main adds the
// controllers named in the options to one Simulator, gives them all the same starting settings and
// then enters the Qt event loop. From there, frames and standard input are served on one thread:
// the input handler cuts bytes into lines, and runCommand acts on the named controller at once or
// queues a SimStep for a later request. Answers, logged frames and startup messages share the
// buffered stream of out(), so text shows up only once something flushes it.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The first two digits are the type and the other five the number: "0400012" gives type 4, number
// 12. Both outputs are written even when the result is false, so callers must test the result
// before using them.
bool parseSerial(const QString &text, int *type, int *number)
{
    bool okType = false, okNumber = false;
    *type = text.left(2).toInt(&okType);
    *number = text.mid(2).toInt(&okNumber);
    // Without the length test "40012" would pass as type 40, number 12. The upper bound keeps the
    // number within 16 bits, so "0170000" is refused although it has seven digits.
    return text.size() == 7 && okType && okNumber && *number <= 0xFFFF;
}

// One text serves --help, the startup banner and the reply to a command that was not understood,
// so a change to a command in runCommand needs its line here.
const char *commandHelp =
    "Commands on standard input:\n"
    "  swipe SERIAL CARDHEX [READER] [refused]   a card at a reader (reader 1-4)\n"
    "  button SERIAL DOOR                          the exit button of a door\n"
    "  alarm SERIAL DOOR CODE                      an alarm record (141-148)\n"
    "  empty SERIAL                                another client deletes the records (\"21\")\n"
    "  reset SERIAL                                the record memory is reset: no record left\n"
    "  arrive SERIAL N                             N card records arrive at once (a refill after empty)\n"
    "  at SERIAL N empty|reset|arrive K|refill K [after MS]\n"
    "                                              once the N-th request from now is answered: another\n"
    "                                              client's \"21\", a reset, K records arriving, or both;\n"
    "                                              the records MS milliseconds after the answer went out\n"
    "  at SERIAL N copy M [T [R]]                  a copy of the answer to the M-th request from now just\n"
    "                                              before the answer to the N-th (M < N); T copies back to\n"
    "                                              back, before each of R requests in a row from the N-th\n"
    "  at SERIAL N late                            the answer to the N-th request from now held back\n"
    "                                              until just after the answer to the request after it\n"
    "  delay SERIAL MS [N]                         replies MS milliseconds late, the next N only if N\n"
    "                                              is given; delays given before go first until their\n"
    "                                              N runs out (delay S 300 18, then delay S 20: the\n"
    "                                              first 18 replies 300 ms late, the rest 20 ms)\n"
    "  state SERIAL                                records, rights and mode of a controller\n"
    "  quit\n";

// Runs one line: the first word is the verb in any case, the second the serial. Each branch tests
// its own word count and sets `ok`; an unknown verb or a missing word matches no branch, leaves
// `ok` false and so ends in the help text.
void runCommand(Simulator &sim, const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words.at(0).toLower();
    if (verb == QLatin1String("quit")) {
        QCoreApplication::quit();
        return;
    }
    // Looked up ahead of the verbs because every command except quit acts on a hosted controller.
    // The branches below can therefore use the pointer without testing it.
    SimController *controller = words.size() > 1 ? sim.controller(words.at(1)) : nullptr;
    if (!controller) {
        out() << "no such controller; " << commandHelp << Qt::flush;
        return;
    }
    bool ok = false;
    if (verb == QLatin1String("swipe") && words.size() >= 3) {
        // The card is hexadecimal, so "1F" is card 31. Text that is not hex, or a value over 32
        // bits, leaves `ok` false and no card is swiped.
        const quint32 card = words.at(2).toUInt(&ok, 16);
        const int reader = words.size() > 3 ? words.at(3).toInt() : 1;
        if (ok)
            sim.swipe(controller, card, reader, !words.contains(QLatin1String("refused")));
    } else if (verb == QLatin1String("button") && words.size() >= 3) {
        controller->button(words.at(2).toInt(&ok));
    } else if (verb == QLatin1String("alarm") && words.size() >= 4) {
        controller->alarm(words.at(2).toInt(&ok), words.at(3).toInt());
    } else if (verb == QLatin1String("empty")) {
        ok = true;
        controller->emptyByOtherClient();
    } else if (verb == QLatin1String("reset")) {
        ok = true;
        controller->resetRecordMemory();
    } else if (verb == QLatin1String("arrive") && words.size() >= 3) {
        // A count outside 1 to 100000 clears `ok`, which also stops the loop below before its
        // first pass. The readers alternate 1, 2, 1, and with 5 records held the first card is
        // 0x0A0005.
        const int count = words.at(2).toInt(&ok);
        ok = ok && count > 0 && count <= 100000;
        // Cards told apart by the records held, as swipes within one second would be.
        for (int i = 0; ok && i < count; ++i)
            controller->swipe(0x0A0000 + static_cast<quint32>(controller->records.size() % 0x10000), 1 + i % 2);
    } else if (verb == QLatin1String("at") && words.size() >= 4) {
        // The step is filled in piece by piece and queued only at the end if `ok` still holds, so
        // a bad argument leaves the controller's steps as they were.
        SimStep step;
        const int n = words.at(2).toInt(&ok);
        ok = ok && n > 0;
        // N counts from now, while the step stores an absolute request number: with 40 requests
        // taken, "at S 3 late" is stored as 43. N must be at least 1, or the step would name a
        // request already past.
        step.atRequest = controller->requestsTaken + n;
        const QString what = words.at(3).toLower();
        // A missing or unreadable fifth word gives 0, which the k > 0 tests below turn down for
        // the actions that need a number. The actions empty, reset and late do not look at it.
        const int k = words.value(4).toInt();
        if (what == QLatin1String("empty") || what == QLatin1String("reset")) {
            step.emptied = true;
            step.byReset = what == QLatin1String("reset");
        } else if ((what == QLatin1String("arrive") || what == QLatin1String("refill")) && k > 0 && k <= 100000) {
            // A refill is an arrival that also empties the memory, so the two share this branch
            // and differ in this flag alone.
            step.emptied = what == QLatin1String("refill");
            // Record times start at the controller's own clock and go up by one second each. The
            // card numbers follow from the records held when the command is typed, not from those
            // held when the step takes place.
            const QDateTime now = controller->clock();
            for (int i = 0; i < k; ++i)
                step.arrive.append({0x0A0000 + static_cast<quint32>((controller->records.size() + i) % 0x10000), 0x81,
                                    now.addSecs(i)});
            // The delay is optional, but once "after" is typed a number from 0 to 600000 (ten
            // minutes) must follow: toInt clears `ok` when it is missing or unreadable.
            if (words.value(5).toLower() == QLatin1String("after")) {
                step.arriveAfterMs = words.value(6).toInt(&ok);
                ok = ok && step.arriveAfterMs >= 0 && step.arriveAfterMs <= 600000;
            }
        } else if (what == QLatin1String("copy") && k > 0 && k < n) {
            // The copied answer must come before the one it precedes, hence k < n. With 40
            // requests taken, "at S 5 copy 2 3 2" stores 42 as the answer to copy and 45 as the
            // request, with 3 copies before each of 2 requests.
            step.copyOfAnswer = controller->requestsTaken + k;
            // T and R are clamped to 1 to 16 instead of refused: 50 becomes 16, and a missing or
            // unreadable value becomes 1.
            step.copyTimes = qBound(1, words.value(5, QStringLiteral("1")).toInt(), 16);
            step.copyRequests = qBound(1, words.value(6, QStringLiteral("1")).toInt(), 16);
        } else if (what == QLatin1String("late")) {
            step.answerAfterNext = true;
        } else {
            ok = false;
        }
        if (ok)
            controller->steps.append(step);
    } else if (verb == QLatin1String("delay") && words.size() >= 3) {
        const int ms = words.at(2).toInt(&ok);
        bool countOk = true;
        // A count of -1 stands for no N given. The test below accepts it only when the fourth word
        // is absent, so a typed 0 or negative N is refused.
        const int count = words.size() > 3 ? words.at(3).toInt(&countOk) : -1;
        ok = ok && countOk && ms >= 0 && ms <= 600000 && (words.size() <= 3 || count > 0);
        if (ok)
            controller->delayReplies(ms, count);
    } else if (verb == QLatin1String("state")) {
        ok = true;
        out() << controller->serial() << ": " << controller->records.size() << " records, "
              << controller->rights.size() << " rights, card-reading mode "
              << (controller->readingMode ? "on" : "off") << ", clock "
              << controller->clock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << "\n";
    }
    // Every command that gets this far is answered, with "ok" or the whole help. The flush matters
    // when the output is a pipe, where the text would otherwise wait in the buffer.
    out() << (ok ? "ok\n" : commandHelp) << Qt::flush;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ctlsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated door controllers for Velmora.\n\n"
        "Example: ctlsim --udp 0400012@127.0.0.2:60000 --serial 0100001,0100002\n"
        "then register controller 0400012 as \"TCP/IP\" at 127.0.0.2 port 60000, and the serial\n"
        "ones on COM1 after starting Velmora with VELMORA_COM1 set to the line printed below.\n\n")
        + QString::fromLatin1(commandHelp));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("udp"),
                      QStringLiteral("A controller reached by UDP (repeatable). Address and port "
                                     "default to 127.0.0.2 and 60000."),
                      QStringLiteral("SERIAL[@IP[:PORT]]")});
    parser.addOption({QStringLiteral("serial"),
                      QStringLiteral("Controllers sharing one pseudo-terminal line (repeatable: "
                                     "one line each time)."),
                      QStringLiteral("SERIAL[,SERIAL...]")});
    parser.addOption({QStringLiteral("protocol"), QStringLiteral("Card protocol 26 or 34 (default 26)."),
                      QStringLiteral("BITS"), QStringLiteral("26")});
    parser.addOption({QStringLiteral("key"), QStringLiteral("Send key, hex (default 0)."),
                      QStringLiteral("HEX"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("Records stored in each controller at start."),
                      QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("search-port"),
                      QStringLiteral("Port of the network search, 0 for none (default 60000)."),
                      QStringLiteral("PORT"), QStringLiteral("60000")});
    parser.addOption({QStringLiteral("baud"),
                      QStringLiteral("Carry the serial lines' replies as a line at BAUD would, by their "
                                     "length (default 0: at once)."),
                      QStringLiteral("BAUD"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("quiet"), QStringLiteral("Do not print the frames received.")});
    // This call handles --help and unknown options itself by ending the program, so the code below
    // sees only options declared above.
    parser.process(app);

    // The other options have defaults but host nothing, so without a controller to serve the help
    // is printed and the exit code is 1. Code 2, used below, means that a requested controller or
    // line could not be set up.
    if (parser.values(QStringLiteral("udp")).isEmpty() && parser.values(QStringLiteral("serial")).isEmpty()) {
        out() << parser.helpText() << Qt::flush;
        return 1;
    }
    // A key that is not hex leaves keyOk false, and configure then falls back to key 0.
    bool keyOk = false;
    const quint8 key = static_cast<quint8>(parser.value(QStringLiteral("key")).toUInt(&keyOk, 16));
    const bool wide = parser.value(QStringLiteral("protocol")) == QLatin1String("34");
    const int preload = parser.value(QStringLiteral("records")).toInt();

    Simulator sim;
    // Applied to each controller right after it is added, before the event loop can bring it a
    // request. Stored records run oldest first, one minute apart, up to one minute ago: with three
    // of them the times are 180, 120 and 60 seconds back.
    auto configure = [&](SimController *controller) {
        controller->wide34 = wide;
        controller->sendKey = keyOk ? key : 0;
        for (int i = 0; i < preload; ++i)
            controller->records.append({static_cast<quint32>(0x010000 + i), 0x81,
                                        QDateTime::currentDateTime().addSecs(-60 * (preload - i))});
    };
    for (const QString &option : parser.values(QStringLiteral("udp"))) {
        const QString serial = option.section(QLatin1Char('@'), 0, 0);
        const QString where = option.section(QLatin1Char('@'), 1);
        const QString ip = where.isEmpty() ? QStringLiteral("127.0.0.2") : where.section(QLatin1Char(':'), 0, 0);
        const int port = where.contains(QLatin1Char(':')) ? where.section(QLatin1Char(':'), 1).toInt() : 60000;
        int type = 0, number = 0;
        // The condition runs first, so type and number are filled in before they are passed on. A
        // malformed serial and an address that cannot be bound both end as nullptr and share one
        // message.
        SimController *controller = parseSerial(serial, &type, &number)
            ? sim.addUdpController(type, number, QHostAddress(ip), static_cast<quint16>(port)) : nullptr;
        if (!controller) {
            out() << "cannot host controller " << option << "\n" << Qt::flush;
            return 2;
        }
        configure(controller);
        out() << "controller " << serial << " on UDP " << ip << ":" << port << "\n";
    }
    // Numbers the COM ports in the printed hints from 1, apart from the line index that the
    // simulator uses: the second --serial option becomes VELMORA_COM2.
    int lineNo = 0;
    for (const QString &option : parser.values(QStringLiteral("serial"))) {
        const int line = sim.addSerialLine();
        if (line < 0) {
            out() << "cannot make a pseudo-terminal\n" << Qt::flush;
            return 2;
        }
        ++lineNo;
        sim.paceLine(line, parser.value(QStringLiteral("baud")).toInt());
        for (const QString &serial : option.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            int type = 0, number = 0;
            if (!parseSerial(serial, &type, &number)) {
                out() << "bad serial " << serial << "\n" << Qt::flush;
                return 2;
            }
            configure(sim.addSerialController(line, type, number));
            out() << "controller " << serial << " on line " << sim.linePath(line) << "\n";
        }
        out() << "  set VELMORA_COM" << lineNo << "=" << sim.linePath(line)
              << " to reach this line as COM" << lineNo << "\n";
    }
    // A port of 0, or text that is not a number, skips the search. A port already taken only
    // disables it, since the controllers can still be reached by their own addresses and lines.
    const int searchPort = parser.value(QStringLiteral("search-port")).toInt();
    if (searchPort > 0) {
        if (sim.startSearch(QHostAddress::AnyIPv4, static_cast<quint16>(searchPort)))
            out() << "network search on port " << searchPort << "\n";
        else
            out() << "network search port " << searchPort << " is taken; search disabled\n";
    }
    out() << commandHelp << Qt::flush;

    if (!parser.isSet(QStringLiteral("quiet"))) {
        QObject::connect(&sim, &Simulator::frameLogged, [](const FrameLogEntry &entry) {
            out() << entry.toText() << "\n" << Qt::flush;
        });
    }
    // Watching standard input through the event loop lets commands and frames take turns on one
    // thread; a blocking read here would hold up every reply.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;  // a command whose line has not ended yet
    // The handler holds references to locals of main, which is sound because they outlive
    // app.exec(), the only place it is called from.
    QObject::connect(&input, &QSocketNotifier::activated, [&sim, &input, &pending] {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input the descriptor stays readable, so the notifier must be disabled or it
        // would fire without pause. A last command without a line end is still run.
        if (n <= 0) {
            input.setEnabled(false);  // end of input: keep serving until killed
            if (!pending.isEmpty())
                runCommand(sim, QString::fromLocal8Bit(pending).trimmed());
            pending.clear();
            return;
        }
        pending.append(buffer, static_cast<int>(n));
        int end;
        // One read may bring several commands or part of one: "state S\nqu" runs the first and
        // keeps "qu" until "it\n" arrives. Trimming also drops a carriage return before the line
        // end.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            runCommand(sim, QString::fromLocal8Bit(line).trimmed());
        }
    });
    return app.exec();
}
