"""The console sessions and PostgreSQL, for gen_lexers.py.

PostgreSQL: PostgresBase.get_tokens_unprocessed only keeps the whole text
for language_callback, which the engine carries as a callback of its own
(syntax/lexers/postgres_language.cpp) that looks around the match in the
machine's window instead; the rest of those lexers are tables.

Console sessions: each Pygments console lexer reads its text line by line,
gives prompts and output tokens of its own and lexes the code of
consecutive prompt lines, joined, with the language's lexer. Its line
handling is written here as the rules of a RegexLexer of lines (LINES),
which the generator turns into tables like any other; the engine's console
lexer (syntax/lexers/console.cpp) runs them one line at a time:
- the first rule of the current state that matches at the start of the line
  takes it (its last group, or the token, running to the line's end);
- a group using(L) hands its text on to the code lexer (the class's code
  lexer, which every such group names, starting from the group's states):
  the code of lines handed on one after the other is lexed as one text;
- a group using(L, state='root') puts its text into a region lexed alone by
  L: a region goes on over the lines that hand text to it,
  starts afresh at a rule that also changes the state to one of its own,
  and ends with a rule that pops ('#pop'), or at the first line that hands
  it nothing;
- a line that hands no code ends the code lexed so far, and so does a line
  whose rule goes to a state that ends the code (LINES' third field);
- a state change sets the state ('#pop' goes back to 'root').
"""

import re

from pygments.lexer import RegexLexer, bygroups, using
from pygments.token import Generic, Name, Text, Whitespace

from pygments.lexers.python import PythonLexer, PythonTracebackLexer
from pygments.lexers.ruby import RubyLexer, RubyConsoleLexer
from pygments.lexers.javascript import JavascriptLexer
from pygments.lexers.r import SLexer
from pygments.lexers.julia import JuliaLexer
from pygments.lexers.matlab import MatlabLexer
from pygments.lexers.erlang import ErlangLexer, ErlangShellLexer, ElixirLexer, \
    ElixirConsoleLexer
from pygments.lexers.dylan import DylanLexer, DylanConsoleLexer
from pygments.lexers.algebra import GAPLexer
from pygments.lexers.php import PhpLexer
from pygments.lexers import sql
from pygments.lexers.shell import BashSessionLexer

# Classes whose get_tokens_unprocessed only keeps the text for a callback
# that the engine carries: their tables are run as they are.
KEEP_TEXT_OVERRIDES = {'PostgresBase'}

# The callbacks, for gen_lexers.CALLBACKS.
CALLBACKS = {
    'language_callback': 'PostgresLanguage',
}

LINE = r'.*\n?'


def _rest(pattern):
    """pattern, then the rest of the line as a group."""
    return r'(%s)(%s)' % (pattern, LINE)


def _uncaptured(pattern):
    """pattern with its groups made non-capturing, so that it may stand
    as one group of a rule."""
    return re.sub(r'(?<!\\)\((?!\?)', '(?:', pattern)


def _prompt_re(cls):
    return _uncaptured(cls._prompt_re.pattern)


# Python's console: '>>> ' and '... ' prompts, tracebacks lexed by the
# traceback lexer; a bare '...' is a prompt outside a traceback, where it
# stands for frames left out. A traceback ends at its first line that does
# not start with a space (that line its last) or at a prompt.
_PY_PROMPT = (_rest(r'>>> |\.\.\. '), bygroups(Generic.Prompt, using(PythonLexer)), 'root')
_PY_TB = using(PythonTracebackLexer, state='root')
_PY_TB_START = (r'(Traceback \(most recent call last\):.*\n?|  File "[^"]+", line \d+\n\Z)',
                bygroups(_PY_TB), 'tb')
_PY_INTERRUPT = (r'KeyboardInterrupt\n\Z', Name.Class)


class PythonConsoleLines(RegexLexer):
    tokens = {
        'root': [
            _PY_PROMPT,
            (r'(\.\.\.)(\s*\Z)', bygroups(Generic.Prompt, using(PythonLexer))),
            _PY_TB_START,
            _PY_INTERRUPT,
            (LINE, Generic.Output),
        ],
        'tb': [
            _PY_PROMPT,
            _PY_TB_START,
            _PY_INTERRUPT,
            (r'( .*\n?|\s*\.\.\.\s*\Z)', bygroups(_PY_TB)),
            (r'(%s)' % LINE, bygroups(_PY_TB), '#pop'),
        ],
    }


def _prompt_then_output(prompt, code_lexer, output=None):
    """Lines that the prompt starts hand the rest on; the others are output
    (rules of output before the plain one)."""
    return {'root': [(_rest(prompt), bygroups(Generic.Prompt, using(code_lexer)))] +
            list(output or []) + [(LINE, Generic.Output)]}


class RubyConsoleLines(RegexLexer):
    tokens = _prompt_then_output(_prompt_re(RubyConsoleLexer), RubyLexer)


