/* The text tool as the suites stand it in: a label of the owner for the
 * attribute, at the attribute's place, unselected, in the owner's sheet;
 * and the attribute types of an object's type that already have a text
 * marked as taken, as the writers expect before they write defaults. */
#ifndef LORVO_TESTS_MODEL_LABEL_SUPPORT_H
#define LORVO_TESTS_MODEL_LABEL_SUPPORT_H

#include <mac/MacTypes.h>

typedef Handle Objet;
struct TypeObjet;
struct AttributT;

namespace lorvo_test {

Objet make_label(Objet owner, TypeObjet *type, AttributT *attribut, const char *texte);
void mark_taken_attributes(Objet objet);
/* The clipboard's copy of a text as the suites stand it in: the bytes and
 * a terminating zero, in a block of malloc (null when there is no room). */
char *copy_text(const char *texte, SInt32 longueur);

} // namespace lorvo_test

#endif
