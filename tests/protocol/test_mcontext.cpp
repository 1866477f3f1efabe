/* The message context's accessors, over a real document shown in its
 * graph window. */
#include "tests/protocol/chain_fixture.h"

#include "editor/model/pstring.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <type_traits>

namespace lorvo_test {
namespace {

// Checks a record of pointers through its setters, getters, copy and initialisers, and its field
// order at compile time. The plain accessors get made-up pointers from opaque, as they only have
// to store them; initialising from a view reads the fixture's real objects. Messages are taken
// from the console after the calls under test, so that a check sees only their output. Standard
// layout, asserted here, is what makes the offsetof comparisons below well defined.
static_assert(std::is_standard_layout_v<MContext>);
static_assert(sizeof(MContext::file) == sizeof(void *), "the file field holds the file record's address");
// Only the order is fixed, not the distances: moving a field past its neighbour stops the build,
// while padding may differ.
static_assert(offsetof(MContext, file) < offsetof(MContext, fichier) &&
              offsetof(MContext, fichier) < offsetof(MContext, feuille) &&
              offsetof(MContext, feuille) < offsetof(MContext, fenetre) &&
              offsetof(MContext, fenetre) < offsetof(MContext, formalism) &&
              offsetof(MContext, formalism) < offsetof(MContext, refcon) &&
              offsetof(MContext, refcon) < offsetof(MContext, name) &&
              offsetof(MContext, name) < offsetof(MContext, displayConsole));

using VekoContext = ChainTest;

template <typename T>
T *opaque(std::uintptr_t n)
{
    // The results are distinct, non-null, 16 bytes apart and point at no object, so they may be
    // stored and compared but not dereferenced: 1 gives 0x7F0000001010.
    return reinterpret_cast<T *>(static_cast<std::uintptr_t>(0x00007F0000001000u) + n * 16);
}

TEST_F(VekoContext, ANullContextIsReportedByEachOperation)
{
    struct Case {
        const char *message;
        // Setters have nothing to return, so their lambdas give a plain 0; for the getters, 0 is
        // the null or zero they must answer with.
        std::function<std::intptr_t()> call;
    };
    // Declared outside the table because the McGetName case captures it by reference; that case
    // clears the length byte first, so 0 means no name came back.
    Str255 name;
    const Case cases[] = {
        {"Mc InitMContext:pMContext==NULL", [] { McInitMContext(nullptr); return 0; }},
        {"Mc InitMContextFromFichier:pMContext==NULL", [] { McInitMContextFromFichier(nullptr, opaque<Fichier>(1)); return 0; }},
        {"Mc InitMContextFull:pMContext==NULL", [] { McInitMContextFull(nullptr, nullptr); return 0; }},
        {"McSetDisplayConsole:pMContext==NULL", [] { McSetDisplayConsole(nullptr, 1); return 0; }},
        {"McGetDisplayConsole:pMContext==NULL", [] { return std::intptr_t{McGetDisplayConsole(nullptr)}; }},
        {"McSetFile:pMContext==NULL", [] { McSetFile(nullptr, opaque<File>(1)); return 0; }},
        {"McGetFile:pMContext==NULL", [] { return reinterpret_cast<std::intptr_t>(McGetFile(nullptr)); }},
        {"McSetFichier:pMContext==NULL", [] { McSetFichier(nullptr, opaque<Fichier>(1)); return 0; }},
        {"McGetFichier:pMContext==NULL", [] { return reinterpret_cast<std::intptr_t>(McGetFichier(nullptr)); }},
        {"Mc SetFeuille:pMContext==NULL", [] { McSetFeuille(nullptr, opaque<Feuille>(1)); return 0; }},
        {"Mc GetFeuille:pMContext==NULL", [] { return reinterpret_cast<std::intptr_t>(McGetFeuille(nullptr)); }},
        {"Mc SetRefCon:pMContext==NULL", [] { McSetRefCon(nullptr, opaque<void>(1)); return 0; }},
        {"Mc GetRefCon:pMContext==NULL", [] { return reinterpret_cast<std::intptr_t>(McGetRefCon(nullptr)); }},
        {"McSetFenetre:pMContext==NULL", [] { McSetFenetre(nullptr, opaque<Fenetre>(1)); return 0; }},
        {"McGetFenetre:pMContext==NULL", [] { return reinterpret_cast<std::intptr_t>(McGetFenetre(nullptr)); }},
        {"Mc SetFormalism:pMContext==NULL", [] { McSetFormalism(nullptr, opaque<Formalism>(1)); return 0; }},
        {"Mc GetFormalism:pMContext==NULL", [] { return reinterpret_cast<std::intptr_t>(McGetFormalism(nullptr)); }},
        {"Mc SetName:pMContext==NULL", [] { McSetName(nullptr, reinterpret_cast<ConstStr255Param>("\x01x")); return 0; }},
        {"Mc GetName:pMContext==NULL", [&name] { name[0] = 0; McGetName(nullptr, name); return std::intptr_t{name[0]}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.call(), 0);
        // Comparing with a list of one also fails if a second message is printed. The wording must
        // match to the space: some names have one after Mc and some do not.
        EXPECT_EQ(take_messages(), (std::vector<std::string>{std::string("### ") + c.message}));
    }
    MContext ok{};
    McCopyContext(&ok, nullptr);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Mc CopyContext:pMContext==NULL"}));
    McCopyContext(nullptr, &ok);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Mc CopyContext:pDestMContext==NULL"}));
}

TEST_F(VekoContext, EachFieldIsSetAndReadBack)
{
    MContext c{};
    // Different fields get different numbers, so a setter or getter that used a wrong field would
    // bring back another number.
    McSetFile(&c, opaque<File>(1));
    McSetFichier(&c, opaque<Fichier>(2));
    McSetFeuille(&c, opaque<Feuille>(3));
    McSetFenetre(&c, opaque<Fenetre>(4));
    McSetFormalism(&c, opaque<Formalism>(5));
    McSetRefCon(&c, opaque<void>(6));
    McSetDisplayConsole(&c, 1);
    Str255 name;
    StrPCCpy(name, "model");
    McSetName(&c, name);
    EXPECT_EQ(McGetFile(&c), opaque<File>(1));
    EXPECT_EQ(McGetFichier(&c), opaque<Fichier>(2));
    EXPECT_EQ(McGetFeuille(&c), opaque<Feuille>(3));
    EXPECT_EQ(McGetFenetre(&c), opaque<Fenetre>(4));
    EXPECT_EQ(McGetFormalism(&c), opaque<Formalism>(5));
    EXPECT_EQ(McGetRefCon(&c), opaque<void>(6));
    EXPECT_EQ(McGetDisplayConsole(&c), 1);
    Str255 back;
    McGetName(&c, back);
    // StrPCmp answers non-zero for equal strings, the reverse of strcmp.
    EXPECT_TRUE(StrPCmp(back, name));

    MContext copy;
    McCopyContext(&copy, &c);
    // copy was left uninitialised, so a match over the whole record, padding and the unused tail
    // of the name included, shows that the copy covers more than the fields in use.
    EXPECT_EQ(std::memcmp(&copy, &c, sizeof c), 0);
    EXPECT_EQ(take_console(), "");

    McInitMContext(&c);
    EXPECT_EQ(McGetFile(&c), nullptr);
    EXPECT_EQ(McGetFormalism(&c), nullptr);
    EXPECT_EQ(McGetRefCon(&c), nullptr);
    McGetName(&c, back);
    EXPECT_EQ(back[0], 0);
}

TEST_F(VekoContext, FromADocumentOnlyTheDocumentIsSet)
{
    MContext c;
    // The filling makes a field that is not reset visible; only fichier may differ from a zeroed
    // record.
    std::memset(&c, 0xA5, sizeof c);
    McInitMContextFromFichier(&c, opaque<Fichier>(7));
    MContext expected{};
    expected.fichier = opaque<Fichier>(7);
    EXPECT_EQ(std::memcmp(&c, &expected, sizeof c), 0);
}

TEST_F(VekoContext, FromAViewItsSheetDocumentAndFormalism)
{
    MContext c;
    std::memset(&c, 0xA5, sizeof c);
    McInitMContextFull(&c, vue_);
    EXPECT_EQ(c.fenetre, vue_);
    EXPECT_EQ(c.feuille, feuille_);
    EXPECT_EQ(c.fichier, fichier_);
    EXPECT_EQ(c.formalism, formalism_);
    EXPECT_EQ(c.file, nullptr);
    EXPECT_EQ(c.refcon, nullptr);

    /* The same view over a sheet without formalism. */
    Formalism *kept = feuille_->formalism;
    // The formalism is taken away only for the call and put back before the checks, so the fixture
    // still finds it afterwards. c holds it from the first call, so null shows the field was
    // overwritten.
    feuille_->formalism = nullptr;
    McInitMContextFull(&c, vue_);
    feuille_->formalism = kept;
    EXPECT_EQ(c.feuille, feuille_);
    EXPECT_EQ(c.formalism, nullptr);
    EXPECT_EQ(take_console(), "") << "a sheet without formalism is not an error";
}

TEST_F(VekoContext, ASecondReferenceWarnsOnceAndWins)
{
    MContext c{};
    McSetRefCon(&c, opaque<void>(1));
    EXPECT_EQ(take_console(), "");
    // The new value replaces one that is not null, which is reported but still stored; the text
    // has no ### in front, unlike the null errors above.
    McSetRefCon(&c, opaque<void>(2));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"Mc SetRefCon:pRefCon already exist"}));
    EXPECT_EQ(McGetRefCon(&c), opaque<void>(2));
    McSetRefCon(&c, nullptr);
    McSetRefCon(&c, opaque<void>(3));
    EXPECT_EQ(take_console(), "") << "clearing and setting again is not a second reference";
}

} // namespace
} // namespace lorvo_test
