#!/usr/bin/python3
"""Writes murvex's lexer tables from Pygments' lexer classes.

Usage: gen_lexers.py OUTDIR SHARDS PYGMENTS_VERSION

Refuses any Pygments release but PYGMENTS_VERSION. Writes OUTDIR/lexers_N.cpp (N from 0 to SHARDS - 1, so that the tables
compile in parallel), OUTDIR/shipped.cpp (the registration order) and
OUTDIR/left_out.txt (every Pygments lexer that is not shipped, and why).
Files are rewritten only when their contents change.

A lexer is shipped when its class is a RegexLexer whose rules use only
token types, bygroups (of token types and using) and using, or one whose
Python code has a counterpart of our own (syntax/lexers/: the JSON tokeniser,
delegating lexers, name retyping from word sets). Every pattern is
translated from Python's re syntax to PCRE2's and test-compiled with the
system's libpcre2-8 before it is written; a lexer with a pattern that does
not compile is left out.
"""

import ctypes
import ctypes.util
import importlib
import os
import re
import sys
import unicodedata

import pygments
from pygments import lexer as plexer
from pygments.lexers import _mapping
from pygments.token import _TokenType, Token
from pygments.lexers.data import JsonLexer
from pygments.lexers.php import PhpLexer

import context_callbacks
import consoles
import extra_names
import fast_schema
import guess_order
import hand_written
import inform7
import more_callbacks
import last_lexers
import our_lexers
import pygments_version
import retype_words
import word_retypes

try:
    import re._parser as sre_parse  # Python 3.11 and later
except ImportError:
    import sre_parse

# Option bits of RuleDef.options (syntax/engine/runtime.h).
RULE_CASELESS, RULE_MULTILINE, RULE_DOTALL, RULE_EXTENDED = 1, 2, 4, 8

# PCRE2 compile options, as the engine uses them (syntax/engine/runtime.cpp).
PCRE2_CASELESS = 0x00000008
PCRE2_DOTALL = 0x00000020
PCRE2_EXTENDED = 0x00000080
PCRE2_MULTILINE = 0x00000400
PCRE2_UCP = 0x00020000
PCRE2_UTF = 0x00080000
PCRE2_ANCHORED = 0x80000000
PCRE2_INFO_MAXLOOKBEHIND = 15
MAX_LOOKBEHIND = 255  # kMaxLookBehind in syntax/engine/runtime.h

TOKEN_TYPES = {}  # filled from syntax/token.h


class Unsupported(Exception):
    pass


def load_token_types(token_h):
    """The enumerators of TokenType and their values, from token.h."""
    text = open(token_h, encoding='utf-8').read()
    body = text[text.index('enum class TokenType'):]
    body = body[body.index('{') + 1:body.index('};')]
    value = -1
    for line in body.splitlines():
        line = line.split('//')[0].strip().rstrip(',')
        if not line:
            continue
        if '=' in line:
            name, v = [x.strip() for x in line.split('=')]
            value = int(v)
        else:
            name = line
            value += 1
        TOKEN_TYPES[name] = value


def token_value(ttype):
    """The TokenType value for a Pygments token type: its own name joined,
    or its nearest ancestor's inside our taxonomy."""
    parts = list(ttype)
    while parts:
        name = ''.join(parts)
        if name in TOKEN_TYPES:
            return TOKEN_TYPES[name]
        parts.pop()
    return TOKEN_TYPES['None']


# --- Python re to PCRE2 ---------------------------------------------------

def translate(pattern, verbose):
    """PCRE2 syntax for a Python re pattern."""
    out = []
    i, n = 0, len(pattern)
    in_class = False
    p = pattern
    if p.startswith('(?') and not verbose:
        m = re.match(r'\(\?([aiLmsux]+)\)', p)
        if m and 'x' in m.group(1):
            verbose = True
    while i < n:
        c = p[i]
        if c == '\\':
            if i + 1 >= n:
                raise Unsupported('trailing backslash')
            d = p[i + 1]
            if d == 'Z' and not in_class:
                out.append(r'\z')
                i += 2
            elif d == 'u':
                out.append('\\x{%s}' % p[i + 2:i + 6])
                i += 6
            elif d == 'U':
                out.append('\\x{%x}' % int(p[i + 2:i + 10], 16))
                i += 10
            elif d == 'N':
                end = p.index('}', i)
                out.append('\\x{%x}' % ord(unicodedata.lookup(p[i + 3:end])))
                i = end + 1
            elif d == 'x':
                out.append('\\x{%s}' % p[i + 2:i + 4])
                i += 4
            elif d == 'v':
                out.append('\\x{0b}')
                i += 2
            elif d == '0':
                j = i + 2
                while j < n and j < i + 4 and p[j] in '01234567':
                    j += 1
                out.append('\\x{%x}' % int(p[i + 1:j], 8))
                i = j
            elif in_class and d in '1234567':
                j = i + 1
                while j < n and j < i + 4 and p[j] in '01234567':
                    j += 1
                out.append('\\x{%x}' % int(p[i + 1:j], 8))
                i = j
            else:
                out.append(p[i:i + 2])
                i += 2
            continue
        if in_class:
            if c == ']':
                in_class = False
                out.append(c)
            elif c == '[':
                out.append('\\[')  # PCRE2 would read "[:" as a POSIX class
            else:
                out.append(c)
            i += 1
            continue
        if c == '[':
            in_class = True
            out.append('[')
            i += 1
            if i < n and p[i] == '^':
                out.append('^')
                i += 1
            if i < n and p[i] == ']':
                out.append('\\]')
                i += 1
            continue
        if c == '{':
            m = re.match(r'\{(\d*),(\d*)\}', p[i:])
            if m and m.group(1) == '' and m.group(2) != '':
                out.append('{0,%s}' % m.group(2))
                i += m.end()
                continue
            out.append(c)
            i += 1
            continue
        if c == '#' and verbose:
            j = p.find('\n', i)
            j = n if j < 0 else j
            out.append(p[i:j])
            i = j
            continue
        if c == '(' and p.startswith('(?', i):
            m = re.match(r'\(\?([aiLmsux]*)(?:-([imsx]+))?([:)])', p[i:])
            if m and (m.group(1) or m.group(2)):
                on = m.group(1).replace('u', '').replace('a', '').replace('L', '')
                if 'a' in m.group(1) or 'L' in m.group(1):
                    raise Unsupported('ASCII or locale flag')
                off = m.group(2) or ''
                flags = on + ('-' + off if off else '')
                if m.group(3) == ')':
                    if flags:
                        out.append('(?%s)' % flags)
                else:
                    out.append('(?%s:' % flags)
                i += m.end()
                continue
        out.append(c)
        i += 1
    return ''.join(out)


