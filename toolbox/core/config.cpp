/*
 * Keeps the settings in static tables, one per category, and fills, hands out, changes and saves
 * the text held for each key. lg_base_init_values has to run before values are fetched, because
 * until then current_text is nil even where a default exists. It asks the sources in turn; the
 * first to supply a key marks the entry as set, which shuts out the later ones, and entries left
 * unset share the pointer of their default. That sharing governs ownership: replace_current and
 * set_default compare the two pointers before they free anything. A separate list holds the
 * documents to open at launch.
 */
#include "toolbox/core/config.h"

#include "toolbox/core/base.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The inner cast turns a nullptr default into a typed pointer, which const_cast alone would
// refuse. The defaults are string literals, so the entry starts with default_owned 0 and its
// default must be neither written to nor freed.
#define KEY(n, name, def) {name, n, 0, const_cast<char *>(static_cast<const char *>(def)), nullptr, 0}
#define END {nullptr, 0, 0, nullptr, nullptr, 0}

lg_base_value_entry preferences_keys[] = {
    KEY(1, "category", "Display"),
    END,
};

// The numbers must agree with the constants in config.h, since lookups compare them and not table
// positions. Key names must be in lower case, because option names are lowered before they are
// compared. "geometry" also stands in menucontrol, so one "-geometry" option or one environment
// variable sets both entries; only the file tells the categories apart.
lg_base_value_entry display_keys[] = {
    KEY(1, "depth", "default"),
    KEY(2, "geometry", "+0+0"),
    KEY(3, "backing_store", "true"),
    KEY(4, "iconify", "false"),
    KEY(5, "foreground", "black"),
    KEY(6, "background", "#c0c0c0"),
    KEY(7, "window_background", "Mac"),
    KEY(8, "magnification", "1.0"),
    KEY(9, "server_fonts", "-*-*-*-*-*-*-*-*-*-*-*-*-*-*"),
    KEY(10, "focus_activate_delay", "1000"),
    KEY(11, "focus_selection_timeout", "60000"),
    KEY(12, "no_shared_memory", "false"),
    KEY(13, "focus_lock", "false"),
    KEY(14, "list_scrollbar_always_shown", "false"),
    END,
};

lg_base_value_entry menucontrol_keys[] = {
    KEY(1, "placement", "floating"),
    KEY(2, "geometry", "+0+0"),
    KEY(3, "help_justification", "left"),
    KEY(4, "help_label", "Info"),
    KEY(5, "menu_font", "-adobe-helvetica-bold-r-normal--*-120-*-*-*-*-iso8859-1"),
    KEY(6, "control_font", "-adobe-helvetica-bold-r-normal--10-*-*-*-*-*-iso8859-1"),
    KEY(7, "active_control_color", "yellow"),
    END,
};

lg_base_value_entry keyboard_keys[] = {
    KEY(1, "keyboard_name", "Default Keyboard"),
    END,
};

// "root" and "path" have no default here, because lg_base_init_values computes both at run time.
lg_base_value_entry volumes_keys[] = {
    KEY(1, "automount_prefix", "/tmp_mnt"),
    KEY(2, "root", nullptr),
    KEY(3, "path", nullptr),
    KEY(4, "system_file", ":System:System"),
    KEY(5, "open", nullptr),
    KEY(6, "default_fs", "AD"),
    KEY(7, "ignore_locks", "false"),
    KEY(8, "expand_path", "false"),
    KEY(9, "floppy_path", nullptr),
    KEY(10, "ad_start_date", "2000"),
    KEY(11, "support_applesingle", "false"),
    KEY(12, "irishare_support", "false"),
    KEY(13, "preferences", nullptr),
    END,
};

lg_base_value_entry applications_keys[] = {
    KEY(1, "appl_sig", nullptr),
    KEY(2, "appl_file", nullptr),
    END,
};

