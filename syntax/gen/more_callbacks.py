"""The Python code of a second group of lexers (mail, HTTP, fixed-form
Fortran, REBOL and Red, Csound, DASM16, TiddlyWiki, Arturo, Urbiscript, Gosu
templates, Typographic Number Theory, Notmuch), as tables and callbacks the
engine carries (syntax/lexers/hand_on.cpp, mime.cpp, tnt.cpp, notmuch.cpp);
imported by
gen_lexers.py, which calls the hooks below from the places it names.

- HTTP and MIME hand the rest of their text (an HTTP body, a MIME body) to
  the lexer of a content type read from the headers: the body rule becomes a
  look-ahead of no length whose callback hands on all that follows, as it
  streams, and the generator writes the table of Pygments' mimetypes
  (mimetypes.cpp).
- Notmuch lexes each part's body with the lexer that guess_lexer picks
  from its text (syntax/guess/ carries the heuristics).
- Callbacks that only give each group a fixed token are bygroups.
- A callback that lexes its match with another lexer after appending a line
  feed (Fortran's fixed-form columns) is using() with a flag.
- A callback that tries a chain of re.match() on the word it matched and
  gives the token of the first that matches (REBOL, Red) is read from its
  Python source: the patterns become a hidden state of the lexer, which the
  engine tries in order. DASM16's register test is such a chain too.
- Code blocks named by a language (Arturo, TiddlyWiki) are lexed by the
  lexer of that alias, as Markdown's are.
- A lexer that only runs another from a state of its choice (Gosu templates)
  gets the other's tables with that state as root; Typographic Number
  Theory's hand-written tokeniser is our own, its patterns in its tables.
"""

import ast
import inspect
import os
import re
import textwrap

from pygments.lexers import _mapping
from pygments.token import Comment, Literal, Name, Operator, Text, _TokenType

# Callback (syntax/engine/lexer_def.h) of each Python callback carried as our
# own code.
CALLBACKS = {
    'HttpLexer.header_callback': 'HttpHeader',
    'HttpLexer.content_callback': 'HttpContent',
    'MIMELexer.get_header_tokens': 'MimeHeader',
    'MIMELexer.get_body_tokens': 'MimeBody',
    'NotmuchLexer._highlight_code': 'NotmuchCode',
}

# Rules whose match is all the rest of the text, which their callback hands
# on as it streams: the pattern the engine matches instead, of no length.
REST_PATTERNS = {
    'HttpLexer.content_callback': r'(?=[\s\S])',
    # ^$[\s\S]+: an empty line and all after it.
    'MIMELexer.get_body_tokens': r'^(?=\n)',
}

# Callbacks that give each group of the match one token, as bygroups would
# (None: the group's text is left out).
AS_BYGROUPS = {
    'HttpLexer.continuous_header_callback': (Text, Literal, Text),
    'MIMELexer.get_content_type_subtokens': (Text, Text.Whitespace, Name.Attribute, Operator,
                                             Literal.String),
    # What the callback gives without the highlight-X-header option.
    'EmailHeaderLexer.get_x_header_tokens': (Comment.Special, Comment.Multiline),
}

# Classes whose get_tokens_unprocessed only resets what a callback records.
OWN_RESETS = {'HttpLexer'}


# Lexers whose own code only runs another lexer from a state of its
# choice: (the other lexer's class, that state).
def starts_in():
    from pygments.lexers.jvm import GosuLexer
    return {'GosuTemplateLexer': (GosuLexer, 'templateText')}


def starting_in(key, cls, pcre, g):
    """The tables of lexer cls (key), which runs another lexer's from a
    state of its own choice: the other's tables with that state as root. A
    line feed that no rule takes resets the stack to that state rather than
    to the other's root (the Gosu template's states take every line feed)."""
    other, state = starts_in()[key]
    theirs = g.build(other.__name__, other, pcre)
    t = g.LexerTables(key, cls)
    for field in ('kind', 'states', 'rules', 'actions', 'ops', 'retypes', 'uses', 'extended'):
        setattr(t, field, getattr(theirs, field))
    t.root = [n for n, _ in t.states].index(state)
    return t


