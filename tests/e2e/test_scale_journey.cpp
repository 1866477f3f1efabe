/* The page grid, the scale and the scroll arrows of a graph window through
 * the real program: a new model made with Command-N (its paper the
 * program's default), its scale changed with Edit > Scale… (the menu
 * clicked, the number typed into the dialog), saved with Command-S and
 * opened again in a new run; a model whose print record gives no paper
 * draws no grid; a model's date line kept through a save; the bar's arrow
 * held with the mouse.
 * The window's origin and scale are read back from the view's line the
 * program saved, the paper from the print record it saved beside the
 * model; the grid's lines are looked for in the window's pixels where
 * those numbers put them. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

/* One place, near the sheet's origin. */
const std::vector<std::string> kOnePlace = {"CN(7:Place12,1)", "PO(1,100,60)"};

/* The menus of the bar, left to right, and the Edit menu's Scale… item. */
constexpr int kEditMenu = 2;
constexpr int kScaleItem = 10;

/* The view's line as the program writes it: its scale, its window's
 * content size and its origin in sheet units. */
struct ViewLine {
    bool found = false;
    int echelle = 0, top = 0, left = 0, hauteur = 0, largeur = 0, origineH = 0, origineV = 0;
};

ViewLine view_line(const Stored &s)
{
    std::vector<const std::string *> where{&s.data};
    for (const auto &r : s.resources)
        where.push_back(&r.second);
    for (const std::string *t : where) {
        const std::size_t at = t->find("WI(-1,");
        if (at == std::string::npos)
            continue;
        ViewLine v;
        int n = -2;
        v.found = std::sscanf(t->c_str() + at, "WI(%d,%d,%d,%d,%d,%d,%d,%d", &n, &v.echelle, &v.top, &v.left,
                              &v.hauteur, &v.largeur, &v.origineH, &v.origineV) == 8;
        return v;
    }
    return {};
}

/* The number of the model's date line ("DA(n)"), "" when none. */
std::string date_line(const Stored &s)
{
    std::vector<const std::string *> where{&s.data};
    for (const auto &r : s.resources)
        where.push_back(&r.second);
    for (const std::string *t : where) {
        const std::size_t at = t->find("DA(");
        if (at == std::string::npos)
            continue;
        const std::size_t end = t->find(')', at);
        return end == std::string::npos ? "" : t->substr(at + 3, end - at - 3);
    }
    return "";
}

/* The printable page of the print record saved beside the model (its
 * rPage's bottom and right, big-endian at bytes 12 and 14); (0, 0) when
 * there is none. */
struct Paper {
    int v = 0, h = 0;
};

Paper saved_paper(const Stored &s)
{
    for (const auto &r : s.resources) {
        if (r.first.first != "PREC" || r.second.size() < 16)
            continue;
        const auto word = [&](std::size_t at) {
            return static_cast<std::int16_t>(static_cast<unsigned char>(r.second[at]) << 8 |
                                             static_cast<unsigned char>(r.second[at + 1]));
        };
        return Paper{word(12), word(14)};
    }
    return {};
}

class ScaleJourney : public ProgramJourney {
protected:
    bool with_window_manager() const override { return false; }
    void SetUp() override
    {
        ProgramJourney::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        own_ = program_folder();
    }

