"""Name retyping of the Lisp, Vim, Elixir, Dylan and Lasso lexers.

(Shen's, which follows the declarations, is shen_rows below.)

Their get_tokens_unprocessed runs the tables and then gives a token of
some types another type when its text is one of a set of words; the first
set that holds the text wins. RETYPES says, for each class that defines the
method, which token types it looks at, where each set comes from (the
class's attributes, which its __init__ may read from Pygments' _*_builtins
modules) and how the text is compared; the words themselves are read from
Pygments when the tables are written, so that they are Pygments' own.

How a text is compared (RetypeMode in syntax/engine/lexer_def.h):
  exact   the text itself
  lower   the text lowercased (Dylan, Lasso)
  member  the text lowercased, without trailing '=' (Lasso's members)
  vim     Vim's abbreviations: the set is a sorted list of (shortest
          abbreviation, full name) pairs, and the text is looked up as
          VimLexer.is_in does, by bisection
  any     every text (Vim's names that are no command, option or event)
"""

from pygments.lexers import lilypond
from pygments.lexers import lisp
from pygments.token import Keyword, Name, Operator, Text, Token

import word_retypes

N, V, F = Name, Name.Variable, Name.Function


def _attrs(*names):
    """The union of the instance's attributes of those names."""
    return lambda inst: set().union(*(getattr(inst, n) for n in names))


def _attr(name):
    return lambda inst: getattr(inst, name)


def _module(module, name):
    return lambda inst: getattr(module, name)


_SCHEME = [
    ((F, V), _module(lisp, 'scheme_keywords'), Keyword, 'exact'),
    ((F, V), _module(lisp, 'scheme_builtins'), Name.Builtin, 'exact'),
]

# By the class that defines get_tokens_unprocessed: (token types looked at,
# the words, the type given, comparison), in the order the class tries them.
RETYPES = {
    'SchemeLexer': _SCHEME,
    # LilyPond's own retyping runs on Scheme's: Name.Builtin (Scheme's and
    # its own) becomes Name.Builtin.SchemeBuiltin, which is Name.Builtin to
    # us, so only its functions are left.
    'LilyPondLexer': _SCHEME + [
        ((F, V), _module(lilypond, 'scheme_functions'), Name.Builtin.SchemeFunction, 'exact'),
    ],
    'CommonLispLexer': [
        ((V,), _attr('builtin_function'), Name.Builtin, 'exact'),
        ((V,), _attr('special_forms'), Keyword, 'exact'),
        ((V,), _attr('macros'), Name.Builtin, 'exact'),
        ((V,), _attr('lambda_list_keywords'), Keyword, 'exact'),
        ((V,), _attr('declarations'), Keyword, 'exact'),
        ((V,), _attr('builtin_types'), Keyword.Type, 'exact'),
        ((V,), _attr('builtin_classes'), Name.Class, 'exact'),
    ],
    'EmacsLispLexer': [
        ((V,), _attr('builtin_function'), Name.Function, 'exact'),
        ((V,), _attr('special_forms'), Keyword, 'exact'),
        ((V,), _attr('error_keywords'), Name.Exception, 'exact'),
        ((V,), _attr('builtin_function_highlighted'), Name.Builtin, 'exact'),
        ((V,), _attr('macros'), Name.Builtin, 'exact'),
        ((V,), _attr('lambda_list_keywords'), Keyword.Pseudo, 'exact'),
    ],
    'ElixirLexer': [
        ((N,), _attr('KEYWORD'), Keyword, 'exact'),
        ((N,), _attr('KEYWORD_OPERATOR'), Operator.Word, 'exact'),
        ((N,), _attr('BUILTIN'), Keyword, 'exact'),
        ((N,), _attr('BUILTIN_DECLARATION'), Keyword.Declaration, 'exact'),
        ((N,), _attr('BUILTIN_NAMESPACE'), Keyword.Namespace, 'exact'),
        ((N,), _attr('CONSTANT'), Name.Constant, 'exact'),
        ((N,), _attr('PSEUDO_VAR'), Name.Builtin.Pseudo, 'exact'),
    ],
    'DylanLexer': [
        ((N,), _attr('builtins'), Name.Builtin, 'lower'),
        ((N,), _attr('keywords'), Keyword, 'lower'),
        ((N,), _attr('functions'), Name.Builtin, 'lower'),
        ((N,), _attr('operators'), Operator, 'lower'),
    ],
    'LassoLexer': [
        ((Name.Other,), _attr('_builtins'), Name.Builtin, 'lower'),
        ((Name.Other.Member,), _attr('_members'), Name.Builtin, 'member'),
    ],
    'VimLexer': [
        ((Name.Other,), _attr('_cmd'), Keyword, 'vim'),
        ((Name.Other,), _attr('_opt'), Name.Builtin, 'vim'),
        ((Name.Other,), _attr('_aut'), Name.Builtin, 'vim'),
        ((Name.Other,), None, Text, 'any'),
    ],
}

