/*
 * Registers the information page for both protocol families and the satellite channel page for
 * old-protocol receivers only.
 */
#include "device_info_widget.h"
#include "info.h"
#include "page_registry.h"
#include "register_pages.h"
#include "satellite_channel_control.h"

namespace Varnok {

namespace {

// Builds any page type with its parent, in the form the registry takes.
template <class Page>
Widget* make(QWidget* parent) {
    return new Page(parent);
}

}  // namespace

void registerIdentityPages() {
    PageRegistry::replace("Info", PageFamily::OldProtocol, &make<Info>, &joinCommand<Info>);
    PageRegistry::replace("Info", PageFamily::NewProtocol, &make<DeviceInfoWidget>);
    PageRegistry::replace("SatelliteChannelControl", PageFamily::OldProtocol,
                          &make<SatelliteChannelControl>);
}

}  // namespace Varnok
