#!/usr/bin/env python3
"""Relay throughput of lmtserver with three clients reading at once.

Starts lmtsim (LMT9, paced at 38400 baud) and lmtserver, either --headless or
as the desktop program with both monitor windows shown at level 2, logs three
clients in with the master word and lets each keep a few read requests in
flight. Counts the answers over a fixed window and samples the server's CPU.

  relay_readers.py --bin BUILD/bin [--desktop] [--secs 20] [--readers 3]

The desktop run needs a display (xvfb-run) or QT_QPA_PLATFORM=offscreen.
"""
import argparse, os, selectors, socket, subprocess, sys, tempfile, time

MASTER = b"Lm9#Relay!7"


def crc16_xmodem(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def frame_line(payload):
    body = bytes([len(payload)]) + bytes(payload)
    crc = crc16_xmodem(body)
    wire = [0xFD]
    for b in body + bytes([crc >> 8, crc & 0xFF]):
        wire += [0xF8, b & 0x0F] if b >= 0xF8 else [b]
    wire.append(0xFF)
    return ("".join("$%02X " % b for b in wire)).encode() + b"\r\n"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Reader:
    def __init__(self, port, window):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.buf = b""
        self.pending = []
        self.window = window
        self.outstanding = 0
        self.answers = 0

    def lines(self):
        data = self.sock.recv(65536)
        if not data:
            raise RuntimeError("server closed the connection")
        self.buf += data
        *done, self.buf = self.buf.split(b"\n")
        return [l.rstrip(b"\r") for l in done]

    def next_line(self, secs=5):
        end = time.time() + secs
        while time.time() < end:
            if self.pending:
                return self.pending.pop(0)
            self.pending += self.lines()
        raise RuntimeError("no line")

    def wait_for(self, prefix, secs=5):
        end = time.time() + secs
        while time.time() < end:
            line = self.next_line(end - time.time())
            if line.startswith(prefix):
                return line
        raise RuntimeError("no %r" % prefix)

    def login(self):
        self.sock.sendall(b"LOGIN\r\n" + MASTER + b"\r\n")
        self.wait_for(b"Welcome!")

    def top_up(self):
        out = b""
        while self.outstanding < self.window:
            # The request lmt_server_bench uses: 11 bytes of bank 01 at 0100.
            out += frame_line([0x88, 11, 0x01, 0x01, 0x00])
            self.outstanding += 1
        if out:
            self.sock.sendall(out)

    def take(self):
        lines, self.pending = self.pending + self.lines(), []
        for l in lines:
            if l.startswith(b"$FD $10 $89"):
                self.answers += 1
                self.outstanding -= 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--desktop", action="store_true")
    ap.add_argument("--hidden", action="store_true",
                    help="desktop with both monitor windows closed (for comparison)")
    ap.add_argument("--secs", type=float, default=20)
    ap.add_argument("--warmup", type=float, default=3)
    ap.add_argument("--readers", type=int, default=3)
    ap.add_argument("--window", type=int, default=3)
    a = ap.parse_args()
    a.bin = os.path.abspath(a.bin)

    work = tempfile.mkdtemp(prefix="relay-")
    sim = subprocess.Popen([os.path.join(a.bin, "lmtsim"), "lmt9", "--baud", "38400"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        measure(a, work, sim)
    finally:
        sim.terminate()
        sim.wait(5)


def measure(a, work, sim):
    pty = sim.stdout.readline().decode().split()[1]
    port = free_port()
    args = [os.path.join(a.bin, "lmtserver"), "--port", pty, "--config-dir", work,
            "--net-port", str(port)]
    if a.desktop:
        with open(os.path.join(work, "LMT9Server.ini"), "w") as f:
            shown = "FALSE" if a.hidden else "TRUE"
            f.write("[LMT9 server]\nInit=TRUE\n\n[Show Windows]\nNetworkMonitor=%s\n"
                    "CommunicationMonitor=%s\n\n[Network]\nBindToIP1=127.0.0.1\n" % (shown, shown))
        args += ["--log-level", "2"]
    else:
        args += ["--headless", "--log-level", "0"]
    server = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    try:
        readers = []
        deadline = time.time() + 10
        while len(readers) < a.readers:
            try:
                r = Reader(port, a.window)
                r.login()
                readers.append(r)
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.1)
        deadline = time.time() + 15
        while True:
            readers[0].sock.sendall(b"STATUS\r\n")
            readers[0].wait_for(b"Server status")
            readers[0].wait_for(b"LMT9 communication server")
            link = readers[0].next_line()
            if link.startswith(b"Connected to the LMT9"):
                break
            if time.time() > deadline:
                raise RuntimeError("the link did not come up: %r" % link)
            time.sleep(0.3)
        sel = selectors.DefaultSelector()
        for r in readers:
            r.sock.setblocking(False)
            sel.register(r.sock, selectors.EVENT_READ, r)
            r.top_up()

        def run(secs):
            end = time.time() + secs
            while time.time() < end:
                for key, _ in sel.select(timeout=0.2):
                    key.data.take()
                    key.data.top_up()

        run(a.warmup)
        start = [r.answers for r in readers]
        cpu0, t0 = cpu_seconds(server.pid), time.time()
        run(a.secs)
        elapsed = time.time() - t0
        cpu = (cpu_seconds(server.pid) - cpu0) / elapsed
        counts = [r.answers - s for r, s in zip(readers, start)]
        total = sum(counts) / elapsed
        print("%s: %d readers, %.1f s: %.1f reads/s in all (%s), server CPU %.1f %% of a core"
              % (("desktop, monitors closed" if a.hidden else "desktop, monitors at level 2")
                 if a.desktop else "headless",
                 len(readers), elapsed, total,
                 " + ".join("%.1f" % (c / elapsed) for c in counts), cpu * 100))
    finally:
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()


if __name__ == "__main__":
    sys.exit(main())
