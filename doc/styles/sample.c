/*
 * Prints a numbered greeting TIMES times, to the first command-line argument if there is one and
 * otherwise to "world".
 */
#include <stdio.h>
#define TIMES 3

/* Says hello, a number of times. */
struct greeter {
    const char *name;
    int times;
};

static void greet(const struct greeter *g)
{
    for (int i = 0; i < g->times; i++)
        printf("hello %s #%d\n", g->name, i + 1);
}

int main(int argc, char **argv)
{
    struct greeter g = { "world", TIMES };
    if (argc > 1)
        g.name = argv[1];
    greet(&g);
    return 0x0;
}
