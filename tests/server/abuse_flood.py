#!/usr/bin/env python3
"""What a local attacker's floods cost vellisk-services.

  tests/server/abuse_flood.py BUILD/vellisk-services guess   [--clients 128] [--seconds 20]
  tests/server/abuse_flood.py BUILD/vellisk-services storage [--clients 32]  [--seconds 30]

Each mode starts the given server on a free loopback port with its own temporary data folder.

guess: a victim account is made through the sign-in page; then the clients (in processes of
their own, so the timing here never waits on them) post password guesses for it and for other
names on sign-in requests of their own (with their codes), as fast as the server answers.
Before and during the flood it times the connectivity probe (GET /generate_204) and an
unrelated route (GET /v1/players/me) and prints their median and 99th percentile. Exits 1
when either median under the flood is more than --factor times its baseline (plus 2 ms), or
when more than a handful of guesses a minute reached the victim's password check.

storage: the clients make guests and sign-in requests (no token needed) for the whole time;
then it prints the database's size (file with its log, and the bytes its pages hold) before,
after the flood, and after a restart an hour later by the server's clock, whose purge drops
the ended requests. Exits 1 when the flood grew the store by more than --max-growth-kib or the
purge did not take the requests away.
"""
import argparse
import http.client
import json
import multiprocessing
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse


