/* The calls of TextEdit that the GUI layer makes. */
#ifndef LORVO_UI_TEXT_H
#define LORVO_UI_TEXT_H

/* Removes the highlight of the text offered as the primary selection:
 * another client took the selection while the focus lock held it. */
void lg_text_take_down_primary_selection();

#endif