lg_base_value_entry printing_keys[] = {
    KEY(1, "print", nullptr),
    KEY(2, "command", "lpr"),
    /* The print spoolers' programs and files on this machine (CUPS). */
    KEY(3, "lpr", "/usr/bin/lpr"),
    KEY(4, "lpq", "/usr/bin/lpq"),
    KEY(5, "lprm", "/usr/bin/lprm"),
    KEY(6, "lpc", "/usr/sbin/lpc"),
    KEY(7, "printcap", "/etc/printcap"),
    KEY(8, "lp", "/usr/bin/lp"),
    KEY(9, "lpstat", "/usr/bin/lpstat"),
    KEY(10, "cancel", "/usr/bin/cancel"),
    KEY(11, "accept", "/usr/sbin/cupsaccept"),
    KEY(12, "reject", "/usr/sbin/cupsreject"),
    KEY(13, "enable", "/usr/sbin/cupsenable"),
    KEY(14, "disable", "/usr/sbin/cupsdisable"),
    KEY(15, "bsd_lock", nullptr),
    KEY(16, "sysv_lock", nullptr),
    KEY(17, "shell", "/usr/bin/sh"),
    KEY(18, "rsh", nullptr),
    END,
};

#undef KEY
#undef END

bool initialised = false;

std::vector<std::string> launch_documents;

// Matches on the number field, not the index: printing has number 7 but is the seventh row, at
// index 6. Returns nil for an unknown category or key.
lg_base_value_entry *find_entry(int category, int key)
{
    for (lg_base_value_category *c = lg_base_value_categories; c->name; ++c) {
        if (c->number != category)
            continue;
        for (lg_base_value_entry *e = c->entries; e->name; ++e)
            if (e->number == key)
                return e;
        return nullptr;
    }
    return nullptr;
}

lg_base_value_category *find_category_by_name(const char *name)
{
    for (lg_base_value_category *c = lg_base_value_categories; c->name; ++c)
        if (std::strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

lg_base_value_entry *find_key_by_name(lg_base_value_category *c, const char *name)
{
    for (lg_base_value_entry *e = c->entries; e->name; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

char *copy_or_nil(const char *text)
{
    return text ? lg_base_strcdup(text) : nullptr;
}

/* Replaces the current text, freeing the old one unless it is the default. */
void replace_current(lg_base_value_entry *e, char *text)
{
    // An unset entry points at its own default, so the comparison keeps that default from being
    // freed while the entry still needs it. The new text must be a malloc'd copy, as it is freed
    // here on the next replacement.
    if (e->current_text && e->current_text != e->default_text)
        std::free(e->current_text);
    e->current_text = text;
}

/* The key name an option names: what follows its dash, in lower case. */
std::string option_name(const char *arg)
{
    std::string option(arg + 1);
    for (char &ch : option)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return option;
}

// The first matching argument wins. An option that comes last has no value: the key becomes nil
// yet counts as set, so neither the environment, the file nor the default fills it.
void from_command_line(lg_base_value_entry *e, int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] != '-')
            continue;
        if (option_name(arg) != e->name)
            continue;
        replace_current(e, copy_or_nil(i + 1 < argc ? argv[i + 1] : nullptr));
        e->set = 1;
        return;
    }
}

void from_environment(lg_base_value_entry *e, const char *application_name)
{
    // For application "App" and key "depth" the variable is APP_DEPTH. An empty variable is
    // treated like a missing one and leaves the key to the file.
    std::string variable = std::string(application_name ? application_name : "") + "_" + e->name;
    for (char &ch : variable)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const char *value = std::getenv(variable.c_str());
    if (!value || !*value)
        return;
    replace_current(e, lg_base_strcdup(value));
    e->set = 1;
}

/* A value runs to the first byte that is neither a tab nor printable: ASCII
 * 0x20-0x7E and the bytes 0x80-0xFF, so that paths in UTF-8 survive. */
bool value_byte(unsigned char ch)
{
    return ch == '\t' || (ch >= 0x20 && ch != 0x7F);
}

// Line ends are left out on purpose: if they counted as blanks, a line that stops at the key name
// would seem to carry an empty value.
bool blank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\v' || ch == '\f';
}