class Pcre2:
    """Test compiles through the system's libpcre2-8."""

    def __init__(self):
        path = ctypes.util.find_library('pcre2-8') or 'libpcre2-8.so.0'
        lib = ctypes.CDLL(path)
        self.compile = lib.pcre2_compile_8
        self.compile.restype = ctypes.c_void_p
        self.compile.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint32,
                                 ctypes.POINTER(ctypes.c_int),
                                 ctypes.POINTER(ctypes.c_size_t), ctypes.c_void_p]
        self.free = lib.pcre2_code_free_8
        self.free.argtypes = [ctypes.c_void_p]
        self.info = lib.pcre2_pattern_info_8
        self.info.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p]
        self.message = lib.pcre2_get_error_message_8
        self.message.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t]
        self.match = lib.pcre2_match_8
        self.match.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_size_t,
                               ctypes.c_uint32, ctypes.c_void_p, ctypes.c_void_p]
        self.md_create = lib.pcre2_match_data_create_8
        self.md_create.restype = ctypes.c_void_p
        self.md_create.argtypes = [ctypes.c_uint32, ctypes.c_void_p]
        self.md_free = lib.pcre2_match_data_free_8
        self.md_free.argtypes = [ctypes.c_void_p]
        self.ovector = lib.pcre2_get_ovector_pointer_8
        self.ovector.restype = ctypes.POINTER(ctypes.c_size_t)
        self.ovector.argtypes = [ctypes.c_void_p]

    def match_spans(self, pattern_bytes, options, subjects):
        """The anchored match of the pattern (compiled as the engine compiles
        it) at the start of each subject: the (start, end) pairs of the match
        and its groups, or None."""
        err = ctypes.c_int()
        off = ctypes.c_size_t()
        opts = options | PCRE2_UTF | PCRE2_UCP | PCRE2_ANCHORED
        code = self.compile(pattern_bytes, len(pattern_bytes), opts, ctypes.byref(err),
                            ctypes.byref(off), None)
        md = self.md_create(64, None)
        out = []
        for subject in subjects:
            rc = self.match(code, subject, len(subject), 0, 0, md, None)
            ov = self.ovector(md)
            out.append(tuple((ov[2 * i], ov[2 * i + 1]) for i in range(rc)) if rc > 0 else None)
        self.md_free(md)
        self.free(code)
        return out

    def match_lengths(self, pattern_bytes, options, subjects):
        """The length of the anchored match at the start of each subject, or -1."""
        return [m[0][1] if m else -1
                for m in self.match_spans(pattern_bytes, options, subjects)]

    def check(self, pattern_bytes, options):
        err = ctypes.c_int()
        off = ctypes.c_size_t()
        opts = options | PCRE2_UTF | PCRE2_UCP
        code = self.compile(pattern_bytes, len(pattern_bytes), opts, ctypes.byref(err),
                            ctypes.byref(off), None)
        if not code:
            buf = ctypes.create_string_buffer(256)
            self.message(err.value, buf, 256)
            raise Unsupported('pattern does not compile in PCRE2: %s' %
                              buf.value.decode())
        lb = ctypes.c_uint32()
        self.info(code, PCRE2_INFO_MAXLOOKBEHIND, ctypes.byref(lb))
        self.free(code)
        if lb.value > MAX_LOOKBEHIND:
            raise Unsupported('look-behind of %d characters' % lb.value)


def pcre_options(rule_options):
    o = 0
    if rule_options & RULE_CASELESS:
        o |= PCRE2_CASELESS
    if rule_options & RULE_MULTILINE:
        o |= PCRE2_MULTILINE
    if rule_options & RULE_DOTALL:
        o |= PCRE2_DOTALL
    if rule_options & RULE_EXTENDED:
        o |= PCRE2_EXTENDED
    return o


def rule_options(flags):
    o = 0
    if flags & re.IGNORECASE:
        o |= RULE_CASELESS
    if flags & re.MULTILINE:
        o |= RULE_MULTILINE
    if flags & re.DOTALL:
        o |= RULE_DOTALL
    if flags & re.VERBOSE:
        o |= RULE_EXTENDED
    return o


# --- Lexer classes ----------------------------------------------------------

def lexer_classes():
    """(class name, class) in Pygments' registration order, then ours."""
    for key, entry in _mapping.LEXERS.items():
        module = importlib.import_module(entry[0])
        yield key, getattr(module, key)
    for cls in our_lexers.LEXERS:
        yield cls.__name__, cls


def overrides(cls, name):
    """The class below the Pygments base classes that defines name, or None."""
    bases = (plexer.RegexLexer, plexer.ExtendedRegexLexer, plexer.Lexer,
             plexer.DelegatingLexer, object)
    for k in cls.__mro__:
        if k in bases:
            return None
        if name in k.__dict__:
            return k
    return None


def closure(fn):
    return dict(zip(fn.__code__.co_freevars, (c.cell_contents for c in fn.__closure__ or ())))


def retype_kind(cls):
    """How the lexer's own get_tokens_unprocessed retypes names, or None."""
    owner = overrides(cls, 'get_tokens_unprocessed')
    if owner is None:
        return 'table', []
    qual = owner.__name__
    inst = cls()
    kt = token_value(Token.Keyword.Type)
    if qual == 'YamlLexer':
        return 'yaml', []
    if qual == 'CFamilyLexer':
        words = set(inst.stdlib_types) | set(inst.c99_types) | set(inst.c11_atomic_types) | \
            set(inst.linux_types)
        return 'retype', [(token_value(Token.Name), kt, words)]
    if qual == 'LuaLexer':
        return 'lua', [(token_value(Token.Name), token_value(Token.Name.Builtin),
                        set(inst._functions))]
    if qual == 'PhpLexer':
        if inst.startinline:
            raise Unsupported('starts inline')
        return 'retype', [(token_value(Token.Name.Other), token_value(Token.Name.Builtin),
                           set(inst._functions))]
    # The Lisp, Vim, Elixir, Dylan, Lasso and Shen lexers' retyping.
    if qual == 'ShenLexer':
        return 'shen', retype_words.shen_rows(cls, token_value)
    retypes = retype_words.rows(cls, token_value)
    if retypes is not None:
        return 'retype', retypes
    if qual in consoles.KEEP_TEXT_OVERRIDES:
        return 'table', []
    if qual in more_callbacks.OWN_RESETS:
        return 'table', []
    if qual in inform7.OWN_STACKS:
        return 'table', []
    # Lexers that retype the tokens of a base lexer, read from their Python
    # code (word_retypes.py).
    return word_retypes.retype_kind(cls, owner, base_retype_kind, token_value, Unsupported)


def base_retype_kind(base):
    """retype_kind of a base lexer that another's Python code wraps."""
    if base is JsonLexer:
        return 'json', []
    return retype_kind(base)


# Callbacks whose Python code we carry as our own (syntax/lexers/callbacks.cpp).
CALLBACKS = {
    'YamlLexer.something.<locals>.callback': 'YamlSomething',
    'YamlLexer.reset_indent.<locals>.callback': 'YamlResetIndent',
    'YamlLexer.save_indent.<locals>.callback': 'YamlSaveIndent',
    'YamlLexer.set_indent.<locals>.callback': 'YamlSetIndent',
    'YamlLexer.set_block_scalar_indent.<locals>.callback': 'YamlSetBlockScalarIndent',
    'YamlLexer.parse_block_scalar_empty_line.<locals>.callback': 'YamlBlockScalarEmptyLine',
    'YamlLexer.parse_block_scalar_indent.<locals>.callback': 'YamlBlockScalarIndent',
    'YamlLexer.parse_plain_scalar_indent.<locals>.callback': 'YamlPlainScalarIndent',
    'RubyLexer.heredoc_callback': 'RubyHeredoc',
    'MarkdownLexer._handle_codeblock': 'MarkdownCodeBlock',
    'RstLexer._handle_sourcecode': 'RstSourceCode',
    # The Lisp family's
    'SchemeLexer.decimal_cb': 'SchemeDecimal',
    # console sessions and PostgreSQL
    **consoles.CALLBACKS,
    # C-family and name-retyping lexers.
    'SnowballLexer._stringescapes': 'SnowballStringEscapes',
    'SnowballLexer._string.<locals>.callback': 'SnowballString',
    # (Mail, HTTP, fixed-form Fortran and REBOL have theirs in
    # more_callbacks.py, Slash its in last_lexers.py.)
}

