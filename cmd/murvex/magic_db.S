/* The compiled libmagic database, placed read-only in the program image.
   MURVEX_MAGIC_MGC is the database file's path, given by the build. */
#define STR2(x) #x
#define STR(x) STR2(x)

    .section .rodata.murvex_magic_db, "a"
    .balign 16
    .globl murvex_magic_db_begin
    .globl murvex_magic_db_end
murvex_magic_db_begin:
    .incbin STR(MURVEX_MAGIC_MGC)
murvex_magic_db_end:
    .section .note.GNU-stack, "", @progbits
