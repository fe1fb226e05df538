"""The callbacks of Pygments lexers that keep a context between matches
(heredocs, indented blocks, brace pairs, saved stacks, XQuery's parse
stack, Perl 6's bracketed quotes) or pick a token from word sets, as
actions of the engine's Callback kinds (syntax/lexers/context_callbacks.cpp).

Each kind of callback is written once in C++; what differs between the
lexers that share one (the states it pushes, its token, its word sets, the
groups it names) is read here from the callback's closure, its class, its
rule's regex or, for XQuery, its source.
"""

import ast
import inspect
import textwrap

from pygments.token import Token

# Callbacks whose groups and heredoc rules are those of Ruby's own.
SAME_AS_RUBY = {
    'CrystalLexer.heredoc_callback': 'RubyHeredoc',
}


def _words(t, pairs, token_value):
    """Appends word sets for a kWordTokens callback to t.retypes: pairs of
    (words, token). Their `from` is -1, which no token has, so that a
    retyping lexer never retypes with them. Returns (first, count)."""
    first = len(t.retypes)
    for words, token in pairs:
        t.retypes.append((-1, token_value(token), set(words)))
    return first, len(pairs)


# XQuery's callbacks as programs of (opcode, argument) pairs in the lexer's
# ops, run by the engine's kXQuery callback (lexers/context_callbacks.cpp).
XQ_EMIT = 16           # + group n: group n's text as token argument
XQ_PARSE_PUSH = 1      # push state argument on the parse stack
XQ_PUSH = 2            # push state argument on the state stack
XQ_ROOT = 3            # the state stack becomes [root]
XQ_TOP_TO_PARSE = 4    # the top state, popped, onto the parse stack
XQ_PARSE_TO_STACK = 5  # the parse stack's top, popped, onto the state stack
XQ_CLOSE = 6           # XQuery's popstate_callback
XQ_CLOSE_KINDTEST = 7  # its popstate_kindtest_callback
# A parse-stack entry that names no state (XQuery's "occurrenceindicator").
XQ_MARKER = -2

# Callbacks whose branches are written out in C++, by the opcode that runs them.
XQ_HAND_WRITTEN = {'popstate_callback': XQ_CLOSE, 'popstate_kindtest_callback': XQ_CLOSE_KINDTEST}


# The compiled regex of the rule whose action is being read (gen_lexers.py).
rule_regex = None


class NotAProgram(Exception):
    pass


def _xquery_program(fn, index, token_value):
    """The (opcode, argument) program of an XQuery callback, read from its
    Python source, statement by statement."""
    name = fn.__name__
    body = ast.parse(textwrap.dedent(inspect.getsource(fn))).body[0].body
    prog = []
    if name in XQ_HAND_WRITTEN:
        # Their states as data.
        return [(XQ_HAND_WRITTEN[name], index['operator']), (0, index['occurrenceindicator'])]

    def state(node):
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            return index.get(node.value, XQ_MARKER)
        raise NotAProgram(ast.unparse(node))

    i = 0
    while i < len(body):
        st = body[i]
        src = ast.unparse(st)
        if isinstance(st, ast.Expr) and isinstance(st.value, ast.Yield):
            _, tok, grp = st.value.value.elts
            if ast.unparse(grp.func) != 'match.group':
                raise NotAProgram(src)
            token = eval(ast.unparse(tok), fn.__globals__)  # a token type of its module
            prog.append((XQ_EMIT + grp.args[0].value, token_value(token)))
        elif src.startswith('lexer.xquery_parse_state.append(') and \
                isinstance(st.value.args[0], ast.Constant):
            prog.append((XQ_PARSE_PUSH, state(st.value.args[0])))
        elif src.startswith('ctx.stack.append(') and isinstance(st.value.args[0], ast.Constant):
            prog.append((XQ_PUSH, state(st.value.args[0])))
        elif src == "ctx.stack = ['root']":
            prog.append((XQ_ROOT, 0))
        elif src == 'cur_state = ctx.stack.pop()' and i + 1 < len(body) and \
                ast.unparse(body[i + 1]) == 'lexer.xquery_parse_state.append(cur_state)':
            prog.append((XQ_TOP_TO_PARSE, 0))
            i += 1
        elif src in ('if lexer.xquery_parse_state:\n'
                     '    ctx.stack.append(lexer.xquery_parse_state.pop())',
                     'ctx.stack.append(lexer.xquery_parse_state.pop())'):
            prog.append((XQ_PARSE_TO_STACK, 0))
        elif src != 'ctx.pos = match.end()':
            raise NotAProgram(src)
        i += 1
    return prog


