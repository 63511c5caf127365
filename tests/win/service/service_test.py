#!/usr/bin/env python3
"""The reader service under wine, or natively on Linux, from Linux over the loopback.

usage: service_test.py <bin folder> <wine-run | native> <sample cards> <work folder>
  wine-run: the Windows tree's wine runner (idmod-service.exe beside Idmod.dll)
  native:   the Linux build (idmod-service beside libidmod.so), run as it is
"""
import base64
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The service host harness lives with the benchmark, which drives the same service.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "bench"))
from service_host import (EventListener, ServiceHost, build_for, exchange, request,  # noqa: E402
                          read_head, SAM_ID)
import attacks  # noqa: E402
import faults  # noqa: E402

passed = 0
failures = []


def check(condition, message):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(message)
        print("FAILED: " + message, flush=True)
    return condition


def error_shape(answer, code, status):
    """Every error: the HTTP status, one JSON shape, the code named."""
    try:
        body = answer.json()["error"]
    except (ValueError, KeyError, TypeError):
        return check(False, "%s: no error JSON in %d %r" % (code, answer.status, answer.body[:200]))
    ok = (answer.status == status and body.get("code") == code and
          isinstance(body.get("message"), str) and body["message"] and
          isinstance(body.get("moduleCode"), int))
    return check(ok, "expected %d %s, got %d %s" % (status, code, answer.status, body))


def read_card_json(bin_folder, build, cards, work):
    """What read-card --json says of every sample card, by card name, read in a folder of its
    own."""
    folder = os.path.join(work, "read-card")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "cards"))
    for name in build.libraries + [build.read_card]:
        shutil.copy(os.path.join(bin_folder, name), folder)
    names = sorted(f[:-5] for f in os.listdir(cards) if f.endswith(".card"))
    for name in names:
        shutil.copy(os.path.join(cards, name + ".card"), os.path.join(folder, "cards"))
    expected = {}
    for name in names:
        arguments = ["--card", name, "--json"]
        if build.native:
            # The Linux demo host takes the card that the simulated reader's settings name.
            with open(os.path.join(folder, "sdtapi.ini"), "w") as ini:
                ini.write("[Card]\nFile=cards/%s.card\nPresent=1\n" % name)
            arguments = ["--json"]
        with tempfile.TemporaryFile() as out:
            subprocess.run(build.command(build.read_card, *arguments), cwd=folder,
                           env=build.environment(), stdin=subprocess.DEVNULL, stdout=out,
                           stderr=subprocess.DEVNULL, timeout=120)
            out.seek(0)
            expected[name] = json.loads(out.read().decode("utf-8"))["card"]
    return expected


def read(host, body):
    """A read as a page makes it after a placement: the automatic read of the placement may be
    running (409 Busy), so it is asked again."""
    for _ in range(50):
        answer = request(host.port, "POST", "/v1/read", body=body)
        if answer.status != 409:
            return answer
        time.sleep(0.1)
    return answer


def jpeg(text):
    try:
        return base64.b64decode(text, validate=True)[:3] == b"\xff\xd8\xff"
    except (ValueError, TypeError):
        return False


def test_status(host):
    answer = request(host.port, "GET", "/v1/status")
    status = answer.json()
    check(answer.status == 200 and answer.headers.get("content-type", "").startswith(
        "application/json"), "status: %d %s" % (answer.status, answer.headers))
    check(status["service"] == {"version": "1.0.0"}, "status service: %s" % status["service"])
    check(status["library"] == {"version": 10000, "versionText": "1.0.0"},
          "status library: %s" % status["library"])
    check(status["modules"] == {"reader": True, "photo": True}, "modules: %s" % status["modules"])
    check(status["reader"] == {"port": 1001, "open": True}, "reader: %s" % status["reader"])
    check(status["securityModuleId"] == SAM_ID, "SAM id: %s" % status["securityModuleId"])
    check(status["cardPresent"] is True, "card present: %s" % status)
    check(set(status) == {"service", "library", "modules", "reader", "securityModuleId",
                          "cardPresent", "worker"}, "status members: %s" % sorted(status))
    check(status["worker"] == {"restarts": 0, "lastFault": None}, "worker: %s" % status["worker"])


