"""Our lexers and added names, run by the engine and by Pygments.

Usage: our_lexers_test.py LEX_TOKENS

For each of our lexers, a sample of its format: the file name selects the
lexer, the engine's token type of every byte equals Pygments' from the same
class, and the token types that make the format readable are there. Then
names added to Pygments' lexers select them, and the check of added names
refuses one that would change what Pygments' patterns choose.
"""

import importlib.machinery
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import extra_names  # noqa: E402
import gen_lexers  # noqa: E402
import our_lexers as o  # noqa: E402
from pygments.token import (Comment, Generic, Keyword, Name, Number, Operator,  # noqa: E402
                            Punctuation, String)

fidelity = importlib.machinery.SourceFileLoader(
    'lexer_fidelity', os.path.join(ROOT, 'scripts', 'lexer_fidelity')).load_module()

# (lexer class, file name, sample, token types the sample must hold)
CASES = [
    (o.FstabLexer, 'fstab',
     '# <file system> <mount point> <type> <options> <dump> <pass>\n'
     'UUID=1b2c-33 /     ext4  errors=remount-ro,noatime 0 1\n'
     '/dev/sda2     none  swap  sw                        0 0\n'
     'tmpfs /tmp tmpfs defaults,size=2G\n',
     [Comment.Single, String, Name.Variable, Keyword.Type, Name.Attribute, Number.Integer]),
    (o.FstabLexer, 'crypttab', 'cryptroot UUID=ab-12 none luks,discard\n',
     [String, Name.Variable, Keyword.Type, Name.Attribute]),
    (o.HostsLexer, 'hosts',
     '127.0.0.1\tlocalhost\n::1     localhost ip6-localhost ip6-loopback  # v6\n'
     'fe80::1%lo0 link\n',
     [Number, Name.Variable, Comment.Single]),
    (o.SshConfigLexer, 'ssh_config',
     'Host *.example.org bastion\n    User git\n    Port 2222\n'
     '    IdentityFile ~/.ssh/id_%h\n    ForwardAgent yes\n',
     [Keyword.Namespace, Name.Attribute, Number.Integer, String.Interpol, Keyword.Constant]),
    (o.SshConfigLexer, 'sshd_config',
     '#PermitRootLogin prohibit-password\nPasswordAuthentication no\n'
     'Match Address 10.0.0.0/8\n  X11Forwarding=no\n',
     [Comment.Single, Keyword.Namespace, Number, Operator, Keyword.Constant]),
    (o.SshKeysLexer, 'authorized_keys',
     'from="10.0.0.*",no-pty ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIF5 user@host\n',
     [Name.Attribute, String.Double, Keyword.Type, String.Other, Comment.Single]),
    (o.SshKeysLexer, 'known_hosts',
     'github.com,140.82.112.3 ssh-rsa AAAAB3NzaC1yc2E=\n'
     '@cert-authority *.corp ecdsa-sha2-nistp256 AAAAE2Vj\n|1|abc=|def= ssh-ed25519 AAAA\n',
     [Name.Variable, Keyword, Keyword.Type, String.Other]),
    (o.ResolvConfLexer, 'resolv.conf',
     '# generated\nnameserver 127.0.0.53\nsearch lan example.org\noptions edns0 ndots:5\n',
     [Comment.Single, Keyword, Number, Name.Variable, Name.Attribute]),
    (o.LogLexer, 'syslog',
     'Dec 20 21:50:44 box sshd[812]: Accepted publickey for u from 10.1.2.3 port 52144\n'
     'Dec 20 21:50:45 box kernel: [ 1.234] usb 1-1: new device, error -71\n',
     [Number, Name.Variable, Name.Function, Number.Integer, Generic.Error]),
    (o.LogLexer, 'app.log',
     '2026-12-20T21:50:44.123Z INFO  server: listening on http://0.0.0.0:8080\n'
     '2026-12-20 21:50:45,001 WARNING retry 3 of "fetch"\n[12:00:01] ERROR 0x1f failed\n',
     [Number, Name.Builtin, Name.Tag, Name.Exception, String.Double, Generic.Error,
      Number.Hex]),
    (o.StraceLexer, 'trace.strace',
     'execve("/bin/true", ["true"], 0x7ffd /* 20 vars */) = 0\n'
     '[pid  4242] 12:00:01.000123 openat(AT_FDCWD, "/etc/ld.so.cache", O_RDONLY|O_CLOEXEC)'
     ' = -1 ENOENT (No such file or directory)\n'
     'read(3, <unfinished ...>\n<... read resumed>"\\177ELF", 832) = 832\n'
     'fstat(3, {st_mode=S_IFREG|0644, st_size=27}) = 0\n'
     '--- SIGCHLD {si_signo=SIGCHLD} ---\n+++ exited with 0 +++\n',
     [Name.Function, String.Double, Number.Hex, Comment.Multiline, Name.Constant,
      Name.Exception, Comment, Generic.Subheading, Keyword]),
    (o.GitCommitLexer, 'COMMIT_EDITMSG',
     'Reader: stop at the end of the header\n\nThe loop read one byte past it.\n\n'
     'Signed-off-by: A U Thor <a@example.org>\n'
     '# Please enter the commit message for your changes.\n#\tmodified:   reader.cpp\n'
     '# ------------------------ >8 ------------------------\n'
     'diff --git a/reader.cpp b/reader.cpp\n--- a/reader.cpp\n+++ b/reader.cpp\n'
     '@@ -1 +1 @@\n-old\n+new\n',
     [Generic.Heading, Name.Attribute, Comment.Single, Keyword, Comment.Special,
      Generic.Inserted, Generic.Deleted]),
    (o.GitRebaseTodoLexer, 'git-rebase-todo',
     'pick 1a2b3c4 Reader: stop at the end\nfixup -C 5d6e7f8 fix\nexec make -j4 test\n'
     'label onto\n# Commands:\n',
     [Keyword, Number.Hex, String, Name.Attribute, Name.Label, Comment.Single]),
    (o.GitIgnoreLexer, '.gitignore',
     '# build trees\n/build*/\n!build/keep\n**/*.o\n\\#notes\nfoo[0-9].txt\n',
     [Comment.Single, Operator, Punctuation, String, String.Escape, String.Regex]),
    (o.GitAttributesLexer, '.gitattributes',
     '* text=auto\n*.png binary -diff\n[attr]lfs filter=lfs -text\n# end\n',
     [String, Name.Attribute, Operator, Keyword, Name.Function, Comment.Single]),
    (o.GitMailmapLexer, '.mailmap',
     'A U Thor <author@example.org> <old@example.org>\n# team\nOther <o@x.org> Name <n@y>\n',
     [Name.Variable, Name.Label, Comment.Single]),
    (o.GitLogLexer, 'x.gitlog',
     'commit 1a2b3c4d5e6f (HEAD -> main)\nAuthor: A U Thor <a@example.org>\n'
     'Date:   Sun Dec 20 21:50:44 2026 +0000\n\n    Reader: stop\n\n'
     'diff --git a/x b/x\n+added\n',
     [Keyword, Number.Hex, Name.Attribute, Generic.Inserted]),
    (o.DotEnvLexer, '.env.local',
     '# local\nexport DB_HOST=localhost\nDB_URL="postgres://${DB_HOST}:5432/app\\n"\n'
     "SECRET='a b c'  # quoted\nEMPTY=\n",
     [Comment.Single, Keyword, Name.Variable, Operator, String, String.Double,
      String.Interpol, String.Escape, String.Single]),
    (o.KeyValueLexer, 'cpuinfo',
     'processor\t: 0\nmodel name\t: Some CPU @ 2.40GHz\nfpu\t\t: yes\n\n',
     [Name.Attribute, Punctuation, Number, String, Keyword.Constant]),
    (o.CsvLexer, 'table.csv',
     'name,age,"note, with comma"\n"Ann ""A""",42,1.5e3\n',
     [String.Double, Punctuation, Number]),
    (o.VueLexer, 'App.vue',
     '<template>\n  <p :class="c" @click="go">{{ count + 1 }} items</p>\n</template>\n'
     '<script setup>\nconst count = ref(0)\n</script>\n<style scoped>\np { color: red; }\n'
     '</style>\n',
     [Name.Tag, Name.Attribute, Punctuation, Keyword.Declaration, Keyword]),
    (o.SvelteLexer, 'App.svelte',
     '<script>\n  let n = 0;\n</script>\n{#if n > 1}\n  <b on:click={go}>{n}</b>\n{:else}\n  none\n{/if}\n'
     '<style>b { font-weight: bold; }</style>\n',
     [Name.Tag, Keyword, Keyword.Declaration, Punctuation]),
    (o.OrgLexer, 'notes.org',
     '#+TITLE: Notes\n* TODO Write the reader\n'
     '  :PROPERTIES:\n  - [X] /first/ and =code=, *bold* [[https://example.org][site]]\n| a | b |\n'
     '#+begin_src python\nprint(1)\n#+end_src\n# a comment\n<2026-12-20 Sun>\n',
     [Comment.Preproc, Generic.Heading, Keyword, Generic.Strong, Name.Tag, Name.Attribute,
      Punctuation, Generic.Emph, String, Comment.Single, Number]),
    (o.TextileLexer, 'page.textile',
     'h1. Title\n\np(note). Some *strong* and _em_ and @code@ and "a link":https://x.org\n'
     '* one\n# two\n|a|b|\nbc. code here\n',
     [Keyword, Generic.Heading, Name.Attribute, Generic.Strong, Generic.Emph, String,
      Name.Tag, Punctuation]),
    (o.RegoLexer, 'policy.rego',
     'package authz\n\nimport future.keywords.if\n\ndefault allow := false\n\n'
     '# admins may\nallow if {\n  some role in input.user.roles\n  role == "admin"\n'
     '  count(data.x) > 0.5\n}\n',
     [Keyword.Namespace, Keyword, Keyword.Constant, Comment.Single, Name.Builtin,
      String.Double, Name.Function, Number, Operator]),
    (o.AsciiDocLexer, 'guide.adoc',
     '= Guide\n:toc: left\n\n== Start\n// note\nSee *this* and _that_, {toc} and '
     'link:https://x.org[site].\n\n[source,sh]\n----\nmake\n----\n* item\n',
     [Generic.Heading, Name.Attribute, Comment.Single, Generic.Strong, Generic.Emph,
      Name.Variable, Name.Tag, String, Punctuation]),
    (o.GraphQLLexer, 'schema.graphql',
     '# users\nquery User($id: ID!) @cached {\n  user(id: $id) { name, ...F }\n}\n'
     '"""A user."""\ntype User implements Node { id: ID! tags: [String] }\n',
     [Comment.Single, Keyword, Name.Variable, Name.Class, Name.Decorator, Name.Attribute,
      Operator, String.Doc]),
    (o.ProtoTextLexer, 'config.pbtxt',
     '# model\nname: "resnet"\nmax_batch_size: 8\ninput { dims: [3, 224] format: FORMAT_NCHW'
     ' }\n[ext.opt]: true\n',
     [Comment.Single, Name.Attribute, String, Number, Name.Constant, Name.Namespace,
      Keyword.Constant]),
    (o.JqLexer, 'filter.jq',
     '# pick\ndef names: [.[] | .name];\n.items | map(select(.n > 1)) | "\\(.a) x" | @csv\n'
     'reduce .[] as $x (0; . + $x)\n',
     [Comment.Single, Keyword, Name.Function, Name.Attribute, Operator, Number,
      String.Interpol, Name.Decorator, Name.Variable]),
    (o.NinjaLexer, 'build.ninja',
     '# generated\ncflags = -O2 -Wall\nrule cc\n  command = gcc $cflags -c $in -o $out\n'
     'build foo.o: cc foo.c | gen.h\ndefault foo.o\n',
     [Comment.Single, Name.Variable, Operator, Keyword, Name.Function, String]),
    (o.VarlinkLexer, 'org.example.varlink',
     '# An interface\ninterface org.example.ftl\n\ntype Drive (name: string, size: ?int)\n'
     'method Monitor() -> (drives: []Drive)\nerror NotFound (what: string)\n',
     [Comment.Single, Keyword, Name.Namespace, Name.Class, Name.Attribute, Keyword.Type,
      Operator]),
    (o.StylusLexer, 'app.styl',
     '// theme\nmain-color = #3a3\n.button\n  color main-color\n  &:hover\n'
     '    padding: 4px 2em\n/* end */\n@media print\n  body\n    margin 0\n',
     [Comment.Single, Name.Variable, Number.Hex, Name.Class, Name.Property, Name.Decorator,
      Number, Comment.Multiline, Keyword]),
]

