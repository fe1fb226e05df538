"""Retype rows read from a lexer's own get_tokens_unprocessed.

Many Pygments lexers run a base lexer and retype some of its tokens:

    for index, token, value in CLexer.get_tokens_unprocessed(self, text):
        if token is Name:
            if value in self.variable_qualifiers:
                token = Keyword.Type
            elif value in self.functions:
                token = Name.Function
        yield index, token, value

This module reads such a method's Python code (its syntax tree) and gives
the rows the engine applies to each token (engine/lexer_def.h, RetypeDef):
a token of a type (or of any), whose text is one of a set of words (or
holds a needle), becomes another type. The sets are evaluated on an
instance of the class, so that a subclass's own sets are the ones read.
Each method that wraps another adds one layer: the rows of a layer are
tried in order and the first that fits wins, and the layers run one after
the other, the base lexer's first. A method of another shape raises
Unsupported, with what it did not understand.
"""

import ast
import inspect
import re
import textwrap

from pygments import lexer as plexer
from pygments.token import _TokenType

# How a row's words are matched against a token's text (RetypeDef.match).
MATCH_WORD = 'exact'        # the text is one of the words
MATCH_CONTAINS = 'contains'  # the text holds the (one) word


def full_row(r):
    """(from, to, words, layer, match) of a retype row of any lexer: one of
    (from, to, words), with a match (retype_words.py), or with a layer and
    a match (these)."""
    if len(r) == 5:
        return tuple(r)
    return tuple(r[:3]) + (0, r[3] if len(r) == 4 else MATCH_WORD)


class Shape(Exception):
    """The method does something these rows cannot say."""


def _source_tree(fn):
    src = textwrap.dedent(inspect.getsource(fn))
    return ast.parse(src).body[0]


def _env(fn, inst):
    env = dict(fn.__globals__)
    if fn.__closure__:
        env.update(zip(fn.__code__.co_freevars, (c.cell_contents for c in fn.__closure__)))
    env['self'] = inst
    return env


def _eval(node, env):
    return eval(compile(ast.Expression(node), '<retype>', 'eval'), env)


def _names(node):
    return {n.id for n in ast.walk(node) if isinstance(n, ast.Name)}


