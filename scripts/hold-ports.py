#!/usr/bin/env python3
"""Holds every second UDP port of the range from which the system hands free ports to any program
that asks (net.ipv4.ip_local_port_range), as other programs' sockets may, and runs a command
meanwhile: the tests and benchmarks must pass all the same.

    scripts/hold-ports.py [--odd] [--tcp] -- bash scripts/run-tests.sh build

Ports some other program holds already are passed over. Without a command it holds the ports
until stopped. Exits with the command's exit code.
"""
import argparse
import resource
import signal
import socket
import subprocess
import sys


def port_range():
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        low, high = (int(n) for n in f.read().split())
    return low, high


def raise_file_limit(wanted):
    """Raises this program's open-file limit to `wanted` (as far as the hard limit allows); gives
    the limit it had."""
    before = resource.getrlimit(resource.RLIMIT_NOFILE)
    if before[0] < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, before[1]), before[1]))
    return before


def hold(ports, kind):
    held, passed = [], 0
    for port in ports:
        s = socket.socket(socket.AF_INET, kind)
        try:
            # Bound plainly, without address reuse, as a program handed the port by the system binds it.
            s.bind(("0.0.0.0", port))
            if kind == socket.SOCK_STREAM:
                s.listen(1)
            held.append(s)
        except OSError:
            s.close()
            passed += 1
    return held, passed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--odd", action="store_true", help="hold the odd ports instead of the even ones")
    parser.add_argument("--tcp", action="store_true", help="hold TCP ports besides the UDP ones")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="the command to run while the ports are held")
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    low, high = port_range()
    first = low + ((low % 2 == 0) == args.odd)
    ports = range(first, high + 1, 2)
    kinds = [socket.SOCK_DGRAM] + ([socket.SOCK_STREAM] if args.tcp else [])
    limit = raise_file_limit(len(ports) * len(kinds) + 256)
    held = []
    for kind in kinds:
        sockets, passed = hold(ports, kind)
        held += sockets
        name = "UDP" if kind == socket.SOCK_DGRAM else "TCP"
        print(f"hold-ports: holding {len(sockets)} {name} ports of {low}-{high} "
              f"({'odd' if args.odd else 'even'}; {passed} held by others already)", flush=True)
    if not command:
        try:
            signal.pause()
        except KeyboardInterrupt:
            pass
        return 0
    # The command keeps the open-file limit it would have had; the held sockets stay here.
    return subprocess.call(command, preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, limit))


if __name__ == "__main__":
    sys.exit(main())
