/*
 * Reads the console's text through the clipboard, by driving the window with a click and keys, and
 * picks the error lines out of such a text. The reading polls the clipboard, since the copy
 * arrives some time after the keys are sent.
 */
#include "tests/e2e/e2e_console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lorvo_test {

std::string console_text(E2eSession &s, const TopWindow &console)
{
    auto xclip = [&](const std::string &arguments) {
        return run_command("DISPLAY=" + s.display() + " timeout 5 xclip " + arguments + " 2>/dev/null");
    };
    /* Keys go to the front window: the console is brought there as a user
     * brings it, with a click in its text. */
    s.click(console.x + console.w / 2, console.y + console.h / 2);
    const std::string marker = "no copy of the console yet";
    run_command("printf '%s' '" + marker + "' | DISPLAY=" + s.display() +
                " xclip -i -selection clipboard >/dev/null 2>&1");
    EXPECT_TRUE(until([&] { return xclip("-o -selection clipboard") == marker; })) << "the clipboard's marker";
    s.key(console, "super+a");
    s.key(console, "super+c");
    std::string text;
    const bool copied = until([&] {
        text = xclip("-o -selection clipboard");
        // A text that differs from the marker is not enough: xclip prints nothing when it fails,
        // so the program's name must be in it too.
        return text != marker && text.find("Lorvo") != std::string::npos;
    });
    EXPECT_TRUE(copied) << "the console's text copied; the clipboard holds: " << text;
    return copied ? text : std::string();
}

std::vector<std::string> error_lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // rfind from position 0 can match only at the line's start, so a "###" further on does not
        // count.
        if (line.rfind("###", 0) == 0)
            out.push_back(line);
    }
    return out;
}

} // namespace lorvo_test
