/* The platform's side of the journeys: the shipped platform address,
 * listened on inside the test's private network namespace, and a platform
 * that answers what it hears by a script. */
#ifndef LORVO_TESTS_E2E_E2E_PLATFORM_H
#define LORVO_TESTS_E2E_E2E_PLATFORM_H

#include "tests/common/netns.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/protocol/platform_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lorvo_test {

/* The session's private server started, then this process moved into a
 * private network namespace of its own, where the shipped platform address
 * is the test's alone; the program started later runs there too. In that
 * order: in a namespace of its own a server finds every display number free
 * (the abstract sockets belong to the namespace), takes display 0, and with
 * it the socket path /tmp/.X11-unix/X0 of the server that holds display 0
 * outside, which the server's end then removes: every client of another
 * namespace, which reaches a server by that path only, loses that display.
 * The step that failed comes back, with the reason. */
enum class PrivateNetwork { kEntered, kNoServer, kNoNamespace };
inline PrivateNetwork up_in_private_network(E2eSession &s, std::string *why, bool with_wm = true)
{
    if (!s.up(with_wm)) {
        *why = s.why();
        return PrivateNetwork::kNoServer;
    }
    if (!enter_private_network(why)) {
        *why = "the journey needs a private network namespace (root): " + *why;
        return PrivateNetwork::kNoNamespace;
    }
    return PrivateNetwork::kEntered;
}

/* A listening socket on the shipped platform address; -1 when it cannot
 * be had. */
inline int listen_on_platform_port()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(7001);
    a.sin_addr.s_addr = htonl(kLoopback);
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(s, 2) != 0) {
        close(s);
        return -1;
    }
    return s;
}

/* "8:Services": the counted form of the wire. */
inline std::string counted(const std::string &s)
{
    return std::to_string(s.size()) + ":" + s;
}

/* A platform on the shipped address for one connection: each line it hears
 * is recorded, and answered by the first rule whose prefix it starts with;
 * the test can also send lines of its own at any time. Every wait is
 * bounded; the destructor ends the connection and the thread. */
class ScriptedPlatform {
public:
    using Answer = std::function<std::vector<std::string>(const std::string &heard)>;

    ScriptedPlatform() = default;
    ~ScriptedPlatform() { stop(); }
    ScriptedPlatform(const ScriptedPlatform &) = delete;
    ScriptedPlatform &operator=(const ScriptedPlatform &) = delete;

    /* Listens on the shipped address: in the test's private network
     * namespace, so once the test has entered it. */
    bool listen()
    {
        if (listening_ < 0)
            listening_ = listen_on_platform_port();
        return listening_ >= 0;
    }

    /* Rules are set before start(). */
    void on(const std::string &prefix, const std::vector<std::string> &lines)
    {
        on(prefix, [lines](const std::string &) { return lines; });
    }
    void on(const std::string &prefix, Answer answer) { rules_.emplace_back(prefix, std::move(answer)); }
    /* The login's two answers: the session, then the connection's ids. */
    void accept_login()
    {
        on("SC(", {"SC(8:platform)"});
        on("OC(", {"OC(3,7)"});
    }

    void start()
    {
        thread_ = std::thread([this] { serve(); });
    }

    /* Lines sent now, in order. */
    void send(const std::vector<std::string> &lines)
    {
        std::lock_guard<std::mutex> g(m_);
        outbox_.insert(outbox_.end(), lines.begin(), lines.end());
    }

    std::vector<std::string> heard()
    {
        std::lock_guard<std::mutex> g(m_);
        return heard_;
    }
    /* Waits for a line that starts with the prefix, heard after the first
     * `after` lines. */
    bool wait_heard(const std::string &prefix, std::size_t after = 0, int timeout_ms = 30000)
    {
        return until(
            [&] {
                const std::vector<std::string> h = heard();
                for (std::size_t i = after; i < h.size(); ++i)
                    if (h[i].rfind(prefix, 0) == 0)
                        return true;
                return false;
            },
            timeout_ms);
    }
    /* True once the program has closed its end. */
    bool closed() const { return closed_; }
    /* The platform ends the connection from its side, as a platform that
     * stops or loses its network would. */
    void hang_up() { hung_up_ = true; }

    /* Waits (up to the time given) for the program to close its end, then
     * ends the thread. */
    void stop(int timeout_ms = 10000)
    {
        if (thread_.joinable()) {
            (void)until([this] { return closed_.load(); }, timeout_ms);
            done_ = true;
            thread_.join();
        }
        if (listening_ >= 0)
            close(listening_);
        listening_ = -1;
    }

private:
    void serve()
    {
        Conn c{-1};
        for (int waited = 0; c.fd < 0 && !done_ && waited < 120000; waited += 100) {
            pollfd p{listening_, POLLIN, 0};
            if (poll(&p, 1, 100) == 1)
                c.fd = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        }
        while (c.fd >= 0 && !done_ && !hung_up_) {
            std::vector<std::string> out;
            {
                std::lock_guard<std::mutex> g(m_);
                out.swap(outbox_);
            }
            for (const std::string &l : out)
                c.send_all(frame(l));
            pollfd p{c.fd, POLLIN, 0};
            if (poll(&p, 1, 50) != 1)
                continue;
            std::string l;
            /* A frame that has begun comes whole; anything else is the end. */
            if (!c.read_frame(l, 10000))
                break;
            {
                std::lock_guard<std::mutex> g(m_);
                heard_.push_back(l);
            }
            for (const auto &r : rules_)
                if (l.rfind(r.first, 0) == 0) {
                    for (const std::string &a : r.second(l))
                        c.send_all(frame(a));
                    break;
                }
        }
        closed_ = true;
        c.close_now();
    }

    int listening_ = -1;
    std::vector<std::pair<std::string, Answer>> rules_;
    std::thread thread_;
    std::mutex m_;
    std::vector<std::string> heard_;
    std::vector<std::string> outbox_;
    std::atomic<bool> done_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> hung_up_{false};
};

/* Platform > Connection… > localhost from the keyboard (F10 to the bar,
 * Left round to its last menu, Down posts it on Connection…, Right opens
 * the hosts' menu on its first host, Return chooses it), and the password
 * typed into the Login dialog, which has the keyboard, then Return for
 * OK. `lefts` is how many menus from the end the Platform menu stands.
 * The walk is made once: a key of it lost is a fault of the program's
 * keyboard navigation, and the login fails naming the dialog that did not
 * show (in s.why()). */
inline bool log_in(E2eSession &s, const TopWindow &bar, const std::string &password, const std::string &shot = "",
                   int lefts = 1)
{
    std::string keys = "F10";
    for (int i = 0; i < lefts; ++i)
        keys += " Left";
    TopWindow login;
    s.key(bar, keys + " Down Right Return");
    std::string why;
    if (!wait_window_or_alert(s, "Login", &login, &why, 15000)) {
        s.note("the walk " + keys + " Down Right Return to Platform > Connection… > localhost: " + why);
        return false;
    }
    s.focus(login);
    s.type(password);
    if (!shot.empty())
        e2e_shot(s, shot);
    s.press("Return");
    return true;
}

} // namespace lorvo_test

#endif
