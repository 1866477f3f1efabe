/* Align and distribute: the Edit menu's "Align" puts the centres of the
 * selected objects of a view on one line through a reference object and
 * ties them to it; "Dispatch" spaces them evenly between the two outermost.
 * The axis follows from the shape of the selection. */
#ifndef LORVO_EDITOR_MODEL_ALIGNE_H
#define LORVO_EDITOR_MODEL_ALIGNE_H

struct Fenetre;

void AlInit();
void AlAligner(Fenetre *vue);
void AlRepartir(Fenetre *vue);

#endif