def test_every_kind(host, expected):
    """Every sample card, of every kind, comes out of the service as read-card --json gives it."""
    for name, card in expected.items():
        host.reader["Card"]["File"] = host.build.join("cards", name + ".card")
        host.write_reader()
        time.sleep(0.3)
        answer = read(host, {})
        if not check(answer.status == 200, "%s: %d %r" % (name, answer.status, answer.body[:200])):
            continue
        got = answer.json()
        fields = {k: v for k, v in card.items() if k not in ("kind", "kindName", "title")}
        check(got["kind"] == card["kindName"] and got["title"] == card["title"] and
              got["fields"] == fields, "%s differs from read-card --json:\n %s\n %s" %
              (name, {k: got[k] for k in ("kind", "title", "fields")}, card))
    host.reader["Card"]["File"] = host.build.join("cards", "resident.card")
    host.write_reader()
    time.sleep(0.3)


def test_read(host, expected_card):
    answer = read(host, {})
    card = answer.json()
    check(answer.status == 200, "read: %d %r" % (answer.status, answer.body[:300]))
    timing = answer.headers.get("server-timing", "")
    check(re.fullmatch(r"library;dur=\d+\.\d{3}", timing) is not None, "Server-Timing: " + timing)
    check(card["kind"] == expected_card["kindName"] and card["title"] == expected_card["title"],
          "kind and title: %s %s" % (card.get("kind"), card.get("title")))
    fields = {k: v for k, v in expected_card.items() if k not in ("kind", "kindName", "title")}
    check(card["fields"] == fields, "fields differ from read-card --json:\n %s\n %s" %
          (card["fields"], fields))
    check(jpeg(card["photo"]), "photo is no Base64 JPEG")
    check("faces" not in card and "fingerprint" not in card, "members not asked for: %s" % list(card))

    answer = read(host, {"mode": 1, "faces": True, "fingerprint": True})
    card = answer.json()
    check(answer.status == 200 and jpeg(card["faces"]["front"]) and jpeg(card["faces"]["back"]),
          "faces: %d %s" % (answer.status, list(card.get("faces", {}))))
    check("fingerprint" not in card, "a fingerprint without Fingerprint=1")
    for mode in (2, 3, 4):
        answer = read(host, {"mode": mode})
        check(answer.status == 200 and answer.json()["fields"] == fields,
              "read mode %d: %d" % (mode, answer.status))


BAD_READS = [
    (b"{", "not JSON"),
    (b"[1]", "not an object"),
    (b'{"mode":0}', "mode 0"),
    (b'{"mode":5}', "mode 5"),
    (b'{"mode":"1"}', "mode as text"),
    (b'{"mode":1.5}', "mode not whole"),
    (b'{"faces":"yes"}', "faces not boolean"),
    (b'{"fingerprint":1}', "fingerprint not boolean"),
    (b'{"colour":true}', "unknown member"),
    (b'{"mode":3,"faces":true}', "faces outside mode 1"),
    (b'{"' + "\u5bc6".encode() * 30 + b'":1}', "a long unknown member in Chinese"),
    (b'{"mode":1,"faces":true,"mode":"x"}', "a member twice"),
]


def test_bad_requests(host):
    for body, what in BAD_READS:
        answer = request(host.port, "POST", "/v1/read", body=body)
        check(answer.status == 400 and answer.error_code() == "BadRequest",
              "%s: %d %r" % (what, answer.status, answer.body[:200]))
    for method, path, status, code in [
            ("GET", "/nothing", 404, "NotFound"), ("GET", "/v1/status/x", 404, "NotFound"),
            ("POST", "/v2/read", 404, "NotFound"), ("POST", "/v1/status", 405, "MethodNotAllowed"),
            ("GET", "/v1/read", 405, "MethodNotAllowed"),
            ("DELETE", "/v1/events", 405, "MethodNotAllowed"),
            ("PUT", "/v1/read", 405, "MethodNotAllowed")]:
        answer = request(host.port, method, path)
        error_shape(answer, code, status)
        if status == 405:
            check("allow" in answer.headers, "%s %s: no Allow header" % (method, path))


