/* Attribute types: creation, flags, the naming property, the flag trace,
 * the esthetics handlers and the AT, ET, EY and AU lines. */
#include "tests/model/formalism_test_support.h"

#include "editor/model/attribut.h"
#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// Stands in for the allocator in CreationFailures: every request comes back null, so the
// out-of-memory path runs without memory being used up.
void *failing_calloc(std::size_t, std::size_t)
{
    return nullptr;
}

// Each test starts with a fresh Place type. Attributes made through add() are attached to it, so
// the tests do not release them one by one; TearDown deletes the type together with its
// attributes.
class AttributTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        place_ = CfCreerTypeObjetNC(kCfNoeud, 12, 4, 0, 1, 0, 1, 0, 0, 2, 2, 2, 2);
        // A null type ends SetUp here. GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_NE(place_, nullptr);
        // Name and class are the same text, so the 5:Place in the expected lines does not tell
        // which of the two a writer took.
        CfSetNomType(place_, PStr("Place"));
        CfSetNomClasse(place_, PStr("Place"));
    }
    void TearDown() override
    {
        // The type goes first and the base fixture after it, the reverse of the order in SetUp.
        CfDelTypeObjetAndAttributes(place_);
        FormalismFixture::TearDown();
    }
    /* An attribute type of the Place type. */
    AttributT *add(const std::string &name, UInt16 flags, const char *def = nullptr, UInt16 setting = 2,
                   const std::string &klass = "label")
    {
        // The class and the default value go in as a pointer and a length, the name as a Pascal
        // string. Without a default value both the pointer and the length are empty.
        AttributT *at = AtCreerAttributT(PStr(name), "Nom", 3, klass.data(), static_cast<SInt32>(klass.size()), def,
                                         def ? static_cast<SInt32>(std::strlen(def)) : 0, setting, flags);
        // A fatal ASSERT returns without a value and does not compile in a function that returns a
        // pointer, so a null attribute is only recorded here.
        EXPECT_NE(at, nullptr);
        CfAddAttributT(place_, at);
        return at;
    }
    TypeObjet *place_ = nullptr;
};

