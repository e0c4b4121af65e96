#!/usr/bin/env python3
"""A peer on the page socket, speaking its frames (framework/wire/page_frames.hpp).

usage: page_socket_peer.py SOCKET_NAME stranger | abuse

stranger: names each page 1..64 in turn and makes one call; prints the set of outcomes, "closed"
  when the host closed every connection unanswered.
abuse: run as a child of the host, which lets its own children connect. It finds a page the host
  knows, then misbehaves in three ways and prints one line for each, with the host's memory
  (resident, MB) before and after:
    never-read:  writes calls without ever reading their answers;
    oversized:   announces a frame larger than a frame may be;
    unfinished:  leaves eight frames of the largest size unfinished on eight connections;
    deep:        makes a call whose argument is nested a million levels deep.
  Then it checks that the host still answers a call on a new connection.
"""
import functools
import os
import socket
import struct
import sys
import time

print = functools.partial(print, flush=True)  # the lines go to a file the test reads as they come

MAX_FRAME = 8 << 20


def frame(kind, ident, body=b""):
    payload = kind + struct.pack("<Q", ident) + body
    return struct.pack("<I", len(payload)) + payload


def hello(page):
    return frame(b"h", page)


def call(ident, envelope):
    return frame(b"c", ident, envelope)


def connect(name, timeout=5):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(timeout)
    s.connect("\0" + name)
    return s


def read_answer(s):
    """The next answer as (kind, id, body), or None when the host closed the connection."""
    def exactly(n):
        data = b""
        while len(data) < n:
            got = s.recv(n - len(data))
            if not got:
                return None
            data += got
        return data
    header = exactly(4)
    if header is None:
        return None
    payload = exactly(struct.unpack("<I", header)[0])
    if payload is None:
        return None
    return payload[:1], struct.unpack("<Q", payload[1:9])[0], payload[9:]


def closed_by_host(s, seconds=10):
    """Whether the host closes the connection within the time (answers on the way are read past)."""
    s.settimeout(seconds)
    try:
        while True:
            if not s.recv(1 << 20):
                return True
    except ConnectionError:
        return True
    except socket.timeout:
        return False


def host_memory_mb():
    with open(f"/proc/{os.getppid()}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return -1


def echo(name, page):
    """Whether a fresh connection for the page gets its echo back."""
    s = connect(name)
    try:
        s.sendall(hello(page) + call(1, b'{"cmd":"echo","args":{"x":1}}'))
        answer = read_answer(s)
        return answer is not None and answer[0] == b"a" and answer[1] == 1
    except OSError:
        return False
    finally:
        s.close()


def stranger(name):
    outcomes = set()
    for page in range(1, 65):
        try:
            s = connect(name)
            s.sendall(hello(page) + call(1, b'{"cmd":"echo","args":{"x":1}}'))
            outcomes.add("closed" if s.recv(64) == b"" else "answered")
            s.close()
        except ConnectionError:
            outcomes.add("closed")
        except OSError as error:
            outcomes.add(str(error))
    print(" ".join(sorted(outcomes)))


def abuse(name):
    page = next((p for p in range(1, 65) if echo(name, p)), None)
    if page is None:
        print("abuse: no page answers")
        return

    before = host_memory_mb()
    s = connect(name)
    s.sendall(hello(page))
    big = b'{"cmd":"echo","args":{"text":"' + b"x" * (256 << 10) + b'"}}'
    written, started = 0, time.monotonic()
    try:
        while time.monotonic() - started < 60:
            s.sendall(call(written + 1, big))
            written += 1
        outcome = "kept open"
    except (ConnectionError, socket.timeout):
        outcome = "disconnected"
    s.close()
    time.sleep(0.5)
    print(f"abuse never-read: {outcome} after {written * len(big) >> 20} MB of calls, "
          f"host {before} -> {host_memory_mb()} MB")

    before = host_memory_mb()
    s = connect(name)
    s.sendall(hello(page) + struct.pack("<I", MAX_FRAME + 1) + b"c" + b"\0" * 4096)
    print(f"abuse oversized: {'disconnected' if closed_by_host(s) else 'kept open'}, "
          f"host {before} -> {host_memory_mb()} MB")
    s.close()

    before = host_memory_mb()
    held = []
    for _ in range(8):
        s = connect(name, timeout=30)
        body = b'{"cmd":"echo","args":"' + b"x" * (MAX_FRAME - 64) + b'"}'
        whole = call(9, body)
        s.sendall(hello(page) + whole[:-1])
        held.append(s)
    time.sleep(0.5)
    holding = host_memory_mb()
    for s in held:
        s.close()
    time.sleep(0.5)
    print(f"abuse unfinished: 8 frames of {MAX_FRAME >> 20} MB held, host {before} -> {holding} MB, "
          f"{host_memory_mb()} MB once let go")

    before = host_memory_mb()
    s = connect(name, timeout=30)
    s.sendall(hello(page) + call(7, b'{"cmd":"echo","args":' + b"[" * 1_000_000 + b"}"))
    answer = read_answer(s)
    text = answer[2].decode() if answer and answer[0] == b"e" and answer[1] == 7 else f"no refusal: {answer!r:.80}"
    s.sendall(call(8, b'{"cmd":"echo","args":{"y":2}}'))
    after = read_answer(s)
    still = after is not None and after[0] == b"a" and after[1] == 8
    print(f"abuse deep: {text}; {'the connection still answers' if still else 'the connection is gone'}, "
          f"host {before} -> {host_memory_mb()} MB")
    s.close()

    print(f"abuse done: the host {'still answers' if echo(name, page) else 'no longer answers'}")


if __name__ == "__main__":
    {"stranger": stranger, "abuse": abuse}[sys.argv[2]](sys.argv[1])
