/*
 * Registers the call sign page for the start family and the data link page for both protocol
 * families; only the data link pages are joined through joinCommand.
 */
#include "callsign.h"
#include "datachain.h"
#include "datalink_widget.h"
#include "page_registry.h"
#include "register_pages.h"

namespace Varnok {

void registerDataLinkPages() {
    PageRegistry::replace("CallSign", PageFamily::Start, &Callsign::make);
    PageRegistry::replace("DataLink", PageFamily::OldProtocol, &DataChain::make,
                          &joinCommand<DataChain>);
    PageRegistry::replace("DataLink", PageFamily::NewProtocol, &DataLinkWidget::make,
                          &joinCommand<DataLinkWidget>);
}

}  // namespace Varnok
