#!/usr/bin/env python3
"""POST /v1/print-faces of the reader service, under wine or natively on Linux: both faces of the
last mode-1 read at true card size, guarded as /v1/read is, its refusals.

usage: print_faces_test.py <bin folder> <wine-run | native> <sample cards> <work folder>
"""
import base64
import os
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "bench"))
from service_host import ServiceHost, request  # noqa: E402

PATH = "/v1/print-faces"
ALLOWED = "http://127.0.0.1:18080"
failures = []
passed = 0


def check(condition, message):
    global passed
    if condition:
        passed += 1
    else:
        failures.append(message)
        print("FAILED: " + message, flush=True)
    return condition


def error_is(answer, status, code, label):
    try:
        got = answer.json()["error"]["code"]
    except (ValueError, KeyError, TypeError):
        got = None
    check(answer.status == status and got == code,
          "%s: %d %s, wanted %d %s" % (label, answer.status, got, status, code))


def jpeg_size(data):
    at = 2
    while at + 9 < len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if 0xC0 <= marker <= 0xC2:
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    return None


def bitmap_size(data):
    if data[:2] != b"BM":
        return None
    return struct.unpack("<ii", data[18:26])


def until_not_busy(send):
    """The automatic read of a placement may be running (409 Busy): asked again."""
    for _ in range(100):
        answer = send()
        if answer.status != 409:
            return answer
        time.sleep(0.1)
    return answer


def read(host, body):
    return until_not_busy(lambda: request(host.port, "POST", "/v1/read", body=body))


def print_faces(host, body=None, headers=None):
    return until_not_busy(lambda: request(host.port, "POST", PATH, body=body, headers=headers))


def test_faces(host):
    check(read(host, {"mode": 1}).status == 200, "mode-1 read")
    for body, dpi, size, form in [
            (None, 300, (1011, 638), "jpeg"), ({}, 300, (1011, 638), "jpeg"),
            ({"dpi": 150, "format": "bmp"}, 150, (506, 319), "bmp"),
            ({"dpi": 600, "format": "jpeg"}, 600, (2022, 1276), "jpeg"),
            ({"format": "bmp"}, 300, (1011, 638), "bmp")]:
        answer = print_faces(host, body)
        label = "print faces %s" % body
        if not check(answer.status == 200, "%s: %d %s" % (label, answer.status, answer.body[:200])):
            continue
        faces = answer.json()
        check(list(faces) == ["dpi", "width", "height", "front", "back"], "%s: %s" %
              (label, list(faces)))
        check((faces["dpi"], faces["width"], faces["height"]) == (dpi, size[0], size[1]),
              "%s: %s" % (label, {k: faces[k] for k in ("dpi", "width", "height")}))
        for side in ("front", "back"):
            data = base64.b64decode(faces[side], validate=True)
            measured = jpeg_size(data) if form == "jpeg" else bitmap_size(data)
            check(measured == size, "%s %s: %s" % (label, side, measured))
        check(answer.headers.get("cache-control") == "no-store", "%s: cache" % label)


def test_refusals(host):
    for body, label in [({"dpi": 149}, "dpi 149"), ({"dpi": 601}, "dpi 601"),
                        ({"dpi": 300.5}, "dpi 300.5"), ({"dpi": "300"}, "dpi as text"),
                        ({"format": "png"}, "format png"), ({"format": 1}, "format 1"),
                        ({"side": 0}, "unknown member"), (b"[1]", "not an object"),
                        (b"{", "not JSON")]:
        error_is(print_faces(host, body), 400, "BadRequest", label)
    answer = request(host.port, "GET", PATH)
    error_is(answer, 405, "MethodNotAllowed", "GET")
    check(answer.headers.get("allow") == "POST, OPTIONS", "Allow: %s" % answer.headers)
    # A read in another mode leaves no faces to print.
    check(read(host, {"mode": 3}).status == 200, "mode-3 read")
    error_is(print_faces(host, {}), 422, "NoContent", "after a mode-3 read")


def test_guard(host):
    foreign = "http://evil.example"
    answer = request(host.port, "POST", PATH, body={}, headers={"Origin": foreign})
    error_is(answer, 403, "ForbiddenOrigin", "foreign origin")
    check("access-control-allow-origin" not in answer.headers and b"front" not in answer.body,
          "foreign origin got faces or CORS")
    error_is(request(host.port, "POST", PATH, body={}, host="evil.example"), 403,
             "ForbiddenHost", "foreign Host")
    check(read(host, {"mode": 1}).status == 200, "mode-1 read")
    answer = print_faces(host, {}, headers={"Origin": ALLOWED})
    check(answer.status == 200 and answer.headers.get("access-control-allow-origin") == ALLOWED,
          "allowed origin: %d %s" % (answer.status, answer.headers))
    preflight = {"Origin": ALLOWED, "Access-Control-Request-Method": "POST",
                 "Access-Control-Request-Headers": "content-type"}
    answer = request(host.port, "OPTIONS", PATH, headers=preflight)
    check(answer.status == 204 and answer.headers.get("access-control-allow-methods") ==
          "GET, POST" and answer.headers.get("allow") == "POST, OPTIONS",
          "preflight: %d %s" % (answer.status, answer.headers))
    answer = request(host.port, "OPTIONS", PATH, headers=dict(preflight, Origin=foreign))
    error_is(answer, 403, "ForbiddenOrigin", "foreign preflight")


def main():
    bin_folder, runner, cards, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    # Both 600 dpi faces take about 3 s in the sanitizer build on an idle machine and can pass the
    # service's 15 s call limit on a loaded one; what ends a hung call is not what this suite is about.
    host = ServiceHost(os.path.join(work, "service"), bin_folder, runner, cards,
                       service_settings={"AllowedOrigins": ALLOWED, "PollIntervalMs": "100",
                                         "CallTimeoutMs": "60000"})
    try:
        host.start()
        test_faces(host)
        test_refusals(host)
        test_guard(host)
    finally:
        host.stop()
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
