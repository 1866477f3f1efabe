/* The connection's own steps: the login, the reading of the platform's
 * lines and the state the Platform menu and the sender consult. */
#ifndef LORVO_EDITOR_PROTOCOL_LIAISON_H
#define LORVO_EDITOR_PROTOCOL_LIAISON_H

#include <mac/MacTypes.h>

/* Opens a link to the address (most significant byte first) on the port of
 * the platform kind (1 or 2), runs the login dialog and sends the login
 * line; true when the link is open. */
Boolean RmChoix(UInt32 adresse, SInt16 genre);
/* True while a connection is established. */
Boolean RmConnexionEffectuee();
/* Sends one frame at once when the link is open. */
void RmEmettre(const char *texte, SInt32 longueur);
/* The reader's callback: one line of the platform, run as coming from it. */
void RmLecture(const char *texte, SInt32 longueur);

/* The login dialog: true when the user confirmed a name (and, when asked
 * for, a password of at least 5 characters). */
Boolean UtAskOpen(Boolean motDePasseRequis);
/* The password the login line carries; it is kept while the program runs. */
void UtSetMotDePasse(ConstStr255Param motDePasse);
/* Sends the editor's login line: "SC(" the counted user name, the counted
 * password, ")"; false when the line could not be sent (too long). */
Boolean UtOpen();
/* True once the platform has answered the login with its OC. */
Boolean UtConnecte();
/* Back to the state before any login (a link that has ended). */
void UtReset();
/* The display name of a platform kind. */
const char *UtNomGeneration(SInt16 genre);

#endif