def test_sizes(host):
    port = host.port
    answer = request(port, "POST", "/v1/read", body=b'{"mode":1}' + b" " * 8000)
    error_shape(answer, "TooLarge", 413)
    answer = request(port, "GET", "/v1/status?" + "a" * 3000)
    error_shape(answer, "TooLarge", 414)
    answer = request(port, "GET", "/v1/status", headers={"X-Filler-%d" % i: "b" * 100
                                                         for i in range(100)})
    error_shape(answer, "TooLarge", 431)
    answer = request(port, "GET", "/v1/status", headers={"X-Long": "c" * 5000})
    check(answer.status in (400, 431) and answer.error_code() in ("BadRequest", "TooLarge"),
          "one long header line: %d" % answer.status)
    # A body far past the limit is refused, not read to its end.
    try:
        answer = request(port, "POST", "/v1/read", body=b"{" + b" " * (1 << 20) + b"}")
        check(answer.status == 413, "a 1 MiB body: %d" % answer.status)
    except (ConnectionError, OSError):
        check(True, "a 1 MiB body: connection dropped")


HOSTS_REFUSED = ["evil.example", "evil.example:%d", "127.0.0.2", "localhost.evil.example",
                 "[::2]", "[::1", "localhost:", "localhost:abc", "127.0.0.1:%d:1", "::1", ""]
HOSTS_SERVED = ["localhost", "LOCALHOST:%d", "127.0.0.1", "127.0.0.1:%d", "[::1]", "[::1]:%d"]


def test_hosts(host):
    for name in HOSTS_REFUSED:
        value = name % host.port if "%d" in name else name
        answer = request(host.port, "GET", "/v1/status", host=value)
        check(answer.status == 403 and answer.error_code() == "ForbiddenHost",
              "Host %r: %d" % (value, answer.status))
    answer = request(host.port, "GET", "/v1/status", host=False)
    check(answer.status in (400, 403), "no Host header: %d" % answer.status)
    for name in HOSTS_SERVED:
        value = name % host.port if "%d" in name else name
        answer = request(host.port, "GET", "/v1/status", host=value)
        check(answer.status == 200, "Host %r: %d" % (value, answer.status))
    answer = request(host.port, "POST", "/v1/read", body={}, host="attacker.example")
    check(answer.status == 403 and b"PeopleName" not in answer.body,
          "a read for a foreign Host: %d" % answer.status)
    try:
        answer = request(host.port, "GET", "/v1/status", host="[::1]", address="::1")
        check(answer.status == 200, "over [::1]: %d" % answer.status)
    except OSError as error:
        check(False, "no answer on [::1]: %s" % error)


def test_origins(host, allowed):
    port = host.port
    foreign = "http://evil.example"
    for method, path, body in [("GET", "/v1/status", None), ("POST", "/v1/read", {}),
                               ("GET", "/v1/events", None), ("OPTIONS", "/v1/read", None)]:
        answer = request(port, method, path, body=body, headers={"Origin": foreign})
        error_shape(answer, "ForbiddenOrigin", 403)
        check("access-control-allow-origin" not in answer.headers,
              "%s %s: CORS header for a foreign origin" % (method, path))
        check(b"PeopleName" not in answer.body, "card data for a foreign origin")
    answer = request(port, "GET", "/v1/status", headers={"Origin": "null"})
    error_shape(answer, "ForbiddenOrigin", 403)
    answer = request(port, "GET", "/v1/status", headers={"Origin": allowed})
    check(answer.status == 200 and answer.headers.get("access-control-allow-origin") == allowed and
          answer.headers.get("vary") == "Origin", "allowed origin: %s" % answer.headers)
    answer = request(port, "GET", "/v1/status")
    check("access-control-allow-origin" not in answer.headers, "CORS without an Origin")
    for _ in range(50):
        answer = request(port, "POST", "/v1/read", body={}, headers={"Origin": allowed})
        if answer.status != 409:
            break
        time.sleep(0.1)
    check(answer.status == 200 and answer.headers.get("access-control-allow-origin") == allowed,
          "read from an allowed origin: %d" % answer.status)
    preflight = {"Origin": allowed, "Access-Control-Request-Method": "POST",
                 "Access-Control-Request-Headers": "content-type"}
    answer = request(port, "OPTIONS", "/v1/read", headers=preflight)
    check(answer.status == 204 and answer.headers.get("access-control-allow-methods") ==
          "GET, POST" and answer.headers.get("access-control-allow-headers") == "Content-Type" and
          "access-control-allow-private-network" not in answer.headers,
          "preflight: %d %s" % (answer.status, answer.headers))
    answer = request(port, "OPTIONS", "/v1/read",
                     headers=dict(preflight, **{"Access-Control-Request-Private-Network": "true"}))
    check(answer.status == 204 and
          answer.headers.get("access-control-allow-private-network") == "true",
          "private-network preflight: %s" % answer.headers)