def _xquery(action_fn, t, index, token_value):
    try:
        prog = _xquery_program(action_fn, index, token_value)
    except NotAProgram as e:
        return None, 'a statement of %s: %s' % (action_fn.__name__, e)
    first = len(t.ops)
    for op, arg in prog:
        t.ops.extend([op, arg])
    return ('callback', 0, 'XQuery', first, len(t.ops) - first), None


def action(qual, action_fn, cls, t, index, closure, token_value):
    """The action tuple of callback action_fn (qualified name qual) of
    lexer class cls, whose tables t are being built with state indexes
    index; None when it is not one of these callbacks."""
    if qual in SAME_AS_RUBY:
        return ('callback', 0, SAME_AS_RUBY[qual], 0, 0)
    if qual == 'TerraformLexer.heredoc_callback':
        return ('callback', 0, 'TerraformHeredoc', 0, 0)
    if qual == '_indentation':
        # Pushes 'content', or the pending block's state.
        return ('callback', 0, 'Indentation', index['content'], 0)
    if qual == '_starts_block.<locals>.callback':
        cl = closure(action_fn)
        return ('callback', token_value(cl['token']), 'StartsBlock', index[cl['state']], 0)
    if qual == 'BibTeXLexer.open_brace_callback':
        return ('callback', 0, 'OpenBrace', 0, 0)
    if qual == 'BibTeXLexer.close_brace_callback':
        return ('callback', 0, 'CloseBrace', 0, 0)
    if qual == 'HaxeLexer.preproc_callback':
        return ('callback', 0, 'HaxePreproc', index['preproc-expr'], index['preproc-error'])
    if qual in ('SMLLexer.long_id_callback', 'SMLLexer.end_id_callback',
                'SMLLexer.id_callback'):
        alnum, sym = cls.alphanumid_reserved, cls.symbolicid_reserved
        if qual == 'SMLLexer.long_id_callback':
            sets, default, rest = [(alnum, Token.Error)], Token.Name.Namespace, Token.Punctuation
        elif qual == 'SMLLexer.end_id_callback':
            sets, default, rest = [(alnum, Token.Error), (sym, Token.Error)], Token.Name, None
        else:
            sets, default, rest = [(alnum, Token.Keyword.Reserved), (sym, Token.Punctuation)], \
                Token.Name, None
        first, count = _words(t, sets, token_value)
        # Group 1 by its words, and a long name's dot (group 2).
        children = [('callback', token_value(default), 'WordTokens', first, count)]
        if rest:
            children.append(('token', token_value(rest), None, 0, 0))
        cfirst = len(t.actions)
        t.actions.extend(children)
        return ('bygroups', 0, None, cfirst, len(children))
    if qual == 'Perl6Lexer.brackets_callback.<locals>.callback':
        # A string up to the closer of its opening delimiter: its groups by
        # name, the mirrored brackets as words of an opener and its closer.
        groups = rule_regex.groupindex
        pairs = {o + c for o, c in cls.PERL6_BRACKETS.items()}
        if pairs not in [words for _, _, words in t.retypes]:
            t.retypes.append((-1, 0, pairs))
        brackets = [words for _, _, words in t.retypes].index(pairs)
        token = token_value(closure(action_fn)['token_class'])
        return ('callback', token, 'Perl6Brackets',
                groups['delimiter'] | groups.get('adverbs', 0) << 8, brackets)
    if qual in ('Perl6Lexer.opening_brace_callback', 'Perl6Lexer.closing_brace_callback'):
        return ('callback', 0, 'Perl6OpenBrace' if 'opening' in qual else 'Perl6CloseBrace',
                index['token'], 0)
    if qual == 'Perl6Lexer.embedded_perl6_callback':
        return ('callback', 0, 'Perl6Embedded', index['root'], 0)
    if qual.startswith('XQueryLexer.'):
        got, why = _xquery(action_fn, t, index, token_value)
        if why:
            raise ValueError(why)
        return got
    return None
