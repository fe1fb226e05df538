"""The callbacks of Pygments lexers that keep a context between matches
(heredocs, indented blocks, brace pairs, saved stacks) or pick a token from
word sets, as actions of the engine's Callback kinds
(syntax/lexers/context_callbacks.cpp).

Each kind of callback is written once in C++; what differs between the
lexers that share one (the states it pushes, its token, its word sets) is
read here from the callback's closure or its class.
"""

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
    return None
