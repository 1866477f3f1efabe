/* The plain baseline of bench_open: the same model file's data fork read
 * with one read(), its lines parsed into a plain graph (nodes by
 * identifier, arcs joining them, names), and the shapes that stand in a
 * window of the program's size drawn with Xlib, as a program with none of
 * the editor's layers would do the same work.
 *
 *   bench_open_plain DATAFORK WIDTH HEIGHT
 *
 * It ends once the server has drawn everything (XSync); its exit status is
 * 0 when the file held the nodes and arcs expected of it (counted on
 * standard output as "nodes N arcs N"). */
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct Noeud {
    std::uint32_t id = 0;
    int v = 0, h = 0, haut = 30, large = 40;
    std::string nom;
};

struct Arc {
    int de = -1, vers = -1;
};

/* The arguments of a line "XX(a,b,...)", split at commas; a string
 * argument "n:text" is kept whole (its text may hold commas). */
std::vector<std::string_view> arguments(std::string_view ligne)
{
    std::vector<std::string_view> a;
    std::size_t i = 3;
    while (i < ligne.size() && ligne[i] != ')') {
        std::size_t j = i;
        while (j < ligne.size() && ligne[j] >= '0' && ligne[j] <= '9')
            ++j;
        if (j < ligne.size() && ligne[j] == ':' && j > i) {
            const std::size_t n = std::strtoul(std::string(ligne.substr(i, j - i)).c_str(), nullptr, 10);
            j = std::min(ligne.size(), j + 1 + n);
        } else {
            while (j < ligne.size() && ligne[j] != ',' && ligne[j] != ')')
                ++j;
        }
        a.push_back(ligne.substr(i, j - i));
        i = j < ligne.size() && ligne[j] == ',' ? j + 1 : j;
    }
    return a;
}

long nombre(std::string_view s)
{
    return std::strtol(std::string(s).c_str(), nullptr, 10);
}

std::string_view texte(std::string_view s)
{
    const std::size_t deux = s.find(':');
    return deux == std::string_view::npos ? s : s.substr(deux + 1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DATAFORK WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int largeur = std::atoi(argv[2]), hauteur = std::atoi(argv[3]);
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 1;
    std::string donnees(static_cast<std::size_t>(st.st_size), '\0');
    if (::read(fd, donnees.data(), donnees.size()) != static_cast<ssize_t>(donnees.size()))
        return 1;
    ::close(fd);

    std::vector<Noeud> noeuds;
    std::vector<Arc> arcs;
    std::unordered_map<std::uint32_t, int> index;
    for (std::size_t debut = 0; debut < donnees.size();) {
        std::size_t fin = donnees.find('\r', debut);
        if (fin == std::string::npos)
            fin = donnees.size();
        const std::string_view ligne(donnees.data() + debut, fin - debut);
        debut = fin + 1;
        if (ligne.size() < 4 || ligne[2] != '(')
            continue;
        const std::string_view cmd = ligne.substr(0, 2);
        const std::vector<std::string_view> a = arguments(ligne);
        if ((cmd == "CN" || cmd == "CB" || cmd == "CP") && a.size() >= 2) {
            Noeud n;
            n.id = static_cast<std::uint32_t>(nombre(a[1]));
            if (texte(a[0]).find("Trans") != std::string_view::npos)
                n.haut = n.large = 20;
            index[n.id] = static_cast<int>(noeuds.size());
            noeuds.push_back(n);
        } else if (cmd == "PO" && a.size() >= 3) {
            auto it = index.find(static_cast<std::uint32_t>(nombre(a[0])));
            if (it != index.end()) {
                noeuds[it->second].v = static_cast<int>(nombre(a[1]));
                noeuds[it->second].h = static_cast<int>(nombre(a[2]));
            }
        } else if (cmd == "CT" && a.size() >= 3) {
            auto it = index.find(static_cast<std::uint32_t>(nombre(a[1])));
            if (it != index.end())
                noeuds[it->second].nom = std::string(texte(a[2]));
        } else if (cmd == "CA" && a.size() >= 4) {
            auto de = index.find(static_cast<std::uint32_t>(nombre(a[2])));
            auto vers = index.find(static_cast<std::uint32_t>(nombre(a[3])));
            if (de != index.end() && vers != index.end())
                arcs.push_back({de->second, vers->second});
        }
    }

    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    const int ecran = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, ecran), 10, 40, static_cast<unsigned>(largeur),
                                   static_cast<unsigned>(hauteur), 0, BlackPixel(d, ecran), WhitePixel(d, ecran));
    XSelectInput(d, w, ExposureMask);
    XMapWindow(d, w);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == Expose)
            break;
    }
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, gc, BlackPixel(d, ecran));
    XFontStruct *police = XLoadQueryFont(d, "fixed");
    if (police)
        XSetFont(d, gc, police->fid);
    auto visible = [&](const Noeud &n) { return n.v < hauteur && n.h < largeur && n.v + n.haut > 0 && n.h + n.large > 0; };
    for (const Arc &a : arcs) {
        const Noeud &x = noeuds[static_cast<std::size_t>(a.de)], &y = noeuds[static_cast<std::size_t>(a.vers)];
        if (visible(x) || visible(y))
            XDrawLine(d, w, gc, x.h + x.large / 2, x.v + x.haut / 2, y.h + y.large / 2, y.v + y.haut / 2);
    }
    for (const Noeud &n : noeuds) {
        if (!visible(n))
            continue;
        XDrawRectangle(d, w, gc, n.h, n.v, static_cast<unsigned>(n.large), static_cast<unsigned>(n.haut));
        if (!n.nom.empty())
            XDrawString(d, w, gc, n.h, n.v + n.haut + 12, n.nom.data(), static_cast<int>(n.nom.size()));
    }
    XSync(d, False);
    std::printf("nodes %zu arcs %zu\n", noeuds.size(), arcs.size());
    if (police)
        XFreeFont(d, police);
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return 0;
}
