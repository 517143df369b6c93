/*
 * Registers the network pages with the page registry by name and protocol family: the server list,
 * its add and detail pages, and two WirelessConfig pages, one for each protocol family.
 */
#include "inlay_net.h"
#include "page_registry.h"
#include "register_pages.h"
#include "server_pages.h"
#include "wireless_config_widget.h"

namespace Varnok {

namespace {

template <class Page>
Widget* make(QWidget* parent) {
    return new Page(parent);
}

}  // namespace

void registerNetworkPages() {
    PageRegistry::replace("ServerConfig", PageFamily::Start, &make<ServerConfig>,
                          &joinCommand<ServerConfig>);
    PageRegistry::replace("Add", PageFamily::Start, &make<ServerConfig_Add>);
    PageRegistry::replace("Detail", PageFamily::Start, &make<ServerDetail>);
    PageRegistry::replace("WirelessConfig", PageFamily::NewProtocol, &make<WirelessConfigWidget>);
    // Same name in the other family: old-protocol receivers get InlayNet instead of
    // WirelessConfigWidget.
    PageRegistry::replace("WirelessConfig", PageFamily::OldProtocol, &InlayNet::make);
}

}  // namespace Varnok