def test_connection_limit(host):
    held = []
    try:
        for _ in range(64):
            held.append(socket.create_connection(("127.0.0.1", host.port), timeout=10))
        # A loaded machine may take a moment to accept all 64: ask until the limit shows.
        end = time.time() + 10
        answer = request(host.port, "GET", "/v1/status")
        while answer.status != 503 and time.time() < end:
            time.sleep(0.2)
            answer = request(host.port, "GET", "/v1/status")
        error_shape(answer, "TooManyConnections", 503)
    except (OSError, ConnectionError) as error:
        check(False, "past the connection limit: %s" % error)
    finally:
        for sock in held:
            sock.close()
    end = time.time() + 10
    status = 0
    while time.time() < end and status != 200:
        time.sleep(0.2)
        status = request(host.port, "GET", "/v1/status").status
    check(status == 200, "served again once the connections closed: %d" % status)


def dropped_after(port, first_bytes):
    """Seconds until the service drops a client that sent `first_bytes` and then nothing."""
    start = time.time()
    with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
        sock.sendall(first_bytes)
        try:
            while sock.recv(4096):
                pass
        except (socket.timeout, ConnectionError):
            return None if isinstance(sys.exc_info()[1], socket.timeout) else time.time() - start
        return time.time() - start


def test_slow_clients(host):
    results = {}
    cases = {"idle": b"", "half a request line": b"GET /v1/sta",
             "half the headers": b"GET /v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: 1"}

    def run(name, data):
        results[name] = dropped_after(host.port, data)

    threads = [threading.Thread(target=run, args=item) for item in cases.items()]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for name, seconds in results.items():
        check(seconds is not None and 3 <= seconds <= 15,
              "slow client (%s) dropped after %s s" % (name, seconds))


