/*
 * Registers the "Static" page in two page families: old-protocol receivers get the Static widget
 * with its join command, and new-protocol receivers get the internal-record widget.
 */
#include "internal_record_widget.h"
#include "page_registry.h"
#include "register_pages.h"
#include "static.h"

namespace Varnok {

namespace {

Widget* makeStatic(QWidget* parent) {
    return new Static(parent);
}

Widget* makeInternalRecord(QWidget* parent) {
    return new InternalRecordWidget(parent);
}

}  // namespace

void registerSurveyPages() {
    PageRegistry::replace("Static", PageFamily::OldProtocol, &makeStatic, &joinCommand<Static>);
    PageRegistry::replace("Static", PageFamily::NewProtocol, &makeInternalRecord);
}

}  // namespace Varnok