    /* The fixture's formalism in the program's folder, with graph windows
     * whose view starts scrolled to (400, 500) of the sheet, so that a
     * scale change has an origin to move. */
    void formalism_in_own_folder()
    {
        ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), own_ + "/petri"));
        std::string formalism = read_file(own_ + "/petri");
        const std::string from = "WI(-1,100,199,9,300,500,0,0,16,16)";
        const std::size_t at = formalism.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        formalism.replace(at, from.size(), "WI(-1,100,199,9,300,500,400,500,5,5)");
        write_file(own_ + "/petri", formalism);
    }

    /* Edit > Scale… chosen with the mouse, the number typed over the
     * scale the dialog's field holds and selects, Return (the dialog
     * shot on its way when a name is given). */
    void scale_to(const std::string &number, const std::string &shot = "")
    {
        ASSERT_TRUE(s_.choose_menu(kEditMenu, kScaleItem)) << s_.why();
        TopWindow dialog;
        ASSERT_TRUE(s_.wait_window("Scale", &dialog)) << s_.why();
        if (!shot.empty())
            e2e_shot(s_, shot);
        s_.focus(dialog);
        s_.type(number);
        s_.press("Return");
        ASSERT_TRUE(s_.wait_gone("Scale")) << s_.names();
    }

    static bool dark(std::uint32_t p)
    {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r + g + b < 3 * 96;
    }
    /* The dark pixels of a column (or a row) of the content, 32 long from
     * (x, y) of the content. */
    int dark_in_column(int x, int y)
    {
        int n = 0;
        for (std::uint32_t p : s_.pixels(w_.x + x, w_.y + y, 1, 32))
            n += dark(p);
        return n;
    }
    int dark_in_row(int x, int y)
    {
        int n = 0;
        for (std::uint32_t p : s_.pixels(w_.x + x, w_.y + y, 32, 1))
            n += dark(p);
        return n;
    }

    /* The grid's lines where the paper and the view's line put them: a
     * line at every multiple of the scaled paper, shifted by the origin
     * in pixels (origin × scale / 100, truncated). The hatched pen
     * blackens half of a line's pixels; the columns and rows three pixels
     * off stay white. The content is probed clear of its edges, of the
     * lines across and of the place. */
    ::testing::AssertionResult grid_at(const Paper &paper, const ViewLine &v)
    {
        const int largeur = v.largeur + 1, hauteur = v.hauteur + 1;
        const int pasH = paper.h * v.echelle / 100, pasV = paper.v * v.echelle / 100;
        if (pasH <= 0 || pasV <= 0)
            return ::testing::AssertionFailure() << "no paper to draw";
        const int dH = v.origineH * v.echelle / 100, dV = v.origineV * v.echelle / 100;
        std::vector<int> xs, ys;
        for (int x = (dH + pasH - 1) / pasH * pasH; x <= dH + largeur; x += pasH)
            if (x - dH >= 8 && x - dH < largeur - 24)
                xs.push_back(x - dH);
        for (int y = (dV + pasV - 1) / pasV * pasV; y <= dV + hauteur; y += pasV)
            if (y - dV >= 8 && y - dV < hauteur - 24)
                ys.push_back(y - dV);
        if (xs.empty() || ys.empty())
            return ::testing::AssertionFailure() << "the journey wants a line each way in the content";
        const auto clear_of = [](const std::vector<int> &lines, int from, int to) {
            for (int at = from; at + 34 < to; at += 4) {
                bool ok = true;
                for (int l : lines)
                    ok = ok && (l < at - 3 || l > at + 34);
                if (ok)
                    return at;
            }
            return from;
        };
        const int yProbe = clear_of(ys, 8, hauteur - 24), xProbe = clear_of(xs, 8, largeur - 24);
        std::string missing;
        const bool shown = until([&] {
            missing.clear();
            for (int x : xs) {
                const int on = dark_in_column(x, yProbe), off = dark_in_column(x + 3, yProbe);
                if (on < 12 || on > 20 || off != 0)
                    missing += " column " + std::to_string(x) + " (" + std::to_string(on) + " dark, " +
                               std::to_string(off) + " beside)";
            }
            for (int y : ys) {
                const int on = dark_in_row(xProbe, y), off = dark_in_row(xProbe, y + 3);
                if (on < 12 || on > 20 || off != 0)
                    missing += " row " + std::to_string(y) + " (" + std::to_string(on) + " dark, " +
                               std::to_string(off) + " beside)";
            }
            return missing.empty();
        });
        if (!shown)
            return ::testing::AssertionFailure() << "grid lines missing:" << missing;
        return ::testing::AssertionSuccess();
    }

    /* No dark pixel in the band of the content from the top, across (a
     * band the server cannot give is no blank). */
    bool blank_band(int largeur, int y)
    {
        const std::vector<std::uint32_t> p = s_.pixels(w_.x + 8, w_.y + y, largeur - 32, 32);
        return !p.empty() && std::none_of(p.begin(), p.end(), [](std::uint32_t c) { return dark(c); });
    }

    /* The model saved by the program, read back (nothing before its first
     * save). */
    Stored saved() { return stored_model_once_saved(own_ + "/scaled"); }

    /* A new model of the formalism made with Command-N (the formalism
     * chosen by typing the start of its name), a place made in it with
     * its palette tool, clear of where the grid is looked for, then saved
     * as "scaled" (a new model asks where): the view's line and the paper
     * of the print record the program gave it, read back. */
    void new_saved_model(ViewLine *v, Paper *paper)
    {
        ASSERT_NO_FATAL_FAILURE(formalism_in_own_folder());
        ASSERT_NO_FATAL_FAILURE(start());
        TopWindow palette;
        ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &w_))
            << s_.why() << "; windows " << s_.names();
        EXPECT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
        s_.click(w_.x + 300, w_.y + 60);
        EXPECT_TRUE(until([&] {
            for (std::uint32_t p : s_.pixels(w_.x + 280, w_.y + 45, 40, 30))
                if (dark(p))
                    return true;
            return false;
        })) << "the place made with the mouse";
        TopWindow save;
        s_.key(w_, "super+s");
        ASSERT_TRUE(s_.wait_window("File Save", &save)) << s_.why();
        s_.focus(save);
        s_.type("scaled");
        s_.press("Return");
        ASSERT_TRUE(s_.wait_gone("File Save"));
        ASSERT_TRUE(until([&] { return (*v = view_line(saved())).found; }, 20000)) << "the model is not saved";
        *paper = saved_paper(saved());
        ASSERT_GT(paper->h, 0) << "no paper saved";
        ASSERT_GT(paper->v, 0) << "no paper saved";
    }

    std::string own_;
    TopWindow w_;
};

