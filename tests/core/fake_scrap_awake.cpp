/* The scrap's wake-up at the X application's start, faked until the scrap
 * lands: nothing to hand over in these tests. */

void gui_scrap_awake() {}
