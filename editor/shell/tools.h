/* The mouse tools of the graph windows. */
#ifndef LORVO_EDITOR_SHELL_TOOLS_H
#define LORVO_EDITOR_SHELL_TOOLS_H

/* Start-up of the tools and of the edge-routing task. */
void ClInit();

struct Fenetre;
/* Ends the text editing in the view. */
void ClDesactivText(Fenetre *vue);

#endif
