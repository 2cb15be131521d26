#!/usr/bin/env python3
"""Finds text elements in the program's QML that could draw outside data as markup.

Qt's Text guesses whether its text is rich text, and rich text fetches the images it names:
a book's title or a store's name with an <img> in it would make the program contact any
host. So the kit's text components (QmlComponents) show plain text by default, and screens
use them. The rules:

1. Outside the kit, no Text, Label or TextEdit element (bare or qualified, such as
   Controls.Label or Controls.TextArea): screens use BodyText, SmallText, PlainTextItem,
   Icon and the other kit components.
2. Inside the kit, every such element sets its textFormat.
3. A textFormat other than plain text is set only by StyledBodyText, the kit's opt-in for
   the program's own texts.
4. A StyledBodyText shows a translated text (qsTr / qsTranslate), and every argument put
   into it goes through JsUtils.escapeMarkup.

Usage: check_plain_text.py QML_FOLDER [--self-test]
"""
import os
import re
import sys
import tempfile

KIT = "QmlComponents"
STYLED = "StyledBodyText"
TEXT_TYPES = ("Text", "Label", "TextEdit")
DECLARATION = re.compile(r"(?<![\w.])((?:[A-Z]\w*\.)?([A-Z]\w*))\s*\{")
PLAIN = {"Text.PlainText", "TextEdit.PlainText"}


def strip_comments(source):
    source = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), source, flags=re.S)
    return re.sub(r"//[^\n]*", lambda m: " " * len(m.group(0)), source)


def block_end(source, open_brace):
    depth = 0
    i = open_brace
    in_string = None
    while i < len(source):
        c = source[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == in_string:
                in_string = None
        elif c in "\"'`":
            in_string = c
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return len(source)


def own_lines(block):
    """The block's text at its own level: nested blocks blanked out."""
    out = []
    depth = 0
    for c in block:
        if c == "{":
            depth += 1
        if depth <= 1 or c == "\n":
            out.append(c)
        if c == "}":
            depth -= 1
    return "".join(out)


def line_of(source, index):
    return source.count("\n", 0, index) + 1


def check_file(path, relative):
    problems = []
    source = strip_comments(open(path, encoding="utf-8").read())
    in_kit = relative.split(os.sep)[0] == KIT
    name = os.path.splitext(os.path.basename(path))[0]
    controls_unqualified = re.search(r"^\s*import\s+QtQuick\.Controls\s+[\d.]+\s*$", source, re.M) is not None
    for match in DECLARATION.finditer(source):
        full, base = match.group(1), match.group(2)
        qualified = "." in full
        if base not in TEXT_TYPES and not (base == "TextArea" and (qualified or controls_unqualified)):
            continue
        if full.startswith(("Text.", "TextEdit.")):
            continue
        brace = match.end() - 1
        block = own_lines(source[brace:block_end(source, brace) + 1])
        where = "%s:%d" % (relative, line_of(source, match.start()))
        if not in_kit:
            problems.append("%s: %s outside the kit; use BodyText, SmallText or PlainTextItem" % (where, full))
        elif not re.search(r"(?<![\w.])textFormat\s*:", block):
            problems.append("%s: %s in the kit without a textFormat" % (where, full))
    for match in re.finditer(r"(?<![\w.])textFormat\s*:\s*([\w.]+)", source):
        if match.group(1) not in PLAIN and not (in_kit and name == STYLED):
            problems.append("%s:%d: textFormat %s; only %s may style its text"
                            % (relative, line_of(source, match.start()), match.group(1), STYLED))
    for match in re.finditer(r"(?<![\w.])%s\s*\{" % STYLED, source):
        brace = match.end() - 1
        block = own_lines(source[brace:block_end(source, brace) + 1])
        where = "%s:%d" % (relative, line_of(source, match.start()))
        text = re.search(r"(?<![\w.])text\s*:\s*(.*)", block)
        if not text or not re.match(r"(qsTr|qsTranslate)\(", text.group(1).strip()):
            problems.append("%s: %s shows no translated text of the program's own" % (where, STYLED))
            continue
        for arg in re.finditer(r"\.arg\(\s*([^\s(]*)", text.group(1)):
            if arg.group(1) != "JsUtils.escapeMarkup":
                problems.append("%s: an argument of %s is not escaped with JsUtils.escapeMarkup" % (where, STYLED))
    return problems


def check_folder(folder):
    problems = []
    for root, _dirs, files in os.walk(folder):
        for file_name in sorted(files):
            if file_name.endswith(".qml"):
                path = os.path.join(root, file_name)
                problems += check_file(path, os.path.relpath(path, folder))
    return problems


SAMPLES = {
    # file: (source, number of problems)
    "Screen.qml": ("import QtQuick 2.15\nItem {\n    Text { text: book.name }\n"
                   "    Controls.Label { text: 'a' }\n    BodyText { text: x; textFormat: Text.RichText }\n"
                   "    StyledBodyText { text: book.name }\n"
                   "    StyledBodyText { text: qsTr('<b>%1</b>').arg(book.name) }\n"
                   "    StyledBodyText { text: qsTr('<b>%1</b>').arg(JsUtils.escapeMarkup(book.name)) }\n"
                   "    // Text { in a comment }\n    PlainTextItem { text: Text.AlignLeft }\n}\n", 5),
    os.path.join(KIT, "Good.qml"): ("import QtQuick 2.15\nText {\n    textFormat: Text.PlainText\n"
                                   "    Item { Text { textFormat: Text.PlainText } }\n}\n", 0),
    os.path.join(KIT, "Bad.qml"): ("import QtQuick 2.15\nItem {\n    Text {\n        Item { textFormat: Text.PlainText }\n"
                                  "    }\n}\n", 1),
    os.path.join(KIT, STYLED + ".qml"): ("BodyText {\n    textFormat: Text.StyledText\n}\n", 0),
}


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, KIT))
        for relative, (source, _count) in SAMPLES.items():
            with open(os.path.join(folder, relative), "w", encoding="utf-8") as out:
                out.write(source)
        problems = check_folder(folder)
        for relative, (_source, count) in SAMPLES.items():
            found = [p for p in problems if p.startswith(relative + ":")]
            if len(found) != count:
                print("self-test: %s gives %d problems, not %d:\n  %s" % (relative, len(found), count, "\n  ".join(found)))
                return False
    return True


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if "--self-test" in sys.argv and not self_test():
        return 1
    problems = check_folder(sys.argv[1])
    for problem in problems:
        print(problem)
    print("plain text: %d problem(s) in %s" % (len(problems), sys.argv[1]))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