class _Reader:
    def __init__(self, owner, fn, inst):
        self.owner, self.fn, self.inst = owner, fn, inst
        self.env = _env(fn, inst)
        self.rows = []     # (types or None, to, words, match, tail)
        self.index = self.token = self.value = None

    def base(self, call):
        """The class whose get_tokens_unprocessed the loop runs, or None for
        the plain RegexLexer loop."""
        f = call.func
        if not (isinstance(f, ast.Attribute) and f.attr == 'get_tokens_unprocessed'):
            raise Shape('a loop over something else than a base lexer')
        if isinstance(f.value, ast.Call) and getattr(f.value.func, 'id', '') == 'super':
            mro = type(self.inst).__mro__
            for k in mro[mro.index(self.owner) + 1:]:
                if 'get_tokens_unprocessed' in k.__dict__:
                    break
        else:
            k = _eval(f.value, self.env)
        if k in (plexer.RegexLexer, plexer.ExtendedRegexLexer):
            return None
        return k

    # Conditions, as a list of alternatives, each a dict of constraints:
    # 'types' (a set of token types), 'words' (a set of texts), 'contains'.
    def cond(self, node):
        if isinstance(node, ast.BoolOp):
            parts = [self.cond(v) for v in node.values]
            if isinstance(node.op, ast.Or):
                alts = [a for p in parts for a in p]
                # Alternatives on one kind of constraint are one set.
                for key in ('types', 'words'):
                    if alts and all(list(a) == [key] for a in alts):
                        return [{key: set().union(*(a[key] for a in alts))}]
                return alts
            alts = [{}]
            for p in parts:
                alts = [self.both(a, b) for a in alts for b in p]
            return [a for a in alts if a is not None]
        if isinstance(node, ast.Compare) and len(node.ops) == 1:
            left, op, right = node.left, node.ops[0], node.comparators[0]
            lname, rname = getattr(left, 'id', None), getattr(right, 'id', None)
            if lname == self.token and isinstance(op, (ast.Is, ast.Eq)):
                t = _eval(right, self.env)
                if type(t) is not _TokenType:
                    raise Shape('a token compared with %r' % t)
                return [{'types': {t}}]
            if lname == self.value and isinstance(op, ast.In):
                words = _eval(right, self.env)
                if not all(isinstance(w, str) for w in words):
                    raise Shape('a set of other things than words')
                return [{'words': set(words)}]
            if lname == self.value and isinstance(op, ast.Eq):
                return [{'words': {_eval(right, self.env)}}]
            if rname == self.value and isinstance(op, ast.In):
                return [{'contains': _eval(left, self.env)}]
        if not _names(node) & {self.token, self.value, self.index}:
            # An option of the instance, decided once.
            return [{}] if _eval(node, self.env) else []
        raise Shape('a condition %s' % ast.unparse(node))

    @staticmethod
    def both(a, b):
        out = dict(a)
        for k, v in b.items():
            if k not in out:
                out[k] = v
            elif k == 'contains':
                if out[k] != v:
                    raise Shape('two needles')
            else:
                out[k] = out[k] & v
                if not out[k]:
                    return None
        return out

    def row(self, alts, to, tail=None):
        for a in alts:
            if 'words' in a and 'contains' in a:
                raise Shape('words and a needle')
            if 'words' in a:
                words, match = a['words'], MATCH_WORD
            elif 'contains' in a:
                words, match = {a['contains']}, MATCH_CONTAINS
            else:
                raise Shape('every token of a type retyped')
            self.rows.append((a.get('types'), to, words, match, tail))

    def yielded(self, node):
        """The token type of `yield index, T, value`; None for the token as it is."""
        v = node.value
        if not (isinstance(v, ast.Yield) and isinstance(v.value, ast.Tuple) and
                len(v.value.elts) == 3):
            raise Shape('a statement %s' % ast.unparse(node))
        i, t, val = v.value.elts
        if getattr(i, 'id', None) != self.index:
            raise Shape('a token moved')
        if getattr(t, 'id', None) == self.token:
            t = None
        else:
            t = _eval(t, self.env)
        return t, val

    def block(self, stmts, alts):
        """Adds the rows of stmts under conditions alts; True when every
        token that reaches them has its type decided by them."""
        i, deciding, tested = 0, False, False
        while i < len(stmts):
            s = stmts[i]
            if isinstance(s, ast.If):
                if tested or deciding:
                    # A second test would see the type the first one gave.
                    raise Shape('tests one after the other')
                c = self.cond(s.test)
                inner = [x for a in alts for b in c for x in [self.both(a, b)] if x is not None]
                before = len(self.rows)
                decided = self.block(s.body, inner)
                else_from = len(self.rows)
                else_decided = self.block(s.orelse, alts)
                # The rows of else are tried after those of the test, which
                # stands for "not the test" only when the test always decides.
                if not decided and len(self.rows) > else_from:
                    raise Shape('an else after a test that may not decide')
                tested = len(self.rows) > before
                deciding = decided and else_decided
                i += 1
                continue
            elif isinstance(s, ast.Assign) and len(s.targets) == 1 and \
                    getattr(s.targets[0], 'id', None) == self.token:
                self.row(alts, _eval(s.value, self.env))
                deciding = True
            elif isinstance(s, ast.Expr) and isinstance(s.value, ast.Yield):
                t, val = self.yielded(s)
                if getattr(val, 'id', None) == self.value:
                    if t is not None:
                        self.row(alts, t)
                    deciding = True
                elif i + 1 < len(stmts) and ast.unparse(val) == '%s[:-1]' % self.value:
                    # The text cut before its last character, which follows
                    # as a token of its own.
                    t2, val2 = self.yielded(stmts[i + 1])
                    if ast.unparse(val2) != '%s[-1]' % self.value:
                        raise Shape('a text cut in two')
                    self.row(alts, t, tail=t2)
                    deciding = True
                    i += 1
                else:
                    raise Shape('a text changed')
            elif isinstance(s, ast.Continue):
                pass
            else:
                raise Shape('a statement %s' % ast.unparse(s).splitlines()[0])
            i += 1
        return deciding

    def read(self):
        tree = _source_tree(self.fn)
        loop = None
        for s in tree.body:
            if isinstance(s, ast.ImportFrom):
                mod = __import__(s.module, fromlist=[a.name for a in s.names])
                for a in s.names:
                    self.env[a.asname or a.name] = getattr(mod, a.name)
            elif isinstance(s, ast.Assign) and isinstance(s.value, ast.List) and \
                    ast.literal_eval(s.value) == ['root']:
                pass  # the stack the loop starts from, the usual one
            elif isinstance(s, ast.For) and loop is None:
                loop = s
            else:
                raise Shape('a statement %s' % ast.unparse(s).splitlines()[0])
        if loop is None or not isinstance(loop.target, ast.Tuple) or \
                len(loop.target.elts) != 3 or not isinstance(loop.iter, ast.Call):
            raise Shape('no loop over the tokens')
        self.index, self.token, self.value = (e.id for e in loop.target.elts)
        base = self.base(loop.iter)
        self.block(loop.body, [{}])
        return base, self.rows