def own_tokeniser(key, cls, pcre, g):
    """The tables of a hand-written tokeniser that we carry as our own
    (syntax/lexers/tnt.cpp), or None: for Typographic Number Theory, its
    patterns of rule names, line numbers and comments as the rules of its
    one state."""
    if key != 'TNTLexer':
        return None
    t = g.LexerTables(key, cls)
    t.kind = 'tnt'
    aid = t.add_action(('none', 0, None, 0, 0))
    for rx in (cls.RULES, cls.LINENOS, cls.COMMENT):
        opts = g.rule_options(rx.flags)
        pat = g.translate(rx.pattern, bool(rx.flags & re.VERBOSE)).encode('utf-8')
        pcre.check(pat, g.pcre_options(opts))
        t.rules.append((pat, opts, aid, 0, 0, None))
    t.states = [('root', [0, 1, 2])]
    return t


def rest_pattern(action, pattern):
    """The pattern the engine matches for a rule with this action."""
    return REST_PATTERNS.get(getattr(action, '__qualname__', ''), pattern)


def action(t, qual, py_action, top, token_value):
    """The action tuple for a Python callback of this family, or None.
    t is the LexerTables being built."""
    if qual in CALLBACKS:
        return ('callback', 0, CALLBACKS[qual], 0, 0)
    if qual in AS_BYGROUPS and top:
        first = len(t.actions)
        for tok in AS_BYGROUPS[qual]:
            t.actions.append(('token', token_value(tok), None, 0, 0))
        return ('bygroups', 0, None, first, len(AS_BYGROUPS[qual]))
    if qual == 'MIMELexer.store_content_type':
        # Whitespace before group 1, groups 2 and 3 around their '/'.
        return ('callback', 0, 'MimeContentType', 0, 0)
    if qual == 'MIMELexer.store_content_transfer_encoding':
        return ('token', token_value(Name.Constant), None, 0, 0)
    if qual == 'FortranFixedLexer._lex_fortran' and not top:
        other = 'FortranLexer'
        t.uses.add(other)
        # token 1: lexed with a line feed after it, whose tokens are left out.
        return ('using', 1, other, len(t.ops), 0)
    if qual == 'TiddlyWiki5Lexer._handle_codeblock':
        # Markdown's code block with String fences, the closing one left out
        # where no lexer takes the code.
        return ('callback', token_value(Literal.String), 'MarkdownCodeBlock', 1, 0)
    if qual == 'TiddlyWiki5Lexer._handle_cssblock' and top:
        t.uses.add('CssLexer')
        first = len(t.actions)
        t.actions.extend([('token', token_value(Literal.String), None, 0, 0)] * 2 +
                         [('using', 0, 'CssLexer', len(t.ops), 0),
                          ('token', token_value(Literal.String), None, 0, 0)])
        return ('bygroups', 0, None, first, 4)
    if qual == 'Dasm16Lexer.guess_identifier':
        # A register (in any case) or a label.
        regs = '|'.join(re.escape(r) for r in sorted(cls_of(py_action).REGISTERS,
                                                     key=lambda r: (-len(r), r)))
        chain = [(r'(?i:%s)\Z' % regs, Name.Variable)]
        return word_chain_action(t, qual, chain, Name.Label, token_value)
    if qual == 'CsoundOrchestraLexer.opcode_name_callback':
        return ('callback', 0, 'CsoundOpcodeName', 0, 0)
    if qual == 'CsoundOrchestraLexer.name_callback':
        # The built-in opcodes as the lexer's one word set (the lexer is not
        # retyped: the callback looks its names up there).
        if not t.retypes:
            from pygments.lexers import _csound_builtins as b
            words = set(b.OPCODES) | set(b.DEPRECATED_OPCODES) | set(b.REMOVED_OPCODES)
            t.retypes.append((token_value(Name.Builtin), token_value(Name.Builtin), words))
        return ('callback', 0, 'CsoundName', 0, 0)
    if qual == 'ArturoLexer.handle_annotated_strings':
        # 1 {, 2 !, 3 the language, 4 a space, 5 the code, 6 }.
        first = len(t.actions)
        for tok in (Literal.String.Double, Literal.String.Interpol, Literal.String.Interpol,
                    Text.Whitespace, None, Literal.String.Double):
            t.actions.append(('skip', 0, None, 0, 0) if tok is None else
                             ('token', token_value(tok), None, 0, 0))
        return ('callback', 3, 'CodeBlock', first, 6)
    if qual == 'UrbiscriptLexer.blob_callback':
        return ('callback', 0, 'UrbiBlob', 0, 0)
    words = word_chain(py_action)
    if words is not None:
        return word_chain_action(t, qual, words[0], words[1], token_value)
    return None


def cls_of(fn):
    """The class that defines the function fn."""
    module = inspect.getmodule(fn)
    return getattr(module, fn.__qualname__.split('.')[0])


