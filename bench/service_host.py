"""A host folder with the service, the library and the simulated reader, the service started on a
free loopback port (under wine, or natively on Linux), and the HTTP and event-stream clients the
tests speak with.

Raw sockets where the test must control the bytes (Host headers, sizes, slow clients); the
service's answers are parsed here, chunked bodies included.
"""
import json
import os
import shlex
import shutil
import signal
import socket
import subprocess
import threading
import time

SAM_ID = "05.01-20261222-0000001-2026122201"


class WineBuild:
    """idmod-service.exe with Idmod.dll, run under wine by `wine_run`."""

    native = False
    program = "idmod-service.exe"
    read_card = "read-card.exe"
    library = "Idmod.dll"
    reader_modules = ["sdtapi_U.dll", "sdtapi_D.dll"]
    photo_decoder = "WltRS.dll"
    separator = "\\"

    def __init__(self, wine_run):
        self.wine_run = wine_run

    def command(self, program, *args):
        return [self.wine_run, program, *args]

    def environment(self):
        return None

    @property
    def libraries(self):
        return [self.library] + self.reader_modules + [self.photo_decoder]

    def join(self, *parts):
        return self.separator.join(parts)


class NativeBuild(WineBuild):
    """idmod-service with libidmod.so, run natively."""

    native = True
    program = "idmod-service"
    read_card = "read-card"
    library = "libidmod.so"
    reader_modules = ["libsdtapi_U.so", "libsdtapi_D.so"]
    photo_decoder = "libWltRS.so"
    separator = "/"

    def __init__(self):
        super().__init__(None)
        # A tree built for another architecture names its emulator (qemu-user with the sysroot).
        self.emulator = shlex.split(os.environ.get("IDMOD_LINUX_EMULATOR", ""))

    @property
    def libraries(self):
        # read-card is linked against the SONAME; the service loads libidmod.so by its path.
        return [self.library, "libidmod.so.1"] + self.reader_modules + [self.photo_decoder]

    def command(self, program, *args):
        return [*self.emulator, os.path.join(".", program), *args]

    def environment(self):
        # The 8-bit texts follow the locale; the service itself speaks UTF-16 with the library.
        return dict(os.environ, LC_ALL="C.UTF-8")


def build_for(runner):
    """The build a test command names: "native", or the wine runner of a Windows tree."""
    if isinstance(runner, WineBuild):
        return runner
    return NativeBuild() if runner == "native" else WineBuild(runner)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers  # lower-case names
        self.body = body

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    def error_code(self):
        try:
            return self.json()["error"]["code"]
        except (ValueError, KeyError, TypeError):
            return None