# Names that added patterns give to Pygments' lexers: (file name, lexer name).
ADDED = [
    ('.clang-format', 'YAML'), ('Cargo.lock', 'TOML'), ('Brewfile', 'Ruby'),
    ('App.tsx', 'TypeScript'), ('.gitconfig', 'INI'), ('passwd', 'Unix/Linux config files'),
    ('group-', 'Unix/Linux config files'), ('Jenkinsfile', 'Groovy'),
    ('shader.glsl', 'GLSL'), ('.zprofile', 'Bash'), ('Cargo.lock.orig', 'TOML'),
    ('x.sublime-settings', 'JSON'), ('base.jinja', 'Django/Jinja'),
    # Pygments' own choices stay: its patterns win over every added one.
    ('meson.build', 'Meson'), ('x.py', 'Python'), ('x.html', 'HTML'), ('x.txt', 'Text only'),
    ('Makefile.am', 'Makefile'), ('nginx.conf', 'Nginx configuration file'),
]


def lexer_types(tool, lexer_name, text):
    data = text.encode('utf-8')
    with tempfile.NamedTemporaryFile(suffix='.txt') as tmp:
        tmp.write(data)
        tmp.flush()
        return fidelity.murvex_types(tool, lexer_name, tmp.name, len(data))


def selected(tool, names):
    out = subprocess.run([tool, '--select'] + names, capture_output=True, text=True,
                         check=True).stdout.splitlines()
    return dict(zip(names, out))


