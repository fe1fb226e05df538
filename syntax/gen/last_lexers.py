"""The last of Pygments' lexers to be carried: Slash's closing brace and the
Raw token data lexer; imported by gen_lexers.py, which calls the hooks below
from the places it names.

- Slash's right_angle_bracket gives '}' as String.Interpol and ends an
  interpolation: it pops the top state when the state below it is "string".
  That is the engine's kPopAbove callback: `token`, then a pop when the state
  under the top is `first`, both read here from the callback's source.
- Raw token data is our own line lexer (syntax/lexers/raw_token.cpp): its
  counterpart gives each line the token type it names, not the decoded value.
"""

import ast
import inspect
import textwrap

from pygments.token import _TokenType


# Lexers of our own that take their text a line at a time, by class: their
# kind (emit_lexer's kind map).
LINE_LEXERS = {'RawTokenLexer': 'rawtoken'}


def _pop_above(fn):
    """(the state that must lie under the top, the token yielded) when fn is
    'if len(ctx.stack) > 1 and ctx.stack[-2] == STATE: ctx.stack.pop()',
    one 'yield match.start(), TOKEN, ...' and ctx.pos = match.end(); else None."""
    try:
        body = ast.parse(textwrap.dedent(inspect.getsource(fn))).body[0].body
    except (OSError, TypeError, SyntaxError):
        return None
    state = token = None
    for st in body:
        src = ast.unparse(st)
        if isinstance(st, ast.If) and not st.orelse and \
                ast.unparse(st.body[0]) == 'ctx.stack.pop()' and len(st.body) == 1:
            test = st.test
            if not (isinstance(test, ast.BoolOp) and isinstance(test.op, ast.And) and
                    ast.unparse(test.values[0]) == 'len(ctx.stack) > 1' and
                    isinstance(test.values[1], ast.Compare) and
                    ast.unparse(test.values[1].left) == 'ctx.stack[-2]' and
                    isinstance(test.values[1].comparators[0], ast.Constant)):
                return None
            state = test.values[1].comparators[0].value
        elif isinstance(st, ast.Expr) and isinstance(st.value, ast.Yield):
            elts = st.value.value.elts
            if ast.unparse(elts[0]) != 'match.start()':
                return None
            token = eval(ast.unparse(elts[1]), fn.__globals__)  # a token type of its module
            if type(token) is not _TokenType:
                return None
        elif src not in ('ctx.pos = match.end()', 'pass'):
            return None
    return (state, token) if state is not None and token is not None else None


def action(qual, fn, index, token_value):
    """The action tuple of callback fn (qualified name qual), or None."""
    got = _pop_above(fn)
    if got is None or got[0] not in index:
        return None
    state, token = got
    return ('callback', token_value(token), 'PopAbove', index[state], 0)