class RConsoleLines(RegexLexer):
    # line[:2] of a line that starts with '>' or '+'
    tokens = _prompt_then_output(r'[>+][\s\S]?', SLexer)


class ErlangShellLines(RegexLexer):
    tokens = _prompt_then_output(_prompt_re(ErlangShellLexer), ErlangLexer,
                                 [(r'\*.*\n?', Generic.Traceback)])


class DylanConsoleLines(RegexLexer):
    tokens = _prompt_then_output(_prompt_re(DylanConsoleLexer), DylanLexer)


class SqliteConsoleLines(RegexLexer):
    # line[:7] the prompt, a space, and line[8:] the code
    tokens = {'root': [
        (r'(%s)( )(%s)' % (sql.sqlite_prompt_re.pattern.lstrip('^').replace('(?= )', ''), LINE),
         bygroups(Generic.Prompt, Whitespace, using(sql.SqlLexer))),
        (r'SQL error: .*\n?', Generic.Traceback),
        (LINE, Generic.Output),
    ]}


class PsyshConsoleLines(RegexLexer):
    # PsySH's lexer starts inline
    tokens = {'root': [
        (_rest(r'>>> |\.\.\. '), bygroups(Generic.Prompt, using(PhpLexer, startinline=True))),
        (r'(\.\.\.)(\s*\Z)', bygroups(Generic.Prompt, using(PhpLexer, startinline=True))),
        (LINE, Generic.Output),
    ]}


class NodeConsoleLines(RegexLexer):
    # Output lines are lexed as JavaScript too, each alone.
    tokens = {'root': [
        (r'(>)( )(%s)' % LINE, bygroups(Generic.Prompt, Whitespace, using(JavascriptLexer))),
        (_rest(r'\.\.\.\.*'), bygroups(Generic.Prompt, using(JavascriptLexer))),
        (r'(%s)' % LINE, bygroups(using(JavascriptLexer, state='root')), '#pop'),
    ]}


def _output_error(prompts, continuation, code_lexer, error):
    """Julia's and GAP's: prompts, a continuation prompt before any output,
    output, and from an error line on errors until the next prompt."""
    first = [(_rest(p), bygroups(tok, using(code_lexer)), '#pop') for p, tok in prompts]
    err = (error + LINE, Generic.Error, 'error')
    return {
        'root': first + [(_rest(continuation[0]),
                          bygroups(continuation[1], using(code_lexer)))] +
        [err, (LINE, Generic.Output, 'output')],
        'output': first + [err, (LINE, Generic.Output)],
        'error': first + [(LINE, Generic.Error)],
    }


class JuliaConsoleLines(RegexLexer):
    tokens = _output_error([('julia>', Generic.Prompt)], ('      ', Whitespace), JuliaLexer,
                           'ERROR: ')
    # help?> and shell> lines leave the code before them going on (an
    # empty code group says so), which Pygments lexes with the code after.
    for _s in tokens.values():
        _s.insert(1, (r'(help\?>|shell>)(%s)()' % LINE,
                      bygroups(Generic.Prompt, Text, using(JuliaLexer)), '#pop'))


class GAPConsoleLines(RegexLexer):
    tokens = _output_error([('gap> |brk> ', Generic.Prompt)], ('> ', Generic.Prompt), GAPLexer,
                           'Error, ')


class ElixirConsoleLines(RegexLexer):
    # An error line gives its text as Error and its line feed to the code;
    # output after it is Error until the next prompt.
    _prompt = (_rest(_prompt_re(ElixirConsoleLexer)),
               bygroups(Generic.Prompt, using(ElixirLexer)), '#pop')
    _error = (r'(\*\* .*)(\n?)', bygroups(Generic.Error, using(ElixirLexer)), 'error')
    tokens = {
        'root': [_error, _prompt, (LINE, Generic.Output)],
        'error': [_error, _prompt, (LINE, Generic.Error)],
    }


def _matlab():
    code = using(MatlabLexer)
    cont = r'.*\.\.\.\s*\Z'
    tb = (r'(\?\?\?.*\n?)()', bygroups(Generic.Traceback, code), '#pop')
    states = {}
    # After a line that ends in '...', a line indented as far as the prompt
    # was long continues it, the indentation a prompt.
    for name, indent in (('root', None), ('cont2', 2), ('cont3', 3)):
        rules = [(r'(>> )(%s)' % cont, bygroups(Generic.Prompt, code), 'cont3'),
                 (_rest('>> '), bygroups(Generic.Prompt, code), '#pop'),
                 (r'(>>)(%s)' % cont, bygroups(Generic.Prompt, code), 'cont2'),
                 (_rest('>>'), bygroups(Generic.Prompt, code), '#pop'),
                 tb]
        if indent:
            sp = ' ' * indent
            rules += [(r'(%s)(%s)' % (sp, cont), bygroups(Generic.Prompt, code)),
                      (_rest(sp), bygroups(Generic.Prompt, code), '#pop'),
                      (r'(%s)' % cont, bygroups(code)),
                      (r'(%s)' % LINE, bygroups(code), '#pop')]
        rules.append((LINE, Generic.Output, '#pop'))
        states[name] = rules
    return states