# Ruby's callbacks that lex the inside of %r and %Q strings from a state of
# its own: the same as bygroups with using(this, state=[...]).
INTERPOLATING_CALLBACKS = {
    'RubyLexer.gen_rubystrings_rules.<locals>.intp_regex_callback':
        (Token.Literal.String.Regex, 'interpolated-regex'),
    'RubyLexer.gen_rubystrings_rules.<locals>.intp_string_callback':
        (Token.Literal.String.Other, 'interpolated-string'),
}

# Lexers that the tables cannot carry but that we have lexers of our own
# for (syntax/lexers/), by class: (lexer kind, class of the lexer it hands
# text to).
OWN_LEXERS = {
    'MakefileLexer': ('makefile', 'BaseMakefileLexer'),
}

# Registered first, so that they win the file-name patterns they share with
# lexers of the same priority (*.html, *.xml, *.sql, *.pl, *.m, *.inc, *.v).
PREFERRED = ['XmlLexer', 'HtmlLexer', 'SqlLexer', 'PerlLexer', 'MatlabLexer', 'PhpLexer',
             'VerilogLexer']


class LexerTables:
    def __init__(self, key, cls):
        self.key = key
        self.cls = cls
        self.name = cls.name
        self.filenames = list(cls.filenames)
        self.alias_filenames = list(cls.alias_filenames)
        # Pygments' priorities are fractions (0.1, 0.05); ours are integers
        # with 0 counted as 1, so they are scaled by 100: the plain-text
        # lexer's 0.01 ties with the default, so that a lexer registered
        # before it wins a name that both match (CMakeLists.txt).
        self.priority = int(round(float(cls.priority) * 100))
        self.aliases = list(cls.aliases)
        self.extended = issubclass(cls, plexer.ExtendedRegexLexer)
        self.kind = 'table'
        self.states = []     # (name, [rule indexes])
        self.rules = []      # (pattern, options, action, ops_first, ops_count, fast_rule)
        self.actions = []    # (kind, token, lexer_ref, first, count)
        self.ops = []        # ints, or ('state', lexer_ref, name) resolved later
        self.retypes = []
        self.uses = set()    # class keys of the lexers it hands text to
        self.root = 0
        self.start = None    # the state it starts in, if not root
        self.delegate = None

    def add_action(self, a):
        self.actions.append(a)
        return len(self.actions) - 1


# What may stand before the words of a word rule that the engine matches
# itself, by their FastKind (syntax/engine/lexer_def.h): 1 kWords, 2
# kWordsNotAfterDot, 3 kWordsAfterBoundary.
WORD_PREFIXES = ((r'(?<!\.)', 2), (r'\b', 3), ('', 1))
# The words it takes: ASCII word characters and spaces.
WORD_TEXT = re.compile(r'[A-Za-z0-9_ ]+\Z')
MAX_WORDS = 5000


def finite_language(node):
    """The strings that a parsed pattern of literals, classes of literals,
    groups, alternations and greedy ? matches, in the order in which a
    backtracking matcher tries them; None for anything else or too many."""
    out = ['']
    for op, av in node:
        name = str(op)
        if name == 'LITERAL':
            alts = [chr(av)]
        elif name == 'IN':
            if not all(str(o) == 'LITERAL' for o, _ in av):
                return None
            alts = [chr(c) for _, c in av]
        elif name == 'SUBPATTERN':
            _, add, dele, sub = av
            if add or dele:
                return None
            alts = finite_language(sub)
        elif name == 'BRANCH':
            alts = []
            for sub in av[1]:
                lang = finite_language(sub)
                if lang is None:
                    return None
                alts.extend(lang)
        elif name == 'MAX_REPEAT' and av[0] == 0 and av[1] == 1:
            lang = finite_language(av[2])
            if lang is None:
                return None
            alts = lang + ['']
        else:
            return None
        if alts is None:
            return None
        out = [a + b for a in out for b in alts]
        if len(out) > MAX_WORDS:
            return None
    return out


def word_rule(pattern, flags):
    """(kind, words) when pattern is one of WORD_PREFIXES, a group 1 (with
    no groups inside) that matches one of a list of words, and \\b, as
    Pygments' words() writes them: the words in the order a backtracking
    matcher tries them, each once, lowercased when the rule is caseless.
    Else None."""
    if not pattern.endswith(r'\b') or flags & re.VERBOSE:
        return None
    for prefix, kind in WORD_PREFIXES:
        if not pattern.startswith(prefix):
            continue
        tree = parsed(pattern[len(prefix):-2], 0)
        if tree is None or len(tree) != 1 or str(tree[0][0]) != 'SUBPATTERN' or tree[0][1][0] != 1 or \
                capture_count(tree[0][1][3]):
            continue
        words = finite_language(tree[0][1][3])
        if not words or not all(WORD_TEXT.match(w) for w in words):
            continue
        # A word boundary before the word needs a word character to start it.
        if kind == 3 and not all(w[0] != ' ' for w in words):
            continue
        if flags & re.IGNORECASE:
            words = [w.lower() for w in words]
        return kind, list(dict.fromkeys(words))
    return None


def parsed(pattern, flags, refused=re.VERBOSE):
    """The parsed pattern as a list of nodes; None when flags has one of
    refused or the pattern does not parse."""
    if flags & refused:
        return None
    try:
        return list(sre_parse.parse(pattern, 0))
    except Exception:
        return None


def ascii_map(chars):
    """The 128-bit map (16 bytes) of a set of ASCII character codes."""
    return bytes(sum(1 << j for j in range(8) if 8 * i + j in chars) for i in range(16))


SINGLE_CHARACTER = ('LITERAL', 'NOT_LITERAL', 'IN', 'ANY', 'CATEGORY')


def run_rule(pattern, flags, pcre_pattern, options, pcre):
    """The two ASCII maps of FastKind::kRun (syntax/engine/lexer_def.h), 32 bytes,
    when the pattern is one character of a class, then none, any number of
    another, or a repeat of the first with +; else None. The maps are PCRE2's
    answers for every ASCII character, so that they mean what the pattern
    means to the engine."""
    tree = parsed(pattern, flags)
    if tree is None:
        return None
    if len(tree) == 1 and str(tree[0][0]) == 'MAX_REPEAT' and tree[0][1][0] == 1 and \
            tree[0][1][1] == sre_parse.MAXREPEAT:
        tree = list(tree[0][1][2]) + [(tree[0][0], (0,) + tuple(tree[0][1][1:]))]
    if not tree or str(tree[0][0]) not in SINGLE_CHARACTER or len(tree) > 2:
        return None
    if len(tree) == 2:
        op, av = tree[1]
        if str(op) != 'MAX_REPEAT' or av[0] != 0 or av[1] != sre_parse.MAXREPEAT or \
                len(av[2]) != 1 or str(av[2][0][0]) not in SINGLE_CHARACTER:
            return None
    chars = [bytes([b]) for b in range(128)]
    first = {b for b, n in enumerate(pcre.match_lengths(pcre_pattern, options, chars)) if n == 1}
    rest = set()
    if len(tree) == 2 and first:
        lead = chars[min(first)]
        rest = {b for b, n in enumerate(pcre.match_lengths(pcre_pattern, options,
                                                            [lead + c for c in chars])) if n == 2}
    return fast_schema.pack('FastRun', first=ascii_map(first), rest=ascii_map(rest))


# The ASCII characters of \s; with Unicode properties it also takes
# characters beyond ASCII.
ASCII_SPACE = frozenset(b'\t\n\v\f\r ')


