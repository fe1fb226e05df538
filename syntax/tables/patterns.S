/* The lexers' serialised patterns (syntax/tables/serialised.h), placed read-only
   in the program image. MURVEX_LEXER_PATTERNS is the file's path, given by
   the build. */
#define STR2(x) #x
#define STR(x) STR2(x)

    .section .rodata.murvex_lexer_patterns, "a"
    .balign 16
    .globl murvex_lexer_patterns_begin
    .globl murvex_lexer_patterns_end
murvex_lexer_patterns_begin:
    .incbin STR(MURVEX_LEXER_PATTERNS)
murvex_lexer_patterns_end:
    .section .note.GNU-stack, "", @progbits
