#!/usr/bin/python3
"""Reads the program's accessible tree from outside, as a screen reader does.

Run inside dbus-run-session (a bus with no services). Starts an Xvfb (with -noreset, so that
the accessibility bus address stays on its root window), the accessibility bus launcher, a
devstore and the program, once per language; on the sign-in page and on the home page it
walks the tree through AT-SPI (pyatspi) and fails for every control without a name, and for
names a person would miss (the icon buttons, a cover's title and author).

usage: accessible_tree.py --program bin/lumelo --store bin/devstore
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

# Roles a person acts on: each needs a name.
CONTROL_ROLES = {"push button", "check box", "toggle button", "page tab", "text", "entry", "list item",
                 "list", "password text", "radio button", "combo box", "slider", "spin button"}

EXPECTED = {
    "en": {"signin": ["Login by Mobile", "Login by Email", "Submit", "Minimize", "Close"],
           "home": ["Menu", "Settings", "Refresh", "Sort and filter the shelves", "Help", "Shop", "Quit", "Your books",
                    "The Quiet Harbour, by "]},
    "fa": {"signin": ["ورود با موبایل", "ورود با ایمیل", "بستن"],
           "home": ["منو", "تنظیمات", "تازه‌سازی", "مرتب‌سازی و پالایش قفسه‌ها", "راهنما", "خروج از برنامه", "کتاب‌های شما"]},
}


def wait_for(what, check, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise SystemExit("timed out waiting for " + what)


def start_xvfb():
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-noreset", "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read)
    return xvfb, ":" + number.decode().strip()


def start_store(store, data):
    proc = subprocess.Popen([store, "--demo", "--data", data, "--port", "0", "--code", "123456"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    for line in proc.stdout:
        if line.startswith("base: "):
            return proc, line.split(" ", 1)[1].strip()
    raise SystemExit("the store did not start")


def sign_in(base, data_home):
    """Signs the demo user in at the store and leaves the token where the program keeps it."""
    body = json.dumps({"username": "09120000000", "terms_accepted": "1", "send_code_via_sms": "1"}).encode()
    request = urllib.request.Request(base + "2/login", data=body, headers={"Content-Type": "application/json"})
    urllib.request.urlopen(request, timeout=10).read()
    query = urllib.parse.urlencode({"username": "09120000000", "activation_code": "123456", "device_id": "a11y"})
    answer = json.loads(urllib.request.urlopen(base + "2/login?" + query, timeout=10).read())
    folder = os.path.join(data_home, "Lumelo", "Lumelo")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "token"), "w") as f:
        f.write(answer["data"]["ticket"])
    os.chmod(os.path.join(folder, "token"), 0o600)


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def showing(node, pyatspi):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def described(node):
    """The node's place, by the names of its nearest named ancestors."""
    path = []
    parent = node.parent
    while parent is not None and len(path) < 3:
        if parent.name:
            path.append(parent.name)
        parent = parent.parent
    return " < ".join(path)


def read_tree(pyatspi, app_name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == app_name.lower():
            nodes = []
            for n in walk(app):
                # The tree changes while it is read (covers come and go): a node that went is
                # skipped; the page is read again until it holds what is expected.
                try:
                    nodes.append((n.getRoleName(), n.name or "", showing(n, pyatspi), described(n)))
                except Exception:
                    continue
            return nodes
    return None


def check_page(pyatspi, lang, page, program_name):
    expected = EXPECTED[lang][page]

    def ready():
        tree = read_tree(pyatspi, program_name)
        if not tree:
            return None
        names = [name for _, name, shown, _ in tree if shown]
        return tree if all(any(name.startswith(e) for name in names) for e in expected) else None

    try:
        tree = wait_for("the %s page (%s) in the accessible tree" % (page, lang), ready, 90)
    except SystemExit:
        tree = read_tree(pyatspi, program_name) or []
        desktop = pyatspi.Registry.getDesktop(0)
        print("applications:", [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)])
        print("seen:", json.dumps([(r, n) for r, n, s, _ in tree if s], ensure_ascii=False))
        raise
    nameless = ["%s in %s" % (role, where) for role, name, shown, where in tree
                if shown and role in CONTROL_ROLES and not name.strip()]
    controls = sum(1 for role, _, shown, _ in tree if shown and role in CONTROL_ROLES)
    print("%s %s: %d controls, %d without a name" % (lang, page, controls, len(nameless)))
    if nameless:
        print("  without a name:", nameless)
    return not nameless


def run(args, lang, page, pyatspi):
    home = tempfile.mkdtemp(prefix="lumelo-a11y-")
    procs = []
    try:
        store, base = start_store(args.store, os.path.join(home, "store"))
        procs.append(store)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
                   XDG_CACHE_HOME=home + "/cache", LUMELO_API_URL=base, LUMELO_TOKEN_STORE="file",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", LP_NUM_THREADS="2",
                   LC_ALL="fa_IR.UTF-8" if lang == "fa" else "en_US.UTF-8",
                   LANG="fa_IR.UTF-8" if lang == "fa" else "en_US.UTF-8", LANGUAGE=lang)
        if page == "home":
            sign_in(base, env["XDG_DATA_HOME"])
        program = subprocess.Popen([args.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(program)
        return check_page(pyatspi, lang, page, os.path.basename(args.program))
    finally:
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--store", required=True)
    args = parser.parse_args()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise SystemExit("run inside dbus-run-session")

    xvfb, display = start_xvfb()
    os.environ["DISPLAY"] = display
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # The launcher puts the bus address on the root window; Qt and pyatspi read it there.
        wait_for("the accessibility bus", lambda: b"AT_SPI_BUS" in subprocess.run(
            ["xprop", "-root", "AT_SPI_BUS"], capture_output=True).stdout and b"unix:" in subprocess.run(
            ["xprop", "-root", "AT_SPI_BUS"], capture_output=True).stdout, 20)
        import pyatspi
        ok = True
        for lang in ("en", "fa"):
            for page in ("signin", "home"):
                ok = run(args, lang, page, pyatspi) and ok
        return 0 if ok else 1
    finally:
        launcher.terminate()
        launcher.wait(10)
        xvfb.terminate()
        xvfb.wait(10)


if __name__ == "__main__":
    sys.exit(main())
