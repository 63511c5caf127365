#!/usr/bin/env python3
"""Soak of the reader service with a reader as slow and unreliable as a real one: the simulated
reader takes a real reader's time (find 30 ms, select 40 ms, read 900 ms, appended address
100 ms) and fails each card call with probability FailRate (0.2, repeatable by its seed), cards
are laid on and taken off again and again (the failures repeatable: a seed per placement), and
several listeners follow the events while status
is asked for all along.

Checks that every placement ends, for every listener, in exactly one card-read or one error event
(never both, never none), that nothing hangs, and that memory stays flat; reports the status
latency's median and p95 and the memory of the service and its worker before and after.

usage: service_soak.py <bin> <wine-run | native> <cards> <work> [--placements N] [--listeners N]
                       [--fail-rate F]
Exit 1 when a check fails.
"""
import argparse
import os
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from service_host import EventListener, ServiceHost, request  # noqa: E402

REAL_READER = {"SDT_StartFindIDCard": "30", "SDT_SelectIDCard": "40", "SDT_ReadBaseMsg": "900",
               "SDT_ReadBaseFPMsg": "900", "SDT_ReadNewAppMsg": "100"}


def tree_memory_kib(pid):
    """Resident private memory of a process and all its descendants (the service, its worker,
    and under wine the processes wine runs them in)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    total, stack = 0, [pid]
    while stack:
        current = stack.pop()
        stack.extend(children.get(current, []))
        try:
            with open("/proc/%d/status" % current) as status:
                for line in status:
                    if line.startswith("RssAnon:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("wine_run")
    parser.add_argument("cards")
    parser.add_argument("work")
    parser.add_argument("--placements", type=int, default=100)
    parser.add_argument("--listeners", type=int, default=4)
    parser.add_argument("--fail-rate", type=float, default=0.2)
    args = parser.parse_args()

    host = ServiceHost(os.path.join(args.work, "soak"), args.bin, args.wine_run, args.cards,
                       service_settings={"PollIntervalMs": "100"},
                       reader_settings={"Timing": dict(REAL_READER),
                                        "Faults": {"FailRate": str(args.fail_rate),
                                                   "FailSeed": "7"}})
    host.reader["Card"]["Present"] = "0"
    host.write_reader()
    problems = []
    host.start()
    try:
        listeners = [EventListener(host.port) for _ in range(args.listeners)]
        latencies = []
        stop = threading.Event()

        def ask_status():
            while not stop.is_set():
                start = time.perf_counter()
                answer = request(host.port, "GET", "/v1/status")
                latencies.append((time.perf_counter() - start) * 1000)
                if answer.status != 200:
                    problems.append("status answered %d" % answer.status)
                time.sleep(0.05)

        asker = threading.Thread(target=ask_status)
        asker.start()
        memory_before = None
        endings = {"card-read": 0, "error": 0}
        started = time.time()
        for placement in range(args.placements):
            marks = [len(listener.events) for listener in listeners]
            # The simulated reader starts its failures again from the seed whenever its settings
            # change: a seed per placement keeps the run repeatable and the placements unlike.
            host.reader["Faults"]["FailSeed"] = str(placement + 1)
            host.set_card(present=True)
            for index, listener in enumerate(listeners):
                end = time.time() + 30
                while time.time() < end:
                    names = listener.names()[marks[index]:]
                    if "card-read" in names or "error" in names:
                        break
                    time.sleep(0.05)
            host.set_card(present=False)
            for index, listener in enumerate(listeners):
                end = time.time() + 30
                while time.time() < end and "card-removed" not in listener.names()[marks[index]:]:
                    time.sleep(0.05)
                names = listener.names()[marks[index]:]
                reads, errors = names.count("card-read"), names.count("error")
                if reads + errors != 1 or "card-removed" not in names:
                    problems.append("placement %d, listener %d: %s" % (placement, index, names))
                endings["card-read"] += reads
                endings["error"] += errors
            if placement == min(4, args.placements - 1):
                memory_before = tree_memory_kib(host.process.pid)
        seconds = time.time() - started
        memory_after = tree_memory_kib(host.process.pid)
        stop.set()
        asker.join()
        for listener in listeners:
            listener.close()
        latencies.sort()
        p95 = latencies[int(len(latencies) * 0.95) - 1] if latencies else float("nan")
        print("%d placements with %d listeners in %.0f s: %d card-read and %d error endings" % (
            args.placements, args.listeners, seconds, endings["card-read"], endings["error"]))
        print("status: %d requests, median %.1f ms, p95 %.1f ms" % (
            len(latencies), statistics.median(latencies) if latencies else float("nan"), p95))
        print("memory of the service and its worker: %d KiB after 5 placements, %d KiB at the end"
              % (memory_before or 0, memory_after))
        if memory_before and memory_after > memory_before * 1.25 + 8192:
            problems.append("memory grew from %d to %d KiB" % (memory_before, memory_after))
        if host.process.poll() is not None:
            problems.append("the service ended")
    finally:
        host.stop()
    for problem in problems[:20]:
        print("FAILED: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