TEST_F(AttributTest, CreationSetsNamesDefaultPositionAndTheDefaultStyle)
{
    AttributT *at = add("name", kAtASauvegarder, "abc", 7);
    EXPECT_EQ(from_pstr(at->nom), "name");
    EXPECT_EQ(from_pstr(at->nomExterne), "Nom");
    EXPECT_EQ(from_pstr(at->nomClasse), "label");
    EXPECT_EQ(at->aDefaut, 1);
    EXPECT_EQ(from_pstr(at->libDefaut), "abc");
    EXPECT_EQ(at->reglageCreation, 7);
    // add() passes no position: both coordinates are what creation itself puts in.
    EXPECT_EQ(at->posDefaut.v, -13);
    EXPECT_EQ(at->posDefaut.h, -3);
    EXPECT_EQ(AtGetTypeObjet(at), place_);
    SInt16 font, size, face, lh;
    AtGetFontInfo(&font, &size, &face, &lh, at);
    /* The font an ET line gives (Geneva), so that an attribute no ET line
     * sets looks the same before its model's first save and after it is
     * opened again. */
    EXPECT_EQ(font, 3);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(face, 0);
    EXPECT_EQ(lh, 12);
    // The list is not empty after creation. The paste test counts from this one default style.
    EXPECT_EQ(NbElementListe(AtGetListeStyles(at)), 1);

    AttributT *sans = add("other", 0);
    EXPECT_EQ(AtGetValeurDefaut(sans), 0);
    Str255 lib;
    AtGetLibDefaut(lib, sans);
    // Byte 0 of a Pascal string is its length, so 0 means an empty text whatever the rest of the
    // uninitialised buffer holds.
    EXPECT_EQ(lib[0], 0);
    /* An empty default value set later still means none. */
    AtSetLibDefaut(at, PStr(""));
    EXPECT_EQ(AtGetValeurDefaut(at), 0);
    AtGetLibDefaut(lib, at);
    EXPECT_EQ(lib[0], 0);
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(AttributTest, CreationFailures)
{
    FmSetCalloc(failing_calloc);
    EXPECT_EQ(AtCreerAttributT(PStr("a"), "b", 1, "c", 1, nullptr, 0, 0, 0), nullptr);
    // The hook comes out before the next creation; left in, the length case below could fail for
    // want of memory and not for its text.
    FmSetCalloc(nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At CreerAttributT:MyCALLOC=NULL"});
    // 256 is the first length that the length byte of a Pascal string cannot hold. The long text
    // is the external name, while the message identifies the attribute by its short name, a.
    std::string longText(256, 'x');
    EXPECT_EQ(AtCreerAttributT(PStr("a"), longText.data(), 256, "c", 1, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At CreerAttributT:a name or default value of a is longer than 255"});
}

TEST_F(AttributTest, FlagReadersAndTheNamingProperty)
{
    AttributT *at = add("a", 0);
    struct Flag {
        SInt16 (*reader)(AttributT *);
        UInt16 bit;
    } flags[] = {
        {AtGetInteractive, 0x0001}, {AtGetTransmit, 0x0002},  {AtGetToSave, 0x0004},    {AtGetNoModif, 0x0008},
        {AtIsNomi, 0x0010},         {AtIsVersion, 0x0020},    {AtIsTexteWindow, 0x0040}, {AtIsDrawn, 0x0080},
        {AtIsComment, 0x0100},      {AtOnlyOneLine, 0x0400},  {AtGetEsthTrans, 0x2000},  {AtGetNoDelete, 0x4000},
    };
    for (const Flag &f : flags) {
        SCOPED_TRACE(f.bit);
        // Each reader is tried with its bit alone and then with every bit but its own, so a reader
        // that looks at a wrong or an extra bit fails one of the two.
        at->flags = f.bit;
        // The answer has to be 1 and not the masked bit: for 0x4000 a plain mask would give 16384.
        EXPECT_EQ(f.reader(at), 1);
        // The complement is computed as an int and is cut back to 16 bits: 0x0001 gives 0xFFFE.
        at->flags = static_cast<UInt16>(~f.bit);
        EXPECT_EQ(f.reader(at), 0);
        EXPECT_EQ(f.reader(nullptr), 0);
    }
    // Drops what the null calls above reported, so that the comparison at the end of the test sees
    // the message of AtSetNomiProp alone.
    take_errors();

    // Bit 0x40 decides first and gives 4 with or without the others. Without it, 0x10 and 0x20
    // together give 3, 0x10 alone gives 1, and no bit at all gives 2.
    struct Nomi {
        UInt16 flags;
        SInt16 prop;
    } nomis[] = {{0x0070, 4}, {0x0030, 3}, {0x0010, 1}, {0x0000, 2}, {0x0040, 4}};
    for (const Nomi &n : nomis) {
        at->flags = n.flags;
        EXPECT_EQ(AtGetNomiProp(at), n.prop) << n.flags;
    }
    at->flags = 0;
    // Each call works on the flags the previous one left, so the order counts: 3 leaves 0x30, 2
    // takes 0x10 away and leaves 0x20, and 4 then gives 0x60.
    AtSetNomiProp(at, 1);
    EXPECT_EQ(at->flags, 0x10);
    AtSetNomiProp(at, 3);
    EXPECT_EQ(at->flags, 0x30);
    AtSetNomiProp(at, 2);
    EXPECT_EQ(at->flags, 0x20);
    AtSetNomiProp(at, 4);
    EXPECT_EQ(at->flags, 0x60);
    // An unknown property is reported and leaves the flags as they were.
    AtSetNomiProp(at, 5);
    EXPECT_EQ(at->flags, 0x60);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"AtSetNomiProp unknown second parameter"});
}

TEST_F(AttributTest, TraceBoolWordsInBitOrder)
{
    AttributT *at = add("a", 0);
    // Five bits (0x2, 0x4, 0x8, 0x80, 0x400) have a word for either state, which is why flags of 0
    // still give five words; the others speak only when set. In the third case the literal is
    // split after \x8E because the e that follows would be read as another hex digit.
    struct Case {
        UInt16 flags;
        std::string words;
    } cases[] = {
        {0x0000, ", non transmit, ne pas sauvegarder, modifiable, non affichable, multi-ligne."},
        {0x0487, ", interactif, transmit, \x88 sauvegarder, modifiable, affichable, sur une seule ligne."},
        {0x7F78, ", non transmit, ne pas sauvegarder, non modifiable, sert pour nommer, est un num\x8Ero de version, "
                 "fen\x90tre de text, non affichable, commentaire, entr\x8E" "e automatique, sur une seule ligne, "
                 "r\x8Esum\x8E des autres attributs, peut \x90tre ferm\x8E, esth\x8Etique transmise, "
                 "ne pas d\x8Etruire."},
    };
    for (const Case &c : cases) {
        at->flags = c.flags;
        // The trace is appended, so the buffer must already hold a terminated text; the word flags
        // in front has to survive.
        char buffer[400] = "flags";
        AtTraceBool(buffer, sizeof buffer, at);
        EXPECT_EQ(std::string(buffer), "flags" + c.words) << c.flags;
    }
    /* The longest trace: for every bit the longer of its two words. */
    at->flags = 0x7F79 & ~0x0004 & ~0x0080;
    char longest[400] = "";
    AtTraceBool(longest, sizeof longest, at);
    // kAtTraceMax does not count the terminating zero: a buffer needs at least one byte more to
    // take the longest trace.
    EXPECT_EQ(std::strlen(longest), kAtTraceMax);
    /* A small buffer is never written past its end. */
    char small[20];
    std::memset(small, '#', sizeof small);
    small[0] = '\0';
    // The function is told 12 although the array has 20 bytes, so an overrun would land in the '#'
    // bytes, where the check on small[12] finds it.
    AtTraceBool(small, 12, at);
    EXPECT_LT(std::strlen(small), 12u);
    EXPECT_EQ(small[12], '#');
}

TEST_F(AttributTest, ATLinesWithAndWithoutADefaultValue)
{
    AttributT *name = add("name", 0x0004 | 0x0080 | 0x0100 | 0x0400, "abc", 2);
    add("note", 0x0004 | 0x2000, nullptr, 4, "comment");
    add("hidden", 0x0080, "x");        /* not to save: no line */
    // The lines come out in the order in which the attributes were added. The last two fields are
    // the creation setting and the flags: for note, setting 4, then 0x2004 cut down to 4.
    for (AttributT *at : elements<AttributT>(place_->attributs))
        AtTransAT(at, writer, &context_);
    /* The AT line carries the bits of 0x47F only (0x404 of 0x584) ... */
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"AT(4:name,-2,3:Nom,5:label,5:Place,3:abc,2,1028)",
                                                      "AT(4:note,-2,3:Nom,7:comment,5:Place,,4,4)"}));
    /* ... and the ET line the others (0x180). */
    EXPECT_EQ(AtTransET(name, writer, &context_), noErr);
    std::vector<std::string> et = take_lines();
    ASSERT_EQ(et.size(), 1u);
    // Only the flags, the last field, matter here (0x180 is 384); the next ET test compares whole
    // lines.
    EXPECT_TRUE(et[0].ends_with(",384)")) << et[0];
}

