/* The tool a test presses with, chosen on the formalism's real palette as a
 * click on its icon chooses it. A type the palette does not show (a test's
 * own type of a class the formalism has no tool of) is put on the palette
 * for as long as the choice lasts and taken off again; no type at all is a
 * formalism whose palette could not be made. */
#ifndef LORVO_TESTS_SHELL_TOOL_CHOICE_H
#define LORVO_TESTS_SHELL_TOOL_CHOICE_H

#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/palette.h"

#include <gtest/gtest.h>

namespace lorvo_test {

class ToolChoice {
public:
    ToolChoice(Formalism *formalism, TypeObjet *outil) : formalism_(formalism), outil_(outil)
    {
        palette_ = formalism->palette;
        if (!outil) {
            formalism->palette = nullptr;
            return;
        }
        if (MPChoisirOutil(palette_, outil))
            return;
        /* A second selector would take the formalism's own one's place. */
        EXPECT_NE(CfGetClasse(outil), static_cast<UInt32>(kCfSelecteur)) << "a selector the palette does not hold";
        MPAttachToGroup(palette_, outil, kGroupe);
        ajoute_ = true;
        EXPECT_TRUE(MPChoisirOutil(palette_, outil));
    }
    ~ToolChoice()
    {
        if (!outil_)
            formalism_->palette = palette_;
        else if (ajoute_)
            MPDetach(palette_, outil_);
    }
    ToolChoice(const ToolChoice &) = delete;
    ToolChoice &operator=(const ToolChoice &) = delete;

    /* The group a test's own types go in. */
    static constexpr UInt16 kGroupe = 15;

private:
    Formalism *formalism_;
    TypeObjet *outil_;
    Palette *palette_ = nullptr;
    bool ajoute_ = false;
};

/* The palette of a test's formalism stays hidden, so that it floats over
 * none of the pixels the test reads nor the places its pointer goes. */
inline void hide_palette(Formalism *formalism)
{
    ASSERT_EQ(MPCcWP(formalism->palette, 0, 50, 40), 1);
}

} // namespace lorvo_test

#endif
