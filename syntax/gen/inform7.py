"""Inform 7's template variants and the Inform 6 template's start.

Pygments' Inform7Lexer makes one set of tables per "i6t" option, and its
using() actions lex a region of template code with another set. We build
each set as a class of its own that no name selects, and point those
actions at it. A nested lexer built with an option hands that option on to
every using() it runs (Pygments merges lexer.options into the action's
options), so inside the inline and use-option variants every region is
lexed by the same variant. In the default tables the actions keep the
variant they name.

Inform6TemplateLexer is Inform 7's default tables started in '+i6t-root'.
"""

from pygments.lexers.int_fiction import Inform6TemplateLexer, Inform7Lexer

DEFAULT = '+i6t-not-inline'


def _variant(level, suffix, title):
    def __init__(self, **options):
        options.setdefault('i6t', level)
        Inform7Lexer.__init__(self, **options)
    return type(Inform7Lexer)('Inform7%sLexer' % suffix, (Inform7Lexer,), {
        '__init__': __init__, '__module__': __name__, 'name': 'Inform 7 %s' % title,
        'aliases': [], 'filenames': [], 'alias_filenames': [], 'murvex_i6t': level})


VARIANTS = {
    '+i6t-inline': _variant('+i6t-inline', 'Inline', 'inline template'),
    '+i6t-use-option': _variant('+i6t-use-option', 'UseOption', 'use option template'),
}

# Classes whose own get_tokens_unprocessed only chooses the start stack.
OWN_STACKS = {'Inform6TemplateLexer'}


def start_state(cls):
    """The state that cls starts in."""
    return '+i6t-root' if issubclass(cls, Inform6TemplateLexer) else 'root'


def using_target(cls, kwargs):
    """For a using(this, i6t=...) in the tables of cls: the class whose
    tables lex the region, None for cls itself; or False for other
    options."""
    if not issubclass(cls, Inform7Lexer) or set(kwargs) != {'i6t'}:
        return False
    own = getattr(cls, 'murvex_i6t', DEFAULT)
    level = kwargs['i6t'] if own == DEFAULT else own
    if level == own:
        return None
    return VARIANTS.get(level, False)
