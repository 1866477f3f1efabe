/* The reader of the modal message box, for death tests that reach the
 * fatal path with the display open. */
#ifndef LORVO_TESTS_GUI_MESSAGE_BOX_READER_H
#define LORVO_TESTS_GUI_MESSAGE_BOX_READER_H

namespace lorvo_test {

/* Arms a timer of the application that waits for the modal message box to
 * be on the screen, writes "BOX title|message\n" on the standard error as
 * the box shows them ("BOX not shown\n" when it never becomes viewable),
 * and activates its OK button, so that a death test can assert the exact
 * text of a fatal error shown with the display open. */
void arm_message_box_reader();
/* No box is awaited any more: a test that runs longer than the reader's
 * wait and reaches no fatal path. */
void disarm_message_box_reader();

} // namespace lorvo_test

#endif