def read_retypes(owner, inst):
    """(the base class the method wraps, or None for the RegexLexer loop;
    rows (types or None for any, to, words, match, tail)) of
    owner.get_tokens_unprocessed, or raises Shape."""
    return _Reader(owner, owner.__dict__['get_tokens_unprocessed'], inst).read()


def table_tokens(cls):
    """The token types that cls's rules give directly or by groups."""
    out = set()

    def add(action):
        if type(action) is _TokenType:
            out.add(action)
        elif getattr(action, '__qualname__', '') == 'bygroups.<locals>.callback':
            cells = dict(zip(action.__code__.co_freevars,
                             (c.cell_contents for c in action.__closure__ or ())))
            for a in cells.get('args', ()):
                add(a)

    for rules in cls()._tokens.values():
        for _, action, _ in rules:
            add(action)
    return out


def _group_source(pattern, n):
    """The text of group n (0: the whole) of a regular expression."""
    if n == 0:
        return pattern
    opens, stack, count, i, in_class = {}, [], 0, 0, False
    while i < len(pattern):
        c = pattern[i]
        if c == '\\':
            i += 2
            continue
        if in_class:
            in_class = c != ']'
        elif c == '[':
            in_class = True
            if pattern[i + 1:i + 2] == ']' or pattern[i + 1:i + 3] == '^]':
                i += 2 if pattern[i + 1] == ']' else 3
                continue
        elif c == '(':
            capturing = pattern[i + 1:i + 2] != '?' or pattern[i + 1:i + 3] == '?P' and \
                pattern[i + 3:i + 4] == '<'
            if capturing:
                count += 1
            stack.append(count if capturing else None)
            opens[stack[-1]] = i
        elif c == ')':
            g = stack.pop()
            if g == n:
                start = opens[g] + 1
                if pattern[start:start + 2] == '?P':
                    start = pattern.index('>', start) + 1
                return pattern[start:i]
        i += 1
    raise Shape('no group %d' % n)


def _can_give(cls, ttype, words):
    """Whether a rule of cls may give a token of ttype whose text is one of
    words: the part of its pattern that ttype stands for can match one."""
    for rules in cls()._tokens.values():
        for rexmatch, action, _ in rules:
            rx = rexmatch.__self__
            groups = []
            if action is ttype:
                groups = [0]
            elif getattr(action, '__qualname__', '') == 'bygroups.<locals>.callback':
                cells = dict(zip(action.__code__.co_freevars,
                                 (c.cell_contents for c in action.__closure__ or ())))
                groups = [i + 1 for i, a in enumerate(cells.get('args', ())) if a is ttype]
            for g in groups:
                part = re.compile(_group_source(rx.pattern, g), rx.flags)
                if any(part.fullmatch(w) for w in words):
                    return True
    return False


def _xslt_rows(cls):
    """XsltLexer: a Name.Tag whose match of </?xsl:([^>]*)/?>? has its group
    in EXTRA_KEYWORDS becomes Keyword. The XML lexer's Name.Tag tokens are
    `<` and a name, an end tag `</name>` with optional spaces, or the `>`
    and `/>` that close a tag, so that the group is the name after `<xsl:`
    or between `</xsl:` and `>`: the tokens that fit are those texts."""
    from pygments.token import Keyword, Name
    words = {'<xsl:' + w for w in cls.EXTRA_KEYWORDS} | \
        {'</xsl:' + w + '>' for w in cls.EXTRA_KEYWORDS}
    return [({Name.Tag}, Keyword, words, MATCH_WORD, None)]


