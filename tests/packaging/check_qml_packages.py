#!/usr/bin/env python3
"""The list of QML modules and their Debian packages must match what app/qml imports.

Every module that a .qml or .js file of app/qml imports and the program does not bring itself
(its own module folders, the modules its C++ registers, its two plug-ins) must be in the list,
and every module of the list must still be imported. Exits 1 with one line per fault.

usage: check_qml_packages.py QML_DIR LIST
"""

import os
import re
import sys

IMPORT = re.compile(r"^\s*import\s+([A-Za-z_][\w.]*)\s+\d", re.M)
# Registered by the program's C++ or shipped with it.
OWN_PREFIXES = ("lumelo.", "orvane.", "com.blackgrain.")
OWN_NAMES = {"QLocale"}


def main():
    qml_dir, list_path = sys.argv[1], sys.argv[2]
    own = set()
    imported = {}
    for folder, _, files in os.walk(qml_dir):
        if "qmldir" in files:
            own.add(os.path.relpath(folder, qml_dir).replace(os.sep, "."))
        for name in files:
            if name.endswith((".qml", ".js")):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as source:
                    for module in IMPORT.findall(source.read()):
                        imported.setdefault(module, path)
    listed = {}
    faults = []
    with open(list_path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) < 2 or not all(w.startswith("qml-module-") for w in words[1:]):
                faults.append("%s:%d: not 'MODULE qml-module-...': %s" % (list_path, number, line.strip()))
                continue
            listed[words[0]] = words[1:]
    for module, path in sorted(imported.items()):
        if module in own or module in OWN_NAMES or module.startswith(OWN_PREFIXES):
            continue
        if module not in listed:
            faults.append("%s imports %s, which %s does not map to a package" % (path, module, list_path))
    for module in sorted(listed):
        if module not in imported:
            faults.append("%s maps %s, which app/qml no longer imports" % (list_path, module))
    for fault in faults:
        print(fault)
    if not faults:
        print("%d system QML modules, each with its package" % len(listed))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
