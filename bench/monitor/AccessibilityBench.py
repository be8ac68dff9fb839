#!/usr/bin/python3
"""Runs a benchmark executable twice in a private X server and session bus: once alone, once
with the accessibility bridge on and a client listening to every text, state and children
event, as a screen reader does. Prints the benchmark's own figures for both, so the cost of
being read can be compared.

Usage: AccessibilityBench.py BENCH_EXECUTABLE [ARGUMENTS...]"""

import os
import subprocess
import sys
import tempfile
import time

CLIENT = r'''
import sys, threading, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
events = {"n": 0}
def seen(event):
    events["n"] += 1
    try:  # a reader asks for what changed
        if event.type.startswith("object:text-changed"):
            text = event.source.get_text_iface()
            if text:
                text.get_text(0, min(200, text.get_character_count()))
    except Exception:
        pass
listener = Atspi.EventListener.new(seen)
for kind in ("object:text-changed", "object:state-changed", "object:children-changed",
             "object:property-change", "object:visible-data-changed"):
    listener.register(kind)
print("client listening", flush=True)
def report():
    print("client saw %d events" % events["n"], flush=True)
    return True
GLib.timeout_add_seconds(5, report)
Atspi.event_main()
'''


def run(bench, args, display, runtime, with_client):
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    if with_client:
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    script = ("/usr/bin/python3 -c '%s' & client=$!; sleep 2; \"$@\"; status=$?; "
              "kill $client; exit $status") % CLIENT.replace("'", "'\"'\"'")
    command = ["dbus-run-session", "--", "sh", "-c",
               script if with_client else '"$@"', "bench", bench] + args
    return subprocess.run(command, env=env, capture_output=True, text=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bench, args = os.path.abspath(sys.argv[1]), sys.argv[2:]
    with tempfile.TemporaryDirectory(prefix="tolvane-a11y-bench-") as tmp:
        runtime = os.path.join(tmp, "run")
        os.mkdir(runtime, 0o700)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "1400x1000x24", "-nolisten", "tcp"], pass_fds=(write_end,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = ":" + pipe.readline().strip()
        try:
            for with_client in (False, True):
                result = run(bench, args, display, runtime, with_client)
                print("== %s" % ("with an accessibility client" if with_client else "alone"))
                print(result.stdout.strip())
                if result.returncode != 0:
                    print(result.stderr.strip()[-2000:])
                    return result.returncode
        finally:
            xvfb.terminate()
            xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
