#!/usr/bin/env python3
"""scripts/check-catalogue on small source trees: each case a few sources, a catalogue, and the
fault it must report (or none)."""
import pathlib
import subprocess
import sys
import tempfile

CHECKER = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "check-catalogue"

HEADER = '''msgid ""
msgstr ""
"Language: en\\n"
"X-Language-Name: English\\n"
"Content-Type: text/plain; charset=UTF-8\\n"

'''

CASES = [
    # (what, {path: text}, catalogue entries, a text the report must hold, or None: passes)
    ("a used text with its entry",
     {"src/cli/a.cpp": 'auto x = Tr("Fejl i filen");'},
     'msgid "Fejl i filen"\nmsgstr "Error in the file"\n', None),
    ("a used text without an entry",
     {"src/cli/a.cpp": 'auto x = Tr("Fejl i filen");'},
     "", "src/cli/a.cpp:1: 'Fejl i filen' has no entry in po/en.po"),
    ("an entry used nowhere",
     {"src/cli/a.cpp": "int x;"},
     'msgid "Gammel"\nmsgstr "Old"\n', "'Gammel' is used nowhere"),
    ("a text in a comment is not used",
     {"src/cli/a.cpp": '// Tr("Gammel")\n/* N_("Gammel") */ int x;'},
     'msgid "Gammel"\nmsgstr "Old"\n', "'Gammel' is used nowhere"),
    ("an entry written twice",
     {"src/cli/a.cpp": 'Tr("Ja");'},
     'msgid "Ja"\nmsgstr "Yes"\n\nmsgid "Ja"\nmsgstr "Yes"\n', "is written twice"),
    ("an empty translation",
     {"src/cli/a.cpp": 'Tr("Ja");'},
     'msgid "Ja"\nmsgstr ""\n', "'Ja' has no translation"),
    ("a fuzzy translation",
     {"src/cli/a.cpp": 'Tr("Ja");'},
     '#, fuzzy\nmsgid "Ja"\nmsgstr "Yes"\n', "'Ja' has no translation"),
    ("places that differ",
     {"src/cli/a.cpp": 'Fill(Tr("%1 af %2"), {a, b});'},
     'msgid "%1 af %2"\nmsgstr "%1 of"\n', "the places %N differ"),
    ("places in another order",
     {"src/cli/a.cpp": 'Fill(Tr("%1 af %2"), {a, b});'},
     'msgid "%1 af %2"\nmsgstr "%2 has %1"\n', None),
    ("a screen text wider than its Danish",
     {"src/workbench/shell/a.cpp": 'Cp(Tr("Afslut"));'},
     'msgid "Afslut"\nmsgstr "Finish up"\n', "line 1 is 9 wide, its field 6"),
    ("a screen text as wide as its Danish",
     {"src/workbench/shell/a.cpp": 'Cp(Tr("Afslut"));'},
     'msgid "Afslut"\nmsgstr "Finish"\n', None),
    ("a screen text within a wider field",
     {"src/workbench/shell/a.cpp": 'Cp(Tr("Afslut"));'},
     '#. width 10\nmsgid "Afslut"\nmsgstr "Finish up"\n', None),
    ("a command-line text may be wider",
     {"src/cli/a.cpp": 'Tr("Afslut");'},
     'msgid "Afslut"\nmsgstr "Finish up"\n', None),
    ("a core text with a width comment is held to it",
     {"src/core/a.cpp": 'N_("for stort");'},
     '#. width 5\nmsgid "for stort"\nmsgstr "too big"\n', "line 1 is 7 wide, its field 5"),
    ("a screen text with another number of lines",
     {"src/workbench/screen/a.cpp": 'Tr("a\\nb");'},
     'msgid ""\n"a\\n"\n"b"\nmsgstr "a"\n', "1 lines where the Danish has 2"),
    ("a screen text outside code page 865",
     {"src/workbench/screen/a.cpp": 'Tr("Fejl i filen");'},
     'msgid "Fejl i filen"\nmsgstr "Error \u2013 file"\n', "is not in code page 865"),
    ("joined literals and a context",
     {"src/cli/a.cpp": 'TrC("menu",\n    "Fil"\n    "er");'},
     'msgctxt "menu"\nmsgid "Filer"\nmsgstr "Files"\n', None),
    ("a context is a text of its own",
     {"src/cli/a.cpp": 'TrC("menu", "Filer");'},
     'msgid "Filer"\nmsgstr "Files"\n', "'Filer' has no entry"),
    ("a count's text and its singular",
     {"src/cli/a.cpp": 'Fill(TrN("%1 fejl", errors.size()), {n});'},
     'msgctxt "1"\nmsgid "%1 fejl"\nmsgstr "%1 error"\n\nmsgid "%1 fejl"\nmsgstr "%1 errors"\n',
     None),
    ("a count's text without its singular",
     {"src/cli/a.cpp": 'Fill(TrN("%1 fejl", errors.size()), {n});'},
     'msgid "%1 fejl"\nmsgstr "%1 errors"\n', "src/cli/a.cpp:1: '%1 fejl' has no entry"),
    ("a count's singular without its text",
     {"src/cli/a.cpp": 'Fill(TrN("%1 fejl", errors.size()), {n});'},
     'msgctxt "1"\nmsgid "%1 fejl"\nmsgstr "%1 error"\n', "src/cli/a.cpp:1: '%1 fejl' has no entry"),
    ("escapes in C++ and in the catalogue",
     {"src/cli/a.cpp": 'Tr("\\"%1\\"\\tfindes ikke\\n");'},
     'msgid "\\"%1\\"\\tfindes ikke\\n"\nmsgstr "\\"%1\\"\\tis missing\\n"\n', None),
    ("the page's scripts and HTML",
     {"web/a.js": "x = tr('Gem') + tr(\"Hent\");",
      "web/a.html": '<button data-tr="Slet" data-tr-title="Slet &amp; luk">Slet</button>'},
     'msgid "Gem"\nmsgstr "Save"\n\nmsgid "Hent"\nmsgstr "Load"\n\n'
     'msgid "Slet"\nmsgstr "Delete"\n\nmsgid "Slet & luk"\nmsgstr "Delete & close"\n', None),
    ("a page text without an entry",
     {"web/a.js": "x = tr('Gem');"}, "", "web/a.js:1: 'Gem' has no entry"),
]


