#!/usr/bin/env python3
"""Load run of the reader service under wine or natively on Linux, over the loopback: many concurrent GET /v1/status
(wrk), several event listeners, reads and card placements going on at the same time.

Reports the status requests per second, the service's added latency per read (the read's time
at the client minus the library's RDK_Read_Content time from Server-Timing: median and p95), that
every read was answered and every listener got every card-read, and the service process's memory
before and after.

usage: service_bench.py <bin> <wine-run | native> <cards> <work> [--reads N] [--placements N]
                        [--listeners N] [--seconds S] [--connections C]

Memory is the private memory of the Linux process that wine runs the service in (RssAnon, and
VmData for what it has mapped); wine's GetProcessMemoryInfo reports no commit charge of its own
that a second process could read.
"""
import argparse
import http.client
import os
import re
import shutil
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from service_host import EventListener, ServiceHost, build_for, request  # noqa: E402


def memory_kib(pid):
    """Private memory of the service's process (wine runs it as this Linux process)."""
    fields = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, value = line.partition(":")
            if name in ("RssAnon", "VmData"):
                fields[name] = int(value.split()[0])
    return fields


def status_load(port, seconds, connections):
    if shutil.which("wrk"):
        out = subprocess.run(["wrk", "-t4", "-c%d" % connections, "-d%ds" % seconds,
                              "http://127.0.0.1:%d/v1/status" % port],
                             capture_output=True, text=True).stdout
        rate = re.search(r"Requests/sec:\s+([\d.]+)", out)
        errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
        return float(rate.group(1)) if rate else 0.0, int(errors.group(1)) if errors else 0, out
    # Without wrk: a few threads of plain requests.
    count = [0]
    failed = [0]
    end = time.time() + seconds

    def run():
        while time.time() < end:
            if request(port, "GET", "/v1/status").status == 200:
                count[0] += 1
            else:
                failed[0] += 1
    threads = [threading.Thread(target=run) for _ in range(connections)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return count[0] / seconds, failed[0], ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("wine_run")
    parser.add_argument("cards")
    parser.add_argument("work")
    parser.add_argument("--reads", type=int, default=100, help="at least this many reads")
    parser.add_argument("--placements", type=int, default=10)
    parser.add_argument("--listeners", type=int, default=4)
    parser.add_argument("--seconds", type=int, default=10)
    # With the reading client and four listeners, within this program's share of the service's
    # connections (16 for one local peer).
    parser.add_argument("--connections", type=int, default=11)
    args = parser.parse_args()

    host = ServiceHost(os.path.join(args.work, "bench"), args.bin, args.wine_run, args.cards,
                       service_settings={"PollIntervalMs": "100",
                                         "Log": build_for(args.wine_run).join("logs", "bench.log")})
    os.makedirs(os.path.join(host.folder, "logs"))
    host.start()
    problems = []
    try:
        # Warm-up: reads, and every connection thread once, so that what the first use of each
        # thread's stack and of the heap takes is not counted as growth.
        for _ in range(5):
            request(host.port, "POST", "/v1/read", body={"faces": True})
        status_load(host.port, 2, args.connections)
        memory_before = memory_kib(host.process.pid)
        listeners = [EventListener(host.port) for _ in range(args.listeners)]
        for listener in listeners:
            if listener.status != 200:
                problems.append("a listener was answered %s" % listener.status)
        # A new listener first hears the card on the reader (card-state, and its card-read):
        # the placements' reads are counted after those.
        time.sleep(0.5)
        joined = [len(listener.events) for listener in listeners]
        added, library, answered, busy, nocard = [], [], [0], [0], [0]
        server_added = []

        stop_reads = threading.Event()

        def reads():
            while not stop_reads.is_set() or answered[0] + busy[0] + nocard[0] < args.reads:
                start = time.perf_counter()
                answer = request(host.port, "POST", "/v1/read", body={"faces": True})
                wall = (time.perf_counter() - start) * 1000
                if answer.status == 200:
                    answered[0] += 1
                    dur = float(answer.headers["server-timing"].split("dur=")[1])
                    library.append(dur)
                    added.append(wall - dur)
                elif answer.status == 409:
                    busy[0] += 1
                elif answer.status in (422, 502):
                    nocard[0] += 1  # the card was off, or taken off during the read
                else:
                    problems.append("read answered %d" % answer.status)

        def placements():
            for _ in range(args.placements):
                host.set_card(present=False)
                time.sleep(0.6)
                host.set_card(present=True)
                time.sleep(0.9)

        # Reads alone, on one kept-alive connection, with the listeners attached: the service's
        # own share of a read, without the client's connection set-up or a status flood.
        alone_added, alone_library = [], []
        connection = http.client.HTTPConnection("127.0.0.1", host.port, timeout=30)
        for _ in range(args.reads):
            start = time.perf_counter()
            connection.request("POST", "/v1/read", body=b'{"faces":true}',
                               headers={"Content-Type": "application/json"})
            response = connection.getresponse()
            response.read()
            wall = (time.perf_counter() - start) * 1000
            if response.status != 200:
                problems.append("a read alone answered %d" % response.status)
                continue
            dur = float(response.getheader("Server-Timing").split("dur=")[1])
            alone_library.append(dur)
            alone_added.append(wall - dur)
        connection.close()
        # The service's own time for each of those reads: the access log's duration, from the
        # request's first byte to the answer's last.
        with open(os.path.join(host.folder, "logs", "bench-access.log"), encoding="utf-8") as log:
            logged = [float(m.group(1)) for m in
                      re.finditer(r"POST /v1/read 200 ([\d.]+)ms", log.read())][5:5 + args.reads]
        server_added = [total - dur for total, dur in zip(logged, alone_library)]
        quiet_rate, quiet_non_ok, _ = status_load(host.port, args.seconds, args.connections)
        memory_middle = memory_kib(host.process.pid)
        workers = [threading.Thread(target=reads), threading.Thread(target=placements)]
        for worker in workers:
            worker.start()
        rate, non_ok, _ = status_load(host.port, args.seconds, args.connections)
        workers[1].join()
        stop_reads.set()
        workers[0].join()
        time.sleep(1.0)
        for listener, first in zip(listeners, joined):
            got = listener.names()[first:].count("card-read")
            if got != args.placements:
                problems.append("a listener got %d card-read events of %d placements" %
                                (got, args.placements))
            listener.close()
        time.sleep(1.0)
        memory_after = memory_kib(host.process.pid)
    finally:
        host.stop()
    if quiet_non_ok or non_ok:
        problems.append("status requests not answered 200: %d, %d" % (quiet_non_ok, non_ok))
    p95 = lambda values: sorted(values)[max(0, int(len(values) * 0.95) - 1)] if values else 0
    print("status requests alone: %.0f per second (%d connections, %d s)" %
          (quiet_rate, args.connections, args.seconds))
    print("status requests while reads, placements and listeners go on: %.0f per second" % rate)
    print("reads: %d answered 200, %d Busy (a placement's automatic read ran), %d NoCard (the card"
          " was off); every one answered" % (answered[0], busy[0], nocard[0]))
    if alone_added:
        print("reads alone (%d): library RDK_Read_Content median %.3f ms, p95 %.3f ms" %
              (len(alone_added), statistics.median(alone_library), p95(alone_library)))
        print("reads alone: added per read at the client, median %.3f ms, p95 %.3f ms" %
              (statistics.median(alone_added), p95(alone_added)))
    if server_added:
        print("reads alone: added per read in the service (access log), median %.3f ms, "
              "p95 %.3f ms" % (statistics.median(server_added), p95(server_added)))
    if added:
        print("under load: library RDK_Read_Content: median %.3f ms, p95 %.3f ms" %
              (statistics.median(library), p95(library)))
        print("under load: service added per read: median %.3f ms, p95 %.3f ms" %
              (statistics.median(added), p95(added)))
    print("listeners: %d, placements: %d" % (args.listeners, args.placements))
    print("memory of the service process (KiB): after warm-up %s, after the reads alone and a "
          "status run %s, at the end %s" % (memory_before, memory_middle, memory_after))
    for problem in problems:
        print("PROBLEM: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
