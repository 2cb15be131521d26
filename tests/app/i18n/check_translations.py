#!/usr/bin/env python3
"""Every translatable text of the sources must have a finished translation in each .ts file.

lupdate extracts the texts (qsTr, qsTranslate, tr, QT_TR_NOOP, ...) from the sources into a
temporary .ts file, exactly as a translator's update would; each extracted message is then looked
up by context, source and disambiguation in the committed files. A message fails when a file lacks
it, when its translation is empty, unfinished or obsolete, when the translation drops or adds a %N
placeholder, or when it is in the wrong script (a Persian file must show Persian with Persian
digits, an English file no Persian). Exits 1 with one line per fault, 0 when all is well.

usage: check_translations.py --lupdate LUPDATE --root DIR --sources app --ts app/i18n/x.ts ...
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field

# %1 .. %99, %L1 (localised number) and %n / %Ln of plural forms.
PLACEHOLDER = re.compile(r"%L?([1-9][0-9]?|n)")
ARABIC_LETTER = re.compile("[\u0620-\u064a\u066e-\u06d3\u06fa-\u06ff]")
LETTER = re.compile(r"[^\W\d_]")
# What may keep Latin digits in Persian text: placeholders and the tags that name a place in the
# code, such as "FKQ%1LKP91", "7812342AJR" or "[71847]".
LATIN_DIGITS_KEPT = re.compile(r"%L?[1-9][0-9]?|\b[A-Z0-9%]*[A-Z][A-Z0-9%]*\b|[\[(][0-9]+[\])]")

# Language names that the language chooser shows in their own language, whatever the interface.
OWN_NAMES = {"English", "فارسی"}


@dataclass
class Message:
    context: str
    source: str
    comment: str
    numerus: bool
    translations: list = field(default_factory=list)
    kind: str = ""  # the translation's type attribute: "", "unfinished", "obsolete", "vanished"
    locations: list = field(default_factory=list)

    @property
    def key(self):
        return (self.context, self.source, self.comment)


def read_ts(path):
    """Returns the file's language and its messages by key."""
    root = ET.parse(path).getroot()
    messages = {}
    base = os.path.dirname(os.path.abspath(path))
    for context in root.iter("context"):
        name = context.findtext("name", "")
        for node in context.iter("message"):
            translation = node.find("translation")
            if translation is None:
                texts, kind = [], "unfinished"
            else:
                forms = translation.findall("numerusform")
                texts = [f.text or "" for f in forms] if forms else [translation.text or ""]
                kind = translation.get("type", "")
            locations = [(os.path.normpath(os.path.join(base, loc.get("filename", ""))), loc.get("line", ""))
                         for loc in node.findall("location")]
            message = Message(name, node.findtext("source", ""), node.findtext("comment", ""),
                              node.get("numerus") == "yes", texts, kind, locations)
            messages[message.key] = message
    return root.get("language", ""), messages


def extract(lupdate, root, sources):
    """Runs lupdate over the sources into a temporary file and returns its messages."""
    with tempfile.TemporaryDirectory(prefix="lumelo-lupdate-") as tmp:
        ts = os.path.join(tmp, "extracted.ts")
        run = subprocess.run([lupdate, "-silent", "-locations", "absolute", *sources, "-ts", ts],
                             cwd=root, capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(ts):
            raise RuntimeError("lupdate failed (%d):\n%s%s" % (run.returncode, run.stdout, run.stderr))
        if run.stderr.strip():
            print("lupdate says:\n" + run.stderr.strip())
        return read_ts(ts)[1]


def placeholders(text):
    return sorted(set(m.group(1) for m in PLACEHOLDER.finditer(text)))


def script_fault(language, source, text):
    if source in OWN_NAMES:
        return None
    if language.startswith("fa"):
        if LETTER.search(source) and not ARABIC_LETTER.search(text):
            return "not in Persian script"
        if re.search("[0-9]", LATIN_DIGITS_KEPT.sub("", text)):
            return "Latin digits in Persian text"
    elif ARABIC_LETTER.search(text):
        return "still in Persian script"
    return None


def faults_of(message, committed, language):
    """The faults of one extracted message against one committed file, as short texts."""
    entry = committed.get(message.key)
    if entry is None or entry.kind in ("obsolete", "vanished"):
        return ["missing"]
    if entry.kind == "unfinished":
        return ["unfinished"]
    texts = [t for t in entry.translations if t.strip()]
    if not texts:
        return ["empty"]
    faults = []
    wanted = placeholders(message.source)
    for text in texts:
        got = placeholders(text)
        if got != wanted:
            faults.append("placeholders %s, the source has %s" % (
                " ".join("%" + p for p in got) or "none", " ".join("%" + p for p in wanted) or "none"))
        fault = script_fault(language, message.source, text)
        if fault:
            faults.append(fault)
    return sorted(set(faults))


def check(lupdate, root, sources, ts_files):
    """Returns [(ts file, message, fault)] for every fault, and the stale messages per file."""
    extracted = extract(lupdate, root, sources)
    problems, stale = [], {}
    for ts in ts_files:
        language, committed = read_ts(os.path.join(root, ts))
        for key in sorted(extracted):
            for fault in faults_of(extracted[key], committed, language):
                problems.append((ts, extracted[key], fault))
        stale[ts] = sorted(k for k, m in committed.items()
                           if k not in extracted and m.kind not in ("obsolete", "vanished"))
    return problems, stale


def where(message, root):
    if not message.locations:
        return "?"
    path, line = message.locations[0]
    return "%s:%s" % (os.path.relpath(path, root), line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--root", required=True, help="the source tree the paths are relative to")
    parser.add_argument("--sources", nargs="+", required=True)
    parser.add_argument("--ts", nargs="+", required=True)
    args = parser.parse_args()

    problems, stale = check(args.lupdate, args.root, args.sources, args.ts)
    for ts, keys in stale.items():
        for context, source, _ in keys:
            print("note: %s holds a text no source uses: [%s] %r" % (ts, context, source))
    if not problems:
        print("every text has its translations in %s" % ", ".join(args.ts))
        return 0
    print("%d translation faults:" % len(problems))
    for ts, message, fault in sorted(problems, key=lambda p: (p[0], where(p[1], args.root), p[1].key)):
        print("  %s: %s [%s] %r: %s" % (os.path.basename(ts), where(message, args.root),
                                        message.context, message.source, fault))
    print("To add the missing texts, run in the source tree:\n  lupdate -locations none %s -ts %s\n"
          "then translate them (and drop type=\"unfinished\")." % (" ".join(args.sources), " ".join(args.ts)))
    return 1


if __name__ == "__main__":
    sys.exit(main())