void read_line(const char *line)
{
    const char *p = line;
    // Takes the next word and leaves p on the byte that ended it, which the test for the separator
    // further down depends on. An empty or blank line yields no word and is dropped.
    auto word = [&p](std::string &out) {
        while (blank(*p))
            ++p;
        const char *start = p;
        while (*p && !blank(*p) && *p != '\n' && *p != '\r')
            ++p;
        out.assign(start, p);
        return !out.empty();
    };
    std::string category, key;
    if (!word(category) || !word(key))
        return;
    lg_base_value_category *c = find_category_by_name(category.c_str());
    if (!c)
        return;
    lg_base_value_entry *e = find_key_by_name(c, key.c_str());
    // A key that is already set keeps its value, so the command line and environment beat the
    // file, and the first of two lines for one key beats the second.
    if (!e || e->set)
        return;
    /* The blank after the key name separates; a line that ends at the key
     * gives no value and leaves the key to the next line or its default. */
    if (!blank(*p))
        return;
    // Skips exactly one separator; further blanks belong to the value. "display depth 8" gives
    // "8", while two blanks before the 8 give " 8". A separator with nothing after it sets the key
    // to an empty string.
    ++p;
    const char *end = p;
    while (*end && value_byte(static_cast<unsigned char>(*end)))
        ++end;
    replace_current(e, lg_base_strcdup(std::string(p, end).c_str()));
    e->set = 1;
}

void read_file()
{
    char *path = lg_base_rc_path();
    if (!path)
        return;
    FILE *f = std::fopen(path, "r");
    std::free(path);
    if (!f)
        return;
    char *line = nullptr;
    std::size_t size = 0;
    // getline allocates and enlarges the one buffer across calls, so it is freed once, after the
    // loop.
    while (getline(&line, &size, f) != -1)
        read_line(line);
    std::free(line);
    std::fclose(f);
}

// Installs a copy of the text as the default and, unless a source has set the key, makes it the
// current value too. The copy is made before the old default is released, so text may point at
// that old default.
void set_default(lg_base_value_entry *e, const char *text)
{
    char *old = e->default_text;
    bool owned = e->default_owned;
    e->default_text = copy_or_nil(text);
    e->default_owned = e->default_text != nullptr;
    if (!e->set) {
        if (e->current_text && e->current_text != old)
            std::free(e->current_text);
        e->current_text = e->default_text;
    }
    // Runs after current_text has been redirected, so the old default is no longer in use when
    // freed. Literals from the tables are never owned and stay.
    if (owned && old != e->current_text)
        std::free(old);
}

void get_values(int category, va_list args, bool defaults)
{
    // Key numbers start at 1, which frees 0 to end the list; a call without it would read past its
    // arguments. An unknown key stores nil, and a nil output pointer is skipped. The pointers
    // handed out belong to the store and last only until that value is replaced.
    for (;;) {
        int key = va_arg(args, int);
        if (key == 0)
            break;
        char **out = va_arg(args, char **);
        lg_base_value_entry *e = find_entry(category, key);
        if (out)
            *out = e ? (defaults ? e->default_text : e->current_text) : nullptr;
    }
}

} // namespace

lg_base_value_category lg_base_value_categories[] = {
    {"preferences", preferences_keys, kLgCatPreferences},
    {"display", display_keys, kLgCatDisplay},
    {"menucontrol", menucontrol_keys, kLgCatMenucontrol},
    {"keyboard", keyboard_keys, kLgCatKeyboard},
    {"volumes", volumes_keys, kLgCatVolumes},
    {"applications", applications_keys, kLgCatApplications},
    {"printing", printing_keys, kLgCatPrinting},
    {nullptr, nullptr, -1},
};

char *lg_base_rc_path()
{
    const char *home = std::getenv("HOME");
    if (!home)
        return nullptr;
    // sizeof counts the slash and the closing zero: a home of "/home/u" needs 7 + 11 = 18 bytes.
    // The caller frees the result.
    std::size_t size = std::strlen(home) + sizeof "/.darudivo";
    char *path = static_cast<char *>(std::malloc(size));
    if (path)
        std::snprintf(path, size, "%s/%s", home, ".darudivo");
    return path;
}

void lg_base_add_launch_document(const char *path)
{
    if (path && path[0])
        launch_documents.emplace_back(path);
}

void lg_base_clear_launch_documents()
{
    launch_documents.clear();
}

SInt32 lg_base_launch_document_count()
{
    return static_cast<SInt32>(launch_documents.size());
}

const char *lg_base_launch_document(SInt32 index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= launch_documents.size())
        return nullptr;
    // The pointer is good only until the list is next added to or cleared, since growth may move
    // the strings.
    return launch_documents[static_cast<std::size_t>(index)].c_str();
}

