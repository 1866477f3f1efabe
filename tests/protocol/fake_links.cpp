/* Links of the reception chain that answer a scripted result, linked in
 * place of the pass-through links so that the entry's handling of every
 * result can be seen. */
#include "tests/protocol/fake_links.h"

#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"

namespace lorvo_test {
OSErr g_link_result = 0;
std::vector<std::string> g_link_lines;
} // namespace lorvo_test

OSErr PrReceptionMessage(MContext *, const char *, SInt32)
{
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    lorvo_test::g_link_lines.emplace_back(t, static_cast<std::size_t>(n));
    return lorvo_test::g_link_result;
}

OSErr EsReceptionMessage(MContext *, const char *, SInt32)
{
    return lorvo_test::g_link_result;
}

OSErr DiReceptionMessage(MContext *, const char *, SInt32)
{
    return lorvo_test::g_link_result;
}

OSErr WiReceptionMessage(MContext *, const char *, SInt32)
{
    return lorvo_test::g_link_result;
}

OSErr PfReceptionMessage(MContext *, const char *, SInt32)
{
    return lorvo_test::g_link_result;
}