def prefix_class(node):
    """(ASCII characters, whether characters beyond ASCII may belong) of a
    one-character node that is \s or a class of ASCII literals; else None."""
    op, av = node
    name = str(op)
    if name == 'CATEGORY' and str(av) == 'CATEGORY_SPACE':
        return ASCII_SPACE, True
    if name == 'LITERAL' and av < 128:
        return frozenset([av]), False
    if name != 'IN':
        return None
    if len(av) == 1 and str(av[0][0]) == 'CATEGORY' and str(av[0][1]) == 'CATEGORY_SPACE':
        return ASCII_SPACE, True
    chars = set()
    for o, a in av:
        if str(o) == 'LITERAL' and a < 128:
            chars.add(a)
        elif str(o) == 'RANGE' and a[1] < 128:
            chars.update(range(a[0], a[1] + 1))
        else:
            return None
    return frozenset(chars), False


def matches_anything(nodes, dotall):
    """Whether a parsed pattern is one character of any kind, line feed
    included: . with DOTALL, (?:.|\n), [\s\S] and its like."""
    nodes = list(nodes)
    if len(nodes) != 1:
        return False
    op, av = nodes[0]
    name = str(op)
    if name == 'SUBPATTERN':
        return av[0] is None and not av[1] and not av[2] and matches_anything(av[3], dotall)
    if name == 'ANY':
        return dotall
    if name == 'BRANCH':
        alts = sorted((str(a[0][0]), a[0][1] if str(a[0][0]) == 'LITERAL' else None)
                      for a in map(list, av[1]) if len(a) == 1)
        return len(av[1]) == 2 and alts == [('ANY', None), ('LITERAL', 10)]
    if name == 'IN':
        cats = sorted(str(a) for o, a in av if str(o) == 'CATEGORY')
        return len(av) == 2 and cats in (['CATEGORY_NOT_SPACE', 'CATEGORY_SPACE'],
                                         ['CATEGORY_NOT_WORD', 'CATEGORY_WORD'],
                                         ['CATEGORY_DIGIT', 'CATEGORY_NOT_DIGIT'])
    return False


def ascii_literals(nodes, i):
    """The ASCII literal characters of nodes from i on, and where they end."""
    out = bytearray()
    while i < len(nodes) and str(nodes[i][0]) == 'LITERAL' and nodes[i][1] < 128:
        out.append(nodes[i][1])
        i += 1
    return bytes(out), i


def plain_group(node):
    """The number and nodes of a group without flags of its own, or None."""
    if str(node[0]) != 'SUBPATTERN' or node[1][1] or node[1][2]:
        return None
    return node[1][0], list(node[1][3])


def delimited_engine(spec, subject):
    """The match of a FastKind::kDelimited spec at the start of subject (a
    complete text of ASCII) as Pcre2.match_spans gives it: what the engine
    computes."""
    _, prefixes, opener, closer, whole_group = spec
    p = 0
    spans = ()
    for has_group, chars, _, most in prefixes:
        start = p
        while p < len(subject) and subject[p] in chars and (most is None or p - start < most):
            p += 1
        spans += ((start, p),) if has_group else ()
    if not subject.startswith(opener, p):
        return None
    at = subject.find(closer, p + len(opener))
    if at < 0:
        return None
    end = at + len(closer)
    return ((0, end),) + spans + (((p, end),) if whole_group else ())


def delimited_rule(pattern, flags, pcre_pattern, options, pcre):
    """The data of FastKind::kDelimited (syntax/engine/lexer_def.h) when the pattern
    is an optional line-start ^, runs of \s or of classes of ASCII literals
    (each optionally a group, none able to take what may follow it), and an
    ASCII literal, anything up to the first of a second ASCII literal, as a
    group or not, with no other group; else None. PCRE2 itself must agree
    with the engine's reading, groups included, on a set of probes."""
    tree = parsed(pattern, flags, re.VERBOSE | re.IGNORECASE)
    if tree is None:
        return None
    i = 0
    line_start = False
    if tree and str(tree[0][0]) == 'AT' and str(tree[0][1]) == 'AT_BEGINNING':
        if not flags & re.MULTILINE:
            return None
        line_start, i = True, 1
    groups = 0
    prefixes = []
    while i < len(tree):
        group = plain_group(tree[i])
        gid, inner = (group[0], group[1]) if group and len(group[1]) == 1 else (None, [tree[i]])
        op, av = inner[0]
        if str(op) != 'MAX_REPEAT' or av[0] != 0 or len(av[2]) != 1:
            break
        cls = prefix_class(list(av[2])[0])
        if cls is None or av[1] > 254 and av[1] != sre_parse.MAXREPEAT:
            return None
        if gid is not None:
            groups += 1
            if gid != groups:
                return None
        most = None if av[1] == sre_parse.MAXREPEAT else av[1]
        prefixes.append((gid is not None, cls[0], cls[1], most))
        i += 1
    rest = tree[i:]
    whole = plain_group(rest[0]) if len(rest) == 1 else None
    whole_group = whole is not None and whole[0] is not None
    if whole_group:
        groups += 1
        if whole[0] != groups:
            return None
        rest = whole[1]
    opener, j = ascii_literals(rest, 0)
    if not opener or j >= len(rest) or str(rest[j][0]) != 'MIN_REPEAT':
        return None
    low, high, body = rest[j][1]
    if low != 0 or high != sre_parse.MAXREPEAT or not matches_anything(body, flags & re.DOTALL):
        return None
    closer, k = ascii_literals(rest, j + 1)
    if not closer or k != len(rest) or len(opener) > 255 or len(closer) > 255:
        return None
    # A run must stop where what may follow it begins.
    for n, (_, chars, _, _) in enumerate(prefixes):
        later = set(opener[:1])
        for _, c, _, _ in prefixes[n + 1:]:
            later |= c
        if chars & later:
            return None
    spec = (line_start, prefixes, opener, closer, whole_group)
    samples = []
    for chars in [p[1] for p in prefixes]:
        c = bytes([min(chars)])
        samples.append([b'', c, c * 2, c * 3])
    probes = [b'']
    for s in samples:
        probes = [a + b for a in probes for b in s][:64]
    subjects = []
    for lead in probes:
        for body in (b'', b'x', b'\n', b'a\nb', closer[:-1], opener):
            for tail in (closer, closer + b'z' + closer, b'', b'\n'):
                subjects.append(lead + opener + body + tail)
        subjects.append(lead + b'z' + opener + closer)
    want = [delimited_engine(spec, s) for s in subjects]
    if pcre.match_spans(pcre_pattern, options, subjects) != want:
        return None
    pack = fast_schema.pack
    data = bytearray(pack('DelimitedHead', line_start=int(line_start), runs=len(prefixes),
                          group=int(whole_group), reserved=0))
    for has_group, chars, beyond, most in prefixes:
        data += pack('DelimitedRun', flags=int(has_group) | (2 if beyond else 0),
                     most=255 if most is None else most, chars=ascii_map(chars))
    data += pack('Text', len=len(opener)) + opener + pack('Text', len=len(closer)) + closer
    return bytes(data)


MAX_LITERALS = 64


def capture_count(nodes):
    """The number of capturing groups in parsed nodes."""
    n = 0
    for op, av in nodes:
        name = str(op)
        if name == 'SUBPATTERN':
            n += (av[0] is not None) + capture_count(av[3])
        elif name == 'BRANCH':
            n += sum(capture_count(sub) for sub in av[1])
        elif name in ('MAX_REPEAT', 'MIN_REPEAT', 'POSSESSIVE_REPEAT'):
            n += capture_count(av[2])
        elif name in ('ASSERT', 'ASSERT_NOT'):
            n += capture_count(av[1])
    return n