TEST_F(ScaleJourney, TheScaleDialogScalesAboutTheCentreAndTheSavedModelDrawsItsPageGrid)
{
    ViewLine avant;
    Paper paper;
    ASSERT_NO_FATAL_FAILURE(new_saved_model(&avant, &paper));
    EXPECT_EQ(avant.echelle, 100);
    EXPECT_EQ(avant.origineH, 400);
    EXPECT_EQ(avant.origineV, 500);
    EXPECT_TRUE(grid_at(paper, avant)) << "at scale 100";
    e2e_shot(s_, "scale-journey-100");

    /* Edit > Scale…: the dialog holds the scale, typed over with 50. */
    ASSERT_NO_FATAL_FAILURE(scale_to("50", "scale-journey-dialog"));

    /* Saved again: the view's line has the new scale and the origin that
     * keeps the content's centre where it was (on each axis centre =
     * origin + half the content × 100 / old scale, new origin = centre −
     * half the content × 100 / new scale, raised to 0). */
    s_.key(w_, "super+s");
    ViewLine apres;
    ASSERT_TRUE(until([&] {
        apres = view_line(saved());
        return apres.found && apres.echelle != 100;
    }, 20000)) << "Command-S saved no new scale";
    const auto recentre = [](int origine, int taille, int ancienne, int nouvelle) {
        const int centre = origine + (taille / 2) * 100 / ancienne;
        const int o = centre - (taille / 2) * 100 / nouvelle;
        return o < 0 ? 0 : o;
    };
    EXPECT_EQ(apres.echelle, 50);
    EXPECT_EQ(apres.origineH, recentre(avant.origineH, avant.largeur + 1, 100, 50));
    EXPECT_EQ(apres.origineV, recentre(avant.origineV, avant.hauteur + 1, 100, 50));
    EXPECT_TRUE(grid_at(paper, apres)) << "at scale 50";
    e2e_shot(s_, "scale-journey-50");
    quit_with_status_zero();

    /* A new run on the saved model: its window opens at the saved scale
     * and origin and draws the grid of the saved paper. */
    ASSERT_NO_FATAL_FAILURE(start({"-open", own_ + "/scaled"}));
    ASSERT_TRUE(s_.wait_window("scaled.root.1", &w_)) << s_.why();
    EXPECT_TRUE(grid_at(paper, apres)) << "reopened";
    e2e_shot(s_, "scale-journey-reopened");
    quit_with_status_zero();
}