def read_head(sock, buffered=b""):
    data = buffered
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed before the answer's head: %r" % data[:200])
        data += chunk
    head, rest = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split(" ")[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return status, headers, rest


def read_body(sock, headers, rest):
    if "content-length" in headers:
        length = int(headers["content-length"])
        while len(rest) < length:
            chunk = sock.recv(65536)
            if not chunk:
                break
            rest += chunk
        return rest[:length]
    if headers.get("transfer-encoding", "").lower() == "chunked":
        body = b""
        for piece in chunks(sock, rest):
            body += piece
        return body
    return rest


def chunks(sock, rest):
    """The pieces of a chunked body as they arrive; ends at the last chunk or when closed."""
    data = rest
    while True:
        while b"\r\n" not in data:
            more = sock.recv(65536)
            if not more:
                return
            data += more
        size_line, data = data.split(b"\r\n", 1)
        size = int(size_line.split(b";")[0], 16)
        while len(data) < size + 2:
            more = sock.recv(65536)
            if not more:
                return
            data += more
        if size == 0:
            return
        yield data[:size]
        data = data[size + 2:]


def exchange(port, raw, address="127.0.0.1", timeout=30):
    """Sends raw request bytes, returns the Answer."""
    family = socket.AF_INET6 if ":" in address else socket.AF_INET
    with socket.socket(family, socket.SOCK_STREAM) as sock:
        sock.settimeout(timeout)
        sock.connect((address, port))
        sock.sendall(raw)
        status, headers, rest = read_head(sock)
        return Answer(status, headers, read_body(sock, headers, rest))


def request(port, method, path, body=None, headers=None, host=None, address="127.0.0.1"):
    lines = ["%s %s HTTP/1.1" % (method, path)]
    if host is not False:
        lines.append("Host: %s" % (host if host is not None else "127.0.0.1:%d" % port))
    payload = b""
    if body is not None:
        payload = body if isinstance(body, bytes) else json.dumps(body).encode("utf-8")
        lines.append("Content-Type: application/json")
        lines.append("Content-Length: %d" % len(payload))
    for name, value in (headers or {}).items():
        lines.append("%s: %s" % (name, value))
    lines.append("Connection: close")
    raw = ("\r\n".join(lines) + "\r\n\r\n").encode("utf-8") + payload
    return exchange(port, raw, address)


class EventListener:
    """One /v1/events stream, read on a thread of its own into a list of (name, data)."""

    def __init__(self, port, origin=None, headers=None, address="127.0.0.1"):
        self.events = []
        self.comments = []
        self.status = None
        self.headers = {}
        self.closed = threading.Event()
        self.ready = threading.Event()
        self._lock = threading.Lock()
        self.sock = socket.create_connection((address, port), timeout=60)
        lines = ["GET /v1/events HTTP/1.1", "Host: localhost:%d" % port, "Accept: text/event-stream"]
        if origin:
            lines.append("Origin: " + origin)
        lines += ["%s: %s" % item for item in (headers or {}).items()]
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()
        self.ready.wait(30)

    def _run(self):
        try:
            self.status, self.headers, rest = read_head(self.sock)
            self.ready.set()
            if self.status != 200:
                return
            text = ""
            for piece in chunks(self.sock, rest):
                text += piece.decode("utf-8")
                while "\n\n" in text:
                    block, text = text.split("\n\n", 1)
                    self._block(block)
        except (OSError, ConnectionError, ValueError):
            pass
        finally:
            self.ready.set()
            self.closed.set()

    def _block(self, block):
        name, data = None, []
        for line in block.split("\n"):
            if line.startswith(":"):
                with self._lock:
                    self.comments.append(line[1:].strip())
            elif line.startswith("event:"):
                name = line[6:].strip()
            elif line.startswith("data:"):
                data.append(line[5:].strip())
        if name:
            with self._lock:
                self.events.append((name, json.loads("\n".join(data)) if data else None))

    def names(self):
        with self._lock:
            return [name for name, _ in self.events]

    def wait_for(self, count, timeout=20):
        """Waits until `count` events have arrived; returns them."""
        end = time.time() + timeout
        while time.time() < end:
            with self._lock:
                if len(self.events) >= count:
                    return list(self.events)
            time.sleep(0.05)
        with self._lock:
            return list(self.events)

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class ServiceHost:
    """A host installation of the service in `folder`, started by start() and ended by stop()."""

    def __init__(self, folder, bin_folder, runner, cards, libraries=None,
                 service_settings=None, reader_settings=None):
        self.folder = folder
        self.build = build_for(runner)
        self.port = free_port()
        self.process = None
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "cards"))
        libraries = self.build.libraries if libraries is None else libraries
        for name in [self.build.program] + list(libraries):
            shutil.copy(os.path.join(bin_folder, name), folder)
        for card in os.listdir(cards):
            shutil.copy(os.path.join(cards, card), os.path.join(folder, "cards"))
        settings = {"Port": str(self.port)}
        settings.update(service_settings or {})
        with open(os.path.join(folder, "idmod-service.ini"), "w", newline="\r\n") as ini:
            ini.write("[Service]\n" + "".join("%s=%s\n" % item for item in settings.items()))
        self._stamp = time.time()
        self.reader = {"Card": {"File": self.build.join("cards", "resident.card"), "Present": "1"},
                       "Module": {"SAMID": SAM_ID}}
        for section, values in (reader_settings or {}).items():
            self.reader.setdefault(section, {}).update(values)
        self.write_reader()

    def write_reader(self):
        """Rewrites sdtapi.ini and moves its time stamp on, so the simulated reader sees each
        change even when the size stays the same."""
        path = os.path.join(self.folder, "sdtapi.ini")
        # Written beside and moved into place: the reader must never see half a file (a card
        # missing for one poll is a removal and a placement).
        with open(path + ".new", "w", newline="\r\n") as ini:
            for section, values in self.reader.items():
                ini.write("[%s]\n" % section)
                for key, value in values.items():
                    ini.write("%s=%s\n" % (key, value))
        self._stamp = max(self._stamp + 2, time.time())
        os.utime(path + ".new", (self._stamp, self._stamp))
        os.replace(path + ".new", path)

    def set_card(self, present=None, **results):
        if present is not None:
            self.reader["Card"]["Present"] = "1" if present else "0"
        if results:
            self.reader.setdefault("Results", {}).update(results)
        self.write_reader()

    def clear_results(self):
        self.reader.pop("Results", None)
        self.write_reader()

    def start(self, wait=True):
        self.output = open(os.path.join(self.folder, "service.out"), "wb")
        self.process = subprocess.Popen(self.build.command(self.build.program), cwd=self.folder,
                                        env=self.build.environment(), stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        if not wait:
            return
        end = time.time() + 90
        while time.time() < end:
            if self.process.poll() is not None:
                raise RuntimeError("the service ended with %s: %s" % (self.process.returncode,
                                                                       self.read_output()))
            try:
                if request(self.port, "GET", "/v1/status").status == 200:
                    return
            except OSError:
                time.sleep(0.2)
        raise RuntimeError("the service did not answer within 90 s: " + self.read_output())

    def read_output(self):
        self.output.flush()
        with open(os.path.join(self.folder, "service.out"), "rb") as out:
            return out.read().decode("utf-8", "replace")

    def stop(self, stop_signal=signal.SIGTERM):
        """Ends the service with `stop_signal` (killed after 20 s); returns its exit code."""
        code = None
        if self.process and self.process.poll() is None:
            self.process.send_signal(stop_signal)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(20)
        if self.process:
            code = self.process.returncode
            self.output.close()
        self.process = None
        return code
