"""File-name patterns of ours for names that no Pygments pattern matches.

The names that people keep in their home, in /etc and in their projects
(dotfiles, lock files, tool configurations, other extensions of a language),
each added to the lexer of the language the file is written in. An added
pattern never changes the lexer that Pygments' own patterns choose: check()
refuses one that could match a name that a pattern of another lexer matches.
Patterns for a lexer that is not shipped are dropped with it.
"""

import fnmatch

EXTRA = {
    'ApacheConfLexer': ['htaccess', 'HTACCESS', '.HTACCESS', 'httpd.conf'],
    'BashLexer': ['envvars', '*.ash', '.profile', '.textmate_init', '.zlogin', '.zlogout',
                  '.zprofile', '.zshenv', '.envrc'],
    'NasmLexer': ['*.yasm'],
    'CSharpLexer': ['*.csx'],
    'CppLexer': ['*.inl', '*.ipp'],
    'ClojureLexer': ['*.edn'],
    'CoffeeScriptLexer': ['Cakefile', '*.cson'],
    'DockerLexer': ['dockerfile', '*.dockerfile'],
    'ErlangLexer': ['Emakefile', 'emakefile'],
    'FortranLexer': ['*.f95', '*.F95', '*.f08', '*.F08', '*.namelist'],
    'FortranFixedLexer': ['*.f77', '*.F77', '*.for', '*.FOR', '*.fpp', '*.FPP'],
    'IniLexer': ['*.INI', '*.INF', '*.CFG', '*.lng', '*.desktop', '*.url', '*.URL', '.hgrc',
                 'hgrc', 'gitconfig', '.gitconfig', '.gitmodules'],
    'RegeditLexer': ['*.REG'],
    'GLShaderLexer': ['*.vs', '*.vsh', '*.fsh', '*.gsh', '*.vshader', '*.fshader',
                      '*.gshader', '*.geom', '*.tesc', '*.tese', '*.comp', '*.glsl', '*.mesh',
                      '*.task', '*.rgen', '*.rint', '*.rahit', '*.rchit', '*.rmiss', '*.rcall'],
    'GnuplotLexer': ['*.gp', '*.gpl', '*.gnuplot', '*.gnu'],
    'GraphvizLexer': ['*.DOT'],
    'GroffLexer': ['*.groff', '*.troff'],
    'GroovyLexer': ['*.gvy', 'Jenkinsfile'],
    'HtmlLexer': ['*.shtml', '*.yaws', '*.adp'],
    'VbNetAspxLexer': ['*.asp', '*.asa'],
    'HttpLexer': ['*.http'],
    'JavaLexer': ['*.bsh'],
    'JsonLexer': ['*.sublime-settings', '*.sublime-menu', '*.sublime-keymap',
                  '*.sublime-mousemap', '*.sublime-theme', '*.sublime-build',
                  '*.sublime-project', '*.sublime-completions', '*.sublime-commands',
                  '*.sublime-macro', '*.sublime-color-scheme', '*.ipynb'],
    'JsonnetLexer': ['*.libjsonnet'],
    'TexLexer': ['*.ltx', '*.sty'],
    'LiveScriptLexer': ['Slakefile'],
    'MakefileLexer': ['*.make', 'makefile.am', 'OCamlMakefile'],
    'MarkdownLexer': ['*.mdown', '*.markdn'],
    'MatlabLexer': ['*.matlab'],
    'DjangoLexer': ['*.jinja'],
    'MoinWikiLexer': ['*.mediawiki', '*.wikipedia', '*.wiki'],
    'NginxConfLexer': ['mime.types', 'fastcgi_params', 'scgi_params', 'uwsgi_params'],
    'NimrodLexer': ['*.nims', '*.nimble'],
    'PerlLexer': ['*.pmc', '*.pod'],
    'PhpLexer': ['*.php7', '*.phps', '*.phpt'],
    'PowerShellLexer': ['*.psd1'],
    'ProtoBufLexer': ['*.protodevel'],
    'PuppetLexer': ['*.epp'],
    'QmlLexer': ['*.qmlproject'],
    'SLexer': ['Rprofile'],
    'RdLexer': ['*.rd'],
    'RubyLexer': ['Appfile', 'Appraisals', 'Berksfile', 'Brewfile', 'Capfile', 'capfile',
                  '*.cgi', 'Cheffile', 'config.ru', 'Deliverfile', 'Fastfile', '*.fcgi',
                  'Guardfile', '.irbrc', 'irbrc', '*.jbuilder', 'Podfile', '*.podspec',
                  '*.prawn', '*.rabl', 'Rantfile', '*.rjs', '*.ruby.rail', 'Scanfile',
                  '*.simplecov', 'Snapfile', '*.thor', 'Thorfile', '*.rxml', '*.builder'],
    # *.html.erb, *.css.erb and *.js.erb would overlap *.erb.
    'RhtmlLexer': ['*.rails'],
    'ErbLexer': ['*.erb', '*.erbsql'],
    'CommonLispLexer': ['*.clisp', '*.l', '*.mud', '*.fasl'],
    'SlimLexer': ['*.skim'],
    'SMLLexer': ['*.cm'],
    'JavascriptLexer': ['*.htc', '*.es6', '*.babel', '*.jsx'],
    'PythonLexer': ['*.py3', '*.rpy', 'Sconstruct', 'sconstruct', '*.gyp', '*.gypi',
                    'Snakefile', '*.vpy', 'wscript', '*.bazel', '*.vy'],
    'HaskellLexer': ['*.cabal', '*.purs'],
    'XmlLexer': ['*.tld', '*.dtml', '*.rng', '*.opml', '*.svg', '*.xaml'],
    'ScalaLexer': ['*.sbt'],
    'SqlLexer': ['*.ddl', '*.dml'],
    'SystemVerilogLexer': ['*.vh'],
    'VerilogLexer': ['*.V'],
    'TerraformLexer': ['*.tfvars', '*.hcl'],
    'TOMLLexer': ['*.tml', 'Cargo.lock', 'Gopkg.lock'],
    'TypeScriptLexer': ['*.mts', '*.cts', '*.tsx'],
    'YamlLexer': ['*.sublime-syntax', '.clang-format', '.clang-tidy', 'fish_history'],
    'UnixConfigLexer': ['passwd', 'passwd-', 'group', 'group-', 'htpasswd', 'HTPASSWD',
                        '.htpasswd', '.HTPASSWD', 'htgroups', 'HTGROUPS', '.htgroups',
                        '.HTGROUPS'],
    'EmailLexer': ['*.msg', '*.mbx', '*.mboxz'],
}