# Methods that only reset what the callbacks keep, which a new machine
# starts with, before the base's loop.
STATE_RESETS = {'SnowballLexer'}
# Methods that carry state from token to token, carried by our own code
# (lexer kinds of lexers/).
OWN_FILTERS = {'Tads3Lexer': 'tads3', 'Inform6Lexer': 'inform6'}


# Modula-2's dialects, in the order of the lexer's own tuple, which
# lexers/modula2.cpp names them by.
MODULA2_DIALECTS = ('unknown', 'm2pim', 'm2iso', 'm2r10', 'objm2', 'm2iso+aglet', 'm2pim+gm2',
                    'm2iso+p1', 'm2iso+xds')


def _modula2_rows(cls, token_value, unsupported):
    """Modula2Lexer: for each dialect d (its index), layer d retypes a Name
    from the dialect's word sets, and layer len(dialects) + d makes Error
    of the lexemes it rejects; the dialect a tag comment names picks them."""
    from pygments.token import Error, Keyword, Name
    if tuple(cls.dialects) != MODULA2_DIALECTS:
        raise unsupported('Modula-2 dialects %r' % (cls.dialects,))
    inst = cls()
    if inst.algol_publication_mode or not inst.treat_stdlib_adts_as_builtins:
        raise unsupported('Modula-2 options')
    rows = []
    n = len(MODULA2_DIALECTS)
    name = token_value(Name)
    for d, dialect in enumerate(MODULA2_DIALECTS):
        inst.set_dialect(dialect)
        for words, to in ((inst.reserved_words, Keyword.Reserved), (inst.builtins, Name.Builtin),
                          (inst.pseudo_builtins, Name.Builtin.Pseudo),
                          (inst.adts, Name.Builtin.Pseudo), (inst.modules, Name.Namespace),
                          (inst.types, Name.Class), (inst.procedures, Name.Function),
                          (inst.variables, Name.Variable), (inst.constants, Name.Constant)):
            if words:
                rows.append((name, token_value(to), set(words), d, MATCH_WORD))
        if inst.lexemes_to_reject:
            rows.append((-1, token_value(Error), set(inst.lexemes_to_reject), n + d, MATCH_WORD))
    return 'modula2', rows


def retype_kind(cls, owner, kind_of, token_value, unsupported):
    """(kind, rows (from, to, words, layer, match)) of a class whose
    get_tokens_unprocessed (defined by owner) retypes the tokens of a base
    lexer; kind_of(base class) gives the base's own. Raises unsupported."""
    if owner.__name__ in STATE_RESETS:
        return 'table', []
    if owner.__name__ in OWN_FILTERS:
        return OWN_FILTERS[owner.__name__], []
    if owner.__name__ == 'Modula2Lexer':
        return _modula2_rows(cls, token_value, unsupported)
    if owner.__name__ == 'XsltLexer':
        base, rows = owner.__mro__[1], _xslt_rows(cls)
    else:
        try:
            base, rows = read_retypes(owner, cls())
        except Shape as e:
            raise unsupported('Python code of its own in %s.get_tokens_unprocessed (%s)'
                              % (owner.__name__, e))
    kind, below = ('table', []) if base is None else kind_of(base)
    if kind not in ('table', 'retype', 'lua', 'json'):
        raise unsupported('retypes the tokens of a lexer of kind %s' % kind)
    given = set() if kind == 'json' else table_tokens(cls)
    # Rows of the base's own code that name no layer are its layer 0.
    out = [full_row(r) for r in below]
    layer = 1 + max((r[3] for r in out), default=-1)
    for types, to, words, match, tail in rows:
        for t in sorted(types, key=str) if types is not None else [None]:
            if t is not None:
                # Pygments tests the exact type; one that our taxonomy folds
                # into it would be retyped too.
                if any(g is not t and token_value(g) == token_value(t) for g in given):
                    raise unsupported('retypes %s, which other token types share' % t)
            if tail is not None:
                if kind != 'json' and not _can_give(cls, t, words):
                    continue  # the base lexer never gives such a token
                raise unsupported('cuts a token in two')
            out.append((-1 if t is None else token_value(t), token_value(to), words, layer,
                        match))
    return ('retype' if kind == 'table' else kind), out
