"""The service under the simulated reader's field faults: a call that hangs and one that crashes
inside the vendor's module cost the waiting read a 503 ReaderFault and the worker a restart,
never the service; a reader unplugged and put back; a card pulled away half way through a read."""
import os
import threading
import time

from service_host import EventListener, ServiceHost, request

CALL_TIMEOUT_MS = 2000


def wait_until(condition, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def read_until_ok(host, seconds=20):
    def attempt():
        answer = request(host.port, "POST", "/v1/read", body={})
        return answer if answer.status == 200 else None
    return wait_until(attempt, seconds)


def set_fault(host, **faults):
    section = host.reader.setdefault("Faults", {})
    for key, value in faults.items():
        if value is None:
            section.pop(key, None)
        else:
            section[key] = value
    host.write_reader()
    time.sleep(0.3)


def test_module_faults(work, bin_folder, build, cards, check):
    """A hang past CallTimeoutMs and a crash, each inside the module's read: the read answers 503
    ReaderFault (a hang within CallTimeoutMs and 2 s), status answers all along and counts the
    restart, listeners hear an error, the service's process stays the same, and once the fault is
    gone reads succeed again without a restart of the service."""
    host = ServiceHost(os.path.join(work, "module-faults"), bin_folder, build, cards,
                       service_settings={"CallTimeoutMs": str(CALL_TIMEOUT_MS),
                                         "PollIntervalMs": "100"})
    listener = None
    try:
        host.start()
        pid = host.process.pid
        check(read_until_ok(host) is not None, "a read before the faults")
        listener = EventListener(host.port)
        restarts = 0
        for fault in ("HangIn", "CrashIn"):
            set_fault(host, **{fault: "SDT_ReadBaseFPMsg"})
            answers = []
            started = time.time()
            reading = threading.Thread(target=lambda: answers.append(
                (request(host.port, "POST", "/v1/read", body={}), time.time() - started)))
            reading.start()
            statuses = []
            while reading.is_alive():
                statuses.append(request(host.port, "GET", "/v1/status").status)
                time.sleep(0.2)
            reading.join()
            set_fault(host, **{fault: None})
            answer, seconds = answers[0]
            check(answer.status == 503 and answer.error_code() == "ReaderFault" and
                  b"PeopleName" not in answer.body,
                  "%s: %d %r" % (fault, answer.status, answer.body[:200]))
            if fault == "HangIn":
                check(seconds <= CALL_TIMEOUT_MS / 1000 + 2,
                      "a hang answered after %.1f s" % seconds)
            check(statuses and all(code == 200 for code in statuses),
                  "%s: status during the fault: %s" % (fault, statuses))
            status = wait_until(lambda: request(host.port, "GET", "/v1/status").json()
                                if request(host.port, "GET", "/v1/status").json()["worker"][
                                    "restarts"] > restarts else None, 40)
            check(status is not None and status["worker"]["lastFault"],
                  "%s: no restart in status" % fault)
            if status:
                restarts = status["worker"]["restarts"]
            check(read_until_ok(host, 40) is not None, "%s: no read after the fault" % fault)
            check(host.process.poll() is None and host.process.pid == pid,
                  "%s: the service's process changed" % fault)
        errors = [data for name, data in listener.events if name == "error"]
        check(len(errors) >= 2 and all(e["error"]["code"] == "ReaderFault" for e in errors),
              "error events of the faults: %s" % errors)
    finally:
        if listener:
            listener.close()
        host.stop()


def test_reader_faults(work, bin_folder, build, cards, check):
    """A reader unplugged: reads answer 503 ReaderUnavailable with the library's NoReader and
    status says the reader is not open; put back, reads and events resume. A card pulled away
    as the select returns: NoCard, and no card data."""
    host = ServiceHost(os.path.join(work, "reader-faults"), bin_folder, build, cards,
                       service_settings={"PollIntervalMs": "100"})
    listener = None
    try:
        host.start()
        check(read_until_ok(host) is not None, "a read before the reader left")
        listener = EventListener(host.port)
        set_fault(host, Unplugged="1")
        answer = wait_until(lambda: (lambda a: a if a.status == 503 else None)(
            request(host.port, "POST", "/v1/read", body={})), 10)
        check(answer is not None and answer.error_code() == "ReaderUnavailable" and
              answer.json()["error"].get("status") == "NoReader",
              "unplugged: %s" % (answer.body[:200] if answer else None))
        status = request(host.port, "GET", "/v1/status").json()
        check(status["reader"]["open"] is False, "unplugged: status %s" % status["reader"])
        before = len(listener.events)
        set_fault(host, Unplugged=None)
        check(read_until_ok(host, 10) is not None, "no read after the reader came back")
        check(wait_until(lambda: "card-read" in listener.names()[before:], 10),
              "no card events after the reader came back: %s" % listener.names()[before:])

        set_fault(host, RemoveCardAfter="SDT_SelectIDCard")
        answer = request(host.port, "POST", "/v1/read", body={})
        check(answer.status == 422 and answer.error_code() == "NoCard" and
              b"PeopleName" not in answer.body,
              "a card pulled mid-read: %d %r" % (answer.status, answer.body[:200]))
    finally:
        if listener:
            listener.close()
        host.stop()