def main():
    tool = sys.argv[1]
    gen_lexers.load_token_types(os.path.join(ROOT, 'syntax', 'token.h'))
    failures = []
    shipped = set(subprocess.run([tool, '--list'], capture_output=True, text=True,
                                 check=True).stdout.splitlines())
    covered = {cls for cls, *_ in CASES}
    for cls in o.LEXERS:
        if cls not in covered:
            failures.append('%s: no sample' % cls.__name__)
        if cls.name not in shipped:
            failures.append('%s: not shipped' % cls.__name__)
    got = selected(tool, [name for _, name, _, _ in CASES] + [name for name, _ in ADDED])
    for cls, name, text, wanted in CASES:
        if got[name] != cls.name:
            failures.append('%s selects %s, not %s' % (name, got[name], cls.name))
        ours = lexer_types(tool, cls.name, text)
        theirs = fidelity.lexer_types(cls(), text)
        first = fidelity.first_difference(text.encode('utf-8'), ours, theirs)
        if first:
            failures.append('%s: %s' % (name, first))
        present = set(ours)
        for t in wanted:
            if gen_lexers.token_value(t) not in present:
                failures.append('%s: no %s token' % (name, t))
    for name, lexer in ADDED:
        if got[name] != lexer:
            failures.append('%s selects %s, not %s' % (name, got[name], lexer))
    # The check refuses what would take a name from Pygments' patterns.
    # XML is registered first, as it is in the build.
    registry = [('XmlLexer', ['*.xml'], [], 100),
                ('MesonLexer', ['meson.build', 'meson_options.txt'], [], 100),
                ('TOMLLexer', ['*.toml'], [], 100)]
    for added, refused in (({'XmlLexer': ['*.build']}, True),
                           ({'XmlLexer': ['meson.build.bak']}, True),
                           ({'XmlLexer': ['*.meson']}, False),
                           ({'TOMLLexer': ['Cargo.lock']}, False),
                           # XML, registered first, would take x.x.erb from the
                           # added *.erb of TOML.
                           ({'TOMLLexer': ['*.erb'], 'XmlLexer': ['*.x.erb']}, True)):
        try:
            extra_names.check(registry, added)
            outcome = False
        except SystemExit:
            outcome = True
        if outcome != refused:
            failures.append('check of %r: refused %s' % (added, outcome))
    for f in failures:
        print(f)
    print('%d lexers, %d samples, %d added names: %d failures' %
          (len(o.LEXERS), len(CASES), len(ADDED), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