# (what, sources, catalogue entries, whether to write the template first, the template's text
# put in its place afterwards or None, a text the report must hold or None)
TEMPLATE_CASES = [
    ("the template written for the texts is current",
     {"src/cli/a.cpp": 'Tr("Ja");'}, 'msgid "Ja"\nmsgstr "Yes"\n', True, None, None),
    ("a template that misses a text is a fault",
     {"src/cli/a.cpp": 'Tr("Ja"); Tr("Nej");'},
     'msgid "Ja"\nmsgstr "Yes"\n\nmsgid "Nej"\nmsgstr "No"\n', False,
     'msgid ""\nmsgstr ""\n\n#: src/cli/a.cpp\nmsgid "Ja"\nmsgstr ""\n', "po/kviro.pot is not"),
]


def run_case(files, entries, pot=None, write_pot=False):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for rel, text in files.items():
            path = root / rel
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        (root / "src").mkdir(exist_ok=True)
        (root / "web").mkdir(exist_ok=True)
        (root / "po").mkdir()
        (root / "po" / "en.po").write_text(HEADER + entries, encoding="utf-8")
        if write_pot:
            subprocess.run([sys.executable, str(CHECKER), "--source", str(root), "--write-pot"],
                           capture_output=True, check=True)
            template = (root / "po" / "kviro.pot").read_text(encoding="utf-8")
            if "#: src/cli/a.cpp\n" not in template:
                return 1, "the template names its files without lines:\n" + template
        if pot is not None:
            (root / "po" / "kviro.pot").write_text(pot, encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECKER), "--source", str(root)],
                              capture_output=True, text=True)
        return done.returncode, done.stderr


def main():
    failed = 0
    for what, files, entries, want in CASES:
        status, report = run_case(files, entries)
        if want is None and status != 0:
            print(f"FAIL {what}: expected no fault, got:\n{report}")
            failed += 1
        elif want is not None and (status == 0 or want not in report):
            print(f"FAIL {what}: expected a fault holding {want!r}, got status {status}:\n"
                  f"{report}")
            failed += 1
        else:
            print(f"ok   {what}")
    for what, files, entries, write_pot, pot, want in TEMPLATE_CASES:
        status, report = run_case(files, entries, pot, write_pot)
        if (want is None) != (status == 0) or (want is not None and want not in report):
            print(f"FAIL {what}: status {status}:\n{report}")
            failed += 1
        else:
            print(f"ok   {what}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