/* A model whose print record has an empty printable page: its window
 * draws no grid where the default paper's lines would stand. */
TEST_F(ScaleJourney, AModelWhosePrintRecordHasNoPaperDrawsNoGrid)
{
    const std::string model = s_.home() + "/net";
    ASSERT_TRUE(write_model(kOnePlace, model));
    ASSERT_TRUE(make_graphic(model, 1));
    /* At scale 25 the default paper's lines would stand at 138, 276 and
     * 414 across and at 182 down. */
    ASSERT_TRUE(replace_in_side(model, "WI(-1,100,199,9,300,500,0,0,5,5)",
                                "WI(-1,25,199,10,300,500,0,0,5,5)", 1));
    /* The record's printable page made empty in the side file, bytes
     * for bytes, whatever paper the writer gave it. */
    const auto prec = [](const Stored &st) {
        for (const auto &r : st.resources)
            if (r.first.first == "PREC")
                return r.second;
        return std::string();
    };
    const std::string record = prec(stored_model(model));
    ASSERT_GE(record.size(), 16u) << "no print record saved with the model";
    std::string blank = record;
    std::fill(blank.begin() + 8, blank.begin() + 16, '\0');
    if (blank != record) {
        ASSERT_TRUE(replace_in_side(model, record, blank, 1));
    }
    const Stored s = stored_model(model);
    ASSERT_EQ(saved_paper(s).h, 0);
    ASSERT_EQ(saved_paper(s).v, 0);
    ASSERT_NO_FATAL_FAILURE(start({"-open", model}));
    ASSERT_TRUE(s_.wait_window("net.root.1", &w_)) << s_.why();
    /* The bands through where they would stand stay white, once the
     * place (at a quarter of its size near the corner) is drawn. */
    const ViewLine v = view_line(s);
    ASSERT_TRUE(v.found);
    EXPECT_TRUE(until([&] {
        for (std::uint32_t p : s_.pixels(w_.x + 25, w_.y + 15, 10, 8))
            if (dark(p))
                return true;
        return false;
    })) << "the place is drawn";
    /* A grid may come with a later paint: the bands are watched for a
     * while. */
    EXPECT_FALSE(until([&] { return !blank_band(v.largeur + 1, 120) || !blank_band(v.largeur + 1, 170); }, 3000))
        << "a grid is drawn";
    e2e_shot(s_, "scale-journey-no-paper");
    quit_with_status_zero();
}

/* The date line of a model is read through the program's chain: a model
 * whose date line says thirty days ago, opened, changed only in its looks
 * (its scale, through the Scale dialog) and saved with Command-S, keeps
 * the date of its line; a model whose line was not read would be saved
 * with the date of its opening. */
TEST_F(ScaleJourney, TheDateLineOfAModelIsTheDateItIsSavedWithWhenOnlyItsLooksChange)
{
    const std::string model = s_.home() + "/dated";
    ASSERT_TRUE(write_model(kOnePlace, model));
    ASSERT_TRUE(make_graphic(model, 1));
    const std::string written = date_line(stored_model(model));
    ASSERT_FALSE(written.empty()) << "no date line written";
    const std::uint32_t now = static_cast<std::uint32_t>(std::stoll(written));
    const std::string old = std::to_string(static_cast<std::int32_t>(now - 30u * 86400u));
    ASSERT_EQ(old.size(), written.size());
    ASSERT_TRUE(replace_in_side(model, "DA(" + written + ")", "DA(" + old + ")", 1));

    ASSERT_NO_FATAL_FAILURE(start({"-open", model}));
    ASSERT_TRUE(s_.wait_window("dated.root.1", &w_)) << s_.why();
    ASSERT_NO_FATAL_FAILURE(scale_to("200"));
    s_.key(w_, "super+s");
    ViewLine v;
    ASSERT_TRUE(until([&] { return (v = view_line(stored_model(model))).found && v.echelle == 200; }, 20000))
        << "Command-S saved no new scale";
    EXPECT_EQ(date_line(stored_model(model)), old);
    quit_with_status_zero();
}

