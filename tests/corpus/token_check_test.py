#!/usr/bin/env python3
"""The token check of tools/corpus, on which the corpus test's guarantee rests: what it must
let pass (whitespace, line breaks, the case of words, the line ends and trailing blanks of
comments) and what it must report (any other change, the first one with its lines)."""

import importlib.machinery
import importlib.util
import sys
import unittest
from pathlib import Path

CORPUS = Path(__file__).resolve().parents[2] / "tools/corpus"
sys.dont_write_bytecode = True
loader = importlib.machinery.SourceFileLoader("corpus", str(CORPUS))
spec = importlib.util.spec_from_loader("corpus", loader)
corpus = importlib.util.module_from_spec(spec)
loader.exec_module(corpus)

KEPT = [
    ("indentation and line breaks", b"begin x:=1; y:=2 end.", b"begin\n  x := 1;\n  y := 2\nend."),
    ("case of words", b"BEGIN WriteLn(X) END.", b"begin writeln(x) end."),
    ("line ends and blanks at a comment's line ends", b"{ a  \r\n b }", b"{ a\n b }"),
    ("blanks after a // comment", b"x; // note  \n", b"x; // note\n"),
    ("a string of pieces kept together", b"s := 'a'#13#10'b'^M;", b"s :=\n  'a'#13#10'b'^M;"),
]

CHANGED = [
    ("two words joined", b"a b", b"ab"),
    ("a symbol split", b"x := 1", b"x : = 1"),
    ("generic closing and equals split", b"TG<T>=class", b"TG<T> = class"),
    ("text inside a string", b"s := 'Ab'", b"s := 'ab'"),
    ("text inside a comment", b"{ Ab }", b"{ ab }"),
    ("a string broken before a control character", b"s := 'a'#13;", b"s := 'a'\n  #13;"),
    ("a string broken before a caret character", b"s := 'a'^M;", b"s := 'a'\n  ^M;"),
    ("code moved into a // comment", b"// c\nx := 1;", b"// c x := 1;"),
    ("a hexadecimal digit's case", b"x := $ff;", b"x := $FF;"),
    ("a token lost at the end", b"x := 1;", b"x := 1"),
]


class TokenCheckTest(unittest.TestCase):
    def test_lets_pass_what_formatting_may_change(self):
        for name, before, after in KEPT:
            with self.subTest(name):
                self.assertIsNone(corpus.first_token_change(before, after))

    def test_reports_every_other_change(self):
        for name, before, after in CHANGED:
            with self.subTest(name):
                self.assertIsNotNone(corpus.first_token_change(before, after))

    def test_names_the_lines_of_the_first_change(self):
        in_line, _, out_line, _ = corpus.first_token_change(b"a;\nb;\nc d;", b"a;\n\nb;\n\ncd;")
        self.assertEqual((in_line, out_line), (3, 5))


if __name__ == "__main__":
    unittest.main()
