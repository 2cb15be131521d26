#!/usr/bin/env python3
"""The translation check finds each kind of fault, on a small QML file and its two .ts files."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_translations  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LUPDATE = os.environ.get("LUMELO_LUPDATE", "lupdate")


class CheckTranslations(unittest.TestCase):
    def test_every_fault_is_found_with_its_place(self):
        problems, stale = check_translations.check(
            LUPDATE, HERE, ["fixture"], ["fixture/sample_fa.ts", "fixture/sample_en.ts"])
        found = {(os.path.basename(ts), m.context, m.source, fault) for ts, m, fault in problems}
        self.assertEqual(found, {
            ("sample_fa.ts", "Sample", "Unfinished", "unfinished"),
            ("sample_fa.ts", "Sample", "Empty", "empty"),
            ("sample_fa.ts", "Sample", "Missing", "missing"),
            ("sample_fa.ts", "Sample", "Dropped %1", "placeholders none, the source has %1"),
            ("sample_fa.ts", "Sample", "Added", "placeholders %1, the source has none"),
            ("sample_fa.ts", "Sample", "Untranslated", "not in Persian script"),
            ("sample_fa.ts", "Other", "Elsewhere", "missing"),
            ("sample_fa.ts", "Sample", "Chapter 2", "Latin digits in Persian text"),
            ("sample_en.ts", "Sample", "فقط فارسی", "still in Persian script"),
        })
        for ts, message, _ in problems:
            self.assertEqual([os.path.basename(p) for p, _ in message.locations], ["Sample.qml"])
        self.assertEqual(stale["fixture/sample_fa.ts"],
                         [("Sample", "Gone", ""), ("Sample2", "Elsewhere", "")])
        self.assertEqual(stale["fixture/sample_en.ts"], [])

    def test_placeholders(self):
        cases = [("a %1 b %2", ["1", "2"]), ("%L1 and %1", ["1"]), ("%n file(s)", ["n"]),
                 ("100%", []), ("%12", ["12"]), ("FKQ%1LKP91", ["1"])]
        for text, wanted in cases:
            with self.subTest(text=text):
                self.assertEqual(check_translations.placeholders(text), wanted)


if __name__ == "__main__":
    unittest.main()