def word_chain_action(t, qual, patterns, default, token_value):
    # first: the state of the patterns, added once the lexer's own are.
    if not hasattr(t, 'word_chains'):
        t.word_chains = []
    t.word_chains.append((qual, patterns))
    return ('callback', token_value(default), 'WordChain', ('chain', qual), 0)


def add_word_chains(t, pcre, g):
    """Adds a state for each word chain of t, its rules the chain's patterns
    in order, each with the token it gives; g is gen_lexers, for its
    translation of patterns."""
    states = {}
    for qual, patterns in getattr(t, 'word_chains', []):
        if qual in states:
            continue
        rule_ids = []
        for pattern, tok in patterns:
            opts = g.rule_options(0)
            pat = g.translate(pattern, False).encode('utf-8')
            pcre.check(pat, g.pcre_options(opts))
            aid = t.add_action(('token', g.token_value(tok), None, 0, 0))
            t.rules.append((pat, opts, aid, 0, 0, None))
            rule_ids.append(len(t.rules) - 1)
        states[qual] = len(t.states)
        t.states.append(('%s words' % qual, rule_ids))
    for i, a in enumerate(t.actions):
        if isinstance(a[3], tuple):
            t.actions[i] = a[:3] + (states[a[3][1]],) + a[4:]


def word_chain(fn):
    """([(pattern, token)], default token) when fn is a callback made of
    'word = match.group()' and an if/elif chain of re.match(PATTERN, word)
    each yielding match.start(), TOKEN, word, with an else branch; else None."""
    try:
        tree = ast.parse(textwrap.dedent(inspect.getsource(fn)))
    except (OSError, TypeError, SyntaxError):
        return None
    body = tree.body[0].body if tree.body and isinstance(tree.body[0], ast.FunctionDef) else []
    if len(body) != 2 or not isinstance(body[1], ast.If):
        return None
    env = dict(fn.__globals__)

    def token_of(stmts):
        if len(stmts) != 1 or not isinstance(stmts[0], ast.Expr) or \
                not isinstance(stmts[0].value, ast.Yield):
            return None
        elts = getattr(stmts[0].value.value, 'elts', None)
        if not elts or len(elts) != 3:
            return None
        tok = eval(compile(ast.Expression(elts[1]), '<token>', 'eval'), env)
        return tok if type(tok) is _TokenType else None

    patterns = []
    node = body[1]
    while isinstance(node, ast.If):
        test = node.test
        if not (isinstance(test, ast.Call) and ast.unparse(test.func) == 're.match' and
                len(test.args) == 2 and isinstance(test.args[0], ast.Constant)):
            return None
        tok = token_of(node.body)
        if tok is None:
            return None
        patterns.append((test.args[0].value, tok))
        if len(node.orelse) == 1 and isinstance(node.orelse[0], ast.If):
            node = node.orelse[0]
        else:
            default = token_of(node.orelse)
            return (patterns, default) if default is not None else None
    return None


def mimetypes_source(shipped_index, header):
    """The C++ source of FindByMimetype (syntax/lexers/mimetypes.h): every
    mimetype of Pygments' lexers, with the shipped lexer that Pygments'
    get_lexer_for_mimetype gives (the first registered that lists it), or -1
    where that lexer is left out."""
    first = {}
    for key, entry in _mapping.LEXERS.items():
        for m in entry[4]:
            first.setdefault(m, key)
    rows = ''.join('    {"%s", %d},\n' % (m.replace('\\', '\\\\').replace('"', '\\"'),
                                           shipped_index.get(first[m], -1))
                   for m in sorted(first))
    return header + '''
#include "syntax/lexers/mimetypes.h"

#include <algorithm>
#include <iterator>

#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

struct Mimetype {
  std::string_view name;
  int index;  // in the shipped lexers, -1: a lexer left out
};

constexpr Mimetype kMimetypes[] = {
%s};

}  // namespace

const LexerDef* FindByMimetype(std::string_view mimetype) {
  const auto* it = std::lower_bound(
      std::begin(kMimetypes), std::end(kMimetypes), mimetype,
      [](const Mimetype& m, std::string_view name) { return m.name < name; });
  if (it == std::end(kMimetypes) || it->name != mimetype || it->index < 0) return nullptr;
  return ShippedDef(static_cast<size_t>(it->index));
}

}  // namespace murvex::syntax
''' % rows


def write_mimetypes(outdir, shipped, write_if_changed, header):
    index = {k: i for i, k in enumerate(shipped)}
    write_if_changed(os.path.join(outdir, 'mimetypes.cpp'), mimetypes_source(index, header))
