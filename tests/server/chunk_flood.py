#!/usr/bin/env python3
"""Resident memory of vellisk-services under a chunk-extension flood.

  tests/server/chunk_flood.py BUILD/vellisk-services [--connections 64] [--extension 1000]

Starts the given server on a free loopback port (its own temporary data folder),
opens the connections, sends on each a chunked POST made of one-byte chunks with
long extensions until the server answers (at most --max-mib MiB each), closes them,
and prints the server's RSS before, at its peak and after settling. Exits 1 when a
connection is not refused or the settled memory stays far above the start.
"""
import argparse
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("server")
    ap.add_argument("--connections", type=int, default=64)
    ap.add_argument("--extension", type=int, default=1000)
    ap.add_argument("--max-mib", type=int, default=16)
    args = ap.parse_args()

    with tempfile.TemporaryDirectory() as data:
        proc = subprocess.Popen([args.server, "--port", "0", "--data-dir", data], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True)
        try:
            port = int(proc.stdout.readline().strip().rstrip("/").rsplit(":", 1)[1])
            before = peak = rss_kib(proc.pid)
            head = b"POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
            chunk = b"1;e=" + b"e" * args.extension + b"\r\nx\r\n"
            burst = chunk * max(1, 8192 // len(chunk))
            socks = []
            for _ in range(args.connections):
                s = socket.create_connection(("127.0.0.1", port))
                s.sendall(head)
                socks.append(s)
            open_ = set(range(len(socks)))
            sent = 0
            while open_ and sent < args.max_mib << 20:
                for i in list(open_):
                    r, _, _ = select.select([socks[i]], [], [], 0)
                    if r:
                        open_.discard(i)
                        continue
                    try:
                        socks[i].sendall(burst)
                    except OSError:
                        open_.discard(i)
                sent += len(burst)
                peak = max(peak, rss_kib(proc.pid))
            peak = max(peak, rss_kib(proc.pid))
            statuses = []
            for s in socks:
                s.settimeout(2)
                try:
                    statuses.append(s.recv(64).split(b"\r\n")[0].decode())
                except OSError:
                    statuses.append("(nothing)")
                s.close()
            time.sleep(1.5)
            # One more request so the server's loop runs after the drops.
            with socket.create_connection(("127.0.0.1", port)) as s:
                s.sendall(b"GET /generate_204 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n")
                s.recv(256)
            time.sleep(0.3)
            settled = rss_kib(proc.pid)
            print(f"{args.connections} connections, {args.extension}-byte extensions: RSS before {before} KiB, "
                  f"peak {peak} KiB, settled {settled} KiB; answers: {sorted(set(statuses))}")
            refused = all(st.startswith("HTTP/1.1 4") for st in statuses)
            return 0 if refused and settled - before < 16 * 1024 else 1
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(5)


if __name__ == "__main__":
    sys.exit(main())