/* The right arrow of the horizontal bar held with the real mouse: the
 * view scrolls by a tenth of the content's width five times, then by a
 * fifth. The steps are followed in the window's pixels while the button
 * is down, through the page grid's vertical lines (one every paper width,
 * at the paper width's multiples less the origin). */
TEST_F(ScaleJourney, AHeldArrowScrollsByATenthFiveTimesThenByAFifth)
{
    ViewLine v;
    Paper paper;
    ASSERT_NO_FATAL_FAILURE(new_saved_model(&v, &paper));
    ASSERT_GT(paper.h, v.largeur + 1) << "one vertical line at most in the content";
    ASSERT_EQ(v.echelle, 100);
    const int largeur = v.largeur + 1, hauteur = v.hauteur + 1;
    ASSERT_TRUE(grid_at(paper, v));

    /* The origins the steps lead through: a tenth five times, then a
     * fifth. */
    std::vector<int> attendues{v.origineH};
    for (int i = 0; i < 40; ++i)
        attendues.push_back(attendues.back() + largeur / (i < 5 ? 10 : 5));
    /* The origin a strip of the content shows: its vertical line (half of
     * a hatched line's pixels dark in 8 rows) lies at the first multiple
     * of the paper's width past the origin; none when none is in it. */
    const auto origine_vue = [&](int avant) {
        const std::vector<std::uint32_t> bande = s_.pixels(w_.x, w_.y + 20, largeur, 8);
        for (int x = 0; x < largeur; ++x) {
            int n = 0;
            for (int y = 0; y < 8; ++y)
                n += dark(bande[static_cast<std::size_t>(y * largeur + x)]);
            if (n >= 3) {
                int o = paper.h - x;
                while (o < avant - largeur / 10)
                    o += paper.h;
                return o;
            }
        }
        return -1;
    };
    /* The bar's right arrow, at the right end of the bar below the
     * content, held six tenths of a second. */
    const int ax = w_.x + largeur - 8, ay = w_.y + hauteur + 7;
    run_command("DISPLAY=" + s_.display() + " xdotool mousemove " + std::to_string(ax) + " " + std::to_string(ay) +
                " sleep 0.3 mousedown 1 sleep 0.6 mouseup 1 >/dev/null 2>&1 &");
    /* A reading is taken when two in a row agree: a strip read while the
     * window is being painted is not. */
    std::vector<int> vues;
    int derniere = v.origineH, precedente = -1;
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < fin) {
        const int o = origine_vue(derniere);
        if (o >= 0 && o == precedente && o != derniere) {
            vues.push_back(o);
            derniere = o;
        }
        precedente = o;
    }
    e2e_shot(s_, "scale-journey-held-arrow");
    std::string vu;
    for (int o : vues)
        vu += " " + std::to_string(o);
    /* A loaded machine can paint two steps between two readings, so not
     * every step is seen; but every one seen lies on the steps, one of the
     * first tenths is seen, and so are fifths past them (a view that
     * scrolled by fifths from the start, or by tenths throughout, would
     * show an origin off the steps). */
    ASSERT_GE(vues.size(), 3u) << "the view did not scroll step by step:" << vu;
    for (int o : vues)
        EXPECT_TRUE(std::find(attendues.begin(), attendues.end(), o) != attendues.end())
            << "origin " << o << " off the steps; seen:" << vu;
    EXPECT_LT(vues.front(), attendues[5]) << "no step by a tenth seen:" << vu;
    EXPECT_GT(vues.back(), attendues[6]) << "no step by a fifth seen:" << vu;
    quit_with_status_zero();
}

} // namespace
} // namespace lorvo_test
