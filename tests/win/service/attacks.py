"""Attacks on the service as a page, a no-cors load and a local squatter make them: requests that
would desynchronise a connection, listeners without an origin, too many connections of one
client, and another program on the service's port at start. Each must fail."""
import os
import socket
import subprocess
import tempfile
import time

from service_host import EventListener, ServiceHost, exchange, request


def smuggled(port):
    """A whole read request, left as a body: if the service took the body for the next request,
    a read would run for a request with no Origin and a loopback Host."""
    return ("POST /v1/read HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Length: 0\r\n"
            "X-Swallow: " % port).encode()


def head(lines, body=b""):
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def desync_cases(port):
    """(what, raw bytes of the first request with the smuggled one as its body, status)"""
    inner = smuggled(port)
    n = len(inner)
    loop = "Host: 127.0.0.1:%d" % port
    return [
        ("a foreign Host (a rebound name)",
         head(["POST /submit HTTP/1.1", "Host: rebind.example:%d" % port,
               "Content-Type: text/plain", "Content-Length: %d" % n], inner), 403),
        ("a foreign Origin (a no-cors POST)",
         head(["POST /v1/read HTTP/1.1", loop, "Origin: http://evil.example",
               "Content-Type: text/plain", "Content-Length: %d" % n], inner), 403),
        ("a preflight with a body",
         head(["OPTIONS /v1/read HTTP/1.1", loop, "Content-Length: %d" % n], inner), 204),
        ("a GET with a body",
         head(["GET /v1/status HTTP/1.1", loop, "Content-Length: %d" % n], inner), 200),
        ("a Range the server cannot read",
         head(["GET /v1/status HTTP/1.1", loop, "Range: bytes=x-y", "Content-Length: %d" % n],
              inner), 416),
        ("Content-Length twice",
         head(["POST /v1/status HTTP/1.1", loop, "Content-Length: 0", "Content-Length: %d" % n],
              inner), 400),
        ("a length and a transfer coding",
         head(["POST /v1/read HTTP/1.1", loop, "Content-Length: %d" % (n + 5),
               "Transfer-Encoding: chunked"], b"0\r\n\r\n" + inner), 400),
        ("a transfer coding the server does not take",
         head(["POST /v1/read HTTP/1.1", loop, "Transfer-Encoding: chunked, identity"],
              b"0\r\n\r\n" + inner), 400),
        ("a space before a header's colon",
         head(["POST /v1/read HTTP/1.1", loop, "Content-Length : %d" % n], inner), 400),
        ("a header line ended by LF alone",
         head(["POST /v1/status HTTP/1.1", loop, "X-A: 1\nContent-Length: %d" % n], inner), 400),
        ("Host twice",
         head(["POST /v1/read HTTP/1.1", "Host: rebind.example", loop,
               "Content-Length: %d" % n], inner), 400),
        ("Origin twice",
         head(["POST /v1/read HTTP/1.1", loop, "Origin: http://evil.example",
               "Origin: http://evil.example", "Content-Length: %d" % n], inner), 400),
        ("a length that is no number",
         head(["POST /v1/read HTTP/1.1", loop, "Content-Length: +%d" % n], inner), 400),
        ("a request line too long",
         head(["GET /v1/status?%s HTTP/1.1" % ("a" * 3000), loop, "Content-Length: %d" % n],
              inner), 414),
        ("a request line that is not HTTP", b"BREW /pot\r\n" + inner + b"\r\n\r\n", 400),
        ("Expect: 100-continue from a foreign Host",
         head(["POST /v1/read HTTP/1.1", "Host: rebind.example", "Expect: 100-continue",
               "Content-Length: %d" % n], inner), 403),
    ]


