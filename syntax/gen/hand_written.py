"""The tables of Pygments' hand-written tokenisers that we carry as lexers of
our own (syntax/lexers/), and of the classes that shipped lexers hand text
to without Pygments registering them.

build() answers for a class whose Python code is one of ours: ERB, Delphi
and Portugol, the literate lexers, Robot Framework, plain output and
Cheetah's Python; the
generator calls it before it refuses a class that is not a RegexLexer.
What our code needs from the class travels in the tables: the lexer it
hands text to as `delegate`, word sets as retypes, flags as state names.
"""

from pygments.token import Comment, Generic, Token

# Classes that a rule's using() names, by name, so that the generator can
# build one that Pygments does not register (JspRootLexer under JspLexer).
USED = {}


def note_used(*classes):
    for cls in classes:
        USED[cls.__name__] = cls


def unregistered(built, considered):
    """The classes that some built lexer hands text to but that are neither
    built nor considered yet, by name."""
    wanted = {u for t in built.values() for u in t.uses}
    return {k: USED[k] for k in sorted(wanted) if k in USED and k not in considered}


def unreachable(t):
    """A class built only because another hands it text: Pygments selects it
    by no name, so neither do we."""
    t.name = t.cls.name or t.key
    t.filenames, t.alias_filenames, t.aliases = [], [], []


# Delphi's word sets, in the order of the set numbers that
# syntax/lexers/delphi_lexer.cpp reads them by.
DELPHI_SETS = ('keywords', 'builtins', 'BLOCK_KEYWORDS', 'FUNCTION_MODIFIERS', 'BUILTIN_TYPES',
               'DIRECTIVES', 'ASM_INSTRUCTIONS', 'ASM_REGISTERS', 'PORTUGOL_BUILTIN_TYPES')


def build(key, cls, t, token_value, build_other):
    """Fills t for a class carried by a lexer of our own and returns True;
    False for any other class. build_other(key, cls) builds another class's
    tables."""
    from pygments.lexers.haskell import LiterateLexer
    from pygments.lexers.pascal import DelphiLexer
    from pygments.lexers.special import OutputLexer
    from pygments.lexers.templates import CheetahPythonLexer, ErbLexer
    owner = [k for k in cls.__mro__ if 'get_tokens_unprocessed' in k.__dict__][0]
    if owner is ErbLexer:
        # Ruby between the tags, each block lexed afresh; the rest Other.
        t.kind = 'erb'
        t.delegate = ('RubyLexer', 'RubyLexer')
        t.uses.add('RubyLexer')
        t.states = [('root', [])]
        return True
    from pygments.lexers.pascal import PortugolLexer
    if owner is DelphiLexer or owner is PortugolLexer:
        inst = cls() if owner is DelphiLexer else cls().lexer
        t.kind = 'delphi'
        t.states = [('root', [])] + ([('portugol', [])] if inst.is_portugol else [])
        t.retypes = [(n, 0, set(getattr(inst, name))) for n, name in enumerate(DELPHI_SETS)]
        return True
    if owner is LiterateLexer:
        inst = cls()
        base = type(inst.baselexer).__name__
        t.kind = 'literate'
        t.delegate = ('TexLexer', base)
        t.uses.update(t.delegate)
        # A lexer that is always LaTeX-style says so by a state of that name.
        style = inst.options.get('litstyle')
        if style not in (None, 'latex'):
            raise ValueError('literate style %r' % style)
        t.states = [('root', [])] + ([('latex', [])] if style == 'latex' else [])
        return True
    from pygments.lexers.robotframework import RobotFrameworkLexer
    if owner is RobotFrameworkLexer:
        t.kind = 'robotframework'
        t.states = [('root', [])]
        return True
    if owner is OutputLexer:
        # One Generic.Output token over the text: the same bytes, line by line.
        aid = t.add_action(('token', token_value(Generic.Output), None, 0, 0))
        t.states = [('root', [0, 1])]
        t.rules = [(p.encode(), 0, aid, 0, 0, None) for p in ('.+', '\\n')]
        return True
    if owner is CheetahPythonLexer:
        # Python's tables, with the "$" that Python calls an error retyped.
        from pygments.lexers.python import PythonLexer
        py = build_other('PythonLexer', PythonLexer)
        for field in ('states', 'rules', 'actions', 'ops', 'root', 'uses', 'extended'):
            setattr(t, field, getattr(py, field))
        t.kind = 'retype'
        t.retypes = [(token_value(Token.Error), token_value(Comment.Preproc), {'$'})]
        return True
    return False