# The suffixes that selection also tries after each pattern (syntax/lexer.cpp).
SUFFIXES = ('', '~', '.bak', '.old', '.orig', '.dpkg-dist', '.dpkg-old', '.ucf-dist',
            '.ucf-new', '.ucf-old', '.rpmnew', '.rpmorig', '.rpmsave', '.in')


def samples(pattern):
    """Names that pattern matches: its wildcards filled in two ways."""
    out = set()
    for star in ('', 'x', 'x.x'):
        s, i = [], 0
        while i < len(pattern):
            c = pattern[i]
            if c == '*':
                s.append(star)
            elif c == '?':
                s.append('x')
            elif c == '[':
                j = pattern.find(']', i + 2)
                if j < 0:
                    s.append(c)
                else:
                    body = pattern[i + 1:j]
                    s.append(body[1] if body[0] in '!^' and len(body) > 1 else body[0])
                    i = j
            elif c == '\\' and i + 1 < len(pattern):
                i += 1
                s.append(pattern[i])
            else:
                s.append(c)
            i += 1
        out.add(''.join(s))
    return out


def overlap(a, b):
    """Whether patterns a and b, with the selection's suffixes, match a
    common sample name."""
    for x, y in ((a, b), (b, a)):
        for name in samples(x):
            for suffix in SUFFIXES:
                if fnmatch.fnmatchcase(name, y + suffix) or \
                        fnmatch.fnmatchcase(name + suffix, y):
                    return True
    return False


def select(name, registry, added):
    """The class key that selection gives name, or None for the fallback:
    registry is [(key, patterns, alias patterns, priority)] in registration
    order, with each lexer's added patterns after its own where added."""
    for alias in (False, True):
        found = []
        for n, (key, pats, alias_pats, priority) in enumerate(registry):
            pats = alias_pats if alias else pats + (added.get(key, []) if added else [])
            for p in pats:
                if any(fnmatch.fnmatchcase(name, p + s) for s in SUFFIXES):
                    found.append((-max(priority, 1), n, key))
        if found:
            return min(found)[2]
    return None


def check(registry, added):
    """Refuses an added pattern (class key -> patterns) where it changes the
    lexer that a name it could match gets from the registry's own patterns
    and the added patterns before it: the names tried are the samples of the
    added pattern and of every pattern it overlaps. Two added patterns of
    different lexers that overlap are thus refused too, as the one that
    wins would depend on their order."""
    keys = {r[0] for r in registry}
    accepted = {}
    for key, pats in added.items():
        if key not in keys:
            raise SystemExit('extra_names: no lexer %s' % key)
        for p in pats:
            names = set(samples(p))
            for other, theirs, alias_theirs, _ in registry:
                for q in theirs + alias_theirs + accepted.get(other, []):
                    if overlap(p, q):
                        names |= samples(q)
            trial = dict(accepted)
            trial[key] = trial.get(key, []) + [p]
            for name in sorted(names):
                before = select(name, registry, accepted)
                if before is not None and select(name, registry, trial) != before:
                    raise SystemExit('extra_names: %s for %s takes %s from %s' %
                                     (p, key, name, before))
            accepted = trial