# A value of a token type of its own for a type that a class retypes but
# that shares its value with another type of the class's tables (Lasso's
# Name.Other.Member is Name.Other to us): the retyping finds it by that value
# and gives it back its own at the end. Past every TokenType.
PRIVATE_BASE = 1 << 24


class Unknown(Exception):
    """A class whose words the engine cannot compare as Pygments does."""


_private = {}


def private_types(cls, token_value):
    """{Pygments type: private value} for the retyped types of cls that
    share their value with another type of its tables."""
    owner = _owner(cls)
    if owner is None:
        return {}
    if cls in _private:
        return _private[cls]
    froms = {f for fs, _, _, _ in RETYPES[owner] for f in fs}
    types = word_retypes.table_tokens(cls)
    out = {}
    for f in sorted(froms):
        if any(t is not f and token_value(t) == token_value(f) for t in types | froms):
            out[f] = PRIVATE_BASE + len(out)
    _private[cls] = out
    return out


def _owner(cls):
    for k in cls.__mro__:
        if 'get_tokens_unprocessed' in k.__dict__:
            return k.__name__ if k.__name__ in RETYPES else None
    return None


def rows(cls, token_value):
    """The retype rows (from value, to value, words, mode) of cls, whose
    get_tokens_unprocessed is defined by a class of RETYPES; None when it
    is not."""
    owner = _owner(cls)
    if owner is None:
        return None
    inst = cls()
    private = private_types(cls, token_value)
    out = []
    for froms, words, to, mode in RETYPES[owner]:
        ws = [] if words is None else words(inst)
        if mode == 'vim':
            ws = [' '.join(pair) for pair in ws]
        if mode in ('lower', 'member') and not all(w.isascii() and w == w.lower() for w in ws):
            # The engine lowercases what can become ASCII only.
            raise Unknown('%s compares lowercased text with words of other letters' % owner)
        for f in froms:
            frm = private.get(f, token_value(f))
            out.append((frm, token_value(to), ws, mode))
    # The private types left as they were get their own value back.
    for f, v in private.items():
        out.append((v, token_value(f), [], 'any'))
    return out


def shen_rows(cls, token_value):
    """The word sets of Shen's retyping (LexerKind kShen), as retype rows
    of Literal: its declarations, the names that are builtins anywhere, then
    its MAPPINGS of the symbol after an opening parenthesis, one row for
    each type they give."""
    lit = token_value(Token.Literal)
    out = [(lit, token_value(Keyword), list(cls.DECLARATIONS), 'exact'),
           (lit, token_value(Name.Builtin), list(cls.BUILTINS_ANYWHERE), 'exact')]
    by_type = {}
    for word, ttype in cls.MAPPINGS.items():
        by_type.setdefault(ttype, []).append(word)
    for ttype, words in sorted(by_type.items()):
        out.append((lit, token_value(ttype), words, 'exact'))
    return out


def start_states(inst):
    """The states above root that lexer inst starts in, as its options set
    them: Lasso's requiredelimiters (CSS+Lasso, JavaScript+Lasso) starts it
    outside Lasso code."""
    from pygments.lexers.javascript import LassoLexer
    if isinstance(inst, LassoLexer) and inst.requiredelimiters:
        return ['delimiters']
    return []


def token(cls, ttype, token_value):
    """The value that the tables give for ttype in lexer cls."""
    return private_types(cls, token_value).get(ttype, token_value(ttype))