def start(server, data, *extra):
    proc = subprocess.Popen([server, "--port", "0", "--data-dir", data, *extra], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    port = int(proc.stdout.readline().strip().rstrip("/").rsplit(":", 1)[1])
    return proc, port


def stop(proc):
    proc.terminate()
    proc.wait(timeout=10)


def call(conn, method, path, body=None, headers=None, form=False):
    h = dict(headers or {})
    if body is not None:
        h["Content-Type"] = "application/x-www-form-urlencoded" if form else "application/json"
    conn.request(method, path, body=body, headers=h)
    res = conn.getresponse()
    return res.status, res.read()


def sign_in_request(conn):
    status, body = call(conn, "POST", "/v1/accounts/sign-in-requests", "{}")
    return json.loads(body) if status == 200 else None


def post_page(conn, req, name, password):
    form = urllib.parse.urlencode({"request": req["requestId"], "code": req["code"], "name": name,
                                   "password": password})
    return call(conn, "POST", "/accounts/sign-in", form, form=True)[0]


def timed(port, method, path, headers, count, pause):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    out = []
    for _ in range(count):
        t = time.perf_counter()
        try:
            call(conn, method, path, headers=headers)
        except (OSError, http.client.HTTPException):
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            continue
        out.append((time.perf_counter() - t) * 1000)
        time.sleep(pause)
    return out


def summary(ms):
    ms = sorted(ms)
    return statistics.median(ms), ms[min(len(ms) - 1, int(len(ms) * 0.99))]


def count_answers(port, path_of, send, clients, stop_at, queue):
    """Runs one thread per client until stop_at; puts {(label, status): count} on the queue."""
    counts = {}
    lock = threading.Lock()

    def client(i):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        n = 0
        while time.time() < stop_at:
            try:
                status = send(c, i, n)
            except (OSError, http.client.HTTPException):
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
                continue
            n += 1
            key = (path_of(i), status)
            with lock:
                counts[key] = counts.get(key, 0) + 1

    threads = [threading.Thread(target=client, args=(i,)) for i in clients]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    queue.put(counts)


def guesser_process(port, requests, clients, stop_at, queue):
    def name(i):
        return "victim" if i % 2 == 0 else f"other{i}"

    def send(c, i, n):
        return post_page(c, requests[i % len(requests)], name(i), f"guess-{i}-{n}-xyz")

    count_answers(port, lambda i: "victim" if i % 2 == 0 else "other", send, clients, stop_at, queue)


def flooder_process(port, clients, stop_at, queue):
    def path(i):
        return "/v1/players/anonymous" if i % 2 == 0 else "/v1/accounts/sign-in-requests"

    count_answers(port, path, lambda c, i, n: call(c, "POST", path(i), "{}")[0], clients, stop_at, queue)


def run_processes(target, clients, extra, stop_at, during=None):
    per = 16
    queue = multiprocessing.Queue()
    procs = [multiprocessing.Process(target=target, args=(*extra, range(g, min(g + per, clients)), stop_at, queue))
             for g in range(0, clients, per)]
    for p in procs:
        p.start()
    result = during() if during else None
    counts = {}
    for _ in procs:
        for key, n in queue.get().items():
            counts[key] = counts.get(key, 0) + n
    for p in procs:
        p.join()
    return counts, result


def guess(args):
    with tempfile.TemporaryDirectory() as data:
        proc, port = start(args.server, data)
        try:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            victim = sign_in_request(conn)
            assert post_page(conn, victim, "victim", "the-real-password-1") == 200
            status, body = call(conn, "POST", "/v1/players/anonymous", "{}")
            me = {"Authorization": "Bearer " + json.loads(body)["token"]}
            # The guessers' requests: a client gets 20 a minute, and a wrong password leaves one open.
            requests = [r for r in (sign_in_request(conn) for _ in range(16)) if r]
            base_probe = timed(port, "GET", "/generate_204", {}, 200, 0.005)
            base_me = timed(port, "GET", "/v1/players/me", me, 200, 0.005)
            stop_at = time.time() + args.seconds

            def measure():
                time.sleep(1)  # the flood at full strength
                probe, mine = [], []
                while time.time() < stop_at - 1:
                    probe += timed(port, "GET", "/generate_204", {}, 20, 0.01)
                    mine += timed(port, "GET", "/v1/players/me", me, 20, 0.01)
                return probe, mine

            counts, (flood_probe, flood_me) = run_processes(guesser_process, args.clients, (port, requests), stop_at,
                                                            measure)
        finally:
            stop(proc)
    bp, bp99 = summary(base_probe)
    fp, fp99 = summary(flood_probe)
    bm, bm99 = summary(base_me)
    fm, fm99 = summary(flood_me)
    checked = counts.get(("victim", 401), 0) + counts.get(("victim", 200), 0)
    print(f"clients {args.clients}, {args.seconds} s: answers "
          f"{dict(sorted((w + ' ' + str(s), n) for (w, s), n in counts.items()))}")
    print(f"probe /generate_204: baseline median {bp:.2f} ms (p99 {bp99:.2f}), "
          f"under the flood median {fp:.2f} ms (p99 {fp99:.2f})")
    print(f"route /v1/players/me: baseline median {bm:.2f} ms (p99 {bm99:.2f}), "
          f"under the flood median {fm:.2f} ms (p99 {fm99:.2f})")
    print(f"the victim's password was checked {checked} times in {args.seconds} s")
    allowed = 5 * (args.seconds // 60 + 2)
    ok = fp <= args.factor * bp + 2 and fm <= args.factor * bm + 2 and checked <= allowed
    return 0 if ok else 1


def db_size(folder):
    path = os.path.join(folder, "services.db")
    files = sum(os.path.getsize(p) for p in (path, path + "-wal") if os.path.exists(p))
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    pages, free, size = (db.execute(f"PRAGMA {p}").fetchone()[0] for p in ("page_count", "freelist_count", "page_size"))
    rows = {t: db.execute(f"SELECT COUNT(*) FROM {t}").fetchone()[0] for t in ("players", "sign_in_requests")}
    db.close()
    return files, (pages - free) * size, rows


def storage(args):
    with tempfile.TemporaryDirectory() as data:
        proc, port = start(args.server, data)
        stop(proc)
        before = db_size(data)
        proc, port = start(args.server, data)
        try:
            counts, _ = run_processes(flooder_process, args.clients, (port,), time.time() + args.seconds)
        finally:
            stop(proc)
        flooded = db_size(data)
        # An hour later by the server's clock every request of the flood has ended: the purge at open drops them.
        proc, port = start(args.server, data, "--dev-date-offset-hours", "1")
        stop(proc)
        purged = db_size(data)
    print(f"clients {args.clients}, {args.seconds} s: answers "
          f"{dict(sorted((p + ' ' + str(s), n) for (p, s), n in counts.items()))}")
    for label, (files, used, rows) in (("before", before), ("after the flood", flooded), ("after the purge", purged)):
        print(f"{label}: file+log {files / 1024:.0f} KiB, pages in use {used / 1024:.0f} KiB, rows {rows}")
    grew = (flooded[1] - before[1]) / 1024
    ok = grew <= args.max_growth_kib and purged[2]["sign_in_requests"] == 0 and purged[1] <= flooded[1]
    return 0 if ok else 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("server")
    ap.add_argument("mode", choices=["guess", "storage"])
    ap.add_argument("--clients", type=int)
    ap.add_argument("--seconds", type=int)
    ap.add_argument("--factor", type=float, default=5.0)
    ap.add_argument("--max-growth-kib", type=float, default=256)
    args = ap.parse_args()
    if args.mode == "guess":
        args.clients = args.clients or 128
        args.seconds = args.seconds or 20
        return guess(args)
    args.clients = args.clients or 32
    args.seconds = args.seconds or 30
    return storage(args)


if __name__ == "__main__":
    sys.exit(main())