def literals_engine(strings, caseless, subject):
    """The match of a FastKind::kLiterals rule at the start of subject
    (ASCII) as Pcre2.match_spans gives it: what the engine computes."""
    fold = (lambda b: b.lower()) if caseless else (lambda b: b)
    for text, spans in strings:
        if fold(subject[:len(text)]) == fold(text):
            return ((0, len(text)),) + spans
    return None


def literals_rule(pattern, flags, pcre_pattern, options, pcre):
    """The data of FastKind::kLiterals (syntax/engine/lexer_def.h) when the pattern
    is a sequence of parts that each match one of a few ASCII strings (of
    literals, classes of literals, alternations and greedy ?), where every
    group is a whole part; else None. PCRE2 itself must agree with the
    engine's reading of every string, groups included, in either letter
    case."""
    tree = parsed(pattern, flags)
    if tree is None:
        return None
    strings = [(b'', ())]
    groups = 0
    for node in tree:
        group = plain_group(node)
        if group and group[0] is not None:
            groups += 1
            if group[0] != groups or capture_count(group[1]):
                return None
            lang = finite_language(group[1])
        else:
            if capture_count([node]):
                return None
            lang = finite_language([node])
        if lang is None or not all(a.isascii() for a in lang):
            return None
        grouped = group is not None and group[0] is not None
        strings = [(text + a.encode(),
                    spans + (((len(text), len(text) + len(a)),) if grouped else ()))
                   for text, spans in strings for a in lang]
        if len(strings) > MAX_LITERALS:
            return None
    caseless = bool(flags & re.IGNORECASE)
    if not tree or any(not text or len(text) > 255 for text, _ in strings):
        return None
    seen = set()
    kept = []
    for text, spans in strings:  # a repeat can never be the first to match
        key = text.lower() if caseless else text
        if key not in seen:
            seen.add(key)
            kept.append((text, spans))
    subjects = [t for text, _ in kept for t in (text, text.upper(), text.lower(), text + b'x')]
    subjects += [text[:-1] for text, _ in kept]
    want = [literals_engine(kept, caseless, t) for t in subjects]
    if pcre.match_spans(pcre_pattern, options, subjects) != want:
        return None
    data = bytearray(fast_schema.pack('LiteralsHead', caseless=int(caseless), groups=groups,
                                      strings=len(kept), reserved=0))
    for text, spans in kept:
        data += fast_schema.pack('Text', len=len(text))
        for start, end in spans:
            data += bytes([start, end])
        data += text.lower() if caseless else text
    return bytes(data)


def fast_rule(pattern, flags, pcre_pattern, options, pcre):
    """(FastKind, data) for a rule the engine may match itself, or None."""
    words = word_rule(pattern, flags)
    if words:
        kind, ws = words
        return ({1: 'kWords', 2: 'kWordsNotAfterDot', 3: 'kWordsAfterBoundary'}[kind],
                ''.join(w + '\n' for w in ws).encode('utf-8'))
    maps = run_rule(pattern, flags, pcre_pattern, options, pcre)
    if maps:
        return 'kRun', maps
    literals = literals_rule(pattern, flags, pcre_pattern, options, pcre)
    if literals:
        return 'kLiterals', literals
    delimited = delimited_rule(pattern, flags, pcre_pattern, options, pcre)
    return ('kDelimited', delimited) if delimited else None