int lg_base_is_key_option(const char *arg)
{
    if (!arg || arg[0] != '-' || arg[1] == '\0')
        return 0;
    // Uses the same lowering as from_command_line, so both agree on what counts as an option.
    const std::string option = option_name(arg);
    for (lg_base_value_category *c = lg_base_value_categories; c->name; ++c)
        for (lg_base_value_entry *e = c->entries; e->name; ++e)
            if (option == e->name)
                return 1;
    return 0;
}

void lg_base_init_values(int argc, char **argv, const char *application_name)
{
    if (initialised)
        return;
    initialised = true;

    for (lg_base_value_category *c = lg_base_value_categories; c->name; ++c)
        for (lg_base_value_entry *e = c->entries; e->name; ++e) {
            from_command_line(e, argc, argv);
            if (!e->set)
                from_environment(e, application_name);
        }
    read_file();
    for (lg_base_value_category *c = lg_base_value_categories; c->name; ++c)
        for (lg_base_value_entry *e = c->entries; e->name; ++e)
            if (!e->set)
                e->current_text = e->default_text;

    // Must come before the path default, which contains the root. If "-root" was given without a
    // value, the entry is set but nil, set_default leaves it so, and lg_error ends the process.
    lg_base_value_entry *root = find_entry(kLgCatVolumes, kLgVolRoot);
    set_default(root, lg_base_default_root(argc > 0 ? argv[0] : ""));
    if (!root->current_text)
        lg_error("DARUDIVO_ROOT not defined");

    if (struct passwd *pw = getpwuid(geteuid())) {
        const char *home = std::getenv("HOME");
        if (!home)
            home = pw->pw_dir ? pw->pw_dir : "";
        const char *app = application_name ? application_name : "";
        // Joins two places with a colon: home "/home/u", user "u", root "/opt/m" and application
        // "App" give "/home/u/u.MacFiles:/opt/m/App.MacFiles".
        std::string path = std::string(home) + "/" + pw->pw_name + ".MacFiles:" + root->current_text + "/" + app +
                           ".MacFiles";
        set_default(find_entry(kLgCatVolumes, kLgVolPath), path.c_str());
    }
}

void lg_base_get_values(int category, ...)
{
    va_list args;
    va_start(args, category);
    get_values(category, args, false);
    va_end(args);
}

void lg_base_get_default_values(int category, ...)
{
    va_list args;
    va_start(args, category);
    get_values(category, args, true);
    va_end(args);
}

void lg_base_set_values(int category, ...)
{
    va_list args;
    va_start(args, category);
    for (;;) {
        int key = va_arg(args, int);
        if (key == 0)
            break;
        // The text is fetched even when the key is unknown, to keep the following pairs aligned.
        // It is copied before the old value is freed, so passing back a pointer from
        // lg_base_get_values works.
        const char *text = va_arg(args, const char *);
        if (lg_base_value_entry *e = find_entry(category, key))
            replace_current(e, copy_or_nil(text));
    }
    va_end(args);
}

void lg_base_set_default_value(int category, int key, const char *text)
{
    if (lg_base_value_entry *e = find_entry(category, key))
        set_default(e, text);
}

int lg_base_save_values()
{
    char *path = lg_base_rc_path();
    if (!path)
        return -1;
    /* Written beside the file and renamed over it, so that a failed save
     * leaves the previous file whole. */
    std::string final_path(path);
    std::free(path);
    std::string temp_path = final_path + ".tmp." + std::to_string(getpid());
    FILE *f = std::fopen(temp_path.c_str(), "w");
    if (!f)
        return -1;
    bool ok = true;
    // Writes the values in effect, defaults included, so the next start reads them as set by the
    // file. Keys with nil are omitted. The single space before the value matches the one separator
    // read_line skips.
    for (lg_base_value_category *c = lg_base_value_categories; c->name; ++c)
        for (lg_base_value_entry *e = c->entries; e->name; ++e)
            if (e->current_text && std::fprintf(f, "%s %s %s\n", c->name, e->name, e->current_text) < 0)
                ok = false;
    // fflush hands the buffered text to the system and fsync forces it to disk; both must precede
    // the rename, or the new name could stand for incomplete contents.
    if (std::fflush(f) != 0 || fsync(fileno(f)) != 0)
        ok = false;
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok || std::rename(temp_path.c_str(), final_path.c_str()) != 0) {
        std::remove(temp_path.c_str());
        return -1;
    }
    return 0;
}
