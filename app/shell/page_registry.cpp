/*
 * Holds one static table of page rows, each giving a page name, a family that says which receivers
 * get the page, a constructor and an optional join for the page's command signal. The frame takes
 * startRows once and deviceRows when a receiver connects, both in table order, and belongs decides
 * membership from the device type and the radio channel kind. replace rewrites rows in place, so
 * placeholder constructors give way to real pages. The returned pointers point into the static
 * table and stay valid for the program's run.
 */
#include "page_registry.h"

#include <cstring>

#include "connect/connect.h"
#include "data_monitor_widget.h"
#include "device_type.h"

namespace Varnok {

PlaceholderPage::PlaceholderPage(const QString& className, QWidget* parent) : Widget(parent) {
    setObjectName(className);
}

namespace {

// Each class-name array gives a distinct instantiation, so a plain function pointer can build a
// PlaceholderPage named after it. To be template arguments, the arrays must have static storage.
template <const char* ClassName>
Widget* placeholder(QWidget* parent) {
    return new PlaceholderPage(QString::fromLatin1(ClassName), parent);
}

Widget* dataMonitor(QWidget* parent) {
    return new DataMonitorWidget(parent);
}

Widget* connection(QWidget* parent) {
    return new Connect(parent);
}

constexpr char kServerConfig[] = "ServerConfig";
constexpr char kServerConfigAdd[] = "ServerConfig_Add";
constexpr char kServerDetail[] = "ServerDetail";
constexpr char kOutput[] = "Output";
constexpr char kCallsign[] = "Callsign";
constexpr char kBasePosition[] = "BasePositionWidget";
constexpr char kBasePositionList[] = "BasePositionListWidget";
constexpr char kDeviceInfo[] = "DeviceInfoWidget";
constexpr char kInfo[] = "Info";
constexpr char kSatellite[] = "SatelliteChannelControl";
constexpr char kInternalRecord[] = "InternalRecordWidget";
constexpr char kStatic[] = "Static";
constexpr char kRtkParams[] = "RTKParamsWidget";
constexpr char kRtk[] = "RTK";
constexpr char kDataLinkWidget[] = "DataLinkWidget";
constexpr char kDataChain[] = "DataChain";
constexpr char kWirelessConfig[] = "WirelessConfigWidget";
constexpr char kInlayNet[] = "InlayNet";
constexpr char kRadioK45[] = "RadioChannelWidgetK45";
constexpr char kRadioV2[] = "RadioChannelWidget_V2";
constexpr char kRadio[] = "RadioChannelWidget";

using F = PageFamily;

// One table: page name and family to constructor, in building order. Pages built in the
// pages library take their rows' places through PageRegistry::replace.
PageRow kRows[] = {
    {"Connection", F::Start, connection, nullptr},
    {"ServerConfig", F::Start, placeholder<kServerConfig>, joinCommand<PlaceholderPage>},
    {"Add", F::Start, placeholder<kServerConfigAdd>, nullptr},
    {"Detail", F::Start, placeholder<kServerDetail>, nullptr},
    {"0183OutPut", F::Start, placeholder<kOutput>, nullptr},
    {"CallSign", F::Start, placeholder<kCallsign>, nullptr},
    {"BasePosition", F::Start, placeholder<kBasePosition>, joinCommand<PlaceholderPage>},
    {"BasePositionList", F::Start, placeholder<kBasePositionList>, nullptr},

    {"Info", F::NewProtocol, placeholder<kDeviceInfo>, nullptr},
    {"Info", F::OldProtocol, placeholder<kInfo>, joinCommand<PlaceholderPage>},
    {"SatelliteChannelControl", F::OldProtocol, placeholder<kSatellite>, nullptr},
    {"Static", F::NewProtocol, placeholder<kInternalRecord>, nullptr},
    {"Static", F::OldProtocol, placeholder<kStatic>, joinCommand<PlaceholderPage>},
    {"RTK", F::NewProtocol, placeholder<kRtkParams>, joinCommand<PlaceholderPage>},
    {"RTK", F::OldProtocol, placeholder<kRtk>, joinCommand<PlaceholderPage>},
    {"DataLink", F::NewProtocol, placeholder<kDataLinkWidget>, joinCommand<PlaceholderPage>},
    {"DataLink", F::OldProtocol, placeholder<kDataChain>, joinCommand<PlaceholderPage>},
    {"WirelessConfig", F::NewProtocol, placeholder<kWirelessConfig>, nullptr},
    {"WirelessConfig", F::OldProtocol, placeholder<kInlayNet>, nullptr},

    {"DataMonitor", F::Type5, dataMonitor, nullptr},
    {"RadioChannel", F::NewProtocol, placeholder<kRadioK45>, nullptr},
    {"RadioChannel", F::OldRadioV2, placeholder<kRadioV2>, nullptr},
    {"RadioChannel", F::OldRadioV1, placeholder<kRadio>, nullptr},
};

// Start rows never belong to a device. PocketGnss gets the six NewProtocol rows. MarineRtk gets
// the six OldProtocol rows plus DataMonitor, and no radio channel row. Any other type gets the
// OldProtocol rows plus the one radio row that radioV2 picks, seven in all.
bool belongs(PageFamily family, DeviceType deviceType, bool radioV2) {
    const bool newProtocol = deviceType == DeviceType::PocketGnss;
    const bool marine = deviceType == DeviceType::MarineRtk;
    switch (family) {
        case F::Start:
            return false;
        case F::NewProtocol:
            return newProtocol;
        case F::OldProtocol:
            return !newProtocol;
        case F::Type5:
            return marine;
        case F::OldRadioV2:
            return !newProtocol && !marine && radioV2;
        case F::OldRadioV1:
            return !newProtocol && !marine && !radioV2;
    }
    // Reached only for a family value outside the enum.
    return false;
}

}  // namespace

bool PageRegistry::replace(const char* name, PageFamily family, Widget* (*make)(QWidget*),
                           CommandJoin command) {
    // Every matching row is changed, not just the first, and names are compared by content, so any
    // equal string finds the row.
    bool found = false;
    for (PageRow& r : kRows) {
        if (r.family == family && std::strcmp(r.name, name) == 0) {
            r.make = make;
            r.command = command;
            found = true;
        }
    }
    return found;
}

std::vector<const PageRow*> PageRegistry::startRows() {
    std::vector<const PageRow*> rows;
    for (const PageRow& r : kRows) {
        if (r.family == F::Start) {
            rows.push_back(&r);
        }
    }
    return rows;
}

std::vector<const PageRow*> PageRegistry::deviceRows(int deviceType, bool radioChannelV2) {
    std::vector<const PageRow*> rows;
    for (const PageRow& r : kRows) {
        // The int is turned into a DeviceType before matching; radioChannelV2 matters only for the
        // two old radio families.
        if (belongs(r.family, toDeviceType(deviceType), radioChannelV2)) {
            rows.push_back(&r);
        }
    }
    return rows;
}

}  // namespace Varnok
