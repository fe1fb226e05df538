"""The shipped lexers on samples of their languages, run by the engine and by
Pygments.

Usage: samples_test.py LEX_TOKENS [--missing]

Every file of syntax/samples/ is named after the lexer class it is a sample
for, <ClassName>.txt: a class the generator reads (a Pygments lexer, one of
ours of syntax/gen/our_lexers.py, or one that Pygments registers none of
and that a shipped lexer hands text to).
The engine lexes it with the lexer of that
class's name (`LEX_TOKENS FILE NAME`) and Pygments with the class itself, and
every byte must get the same token type from both. A file whose name names
no class, or whose class the build does not ship, fails. Each failing sample
is printed with its first difference.

One class is compared otherwise: Raw token data, whose Pygments lexer
yields the values its lines spell rather than spans of its text, while the
engine gives each line's bytes the type that line names. Its sample must
hold one token a line, without blank lines at its start or end (which
Pygments drops), and Pygments' token types, in order, must equal the
engine's line by line (LINE_PER_TOKEN).

A shipped Pygments lexer without a sample fails too (our own have theirs
in our_lexers_test.py). --missing only lists those lexers, and exits 0.
"""

import importlib
import importlib.machinery
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SAMPLES = os.path.join(ROOT, 'syntax', 'samples')
sys.path.insert(0, HERE)
import gen_lexers  # noqa: E402
import our_lexers  # noqa: E402
from pygments.lexer import Lexer  # noqa: E402
from pygments.lexers import _mapping  # noqa: E402

fidelity = importlib.machinery.SourceFileLoader(
    'lexer_fidelity', os.path.join(ROOT, 'scripts', 'lexer_fidelity')).load_module()


def lexer_class(class_name):
    """The class of that name among those the generator reads: Pygments'
    registered lexers and ours, or a class of a Pygments lexer module that
    Pygments registers none of (those that shipped lexers hand text to), or
    None."""
    global CLASSES
    if CLASSES is None:
        CLASSES = dict(gen_lexers.lexer_classes())
        for module in sorted({entry[0] for entry in _mapping.LEXERS.values()}):
            for name, value in vars(importlib.import_module(module)).items():
                if isinstance(value, type) and issubclass(value, Lexer):
                    CLASSES.setdefault(name, value)
    return CLASSES.get(class_name)


CLASSES = None


def line_per_token_types(lexer, text):
    """Type value per byte of text's UTF-8 form: each line takes the type
    of the Pygments token of the same rank; None when the numbers of lines
    and tokens differ."""
    tokens = list(lexer.get_tokens(text))
    lines = text.encode('utf-8').splitlines(keepends=True)
    if len(tokens) != len(lines):
        return None
    types = []
    for line, (ttype, _) in zip(lines, tokens):
        types.extend([gen_lexers.token_value(ttype)] * len(line))
    return types


# Classes whose Pygments tokens are not spans of their text, compared line
# by line instead.
LINE_PER_TOKEN = {'RawTokenLexer'}


def check(tool, shipped, file_name):
    """What is wrong with the sample file_name, or None."""
    class_name, ext = os.path.splitext(file_name)
    cls = lexer_class(class_name) if ext == '.txt' else None
    if cls is None:
        return 'names no lexer class that the generator reads (<ClassName>.txt)'
    # A class that no name selects ships under its class name when it has
    # no name of its own.
    name = cls.name or class_name
    if name not in shipped:
        return '%s (%s) is not shipped' % (class_name, name)
    path = os.path.join(SAMPLES, file_name)
    data = open(path, 'rb').read()
    try:
        text = data.decode('utf-8')
    except UnicodeDecodeError as e:
        return 'not UTF-8: %s' % e
    try:
        ours = fidelity.murvex_types(tool, name, path, len(data))
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        return 'murvex: %s' % e
    if class_name in LINE_PER_TOKEN:
        theirs = line_per_token_types(cls(), text)
        if theirs is None:
            return 'Pygments gives %d tokens for its %d lines' % (
                len(list(cls().get_tokens(text))), len(data.splitlines()))
    else:
        theirs = fidelity.lexer_types(cls(), text)
    return fidelity.first_difference(data, ours, theirs)


def missing(shipped, samples):
    """Class names of the shipped lexers without a sample, ours apart."""
    have = {os.path.splitext(f)[0] for f in samples}
    ours = {cls.name for cls in our_lexers.LEXERS}
    return sorted(cls for cls, entry in _mapping.LEXERS.items()
                  if entry[1] in shipped and entry[1] not in ours and cls not in have)


def main():
    tool = sys.argv[1]
    gen_lexers.load_token_types(os.path.join(ROOT, 'syntax', 'token.h'))
    shipped = set(subprocess.run([tool, '--list'], capture_output=True, text=True,
                                 check=True).stdout.splitlines())
    samples = sorted(os.listdir(SAMPLES))
    if sys.argv[2:] == ['--missing']:
        left = missing(shipped, samples)
        for name in left:
            print(name)
        print('%d shipped lexers have no sample' % len(left))
        return 0
    failures = 0
    for f in samples:
        problem = check(tool, shipped, f)
        if problem:
            failures += 1
            print('%s: %s' % (f, problem))
    # Every Pygments lexer that ships has a sample.
    for name in missing(shipped, samples):
        failures += 1
        print('%s: ships without a sample in syntax/samples/' % name)
    print('%d samples: %d failures' % (len(samples), failures))
    return 1 if failures or not samples else 0


if __name__ == '__main__':
    sys.exit(main())