def build(key, cls, pcre):
    if key in consoles.LINES:
        return consoles.build_console(key, cls, pcre, build)
    t = LexerTables(key, cls)
    if issubclass(cls, plexer.DelegatingLexer):
        inst = cls()
        t.kind = 'delegating'
        t.delegate = (type(inst.root_lexer).__name__, type(inst.language_lexer).__name__)
        hand_written.note_used(type(inst.root_lexer), type(inst.language_lexer))
        t.uses.update(t.delegate)
        # The states the language lexer starts in, as the options that the
        # delegating lexer gives it choose them.
        start = retype_words.start_states(inst.language_lexer)
        t.ops = [('state', t.delegate[1], s) for s in start]
        # The tables of a delegating lexer are a single empty root state and
        # one action: the language lexer with its start states, and as its
        # token the type that it hands on (its needle).
        t.add_action(('using', token_value(inst.needle), t.delegate[1], 0, len(start)))
        t.states = [('root', [])]
        return t
    if issubclass(cls, JsonLexer):
        if overrides(cls, 'get_tokens_unprocessed') is not JsonLexer:
            # Names retyped after the JSON tokeniser (word_retypes.py).
            t.kind, t.retypes = retype_kind(cls)
        else:
            t.kind = 'json'
        t.states = [('root', [])]
        return t
    from pygments.lexers.shell import ShellSessionBaseLexer
    if issubclass(cls, ShellSessionBaseLexer):
        # Prompt lines lexed by the shell's own lexer, the rest as output.
        # The tables carry the prompt patterns as rules and the continuation
        # prompt as a state's name, for our own code.
        t.kind = 'shellsession'
        other = cls._innerLexerCls.__name__
        t.delegate = (other, other)
        t.uses.add(other)
        states = [('root', [0]), ('venv', [1]), (cls._ps2, [])]
        if cls._bare_continuation:
            states.append(('bare-continuation', []))
        t.states = states
        aid = t.add_action(('none', 0, None, 0, 0))
        for rx in (cls._ps1rgx, cls._venv):
            opts = rule_options(rx.flags)
            pat = translate(rx.pattern, bool(rx.flags & re.VERBOSE)).encode('utf-8')
            pcre.check(pat, pcre_options(opts))
            t.rules.append((pat, opts, aid, 0, 0, None))
        return t
    if key in last_lexers.LINE_LEXERS:
        # Raw token data: last_lexers.py.
        t.kind = last_lexers.LINE_LEXERS[key]
        t.states = [('root', [])]
        return t
    if key in OWN_LEXERS:
        t.kind, other = OWN_LEXERS[key]
        t.delegate = (other, other)
        t.uses.add(other)
        t.states = [('root', [])]
        return t
    if key == 'TextLexer':
        # Plain text as one token; the same bytes as Text line by line, which
        # streams.
        t.states = [('root', [0, 1])]
        aid = t.add_action(('token', token_value(Token.Text), None, 0, 0))
        t.rules = [(p.encode(), 0, aid, 0, 0, fast_rule(p, 0, p.encode(), 0, pcre))
                   for p in ('.+', '\\n')]
        return t
    if key in more_callbacks.starts_in():
        return more_callbacks.starting_in(key, cls, pcre, sys.modules[__name__])
    own = more_callbacks.own_tokeniser(key, cls, pcre, sys.modules[__name__])
    if own is not None:
        return own
    if hand_written.build(key, cls, t, token_value, lambda k, c: build(k, c, pcre)):
        return t
    if not issubclass(cls, plexer.RegexLexer):
        raise Unsupported('a hand-written tokeniser (%s)' % cls.__mro__[1].__name__)
    if overrides(cls, 'get_tokens') is not None:
        raise Unsupported('Python code of its own in get_tokens')
    t.kind, t.retypes = retype_kind(cls)
    inst = cls()
    tokens = inst._tokens
    names = list(tokens.keys())
    index = {n: i for i, n in enumerate(names)}
    if 'root' not in index:
        raise Unsupported('no root state')
    t.root = index['root']
    t.start = index[inform7.start_state(cls)]
    verbose_lexer = bool(cls.flags & re.VERBOSE)

    def action_of(action, top):
        if action is None:
            return ('none', 0, None, 0, 0) if top else ('skip', 0, None, 0, 0)
        if type(action) is _TokenType:
            return ('token', retype_words.token(cls, action, token_value), None, 0, 0)
        qual = getattr(action, '__qualname__', '')
        if qual == 'bygroups.<locals>.callback' and top:
            children = [action_of(a, False) for a in closure(action)['args']]
            first = len(t.actions)
            for c in children:
                t.actions.append(c)
            return ('bygroups', 0, None, first, len(children))
        if qual == 'using.<locals>.callback':
            cl = closure(action)
            other = cl.get('_other', plexer.this)
            stack = cl.get('gt_kwargs', {}).get('stack')
            target = cls if other is plexer.this else other
            if cl.get('kwargs') and issubclass(target, PhpLexer) and \
                    set(cl['kwargs']) <= {'startinline', '_startinline'} and not stack:
                # PHP's inline start is its stack ["root", "php"].
                stack = ('root', 'php') if any(cl['kwargs'].values()) else None
            elif cl.get('kwargs'):
                # Inform 7's template variants, each a class of its own.
                variant = inform7.using_target(cls, cl['kwargs'])
                if variant is False:
                    raise Unsupported('using() with lexer options %r' % sorted(cl['kwargs']))
                if variant is not None:
                    other = variant
            if other is plexer.this:
                ref = None
            else:
                ref = other.__name__
                t.uses.add(ref)
                hand_written.note_used(other)
            first = len(t.ops)
            count = 0
            if stack:
                for s in stack:
                    t.ops.append(('state', ref, s))
                    count += 1
            return ('using', 0, ref, first, count)
        if qual in CALLBACKS:
            ident, tokens = CALLBACKS[qual], []
            if ident.startswith('Yaml'):
                cl = closure(action)
                for var in ('token_class', 'indent_token_class', 'content_token_class'):
                    if var in cl:
                        tokens.append(token_value(cl[var]))
                flag = 1 if cl.get('start') or cl.get('implicit') else 0
                if ident == 'YamlSaveIndent':
                    tokens.append(token_value(cl['token_class'].Error))
                return ('callback', tokens[0], ident, flag, tokens[1] if len(tokens) > 1 else 0)
            if ident == 'SnowballString':
                return ('callback', 0, ident, 1 if closure(action)['do_string_first'] else 0, 0)
            return ('callback', 0, ident, 0, 0)
        if qual in INTERPOLATING_CALLBACKS and top:
            # group 1 and 4 the delimiters, group 3 lexed from a state of its own
            outer, stack = INTERPOLATING_CALLBACKS[qual]
            first = len(t.ops)
            t.ops.append(('state', None, stack))
            children = [('token', token_value(outer), None, 0, 0), ('skip', 0, None, 0, 0),
                        ('using', 0, None, first, 1), ('token', token_value(outer), None, 0, 0)]
            cfirst = len(t.actions)
            t.actions.extend(children)
            return ('bygroups', 0, None, cfirst, 4)
        # Context and word-set callbacks (syntax/gen/context_callbacks.py).
        got = context_callbacks.action(qual, action, cls, t, index, closure, token_value)
        if got:
            return got
        mapped = more_callbacks.action(t, qual, action, top, token_value)
        if mapped is not None:
            return mapped
        # Slash's closing brace: last_lexers.py.
        got = last_lexers.action(qual, action, index, token_value)
        if got:
            return got
        raise Unsupported('callback %s' % (qual or repr(action)))

    for sname in names:
        rule_ids = []
        for rexmatch, action, new_state in tokens[sname]:
            rx = rexmatch.__self__
            opts = rule_options(rx.flags)
            source = more_callbacks.rest_pattern(action, rx.pattern)
            pat = translate(source, verbose_lexer or bool(rx.flags & re.VERBOSE))
            pat_bytes = pat.encode('utf-8', 'surrogatepass')
            try:
                pat_bytes.decode('utf-8')
            except UnicodeDecodeError:
                raise Unsupported('a pattern holds a lone surrogate')
            pcre.check(pat_bytes, pcre_options(opts))
            context_callbacks.rule_regex = rx  # for callbacks that name its groups
            a = action_of(action, True)
            aid = t.add_action(a)
            first = len(t.ops)
            if new_state is None:
                pass
            elif isinstance(new_state, tuple):
                for s in new_state:
                    if s == '#pop':
                        t.ops.append(-1)
                    elif s == '#push':
                        t.ops.append('push')
                    else:
                        t.ops.append(index[s])
            elif isinstance(new_state, int):
                t.ops.append(new_state)
            elif new_state == '#push':
                t.ops.append('push')
            else:
                raise Unsupported('state change %r' % (new_state,))
            t.rules.append((pat_bytes, opts, aid, first, len(t.ops) - first,
                            fast_rule(source, rx.flags, pat_bytes, pcre_options(opts), pcre)))
            rule_ids.append(len(t.rules) - 1)
        t.states.append((sname, rule_ids))
    more_callbacks.add_word_chains(t, pcre, sys.modules[__name__])
    if len(t.actions) > 65535 or len(t.ops) > 65535:
        raise Unsupported('too many rules')
    return t


# --- C++ output -----------------------------------------------------------

def c_bytes(b):
    """A C string literal for bytes b, split into lines of moderate length."""
    out = []
    line = []
    length = 0
    prev_hex = False
    for ch in b:
        if ch == 0x5C:
            s = '\\\\'
        elif ch == 0x22:
            s = '\\"'
        elif 0x20 <= ch < 0x7F and not (prev_hex and chr(ch) in '0123456789abcdefABCDEF'):
            s = chr(ch)
        elif ch == 0x3F:
            s = '?'
        else:
            s = '\\x%02x' % ch
        if s == '?' and line and line[-1] == '?':
            s = '\\?'
        prev_hex = s.startswith('\\x')
        line.append(s)
        length += len(s)
        if length > 90:
            out.append('"' + ''.join(line) + '"')
            line, length, prev_hex = [], 0, False
    if line or not out:
        out.append('"' + ''.join(line) + '"')
    return '\n    '.join(out)


# The fields of the engine's table records (engine/lexer_def.h), in their
# order there: every row below is written through row(), by field name, and
# the generated registry checks this order against the structs by name, so
# that a field moved or added there fails the build instead of shifting the
# values of every row. Trailing fields with defaults may be left out.
RECORD_FIELDS = {
    'StateDef': ('name', 'name_len', 'rules_count', 'rules_first'),
    'RuleDef': ('pattern', 'pattern_len', 'options', 'action', 'ops_first', 'ops_count', 'fast',
                'fast_len', 'fast_kind'),
    'ActionDef': ('kind', 'token', 'lexer', 'first', 'count'),
    'RetypeDef': ('from', 'to', 'words', 'words_len', 'layer', 'match'),
}
# The fields that hold an enumeration, for the check's sentinel values.
RECORD_ENUMS = {('RuleDef', 'fast_kind'): 'FastKind', ('ActionDef', 'kind'): 'ActionKind',
                ('RetypeDef', 'match'): 'RetypeMatch'}
# RetypeMatch (engine/lexer_def.h) by the names that retype rows give it.
RETYPE_MATCHES = {'exact': 'kWord', 'contains': 'kContains', 'lower': 'kLower',
                  'member': 'kMember', 'vim': 'kVim', 'any': 'kAny'}


def row(record, values):
    """The C++ initialiser of one record from its fields by name."""
    fields = RECORD_FIELDS[record]
    names = tuple(values)
    if names != fields[:len(names)]:
        raise SystemExit('gen_lexers: %s row %s is not a prefix of %s' % (record, names, fields))
    return '{%s}' % ', '.join(str(values[f]) for f in names)