def test_busy(host):
    answers = []
    gate = threading.Barrier(8)

    def read():
        gate.wait()
        answers.append(request(host.port, "POST", "/v1/read", body={"faces": True}))

    threads = [threading.Thread(target=read) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    codes = sorted(a.status for a in answers)
    check(len(answers) == 8 and set(codes) <= {200, 409} and 200 in codes and 409 in codes,
          "concurrent reads: %s" % codes)
    for answer in answers:
        if answer.status == 409:
            error_shape(answer, "Busy", 409)
            break


def test_events(host, allowed, listeners):
    """Each placement gives exactly one card-placed, card-read and card-removed."""
    plain, paged = listeners
    before = [len(listener.events) for listener in listeners]
    for _ in range(2):
        host.set_card(present=False)
        time.sleep(1.0)
        host.set_card(present=True)
        time.sleep(1.5)
    host.set_card(present=False)
    time.sleep(1.5)
    for listener, start in zip(listeners, before):
        names = listener.names()[start:]
        check(names == ["card-removed", "card-placed", "card-read"] * 2 + ["card-removed"],
              "events of one listener: %s" % names)
        reads = [data for name, data in listener.events[start:] if name == "card-read"]
        check(all(jpeg(r["faces"]["front"]) and "fingerprint" not in r and
                  r["fields"]["PeopleIDCode"] for r in reads), "card-read data")
    answer = request(host.port, "POST", "/v1/read", body={})
    error_shape(answer, "NoCard", 422)
    status = request(host.port, "GET", "/v1/status").json()
    check(status["cardPresent"] is False, "card present after removal: %s" % status)

    # A read that fails half way: the card is found and selected, the module refuses the read.
    host.set_card(present=True, SDT_ReadBaseMsg="65", SDT_ReadBaseFPMsg="65")
    events = plain.wait_for(len(plain.events) + 2, timeout=10)
    check([name for name, _ in events[-2:]] == ["card-placed", "error"],
          "events of a failing read: %s" % [name for name, _ in events[-3:]])
    if events and events[-1][0] == "error":
        check(events[-1][1]["error"]["code"] == "ModuleRefused" and
              events[-1][1]["error"]["moduleCode"] == 65, "error event: %s" % events[-1][1])
    answer = read(host, {})
    error_shape(answer, "ModuleRefused", 502)
    check(answer.json()["error"]["moduleCode"] == 65, "module code: %s" % answer.body)
    host.clear_results()
    time.sleep(0.5)
    answer = read(host, {})
    check(answer.status == 200, "read after the module recovered: %d" % answer.status)


def test_no_guest_data_on_disk(host):
    left = sorted(set(os.listdir(host.folder)) - set(host.build.libraries) - {
        host.build.program, "cards", "idmod-service.ini", "sdtapi.ini", "service.out", "logs"})
    check(left == [], "files in the service's folder: %s" % left)
    log_path = os.path.join(host.folder, "logs", "idmod-access.log")
    check(os.path.isfile(log_path), "no access log at " + log_path)
    if os.path.isfile(log_path):
        with open(log_path, "rb") as log:
            text = log.read().decode("utf-8")
        check(re.search(r"127\.0\.0\.1 GET /v1/status 200 \d+\.\d{3}ms", text) is not None and
              re.search(r"POST /v1/read 200 ", text) is not None and
              re.search(r"GET /v1/status 403 ", text) is not None,
              "access log lines: %s" % text[:400])
        check("陈思远" not in text and "361102" not in text and "/9j/" not in text,
              "card data in the access log")
        check("unknown key Surprise" in text, "the unknown key is not in the log")
    # The library's own log, where the library takes the Log option, holds no card either.
    library_log = os.path.join(host.folder, "logs", "idmod.log")
    if os.path.isfile(library_log):
        with open(library_log, "rb") as log:
            data = log.read()
        check("陈思远".encode("utf-8") not in data and "陈思远".encode("gbk") not in data and
              b"361102" not in data and b"/9j/" not in data, "card data in the library's log")
    check("unknown key Surprise" in host.read_output(), "the unknown key is not on stderr")


def test_missing_library(work, bin_folder, build, cards):
    cases = [("no reader module", [build.library, build.photo_decoder], {}, "NoModule"),
             ("no " + build.library, build.reader_modules + [build.photo_decoder], {}, "NoModule"),
             ("no reader on any port", None, {"Module": {"Ports": ""}}, "NoReader")]
    for name, libraries, reader, status_name in cases:
        kwargs = {"reader_settings": reader}
        if libraries is not None:
            kwargs["libraries"] = libraries
        host = ServiceHost(os.path.join(work, name.replace(" ", "-")), bin_folder, build,
                           cards, **kwargs)
        try:
            host.start()
            status = request(host.port, "GET", "/v1/status").json()
            check(status["reader"]["open"] is False and status["cardPresent"] is False,
                  "%s: status %s" % (name, status))
            if status_name == "NoModule":
                check(status["modules"]["reader"] is False, "%s: modules %s" % (name, status))
            answer = request(host.port, "POST", "/v1/read", body={})
            if error_shape(answer, "ReaderUnavailable", 503):
                check(answer.json()["error"]["status"] == status_name,
                      "%s: %s" % (name, answer.json()))
        finally:
            host.stop()


def test_bad_settings(work, bin_folder, build, cards):
    host = ServiceHost(os.path.join(work, "bad-settings"), bin_folder, build, cards,
                       service_settings={"Port": "port", "AllowedOrigins": "*"})
    host.start(wait=False)
    try:
        code = host.process.wait(60)
        output = host.read_output()
        check(code == 2 and "Port must be" in output and "exact origins" in output,
              "bad settings: exit %s, %s" % (code, output))
    finally:
        host.stop()


def test_card_swapped_within_one_poll(work, bin_folder, build, cards):
    """A card swapped for another between two polls: a page's read shows the new card, and a page
    opened afterwards is never shown the previous holder's stored read."""
    allowed = "http://127.0.0.1:18080"
    host = ServiceHost(os.path.join(work, "swap"), bin_folder, build, cards,
                       service_settings={"AllowedOrigins": allowed, "PollIntervalMs": "60000"})
    listeners = []
    try:
        host.start()

        def opened_page_gets():
            listener = EventListener(host.port, origin=allowed)
            listeners.append(listener)
            events = listener.wait_for(2, timeout=3)
            return [name for name, _ in events], [data for _, data in events]

        names, data = opened_page_gets()
        check(names == ["card-state", "card-read"] and data[1]["kind"] == "resident",
              "a page opened with the card on the reader: %s" % names)
        check(read(host, {}).status == 200, "a read of the same card")
        names, _ = opened_page_gets()
        check(names == ["card-state", "card-read"], "after a read of the same card: %s" % names)
        host.reader["Card"]["File"] = host.build.join("cards", "permit-hk.card")
        host.write_reader()
        time.sleep(0.5)
        answer = read(host, {})
        check(answer.status == 200 and answer.json()["kind"] != "resident",
              "the page's read of the new card: %d %s" % (answer.status, answer.body[:80]))
        names, data = opened_page_gets()
        check(names == ["card-state"] and data[0]["cardPresent"] is True,
              "a page opened after the swap: %s" % names)
    finally:
        for listener in listeners:
            listener.close()
        host.stop()


def test_fingerprint_setting(work, bin_folder, build, cards):
    host = ServiceHost(os.path.join(work, "fingerprint"), bin_folder, build, cards,
                       service_settings={"Fingerprint": "1", "ReaderPort": "1001"})
    try:
        host.start()
        answer = read(host, {"fingerprint": True})
        card = answer.json()
        block = base64.b64decode(card.get("fingerprint") or "")
        check(answer.status == 200 and len(block) == 1024 and any(block),
              "fingerprint with Fingerprint=1: %d, %d bytes" % (answer.status, len(block)))
        answer = read(host, {})
        check("fingerprint" not in answer.json(), "a fingerprint not asked for")
    finally:
        host.stop()


def binds(port, option):
    """Whether a listener with `option` set can take the loopback port now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.setsockopt(socket.SOL_SOCKET, option, 1)
        try:
            probe.bind(("127.0.0.1", port))
            probe.listen(1)
            return True
        except OSError:
            return False


def test_stop_signals(work, bin_folder, build, cards):
    """SIGTERM (systemd's stop) and SIGINT (Ctrl+C) end the Linux service cleanly: exit code 0,
    the reader's port closed through the module, and the port free for the next start."""
    for stop_signal in (signal.SIGTERM, signal.SIGINT):
        name = stop_signal.name
        host = ServiceHost(os.path.join(work, "stop-" + name), bin_folder, build, cards,
                           reader_settings={"Trace": {"File": "calls.txt"}})
        try:
            host.start()
            answer = read(host, {})
            check(answer.status == 200, "%s: read before the stop: %d" % (name, answer.status))
            listener = EventListener(host.port)
            check(not binds(host.port, socket.SO_REUSEPORT),
                  "%s: another listener took the service's port beside it" % name)
            code = host.stop(stop_signal)
            with open(os.path.join(host.folder, "service.out"), "rb") as out:
                output = out.read().decode("utf-8", "replace")
            check(code == 0 and "stopping" in output, "%s: exit %s, %s" % (name, code, output))
            check(listener.closed.wait(5), "%s: an event stream outlived the service" % name)
            listener.close()
            with open(os.path.join(host.folder, "calls.txt"), encoding="utf-8") as trace:
                calls = [line.split("\t")[1] for line in trace.read().splitlines()]
            check(calls and calls[-1] == "SDT_ClosePort",
                  "%s: the module's last calls: %s" % (name, calls[-4:]))
            check(binds(host.port, socket.SO_REUSEADDR),
                  "%s: a restart could not take the port at once" % name)
        finally:
            host.stop(signal.SIGKILL)


def test_config_option(work, bin_folder, build, cards):
    """--config names the settings file, relative to where the command is given; the file beside
    the program is then not read; a file that cannot be read stops the start with exit code 2."""
    host = ServiceHost(os.path.join(work, "config-option"), bin_folder, build, cards,
                       service_settings={"Port": "not-a-port"})
    other = os.path.join(host.folder, "etc")
    os.makedirs(other)
    with open(os.path.join(other, "elsewhere.ini"), "w", newline="\r\n") as ini:
        ini.write("[Service]\nPort=%d\n" % host.port)
    cases = [(["--config", os.path.join("etc", "elsewhere.ini")], host.folder, 200),
             (["--config", "elsewhere.ini"], other, 200),
             (["--config", "missing.ini"], host.folder, 2),
             (["--colour"], host.folder, 2)]
    for args, cwd, expected in cases:
        program = os.path.join(host.folder, build.program)
        with tempfile.TemporaryFile() as out:
            process = subprocess.Popen(getattr(build, "emulator", []) + [program] + args,
                                       cwd=cwd, env=build.environment(),
                                       stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT)
            try:
                status = None
                end = time.time() + 30
                while time.time() < end and process.poll() is None and status is None:
                    try:
                        status = request(host.port, "GET", "/v1/status").status
                    except OSError:
                        time.sleep(0.1)
                outcome = status if status is not None else process.wait(30)
            finally:
                if process.poll() is None:
                    process.send_signal(signal.SIGTERM)
                process.wait(30)
            out.seek(0)
            check(outcome == expected, "%s from %s: %s, expected %s; %s" % (
                " ".join(args), os.path.relpath(cwd, host.folder), outcome, expected,
                out.read().decode("utf-8", "replace")[:300]))


def wine(wine_run, prefix, *args, timeout=60):
    environment = dict(os.environ, IDMOD_WINEPREFIX=prefix)
    with tempfile.TemporaryFile() as out:
        code = subprocess.run([wine_run, *args], env=environment, stdin=subprocess.DEVNULL,
                              stdout=out, stderr=subprocess.STDOUT, timeout=timeout).returncode
        out.seek(0)
        return code, out.read().decode("utf-8", "replace")


def service_state(wine_run, prefix):
    code, text = wine(wine_run, prefix, "sc.exe", "query", "IdmodService")
    found = re.search(r"STATE\s+:\s+\d+\s+(\w+)", text)
    return found.group(1) if found else "absent (sc exit %d)" % code


def test_windows_service(work, bin_folder, wine_run, cards):
    """--install, start and stop by the service manager, --uninstall, in a copy of the prefix:
    an installed service starts with every new session of its prefix."""
    x64 = wine_run.endswith("64")
    source = os.path.join(os.path.dirname(os.path.abspath(wine_run)), "..", "build",
                          "wineprefix64" if x64 else "wineprefix")
    prefix = os.path.join(work, "service-prefix")
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["cp", "-a", source, prefix], check=True)
    host = ServiceHost(os.path.join(work, "windows-service"), bin_folder, wine_run, cards)
    exe = os.path.join(host.folder, "idmod-service.exe")
    config = os.path.join(host.folder, "idmod-service.ini")
    # Wine ends a session's services when its last other process ends: a plain process holds
    # the session open while the service manager is asked.
    keeper = subprocess.Popen([wine_run, "cmd.exe", "/c", "ping -n 90 127.0.0.1 > nul"],
                              env=dict(os.environ, IDMOD_WINEPREFIX=prefix),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        code, text = wine(wine_run, prefix, exe, "--install", "--config", config)
        check(code == 0 and "installed as IdmodService" in text, "--install: %d %s" % (code, text))
        check(service_state(wine_run, prefix) == "STOPPED", "installed service not stopped")
        code, text = wine(wine_run, prefix, "sc.exe", "start", "IdmodService")
        check(code == 0, "sc start: %d %s" % (code, text))
        status = 0
        end = time.time() + 60
        while time.time() < end and status != 200:
            try:
                status = request(host.port, "GET", "/v1/status").status
            except OSError:
                time.sleep(0.3)
        check(status == 200, "the service started by the service manager does not answer")
        check(service_state(wine_run, prefix) == "RUNNING", "service state after the start")
        code, text = wine(wine_run, prefix, "sc.exe", "stop", "IdmodService")
        state = ""
        end = time.time() + 30
        while time.time() < end and state != "STOPPED":
            time.sleep(0.3)
            state = service_state(wine_run, prefix)
        check(state == "STOPPED", "service state after sc stop: %s" % state)
        try:
            answered = request(host.port, "GET", "/v1/status").status
        except OSError:
            answered = None
        check(answered is None, "the stopped service still answers: %s" % answered)
        code, text = wine(wine_run, prefix, exe, "--uninstall")
        check(code == 0 and "removed IdmodService" in text, "--uninstall: %d %s" % (code, text))
        check(service_state(wine_run, prefix).startswith("absent"), "service left after --uninstall")
        code, text = wine(wine_run, prefix, exe, "--service")
        check(code == 1 and "service manager" in text, "--service from a console: %d %s" %
              (code, text))
    finally:
        keeper.terminate()
        keeper.wait(30)
        time.sleep(1)
        shutil.rmtree(prefix, ignore_errors=True)


def main():
    bin_folder, runner, cards, work = sys.argv[1:5]
    build = build_for(runner)
    os.makedirs(work, exist_ok=True)
    expected = read_card_json(bin_folder, build, cards, work)
    allowed = "http://127.0.0.1:%d" % 18080
    host = ServiceHost(os.path.join(work, "service"), bin_folder, build, cards,
                       service_settings={"AllowedOrigins": allowed + " http://localhost:5173",
                                         "PollIntervalMs": "100",
                                         "Log": build.join("logs", "idmod.log"),
                                         "Surprise": "1"})
    os.makedirs(os.path.join(host.folder, "logs"))
    listeners = []
    try:
        host.start()
        listeners = [EventListener(host.port), EventListener(host.port, origin=allowed)]
        for listener in listeners:
            check(listener.status == 200 and listener.headers.get("content-type", "").startswith(
                "text/event-stream"), "event stream: %s %s" % (listener.status, listener.headers))
        for test in (test_status, test_bad_requests, test_sizes, test_hosts):
            test(host)
        test_read(host, expected["resident"])
        test_every_kind(host, expected)
        test_origins(host, allowed)
        test_busy(host)
        test_slow_clients(host)
        test_connection_limit(host)
        test_events(host, allowed, listeners)
        test_no_guest_data_on_disk(host)
        # The keep-alive comment comes every 15 s on a quiet stream.
        end = time.time() + 17
        while time.time() < end and "keep-alive" not in listeners[0].comments:
            time.sleep(0.2)
        check("keep-alive" in listeners[0].comments, "no keep-alive comment: %s" %
              listeners[0].comments)
    finally:
        for listener in listeners:
            listener.close()
        host.stop()
    host = ServiceHost(os.path.join(work, "attacks"), bin_folder, build, cards,
                       service_settings={"AllowedOrigins": allowed, "PollIntervalMs": "100"},
                       reader_settings={"Trace": {"File": "calls.txt"}})
    try:
        host.start()
        attacks.test_desync(host, check)
        attacks.test_listeners_without_origin(host, allowed, check)
        attacks.test_shares(host, allowed, check)
    finally:
        host.stop()
    attacks.test_squatters(work, bin_folder, build, cards, check)
    faults.test_module_faults(work, bin_folder, build, cards, check)
    faults.test_reader_faults(work, bin_folder, build, cards, check)
    test_missing_library(work, bin_folder, build, cards)
    test_bad_settings(work, bin_folder, build, cards)
    test_card_swapped_within_one_poll(work, bin_folder, build, cards)
    test_fingerprint_setting(work, bin_folder, build, cards)
    if build.native:
        test_stop_signals(work, bin_folder, build, cards)
        test_config_option(work, bin_folder, build, cards)
    else:
        test_windows_service(work, bin_folder, build.wine_run, cards)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
