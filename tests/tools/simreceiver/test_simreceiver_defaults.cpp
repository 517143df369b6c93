// The simulated receiver as it starts, unscripted: a receiver a surveyor could meet. Its radio's
// frequency and channels lie inside the band the radio it reports has, as the library and the
// program's radio file give that band, on the radio's grid and away from the band's edges (so a
// Set that put an edge in their place would show).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimSession.h"

namespace varnok_test {
namespace {

namespace BV = Brevan2011::BVParse;

constexpr std::uint32_t kChannelFreqs = 0x400;
constexpr std::uint32_t kDeviceInfo = 0x80000000u;

bool onGrid(double mhz, double gridKhz) {
    const double steps = mhz * 1000.0 / gridKhz;
    return std::fabs(steps - std::round(steps)) < 1e-6;
}

TEST(SimReceiverDefaults, OldProtocolRadioFrequencyAndChannelsLieInTheReportedRadiosBand) {
    SimSession link("protocol=old", BV::MAINBD_NOVATEL);
    ASSERT_TRUE(link.openTcp());
    auto& s = link.session();
    // The radio's requests go out once the device block has named an old receiver.
    s.Send_DeviceInfo();
    ASSERT_TRUE(Reports::instance().waitFor(2, kDeviceInfo, kWaitMs));
    ASSERT_TRUE(s.Send_Gprs_Version());
    s.Query_Radio_ChannelList_Freq();
    ASSERT_TRUE(Reports::instance().waitFor(8, kChannelFreqs, kWaitMs));
    // A bounded poll until the getter has it.
    const auto waitUntil = [](auto done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    BV::Radio_Range band{};
    ASSERT_TRUE(waitUntil([&] { return s.Get_Radio_Range(band) == 2; }))
        << "no radio band from the device block and the GPRS version";
    // The frequency is read on the radio's grid, which the band brings.
    s.Send_Radio_Frq();
    ASSERT_TRUE(waitUntil([&] { return s.Get_Radio_Frq() != 0.0; })) << "no frequency answer";
    ASSERT_GT(band.spacing, 0.0);
    const double mhz = s.Get_Radio_Frq();
    EXPECT_GT(mhz, band.lower);
    EXPECT_LT(mhz, band.upper);
    EXPECT_TRUE(onGrid(mhz, band.spacing)) << mhz;

    std::vector<double> counts;
    s.Get_Radio_ChannelList_Freq(counts);
    ASSERT_EQ(counts.size(), 16u);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        SCOPED_TRACE("channel " + std::to_string(i));
        const double channel = counts[i] * band.spacing / 1000.0;
        EXPECT_GT(channel, band.lower);
        EXPECT_LT(channel, band.upper);
    }
}

// The new protocol's radio module names its band in the program's radio file.
TEST(SimReceiverDefaults, NewProtocolRadioFrequencyLiesInItsModulesBand) {
    SimSession link("protocol=new", BV::MAINBD_NEWPROTOCOL);
    ASSERT_TRUE(link.openTcp());
    std::ifstream file(VARNOK_RADIO_CONFIG);
    ASSERT_TRUE(file) << VARNOK_RADIO_CONFIG;
    std::stringstream text;
    text << file.rdbuf();
    const std::string module = link.sim().value("radio_module");
    const std::string all = text.str();
    // The radio's entry: its ID followed by its band (a protocol's ID is followed by none).
    std::size_t at = all.find("<ID>" + module + "</ID>");
    while (at != std::string::npos && all.find("<minfreq>", at) > all.find("<ID>", at + 1)) {
        at = all.find("<ID>" + module + "</ID>", at + 1);
    }
    ASSERT_NE(at, std::string::npos) << "no radio module " << module;
    // The text of the first element of that name after the module's entry starts, as a number.
    const auto number = [&all](const std::string& name, std::size_t from) {
        const std::string open = "<" + name + ">";
        const std::size_t start = all.find(open, from);
        const std::size_t end = start == std::string::npos ? start : all.find("</" + name, start);
        if (end == std::string::npos) {
            return 0.0;
        }
        return std::stod(all.substr(start + open.size(), end - start - open.size()));
    };
    const double lower = number("minfreq", at);
    const double upper = number("maxfreq", at);
    const double stepKhz = number("value", all.find("<stepper", at)) / 10.0;  // in 100 Hz
    ASSERT_GT(upper, lower);
    ASSERT_GT(stepKhz, 0.0);

    link.session().Send_Radio_Frequency(nullptr);
    ASSERT_TRUE(Reports::instance().waitFor(6, 0x1, kWaitMs));
    const double mhz = link.session().Get_Radio_Frequency();
    EXPECT_GT(mhz, lower);
    EXPECT_LT(mhz, upper);
    EXPECT_TRUE(onGrid(std::stod(link.sim().value("radio_frequency")), stepKhz)) << mhz;
}

}  // namespace
}  // namespace varnok_test
