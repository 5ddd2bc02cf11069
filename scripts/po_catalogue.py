"""Reads GNU gettext .po files: the entries of one catalogue with their comments and flags.

Shared by scripts/po-tables (the tables the program is built with) and scripts/check-catalogue
(the checks of every catalogue against the texts the sources use)."""
import pathlib
import re

CONTEXT_SEPARATOR = "\x04"  # between a context and its text in a key, as gettext joins them

_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a", "b": "\b",
            "f": "\f", "v": "\v"}


def key_of(context, msgid):
    """The key of a text: its context and CONTEXT_SEPARATOR before it when it has one."""
    if context is None:
        return msgid
    return context + CONTEXT_SEPARATOR + msgid


class PoError(Exception):
    pass


class Entry:
    def __init__(self):
        self.context = None
        self.msgid = None
        self.msgstr = None
        self.flags = set()
        self.extracted = []   # "#." lines
        self.references = []  # "#:" lines
        self.line = 0
        self.obsolete = False

    def key(self):
        return key_of(self.context, self.msgid)

    def widths(self):
        """The widths a "#. width N" comment gives, or None."""
        for comment in self.extracted:
            match = re.fullmatch(r"\s*width\s+(\d+)\s*", comment)
            if match:
                return int(match.group(1))
        return None


def unquote(text, path, line):
    """The value of one quoted .po string, its C escapes taken."""
    text = text.strip()
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise PoError(f"{path}:{line}: a quoted string was expected")
    body = text[1:-1]
    out = []
    i = 0
    while i < len(body):
        ch = body[i]
        if ch == '"':
            raise PoError(f"{path}:{line}: an unescaped quote inside a string")
        if ch != "\\":
            out.append(ch)
            i += 1
            continue
        if i + 1 >= len(body):
            raise PoError(f"{path}:{line}: a string ends in a backslash")
        nxt = body[i + 1]
        if nxt in _ESCAPES:
            out.append(_ESCAPES[nxt])
            i += 2
        elif nxt in "01234567":
            match = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(chr(int(match.group(0), 8)))
            i += 1 + len(match.group(0))
        else:
            raise PoError(f"{path}:{line}: unknown escape \\{nxt}")
    return "".join(out)


def read_po(path):
    """The entries of a .po file in order (the header, msgid "", first when there is one)."""
    path = pathlib.Path(path)
    entries = []
    entry = Entry()
    field = None  # the keyword the continuation lines add to

    def finish():
        nonlocal entry, field
        if entry.msgid is not None:
            if entry.msgstr is None:
                raise PoError(f"{path}:{entry.line}: msgid without msgstr")
            entries.append(entry)
        elif entry.context is not None or entry.msgstr is not None:
            raise PoError(f"{path}:{entry.line}: an entry without msgid")
        entry = Entry()
        field = None

    text = path.read_text(encoding="utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    for number, raw in enumerate(text.split("\n"), start=1):
        line = raw.rstrip("\r")
        stripped = line.strip()
        if stripped == "":
            finish()
            continue
        if stripped.startswith("#~"):
            continue  # an obsolete entry is kept for translators only
        if stripped.startswith("#"):
            if field is not None and field != "comment":
                finish()
            field = "comment"
            if stripped.startswith("#."):
                entry.extracted.append(stripped[2:].strip())
            elif stripped.startswith("#:"):
                entry.references.extend(stripped[2:].split())
            elif stripped.startswith("#,"):
                entry.flags.update(f.strip() for f in stripped[2:].split(",") if f.strip())
            continue
        match = re.match(r"(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?)\s+(\".*)$", stripped)
        if match:
            keyword, value = match.group(1), unquote(match.group(2), path, number)
            if keyword == "msgctxt" or (keyword == "msgid" and field not in (None, "comment",
                                                                              "msgctxt")):
                if field not in (None, "comment"):
                    finish()
            if entry.line == 0:
                entry.line = number
            if keyword == "msgctxt":
                entry.context = value
            elif keyword == "msgid":
                entry.msgid = value
            elif keyword == "msgid_plural":
                raise PoError(f"{path}:{number}: plural forms are not used")
            else:
                if keyword != "msgstr":
                    raise PoError(f"{path}:{number}: plural forms are not used")
                entry.msgstr = value
            field = keyword
            continue
        if stripped.startswith('"'):
            if field in (None, "comment"):
                raise PoError(f"{path}:{number}: a string continues nothing")
            value = unquote(stripped, path, number)
            if field == "msgctxt":
                entry.context += value
            elif field == "msgid":
                entry.msgid += value
            else:
                entry.msgstr += value
            continue
        raise PoError(f"{path}:{number}: a line that is no part of a .po entry")
    finish()
    return entries


def header_fields(entries):
    """The header entry's fields ("Language", "X-Language-Name", ...)."""
    for entry in entries:
        if entry.msgid == "" and entry.context is None:
            fields = {}
            for line in entry.msgstr.split("\n"):
                if ":" in line:
                    name, value = line.split(":", 1)
                    fields[name.strip()] = value.strip()
            return fields
    return {}


def translations(entries):
    """The entries that give a translation: not the header, not fuzzy, not empty."""
    return [e for e in entries
            if e.msgid != "" and "fuzzy" not in e.flags and e.msgstr != ""]


def catalogues(po_dir):
    """(code, own name, entries) of every po/*.po, sorted by code."""
    result = []
    for path in sorted(pathlib.Path(po_dir).glob("*.po")):
        entries = read_po(path)
        fields = header_fields(entries)
        code = path.stem
        if fields.get("Language", code) != code:
            raise PoError(f"{path}: its header says Language: {fields.get('Language')}")
        name = fields.get("X-Language-Name", code)
        result.append((code, name, entries))
    return result