def everything_until_closed(port, raw, timeout=15):
    """Sends `raw`, reads until the service closes the connection; (bytes, closed)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as sock:
        sock.sendall(raw)
        data = b""
        try:
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    return data, True
                data += chunk
        except ConnectionResetError:
            return data, True
        except socket.timeout:
            return data, False


def reads_in_trace(host):
    path = os.path.join(host.folder, "calls.txt")
    if not os.path.exists(path):
        return 0
    with open(path, encoding="utf-8", errors="replace") as trace:
        return sum(1 for line in trace if "\tSDT_ReadBase" in line)


def test_desync(host, check):
    """Every answer given before a declared body was read, and every answer to a request the
    service cannot parse as it was meant, closes the connection: the body is never taken for a
    second request, so no read runs and no card comes back."""
    time.sleep(1.0)
    reads = reads_in_trace(host)
    for what, raw, status in desync_cases(host.port):
        data, closed = everything_until_closed(host.port, raw)
        answers = data.count(b"HTTP/1.1 ")
        head_text = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
        check(head_text.startswith("HTTP/1.1 %d " % status),
              "%s: answered %r" % (what, head_text[:60]))
        check(closed and answers == 1, "%s: %d answers, connection %s" % (
            what, answers, "closed" if closed else "left open"))
        check("\r\nConnection: close" in head_text, "%s: no Connection: close" % what)
        check(b"PeopleName" not in data, "%s: card data came back" % what)
    # The attack of a rebound page as two requests: the second on the same connection.
    with socket.create_connection(("127.0.0.1", host.port), timeout=15) as sock:
        sock.sendall(desync_cases(host.port)[0][1])
        first = sock.recv(65536)
        try:
            sock.sendall(head(["GET /anything HTTP/1.1", "Host: rebind.example"]))
            rest = b""
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                rest += chunk
        except OSError:
            rest = b""
        check(first.startswith(b"HTTP/1.1 403") and b"PeopleName" not in first + rest and
              b"HTTP/1.1 200" not in rest, "two requests: %r %r" % (first[:40], rest[:80]))
    check(reads_in_trace(host) == reads, "a smuggled read ran: %d reads, %d before" % (
        reads_in_trace(host), reads))
    # A body declared far over the limit is refused before any of it is sent: 413, not 408.
    raw = head(["POST /v1/read HTTP/1.1", "Host: 127.0.0.1:%d" % host.port,
                "Content-Length: 104857600"])
    data, closed = everything_until_closed(host.port, raw)
    check(data.startswith(b"HTTP/1.1 413") and closed,
          "a declared 100 MB body: %r, %s" % (data[:40], closed))
    # A chunked body the service takes, and keep-alive after an answer that read the whole body.
    body = b'{"mode":2}'
    raw = head(["POST /v1/read HTTP/1.1", "Host: 127.0.0.1:%d" % host.port,
                "Transfer-Encoding: chunked"], b"%x\r\n%s\r\n0\r\n\r\n" % (len(body), body))
    with socket.create_connection(("127.0.0.1", host.port), timeout=30) as sock:
        answers = []
        for _ in range(2):
            for _ in range(50):
                sock.sendall(raw)
                data = b""
                while b"\r\n\r\n" not in data:
                    data += sock.recv(65536)
                head_text, rest = data.split(b"\r\n\r\n", 1)
                length = int([line.split(b":")[1] for line in head_text.split(b"\r\n")
                              if line.lower().startswith(b"content-length")][0])
                while len(rest) < length:
                    rest += sock.recv(65536)
                if not head_text.startswith(b"HTTP/1.1 409"):
                    break
                time.sleep(0.1)
            answers.append(head_text)
        check(all(a.startswith(b"HTTP/1.1 200") and b"Connection: close" not in a
                  for a in answers), "chunked reads on one connection: %s" % answers)


def test_listeners_without_origin(host, allowed, check):
    """A browser's request without an Origin (an <img>, a <script>) gets no read and no events;
    one from the address bar gets events without the card; a program gets the card."""
    port = host.port
    for site in ("cross-site", "same-site"):
        fetch = {"Sec-Fetch-Site": site, "Sec-Fetch-Mode": "no-cors", "Sec-Fetch-Dest": "image"}
        answer = request(port, "GET", "/v1/events", headers=fetch)
        check(answer.status == 403 and answer.error_code() == "ForbiddenOrigin",
              "events for a %s no-cors load: %d" % (site, answer.status))
        answer = request(port, "POST", "/v1/read", body={}, headers=fetch)
        check(answer.status == 403 and b"PeopleName" not in answer.body,
              "a read for a %s no-cors request: %d" % (site, answer.status))
    answer = request(port, "POST", "/v1/read", body={}, headers={"Sec-Fetch-Site": "none"})
    check(answer.status == 403 and b"PeopleName" not in answer.body,
          "a read for the address bar: %d" % answer.status)
    typed = EventListener(port, headers={"Sec-Fetch-Site": "none", "Sec-Fetch-Mode": "navigate"})
    program = EventListener(port)
    page = EventListener(port, origin=allowed)
    try:
        check(typed.status == 200 and program.status == 200 and page.status == 200,
              "listeners: %s %s %s" % (typed.status, program.status, page.status))
        host.set_card(present=False)
        time.sleep(1.0)
        host.set_card(present=True)
        program.wait_for(2)
        page.wait_for(2)
        typed.wait_for(1)
        time.sleep(0.5)
        check("card-read" in program.names() and "card-read" in page.names(),
              "card-read for the program and the page: %s %s" % (program.names(), page.names()))
        check("card-placed" in typed.names() and "card-read" not in typed.names(),
              "the address bar's listener: %s" % typed.names())
    finally:
        for listener in (typed, program, page):
            listener.close()


def test_shares(host, allowed, check):
    """No origin holds more than 8 connections and no local peer's programs more than 16: the
    next is refused, others are still served, and a listener that went away frees its slot
    within seconds."""
    port = host.port
    time.sleep(1.5)
    held = [EventListener(port, origin=allowed) for _ in range(8)]
    extra = []
    try:
        check(all(listener.status == 200 for listener in held),
              "eight listeners of one origin: %s" % [l.status for l in held])
        refused = request(port, "GET", "/v1/events", headers={"Origin": allowed})
        check(refused.status == 503 and refused.error_code() == "TooManyConnections",
              "a ninth connection of one origin: %d" % refused.status)
        program = EventListener(port)
        extra.append(program)
        check(program.status == 200 and request(port, "GET", "/v1/status").status == 200,
              "a program beside a full origin: %s" % program.status)
        held.pop().close()
        status = None
        end = time.time() + 10
        while time.time() < end and status != 200:
            time.sleep(0.3)
            listener = EventListener(port, origin=allowed)
            extra.append(listener)
            status = listener.status
        check(status == 200, "the slot of a listener that went away: %s" % status)
        for listener in held + extra:
            listener.close()
        held, extra = [], []
        time.sleep(2.5)
        programs = [EventListener(port) for _ in range(16)]
        extra += programs
        answer = request(port, "GET", "/v1/status")
        check(answer.status == 503, "a 17th connection of one local peer: %d" % answer.status)
        page = EventListener(port, origin=allowed)
        extra.append(page)
        check(page.status == 200, "a page beside a full local peer: %s" % page.status)
    finally:
        for listener in held + extra:
            listener.close()
    time.sleep(2.5)


def started(host):
    """Starts the service; (exit code or None when it answers, its output)."""
    host.start(wait=False)
    end = time.time() + 60
    while time.time() < end:
        if host.process.poll() is not None:
            return host.process.returncode, host.read_output()
        try:
            if request(host.port, "GET", "/v1/status").status == 200:
                return None, host.read_output()
        except OSError:
            time.sleep(0.2)
    return "no answer", host.read_output()


def test_squatters(work, bin_folder, build, cards, check):
    """Another program on 127.0.0.1 or [::1] at start: the service says which address it could
    not have and exits non-zero; it never runs on the other address alone. A TIME-WAIT left on
    the port: the same, or it starts with both."""
    for family, address, shown in ((socket.AF_INET, "127.0.0.1", "127.0.0.1"),
                                   (socket.AF_INET6, "::1", "[::1]")):
        host = ServiceHost(os.path.join(work, "start-refused"), bin_folder, build, cards)
        squatter = socket.socket(family, socket.SOCK_STREAM)
        try:
            squatter.bind((address, host.port))
            squatter.listen(8)
            code, output = started(host)
            check(code not in (None, 0, "no answer") and
                  ("cannot listen on %s port %d" % (shown, host.port)) in output and
                  "listening on" not in output,
                  "squatter on %s: exit %s, %s" % (shown, code, output[-300:]))
        finally:
            squatter.close()
            host.stop()
    host = ServiceHost(os.path.join(work, "start-refused"), bin_folder, build, cards)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", host.port))
    listener.listen(1)
    client = socket.create_connection(("127.0.0.1", host.port))
    accepted, _ = listener.accept()
    accepted.close()  # the side that closes first keeps the TIME-WAIT
    time.sleep(0.2)
    client.close()
    listener.close()
    try:
        code, output = started(host)
        if code is None:
            both = all(request(host.port, "GET", "/v1/status", host="[::1]" if ":" in a else None,
                               address=a).status == 200 for a in ("127.0.0.1", "::1"))
            check(both and "http://127.0.0.1:%d and http://[::1]:%d" % (host.port, host.port)
                  in output, "after a TIME-WAIT: %s" % output[-300:])
        else:
            check(code not in (0, "no answer") and "cannot listen on 127.0.0.1" in output,
                  "after a TIME-WAIT: exit %s, %s" % (code, output[-300:]))
    finally:
        host.stop()
