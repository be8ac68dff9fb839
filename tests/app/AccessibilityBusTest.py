#!/usr/bin/python3
"""Reads the running program as a screen reader would: over the desktop's accessibility bus
(AT-SPI), in a private X server and session bus. Monitor A holds one end of a pty pair; the
test switches the byte grid on through the bus, writes bytes into the other end and reads
them back from the grid's "Rcv" row and the text view.

Usage: AccessibilityBusTest.py TOLVANE_EXECUTABLE
Exit 77 (skipped) when Xvfb, dbus-run-session, socat or the Atspi bindings are missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def fail(message):
    log = os.path.join(os.environ.get("TOLVANE_HOME", ""), "program.log")
    if os.path.exists(log):
        with open(log, errors="replace") as text:
            print(text.read()[-3000:], file=sys.stderr)
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds=60.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def outer(program):
    for tool in ("Xvfb", "dbus-run-session", "socat"):
        if not shutil.which(tool):
            print(tool + " is missing: skipped")
            return SKIP
    probe = subprocess.run(["/usr/bin/python3", "-c",
                            "import gi; gi.require_version('Atspi', '2.0');"
                            " from gi.repository import Atspi"], capture_output=True)
    if probe.returncode != 0:
        print("the Atspi bindings (gir1.2-atspi-2.0, python3-gi) are missing: skipped")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="tolvane-atspi-") as tmp:
        runtime = os.path.join(tmp, "run")
        home = os.path.join(tmp, "home")
        os.mkdir(runtime, 0o700)
        os.mkdir(home)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "1400x1000x24", "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write_end)
        display = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not display.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                display += chunk
        device = os.path.join(tmp, "device")
        peer = os.path.join(tmp, "peer")
        socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + device,
                                  "pty,raw,echo=0,link=" + peer],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not display.strip():
                fail("Xvfb gave no display")
            wait_for("the pty pair", lambda: os.path.exists(device) and os.path.exists(peer))
            env = dict(os.environ, DISPLAY=":" + display.decode().strip(),
                       XDG_RUNTIME_DIR=runtime, TOLVANE_HOME=home, QT_QPA_PLATFORM="xcb",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", NO_AT_BRIDGE="0")
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
            inner_run = subprocess.run(["dbus-run-session", "--", "/usr/bin/python3",
                                        os.path.abspath(__file__), "--inner", program, device,
                                        peer], env=env, timeout=400)
            return inner_run.returncode
        finally:
            socat.terminate()
            xvfb.terminate()
            socat.wait()
            xvfb.wait()


def inner(program, device, peer):
    import gi
    import warnings
    # Debian 12's Atspi marks the action names deprecated without a replacement yet.
    warnings.simplefilter("ignore", DeprecationWarning)
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    def children(node):
        try:
            count = node.get_child_count()
        except Exception:
            return []
        return [c for c in (node.get_child_at_index(i) for i in range(count)) if c]

    def find(node, role, name, depth=0):
        if depth > 20:
            return None
        if node.get_role_name() == role and node.get_name() == name:
            return node
        for child in children(node):
            found = find(child, role, name, depth + 1)
            if found:
                return found
        return None

    def application():
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app.get_name() == "tolvane":
                return app
        return None

    # The accessibility bus and its registry start on a client's first call: they must be
    # up before the program looks for them, or a slow start can leave it unregistered.
    Atspi.get_desktop(0).get_child_count()
    log = open(os.path.join(os.environ["TOLVANE_HOME"], "program.log"), "wb")
    tolvane = subprocess.Popen([program, "--port", "A=" + device + ",9600"], stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        app = wait_for("the program on the bus", application)
        monitor = wait_for("Monitor A", lambda: find(app, "frame", "Monitor A"))
        grid = wait_for("the byte grid", lambda: find(monitor, "table", "Byte grid"))
        switch = wait_for("the C-Grid switch", lambda: find(monitor, "check box", "C-Grid"))
        # The fixed cells are the headers: two rows (Tns, Rcv) of 500 byte columns.
        table = Atspi.Table
        rows, columns = table.get_n_rows(grid), table.get_n_columns(grid)
        if (rows, columns) != (2, 500):
            fail("grid is %dx%d" % (rows, columns))
        header = table.get_row_header(grid, 1)
        if header is None or header.get_name() != "Rcv":
            fail("row 1 is not the Rcv row")

        # The grid shows received bytes only while switched on: operate it through the bus.
        if not switch.get_state_set().contains(Atspi.StateType.CHECKED):
            action = Atspi.Action
            names = [action.get_action_name(switch, i)
                     for i in range(action.get_n_actions(switch))]
            index = next((i for i, n in enumerate(names)
                          if n.lower() in ("toggle", "press", "click")), 0)
            action.do_action(switch, index)
            wait_for("C-Grid on",
                     lambda: switch.get_state_set().contains(Atspi.StateType.CHECKED))

        with open(peer, "wb", buffering=0) as out:
            out.write(b"Hi!")

        def rcv_row():
            cells = [table.get_accessible_at(grid, 1, c).get_name() for c in (0, 1, 2)]
            return cells if cells == ["H", "i", "!"] else None

        wait_for("H i ! in the Rcv row", rcv_row)

        text_view = find(monitor, "terminal", "Sent and received text")
        if text_view is None:
            fail("no text view on the bus")
        text = Atspi.Text
        wait_for("Hi! in the text view",
                 lambda: "Hi!" in text.get_text(text_view, 0,
                                                text.get_character_count(text_view)))
        print("read over AT-SPI: Rcv row H i !, text view Hi!")
        return 0
    finally:
        tolvane.terminate()
        tolvane.wait(timeout=20)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "--inner":
        sys.exit(inner(sys.argv[2], sys.argv[3], sys.argv[4]))
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(outer(sys.argv[1]))
