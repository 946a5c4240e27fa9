#!/usr/bin/env python3
"""The converter's menus from the keyboard, with the keys coming from a real
X server (Xvfb) through the X test extension (xdotool):

- Alt+F opens the File menu, and its letter Q chooses Quit: the program ends;
- Alt+H, then A, opens the About box; Return closes it; Ctrl+Q quits.

Were the Alt key not taken by the menu bar, the letters would go to the focused
code field and the program would go on running.

    x11_keyboard_test.py TARNWICK

Exit status 0 when all cases pass, 1 otherwise, 77 (skipped) without Xvfb or
xdotool.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

passed = 0
failed = 0


def check(name, ok, why=""):
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL %s%s" % (name, ": " + why if why else ""))


class Display:
    """An Xvfb server on a display number it picks itself."""

    def __init__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            number = f.readline().strip()
        if not number:
            self.server.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode()

    def close(self):
        self.server.terminate()
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


def xdotool(display, *args, timeout=20):
    env = dict(os.environ, DISPLAY=display.name)
    return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, timeout=timeout, text=True)


def visible_windows(display, pid):
    r = xdotool(display, "search", "--onlyvisible", "--pid", str(pid))
    return set(r.stdout.split())


def wait_until(test, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.1)
    return test()


def start(tarnwick, display, work):
    """The converter in its window, with the keyboard focus on that window;
    gives the process and the window."""
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=display.name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([tarnwick], cwd=work, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    r = xdotool(display, "search", "--sync", "--onlyvisible", "--pid", str(proc.pid))
    windows = r.stdout.split()
    if not windows:
        proc.kill()
        raise RuntimeError("no window appeared: " + proc.communicate()[1].decode(errors="replace"))
    window = windows[0]
    xdotool(display, "windowfocus", "--sync", window)
    time.sleep(0.5)  # the window layer takes the focus in
    return proc, window


def ended(proc, seconds=10):
    try:
        proc.wait(seconds)
        return True
    except subprocess.TimeoutExpired:
        return False


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def alt_f_quits(tarnwick, display, work):
    proc, _ = start(tarnwick, display, work)
    try:
        xdotool(display, "key", "alt+f")
        time.sleep(0.5)
        xdotool(display, "key", "q")
        check("Alt+F then Q ends the program", ended(proc), "still running")
        check("Alt+F then Q exits with status 0", proc.returncode == 0, "status %r" % proc.returncode)
    finally:
        stop(proc)


def alt_h_about_then_ctrl_q(tarnwick, display, work):
    proc, window = start(tarnwick, display, work)
    try:
        before = visible_windows(display, proc.pid)
        xdotool(display, "key", "alt+h")
        time.sleep(0.5)
        xdotool(display, "key", "a")
        boxes = []
        appeared = wait_until(lambda: boxes.extend(visible_windows(display, proc.pid) - before) or boxes)
        check("Alt+H then A opens a box", appeared, "no new window")
        if appeared:
            title = xdotool(display, "getwindowname", boxes[0]).stdout.strip()
            check("the box is the program's", title.lower() == "tarnwick", repr(title))
            xdotool(display, "windowfocus", "--sync", boxes[0])
            xdotool(display, "key", "Return")
            check("Return closes the box",
                  wait_until(lambda: not (visible_windows(display, proc.pid) - before)), "the box stays")
        check("the program runs on", proc.poll() is None, "it ended")
        xdotool(display, "windowfocus", "--sync", window)
        time.sleep(0.3)
        xdotool(display, "key", "ctrl+q")
        check("Ctrl+Q ends the program", ended(proc), "still running")
    finally:
        stop(proc)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tarnwick = os.path.abspath(sys.argv[1])
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("SKIP: needs Xvfb and xdotool")
        return 77
    display = Display()
    work = tempfile.mkdtemp(prefix="tarnwick-x11-")
    try:
        alt_f_quits(tarnwick, display, work)
        alt_h_about_then_ctrl_q(tarnwick, display, work)
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