TEST_F(AttributTest, ATLineOfALongDefaultValueIsRefusedNotCut)
{
    // 250 characters fit in a Pascal string, so creation accepts the value, but the AT line with
    // the names around it becomes too long.
    std::string def(250, 'v');
    AttributT *at = add("name", kAtASauvegarder, def.c_str());
    EXPECT_EQ(AtTransAT(at, writer, &context_), paramErr);
    EXPECT_TRUE(take_lines().empty());
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At TransAT:line too long, attribute name of type Place not written"});
    /* The record is untouched. */
    EXPECT_EQ(from_pstr(at->libDefaut), def);
}

TEST_F(AttributTest, ETLineGivesBackWhatTheHandlerTook)
{
    AttributT *at = add("comment", kAtASauvegarder, nullptr, 2, "comment");
    // The six settings follow the justification in the ET line, in the same order.
    const SInt16 settings[6] = {1, 0, 0, 0, 1, 3};
    /* The comment line the end of a formalism generates. */
    AtFillEsthetic(at, "Times", 5, 12, 0, 12, 2, settings, 0, 0, 0, 38, -18, 0, 0, 0, 256);
    EXPECT_EQ(AtGetDefaultJust(at), 2);
    Point pos;
    AtGetDefaultPos(&pos, at);
    EXPECT_EQ(pos.h, 38);
    EXPECT_EQ(pos.v, -18);
    // The handler adds its 256 (0x100) to the flags and keeps the 0x4 set at creation.
    EXPECT_EQ(at->flags, 0x0104);
    AtTransET(at, writer, &context_);
    /* Font 3 whatever the line named; line height from its metrics. */
    EXPECT_EQ(take_lines(), std::vector<std::string>{
                                "ET(-2,7:comment,5:Place,6:Geneva,12,0,14,2,1,0,0,0,1,3,0,0,0,38,-18,0,0,0,256)"});

    const SInt16 other[6] = {-1, 2, 3, 4, 5, 6};
    // The flags add up over calls: 0x2000 joins the 0x100 of the first call, and the line ends in
    // 8448, which is 0x2100. The line height of 0 given here comes out as 11.
    AtFillEsthetic(at, "Courier", 7, 9, 1, 0, 3, other, 5, 7, 16, -4, 11, 8, 0xF0F00, 9, 0x2000);
    AtTransET(at, writer, &context_);
    EXPECT_EQ(take_lines(), std::vector<std::string>{
                                "ET(-2,7:comment,5:Place,6:Geneva,9,1,11,3,-1,2,3,4,5,6,5,7,16,-4,11,8,986880,9,8448)"});
    // The colour lands in the first style of the list, the default one made at creation.
    EXPECT_TRUE(same_color(static_cast<EstheticStyle *>(ListePremier(at->styles))->color, {65535, 0, 0}));
}