def record_order_checks():
    """C++ static_asserts that RECORD_FIELDS is the structs' field order."""
    out = []
    for record, fields in RECORD_FIELDS.items():
        vals = []
        for i, f in enumerate(fields, 1):
            enum = RECORD_ENUMS.get((record, f))
            vals.append('static_cast<%s>(%d)' % (enum, i) if enum else str(i))
        checks = ' && '.join('r.%s == %s' % (f, v) for f, v in zip(fields, vals))
        out.append('static_assert([] {\n  constexpr %s r{%s};\n  return %s;\n}(), "the '
                   'generator writes %s rows in another field order than engine/lexer_def.h");\n'
                   % (record, ', '.join(vals), checks, record))
    return ''.join(out)


class Shard:
    """The tables of the lexers of one generated file, each kind in one array,
    so that a lexer is a record of offsets and the tables need no
    relocation when the program starts."""

    def __init__(self, n):
        self.n = n
        self.strings = bytearray()
        self.states, self.rules, self.actions, self.ops, self.retypes = [], [], [], [], []
        self.size = 0

    def text(self, version):
        def arr(ctype, kind, rows):
            name = 'kShard%d%s' % (self.n, kind)
            # An empty kind still has an array, so that every offset is valid.
            body = ',\n    '.join(rows) if rows else '{}'
            return 'extern const %s %s[];\nconstexpr %s %s[] = {\n    %s};\n' % (
                ctype, name, ctype, name, body)
        return (HEADER % version + '}  // namespace\n' +
                'extern const char kShard%dStrings[];\nconstexpr char kShard%dStrings[] =\n    %s;\n'
                % (self.n, self.n, c_bytes(bytes(self.strings))) +
                arr('StateDef', 'States', self.states) + arr('RuleDef', 'Rules', self.rules) +
                arr('ActionDef', 'Actions', self.actions) + arr('int16_t', 'Ops', self.ops) +
                arr('RetypeDef', 'Retypes', self.retypes) +
                '\n}  // namespace murvex::syntax\n')


def emit_lexer(t, shard, lexer_index, state_index):
    """Appends lexer t's tables to shard; its record, as a C++ initialiser."""
    base = len(shard.strings)
    strings = bytearray()

    def add(b):
        off = len(strings)
        strings.extend(b)
        return off

    def lines(pats):
        return add(''.join(p + '\n' for p in pats).encode('utf-8') + b'\0')

    name = add(t.name.encode('utf-8') + b'\0')
    filenames = lines(t.filenames)
    alias_filenames = lines(t.alias_filenames)
    aliases = lines(t.aliases)
    state_rows = []
    rules_flat = []
    for sname, rule_ids in t.states:
        nb = sname.encode('utf-8')
        off = add(nb)
        state_rows.append(row('StateDef', {'name': off, 'name_len': len(nb),
                                           'rules_count': len(rule_ids),
                                           'rules_first': len(rules_flat)}))
        rules_flat.extend(rule_ids)
    rule_rows = []
    for rid in rules_flat:
        pat, opts, aid, first, count, fast = t.rules[rid]
        off = add(pat)
        values = {'pattern': off, 'pattern_len': len(pat), 'options': opts, 'action': aid,
                  'ops_first': first, 'ops_count': count}
        if fast:
            values.update(fast=add(fast[1]), fast_len=len(fast[1]),
                          fast_kind='FastKind::%s' % fast[0])
        rule_rows.append(row('RuleDef', values))
    kinds = {'none': 'kNone', 'token': 'kToken', 'bygroups': 'kByGroups', 'using': 'kUsing',
             'skip': 'kSkip', 'callback': 'kCallback'}
    action_rows = []
    for kind, token, ref, first, count in t.actions:
        if kind == 'callback':
            lex = 'static_cast<int16_t>(Callback::k%s)' % ref
        else:
            lex = -1 if ref is None else lexer_index[ref]
        action_rows.append(row('ActionDef', {'kind': 'ActionKind::%s' % kinds[kind],
                                             'token': token, 'lexer': lex, 'first': first,
                                             'count': count}))
    op_rows = []
    for op in t.ops:
        if op == 'push':
            op_rows.append('kOpPushTop')
        elif isinstance(op, tuple):
            _, ref, sname = op
            target = t.key if ref is None else ref
            op_rows.append(str(state_index[target][sname]))
        else:
            op_rows.append(str(op))
    retype_rows = []
    for frm, to, words, layer, match in map(word_retypes.full_row, t.retypes):
        # Vim's abbreviations are looked up by bisection in Pygments' order.
        if match != 'vim':
            words = sorted(words)
        blob = ''.join(w + '\n' for w in words).encode('utf-8')
        off = add(blob)
        retype_rows.append(row('RetypeDef', {'from': frm, 'to': to, 'words': off,
                                             'words_len': len(blob), 'layer': layer,
                                             'match': 'RetypeMatch::%s' % RETYPE_MATCHES[match]}))
    kind = {'table': 'kTable', 'retype': 'kRetype', 'lua': 'kLuaNames', 'json': 'kJson',
            'delegating': 'kDelegating', 'makefile': 'kMakefile', 'yaml': 'kYaml',
            'shellsession': 'kShellSession',
            # The Lisp family's
            'shen': 'kShen',
            # console sessions
            'console': 'kConsole',
            # C-family and name-retyping lexers.
            'tads3': 'kTads3', 'inform6': 'kInform6', 'modula2': 'kModula2',
            # Mail, HTTP, fixed-form Fortran, REBOL: more_callbacks.py.
            'tnt': 'kTnt',
            # hand-written tokenisers and template roots
            'erb': 'kErb', 'delphi': 'kDelphi', 'literate': 'kLiterate',
            'robotframework': 'kRobotFramework',
            # Raw token data: last_lexers.py.
            'rawtoken': 'kRawToken'}[t.kind]
    root_lexer = language_lexer = -1
    if t.delegate:
        root_lexer, language_lexer = lexer_index[t.delegate[0]], lexer_index[t.delegate[1]]
    record = ('{%d, %d, %d, %d, %d, %d, %d, LexerKind::%s, %s, %d, %d, %d, %d, %d, %d, %d, %d, '
              '%d, %d, %d, %d}' %
              (shard.n, base, name, filenames, alias_filenames, aliases, t.priority, kind,
               'true' if t.extended else 'false', lexer_index[t.key], len(shard.states),
               len(state_rows), t.root, t.root if t.start is None else t.start, len(shard.rules), len(shard.actions), len(shard.ops),
               len(shard.retypes), len(retype_rows), root_lexer, language_lexer))
    shard.strings.extend(strings)
    shard.states += state_rows
    shard.rules += rule_rows
    shard.actions += action_rows
    shard.ops += op_rows
    shard.retypes += retype_rows
    shard.size += len(strings) + 40 * (len(rule_rows) + len(action_rows))
    return record


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(path + '.tmp', path)


