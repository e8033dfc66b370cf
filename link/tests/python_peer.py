#!/usr/bin/env python3
"""An independent TCP peer for the link library's tests: listens on 127.0.0.1 (port 0), prints
its port, accepts one connection, echoes every byte until it has echoed the count given on the
command line, then closes. Standard library only."""

import socket
import sys


def main() -> int:
    expected = int(sys.argv[1])
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(60)
        print(listener.getsockname()[1], flush=True)
        conn, _ = listener.accept()
        with conn:
            conn.settimeout(60)
            echoed = 0
            while echoed < expected:
                data = conn.recv(65536)
                if not data:
                    break
                conn.sendall(data)
                echoed += len(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