class MatlabSessionLines(RegexLexer):
    tokens = _matlab()


def _psql():
    # A command runs from a prompt line (or the start) to the line that ends
    # in ';' (a comment after it allowed) or that is a backslash command
    # with nothing but blank lines before it; the output after it runs to
    # the next prompt line. A line starting with '$' is a shell command
    # (and starts output) where no command has begun.
    code = using(sql.PsqlRegexLexer)
    prompt = r'(?>%s)' % _uncaptured(sql.re_prompt.pattern.lstrip('^'))
    ends = [(r'\s*\\.+?\s+\Z', 'output')]
    semicolon = (r'.*;\s*(?:--.*)?\n?\Z', 'output')
    shell = (r'(\$.*\n?)', bygroups(using(BashSessionLexer, state='root')), 'output')

    def command(blank, rest):
        rules = []
        for pattern, to in (ends if blank else []) + \
                [semicolon, (r'\s*\Z', 'blank' if blank else 'cmd'), (LINE, 'cmd')]:
            rules.append((r'(%s)(%s)' % (prompt, pattern), bygroups(Generic.Prompt, code), to))
            if rest:
                rules.append((r'(%s)' % pattern, bygroups(code), to))
        return rules

    def output(token, error_to):
        return [
            (r'(?=%s)%s' % (prompt, shell[0]), shell[1], shell[2]),
            *command(True, False),
            (r'((?:ERROR|FATAL):)(.*\n)', bygroups(Generic.Strong, Generic.Error),
             'output-error'),
            (r'((?:DEBUG|INFO|NOTICE|WARNING|HINT|DETAIL|CONTEXT|LINE [0-9]+):)(.*\n)',
             bygroups(Generic.Strong, token)),
            (LINE, token, error_to),
        ]
    return {
        'root': [shell] + command(True, True),
        'blank': command(True, True),
        'cmd': command(False, True),
        'output': output(Generic.Output, 'output'),
        'output-error': output(Generic.Error, 'output-error'),
    }


class PostgresConsoleLines(RegexLexer):
    tokens = _psql()


# The console lexers by class name: their lines, the lexer of their code,
# and the states that end the code before them, if any.
LINES = {
    'PythonConsoleLexer': (PythonConsoleLines, 'PythonLexer'),
    'RubyConsoleLexer': (RubyConsoleLines, 'RubyLexer'),
    'RConsoleLexer': (RConsoleLines, 'SLexer'),
    'ErlangShellLexer': (ErlangShellLines, 'ErlangLexer'),
    'DylanConsoleLexer': (DylanConsoleLines, 'DylanLexer'),
    'SqliteConsoleLexer': (SqliteConsoleLines, 'SqlLexer'),
    'PsyshConsoleLexer': (PsyshConsoleLines, 'PhpLexer'),
    'NodeConsoleLexer': (NodeConsoleLines, 'JavascriptLexer'),
    'JuliaConsoleLexer': (JuliaConsoleLines, 'JuliaLexer'),
    'GAPConsoleLexer': (GAPConsoleLines, 'GAPLexer'),
    'ElixirConsoleLexer': (ElixirConsoleLines, 'ElixirLexer'),
    'MatlabSessionLexer': (MatlabSessionLines, 'MatlabLexer'),
    'PostgresConsoleLexer': (PostgresConsoleLines, 'PsqlRegexLexer', {'output'}),
}


def build_console(key, cls, pcre, build):
    """The tables of console lexer cls: those of its lines' lexer, under
    cls's names."""
    lines, code, *ends = LINES[key]
    t = build(lines.__name__, lines, pcre)
    t.key, t.cls, t.name = key, cls, cls.name
    t.filenames = list(cls.filenames)
    t.alias_filenames = list(cls.alias_filenames)
    t.aliases = list(cls.aliases)
    t.priority = int(round(float(cls.priority) * 100))
    t.kind = 'console'
    # A region's using() says so by its token (which using() has not).
    def region(kind, first, count):
        return kind == 'using' and count and \
            all(op[2] == 'root' for op in t.ops[first:first + count])
    t.actions = [(k, 1 if region(k, first, count) else tok, ref, first, count)
                 for k, tok, ref, first, count in t.actions]
    # A code group of a rule into a state that ends the code says so by a
    # token of 2.
    ending = {i for i, (name, _) in enumerate(t.states) if ends and name in ends[0]}
    for _, _, aid, first, count, _ in t.rules:
        if not count or t.ops[first] not in ending:
            continue
        kind, _, _, cfirst, ccount = t.actions[aid]
        children = range(cfirst, cfirst + ccount) if kind == 'bygroups' else [aid]
        for c in children:
            k, tok, ref, f, n = t.actions[c]
            if k == 'using' and tok == 0:
                t.actions[c] = (k, 2, ref, f, n)
    t.delegate = (code, code)
    t.uses.add(code)
    return t