HEADER = '''// Generated by syntax/gen/gen_lexers.py from Pygments %s. Do not edit.
#include <cstdint>

#include "syntax/engine/lexer_def.h"

namespace murvex::syntax {
namespace {
'''


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: gen_lexers.py OUTDIR SHARDS PYGMENTS_VERSION')
    outdir, shards = sys.argv[1], int(sys.argv[2])
    pygments_version.require(sys.argv[3])
    here = os.path.dirname(os.path.abspath(__file__))
    load_token_types(os.path.join(here, '..', 'token.h'))
    pcre = Pcre2()
    built = {}
    left_out = {}
    order = []
    for key, cls in lexer_classes():
        order.append(key)
        try:
            built[key] = build(key, cls, pcre)
        except Unsupported as e:
            left_out[key] = str(e)
        except Exception as e:  # a Pygments class we do not understand
            left_out[key] = 'cannot be read: %s: %s' % (type(e).__name__, e)
    # The classes that lexers hand text to though Pygments registers none
    # of them, built for those lexers alone.
    unregistered = {}
    while True:
        more = hand_written.unregistered(built, set(built) | set(left_out))
        if not more:
            break
        for key, cls in more.items():
            unregistered[key] = cls
            try:
                built[key] = build(key, cls, pcre)
                hand_written.unreachable(built[key])
            except Unsupported as e:
                left_out[key] = str(e)
            except Exception as e:  # a Pygments class we do not understand
                left_out[key] = 'cannot be read: %s: %s' % (type(e).__name__, e)
    # A lexer that hands text to one left out is left out too.
    changed = True
    while changed:
        changed = False
        for key in list(built):
            for used in built[key].uses:
                if used not in built:
                    left_out[key] = 'hands text to %s, which is left out' % used
                    del built[key]
                    changed = True
                    break
    shipped = [k for k in PREFERRED if k in built] + \
        [k for k in order + list(unregistered) if k in built and k not in PREFERRED]
    # Our names for Pygments' lexers, and our lexers' own, checked against
    # the selection that Pygments' patterns make, left-out lexers included.
    classes = dict(lexer_classes())
    classes.update(unregistered)
    ours = {cls.__name__ for cls in our_lexers.LEXERS}
    registry = [(k, [] if k in ours else list(classes[k].filenames),
                 list(classes[k].alias_filenames), LexerTables(k, classes[k]).priority)
                for k in shipped + [k for k in order if k not in built]]
    added = dict(extra_names.EXTRA)
    added.update({k: list(classes[k].filenames) for k in ours})
    extra_names.check(registry, added)
    for key, pats in extra_names.EXTRA.items():
        if key in built:
            built[key].filenames.extend(pats)
    lexer_index = {k: i for i, k in enumerate(shipped)}
    state_index = {k: {s: i for i, (s, _) in enumerate(built[k].states)} for k in shipped}
    shards_ = [Shard(n) for n in range(shards)]
    records = []
    patterns = bytearray()
    selection = []
    for key in shipped:
        t = built[key]
        # Each into the smallest shard so far, so that the shards compile
        # in about the same time.
        shard = min(shards_, key=lambda sh: sh.size)
        try:
            records.append(emit_lexer(t, shard, lexer_index, state_index))
        except KeyError as e:
            raise SystemExit('gen_lexers: %s: unknown state %s' % (key, e))
        offsets = []
        for pats in (t.filenames, t.alias_filenames, t.aliases):
            offsets.append(len(patterns))
            patterns.extend(''.join(p + '\n' for p in pats).encode('utf-8') + b'\0')
        selection.append('    {%d, %d, %d, %d},\n' % (offsets[0], offsets[1], offsets[2],
                                                      t.priority))
    for sh in shards_:
        write_if_changed(os.path.join(outdir, 'lexers_%d.cpp' % sh.n),
                         sh.text(pygments.__version__))
    more_callbacks.write_mimetypes(
        outdir, shipped, write_if_changed,
        '// Generated by syntax/gen/gen_lexers.py from Pygments %s. Do not edit.\n' %
        pygments.__version__)
    guess_order.write(
        outdir, lexer_index, write_if_changed,
        '// Generated by syntax/gen/gen_lexers.py from Pygments %s. Do not edit.\n' %
        pygments.__version__)
    reg = [HEADER % pygments.__version__]
    reg.append('\n// The order in which every shard writes the rows of each record.\n')
    reg.append(record_order_checks())
    reg.append('''
// A shipped lexer: its shard, and offsets into the shard's tables (the
// strings at strings, the rest relative to them; states, rules, actions,
// ops and retypes into the shard's arrays).
struct Record {
  uint8_t shard;
  uint32_t strings, name, filenames, alias_filenames, aliases;
  int32_t priority;
  LexerKind kind;
  bool extended;
  int16_t index;
  uint32_t states;
  uint16_t states_count, root_state, start_state;
  uint32_t rules, actions, ops, retypes;
  uint16_t retypes_count;
  int16_t root_lexer, language_lexer;
};

constexpr Record kRecords[] = {
    %s};
}  // namespace
''' % ',\n    '.join(records))
    for sh in shards_:
        for ctype, kind in (('char', 'Strings'), ('StateDef', 'States'), ('RuleDef', 'Rules'),
                            ('ActionDef', 'Actions'), ('int16_t', 'Ops'),
                            ('RetypeDef', 'Retypes')):
            reg.append('extern const %s kShard%d%s[];\n' % (ctype, sh.n, kind))
    reg.append('''
const size_t kShippedLexerCount = %d;

void MakeShippedDef(size_t i, LexerDef& d) {
  const Record& r = kRecords[i];
  // The shards' arrays are named in code, which the linker resolves: no
  // table of their addresses is relocated at start.
  switch (r.shard) {
''' % len(shipped))
    for sh in shards_:
        reg.append('    case %d:\n' % sh.n)
        reg.append('      d.strings = kShard%dStrings + r.strings;\n' % sh.n)
        for field, kind in (('states', 'States'), ('rules', 'Rules'), ('actions', 'Actions'),
                            ('ops', 'Ops'), ('retypes', 'Retypes')):
            reg.append('      d.%s = kShard%d%s + r.%s;\n' % (field, sh.n, kind, field))
        reg.append('      break;\n')
    reg.append('''  }
  d.name = d.strings + r.name;
  d.filenames = d.strings + r.filenames;
  d.alias_filenames = d.strings + r.alias_filenames;
  d.aliases = d.strings + r.aliases;
  d.priority = r.priority;
  d.kind = r.kind;
  d.extended = r.extended;
  d.index = r.index;
  d.states_count = r.states_count;
  d.root_state = r.root_state;
  d.start_state = r.start_state;
  d.retypes_count = r.retypes_count;
  d.root_lexer = r.root_lexer;
  d.language_lexer = r.language_lexer;
}

''')
    # What selection reads, side by side, so that choosing a lexer touches
    # a few pages of the image rather than one for every lexer.
    reg.append('const char kShippedSelectionText[] =\n    %s;\n' % c_bytes(bytes(patterns)))
    reg.append('const LexerSelection kShippedSelection[] = {\n')
    reg.extend(selection)
    reg.append('};\n\n}  // namespace murvex::syntax\n')
    write_if_changed(os.path.join(outdir, 'shipped.cpp'),
                     ''.join(reg).replace('#include "syntax/engine/lexer_def.h"',
                                          '#include "syntax/engine/lexer_def.h"\n'
                                          '#include "syntax/tables/shipped.h"'))
    report = ['Pygments %s: %d lexers and %d of ours, %d shipped, %d left out\n' %
              (pygments.__version__, len(order) - len(ours), len(ours),
               len([k for k in shipped if k not in unregistered]),
               len([k for k in order if k in left_out]))]
    if unregistered:
        report.append('and %d classes that Pygments does not register, built for the lexers '
                      'that hand them text: %d of them left out\n' %
                      (len(unregistered), len([k for k in unregistered if k in left_out])))
    for key in order:
        if key in left_out:
            report.append('%s (%s): %s\n' % (key, classes[key].name, left_out[key]))
    for key in unregistered:
        if key in left_out:
            report.append('%s (not registered): %s\n' % (key, left_out[key]))
    write_if_changed(os.path.join(outdir, 'left_out.txt'), ''.join(report))


if __name__ == '__main__':
    main()