TEST_F(AttributTest, EYLinesComeFromTheStylesOfAnAttributeToSave)
{
    AttributT *at = add("name", kAtASauvegarder);
    AtFillEstheticStyle(at, 3, "Times", 5, 12, 1, 14, 1, 2, 3);
    // An unknown font name is reported once, but the style is still added and comes out as
    // Chicago. Unlike the ET line, an EY line keeps the font that was given, as Times shows.
    AtFillEstheticStyle(at, 4, "Nowhere", 7, 9, 0, 11, 0, 0, 0);
    AtFillEstheticStyle(at, 5, "Chicago", 7, 9, 0, 11, 0, 0, 0);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At FillEstheticStyle:unknown default font name"});
    AtTransEY(at, writer, &context_);
    // Three calls give three lines: the default style in the same list gets no EY line.
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"EY(-2,4:name,5:Place,0:,0:,3,5:Times,12,1,14,1,2,3)",
                                                      "EY(-2,4:name,5:Place,0:,0:,4,7:Chicago,9,0,11,0,0,0)",
                                                      "EY(-2,4:name,5:Place,0:,0:,5,7:Chicago,9,0,11,0,0,0)"}));
    /* Not to save: no AT, ET or EY line, styles or not. */
    at->flags = 0;
    EXPECT_EQ(AtTransAT(at, writer, &context_), noErr);
    EXPECT_EQ(AtTransET(at, writer, &context_), noErr);
    EXPECT_EQ(AtTransEY(at, writer, &context_), noErr);
    EXPECT_TRUE(take_lines().empty());
    // A null attribute is an error, while one that is not to be saved gives noErr. The message
    // comes from AtGetToSave, the flag reader the writer goes through.
    EXPECT_EQ(AtTransAT(nullptr, writer, &context_), paramErr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At GetToSave:pAttribT==NULL"});
}

TEST_F(AttributTest, PastedStylesGoToThePasteModule)
{
    AttributT *at = add("name", kAtASauvegarder);
    // This global changes what both calls below do, so it must be set before the style is filled
    // in.
    g_CommandFrom = kFromPaste;
    AtFillEstheticStyle(at, 3, "Times", 5, 12, 1, 14, 1, 2, 3);
    EXPECT_TRUE(take_errors().empty());
    /* The pasted style waits in the paste's table: the attribute's list
     * still holds only its default, until a pasted text names style 3. */
    EXPECT_EQ(NbElementListe(at->styles), 1);
    const std::string pasted = std::string("a\xBDl3 b");
    // The result is a zero-terminated copy from malloc that the caller frees, in the paste and out
    // of it.
    char *t = DrMallocTranscodeText(at, pasted.data(), static_cast<SInt32>(pasted.size()));
    ASSERT_NE(t, nullptr);
    /* It takes the smallest id free in the model's list, 1. */
    EXPECT_EQ(std::string(t), "a\xBDl1 b");
    std::free(t);
    // The style joins the attribute's list only now that a pasted text has used it.
    EXPECT_EQ(NbElementListe(at->styles), 2);
    /* Out of the paste the text is copied as it is. */
    g_CommandFrom = kFromUser;
    t = DrMallocTranscodeText(at, pasted.data(), static_cast<SInt32>(pasted.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t), pasted);
    std::free(t);
}

