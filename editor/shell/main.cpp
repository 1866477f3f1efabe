/* Lorvo: the editor's program; its body runs in-process in the tests. */
#include "editor/shell/shell.h"

int main(int argc, char **argv)
{
    return LorvoMain(argc, argv);
}
