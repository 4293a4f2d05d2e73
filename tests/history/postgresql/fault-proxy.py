#!/usr/bin/env python3
"""A faulty network between a desk and the tests' PostgreSQL server, on 127.0.0.1 only.

    fault-proxy.py SERVER_PORT MODE PORT_FILE

listens on a free port of 127.0.0.1 (written to PORT_FILE once it listens) and
passes each connection on to 127.0.0.1:SERVER_PORT. MODE:
  pass            passes everything on, until told otherwise:
                  SIGUSR1 stalls every connection (bytes are taken and never passed on,
                  as on a route lost after login); SIGUSR2 resets every connection
                  (TCP RST); each then writes PORT_FILE.stalled or PORT_FILE.reset once
                  it holds
  strip-tls       answers "N" to the desk's request for TLS (and for GSSAPI
                  encryption), as a man in the middle would, then passes on the rest
  stall-at-start  takes connections and never answers
"""
import os
import select
import signal
import socket
import struct
import sys
import threading
import time

SSL_REQUEST = 80877103
GSSENC_REQUEST = 80877104
LOOPBACK = "127.0.0.1"

stalled = threading.Event()
connections = []
lock = threading.Lock()


def acknowledge(port_file, what):
    with open(f"{port_file}.{what}", "w"):
        pass


def reset_all():
    with lock:
        for sock in connections:
            try:
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                sock.close()
            except OSError:
                pass


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def pump(client, server):
    pair = [client, server]
    while True:
        if stalled.is_set():
            time.sleep(0.05)
            continue
        try:
            ready, _, _ = select.select(pair, [], [], 0.05)
        except (OSError, ValueError):
            return
        for sock in ready:
            if stalled.is_set():
                break
            try:
                data = sock.recv(65536)
            except OSError:
                return
            if not data:
                return
            other = server if sock is client else client
            try:
                other.sendall(data)
            except OSError:
                return


def handle(client, server_port, mode):
    with lock:
        connections.append(client)
    if mode == "stall-at-start":
        while True:
            time.sleep(1)
    try:
        server = socket.create_connection((LOOPBACK, server_port))
    except OSError:
        client.close()
        return
    with lock:
        connections.append(server)
    try:
        if mode == "strip-tls":
            while True:
                header = read_exactly(client, 8)
                length, code = struct.unpack("!II", header)
                if length == 8 and code in (SSL_REQUEST, GSSENC_REQUEST):
                    client.sendall(b"N")
                    continue
                server.sendall(header)
                break
        pump(client, server)
    except (ConnectionError, OSError):
        pass
    for sock in (client, server):
        try:
            sock.close()
        except OSError:
            pass


def main():
    server_port, mode, port_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    if mode not in ("pass", "strip-tls", "stall-at-start"):
        sys.exit(f"fault-proxy.py: unknown mode {mode}")
    def stall(*_):
        stalled.set()
        acknowledge(port_file, "stalled")

    def reset(*_):
        reset_all()
        acknowledge(port_file, "reset")

    signal.signal(signal.SIGUSR1, stall)
    signal.signal(signal.SIGUSR2, reset)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind((LOOPBACK, 0))
    listener.listen(16)
    with open(port_file + ".part", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".part", port_file)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=handle, args=(client, server_port, mode), daemon=True).start()


if __name__ == "__main__":
    main()