// The AU tests need a formalism in which classes are found by name: one connector type and two
// node types, one of the nodes marked as not saved.
class AttributAUTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        // AtTransAU is given class names and this context but no type, so the formalism has to be
        // in place before au() is called.
        context_.formalism = formalism_;
        arc_ = type(CfCreerTypeObjetCO(1, 1, 1, 0, 2, 1, 10, 6, 0, 0, 0, 0, 0, 0), "Arc");
        place_ = type(CfCreerTypeObjetNC(kCfNoeud, 12, 4, 0, 1, 0, 1, 0, 0, 2, 2, 2, 2), "Place");
        cache_ = type(CfCreerTypeObjetNC(kCfNoeud, 13, 4, 0, 1, 0, 1, 0, 0, 2, 2, 2, 2), "Cache");
        CfSetImportance(cache_, kCfSyntaxique | kCfNonSauve);
    }
    void TearDown() override
    {
        // The three types were attached to the formalism by type() and are not deleted one by one.
        MFDeleteFormalism(formalism_);
        FormalismFixture::TearDown();
    }
    TypeObjet *type(TypeObjet *t, const std::string &klass)
    {
        CfSetNomType(t, PStr(klass));
        CfSetNomClasse(t, PStr(klass));
        MFAttachToGroup(formalism_, t, 0);
        return t;
    }
    OSErr au(const std::string &c, const std::string &d, const std::string &ad, UInt32 md, const std::string &r,
             const std::string &ar, UInt32 mr)
    {
        // The PStr temporaries live until the whole call has returned, so the writer can read them
        // throughout.
        return AtTransAU(&context_, writer, PStr(c), PStr(d), PStr(ad), md, PStr(r), PStr(ar), mr);
    }
    Formalism *formalism_ = nullptr;
    TypeObjet *arc_ = nullptr, *place_ = nullptr, *cache_ = nullptr;
};

TEST_F(AttributAUTest, AULinesForEveryFieldCombination)
{
    // A class and mode that are both missing leave two empty fields. A mode without a class writes
    // the class as 0:, and a class without a mode leaves only the mode empty. 0x10002 is written
    // as 2, and 0x30000, whose low half is 0, as an empty field.
    struct Case {
        std::string ad;
        UInt32 md;
        std::string ar;
        UInt32 mr;
        std::string line;
    } cases[] = {
        {"", 0, "", 0, "AU(-2,3:Arc,5:Place,,,5:Place,,,)"},
        {"Name", 2, "", 0, "AU(-2,3:Arc,5:Place,4:Name,2,5:Place,,,)"},
        {"", 2, "", 0, "AU(-2,3:Arc,5:Place,0:,2,5:Place,,,)"},
        {"", 0, "Name", 1, "AU(-2,3:Arc,5:Place,,,5:Place,4:Name,1,)"},
        /* The class goes out also with a line mode of 0, so that the rule
         * reads back the same. */
        {"Name", 0, "", 0, "AU(-2,3:Arc,5:Place,4:Name,,5:Place,,,)"},
        {"", 0, "Name", 0, "AU(-2,3:Arc,5:Place,,,5:Place,4:Name,,)"},
        /* Only the low 16 bits of a line mode. */
        {"A", 0x10002, "B", 0x30000, "AU(-2,3:Arc,5:Place,1:A,2,5:Place,1:B,,)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(au("Arc", "Place", c.ad, c.md, "Place", c.ar, c.mr), noErr);
        EXPECT_EQ(take_lines(), std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(AttributAUTest, AUNotWrittenForUnknownClassesOrTypesNotSaved)
{
    // An unknown class and a type that is not saved both skip the line and return noErr, but only
    // the unknown class is reported, hence one message for two calls.
    EXPECT_EQ(au("Arc", "Nowhere", "", 0, "Place", "", 0), noErr);
    EXPECT_EQ(au("Arc", "Place", "", 0, "Cache", "", 0), noErr);
    EXPECT_TRUE(take_lines().empty());
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At TransAU:unknown class Nowhere, connection rule not written"});
    // 240 characters fit in a Pascal string but not in a line with the other fields. This time the
    // call returns paramErr, and nothing is written in part.
    std::string longName(240, 'n');
    EXPECT_EQ(au("Arc", "Place", longName, 2, "Place", "", 0), paramErr);
    EXPECT_TRUE(take_lines().empty());
    EXPECT_EQ(take_errors(), std::vector<std::string>{"At TransAU:line too long, connection rule of Arc not written"});
}

} // namespace
} // namespace lorvo_test
