/* Lorvo: the editor's program. The tests link this file again with a
 * patch of their own, to reach the start-up's refusals. */
#include "editor/shell/shell.h"

int main(int argc, char **argv)
{
    return LorvoMain(argc, argv);
}
