#!/usr/bin/python3
"""The heuristics of syntax/guess/ against Pygments' own: every lexer's
analyse_text score and guess_lexer's choice, on every sample of
syntax/samples/ and on the texts of syntax/guess/texts/ (written for the
branches the samples do not reach). Scores must be equal exactly.

usage: guess_test.py GUESS_SCORES SYNTAX_DIR
"""

import collections
import glob
import importlib
import os
import subprocess
import sys

from pygments.lexer import Lexer
from pygments.lexers import _mapping, guess_lexer
from pygments.util import ClassNotFound


def classes():
    out = []
    for key in sorted(_mapping.LEXERS):
        cls = getattr(importlib.import_module(_mapping.LEXERS[key][0]), key)
        if next(k for k in cls.__mro__ if 'analyse_text' in k.__dict__) is not Lexer:
            out.append((key, cls))
    return out


def main():
    tool, syntax = sys.argv[1], sys.argv[2]
    files = sorted(glob.glob(os.path.join(syntax, 'samples', '*.txt')))
    files += sorted(glob.glob(os.path.join(syntax, 'guess', 'texts', '*')))
    texts = {}
    for path in files:
        with open(path, 'rb') as f:
            data = f.read()
        try:
            texts[path] = data.decode('utf-8')
        except UnicodeDecodeError:
            pass  # Pygments would see another text than the engine
    ours = {}
    out = subprocess.run([tool] + list(texts), check=True, capture_output=True,
                         text=True).stdout
    current = None
    for line in out.splitlines():
        if line.startswith('== '):
            current = line[3:]
            ours[current] = {'scores': {}}
        elif line.startswith('guess '):
            ours[current]['guess'] = line[6:]
        else:
            name, score = line.split(' ')
            ours[current]['scores'][name] = float(score)
    lexers = classes()
    wrong = collections.defaultdict(list)
    guesses = []
    for path, text in texts.items():
        mine = ours[path]
        for name, cls in lexers:
            theirs = cls.analyse_text(text)
            if theirs != mine['scores'].get(name, 0.0):
                wrong[name].append('%s: Pygments %r, ours %r' %
                                   (os.path.basename(path), theirs,
                                    mine['scores'].get(name, 0.0)))
        try:
            theirs = guess_lexer(text).name
        except ClassNotFound:
            theirs = 'none'
        if theirs != mine['guess']:
            guesses.append('%s: Pygments %s, ours %s' %
                           (os.path.basename(path), theirs, mine['guess']))
    for name in sorted(wrong):
        print('%s: %d texts differ' % (name, len(wrong[name])))
        for w in wrong[name][:5]:
            print('  ' + w)
    for g in guesses[:40]:
        print('guess differs: ' + g)
    print('%d texts, %d lexers: %d lexers differ, %d guesses differ' %
          (len(texts), len(lexers), len(wrong), len(guesses)))
    return 1 if wrong or guesses else 0


if __name__ == '__main__':
    sys.exit(main())
