/* The record of the start-up suite's application: what it does and what
 * the emulation calls, one line each, appended to the file that
 * LORVO_STARTUP_LOG names. */
#ifndef LORVO_TESTS_STARTUP_STARTUP_RECORD_H
#define LORVO_TESTS_STARTUP_STARTUP_RECORD_H

#include <cstddef>
#include <string>

/* Appends one line to the record (nothing without LORVO_STARTUP_LOG). */
void lorvo_startup_note(const std::string &line);
/* The bytes the application writes into a file: a pattern that no two
 * offsets of a block share. */
inline std::string lorvo_startup_pattern(std::size_t bytes)
{
    std::string s(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        s[i] = static_cast<char>((i * 131 + (i >> 9) * 7 + 3) & 0xFF);
    return s;
}
/* After the trap tables are made and before start-up: the wrappers of the
 * Toolbox calls that start-up and shut-down make, each noting itself and
 * running its real handler. */
void lorvo_startup_install_notes();
/* Notes the application dialog and the user's answer, through the File
 * Manager's hook (part of lorvo_startup_install_notes). */
void lorvo_startup_note_app_dialog();

#endif
