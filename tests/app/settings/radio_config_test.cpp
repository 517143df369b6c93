// The radio capability store: loading types from the capability file and answering pages.
#include <gtest/gtest.h>

#include "config_paths.h"
#include "radio_channels_config.h"
#include "radio_config.h"
#include "radio_config_fixture.h"
#include "temp_dir.h"

namespace {

// Each test gets a fresh temporary folder holding the fixture capability file, plus a
// `RadioConfig` that has loaded nothing, so no test sees another's file or values.
class RadioConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("radioconfig.vnk");
        // The file is rewritten before every test, so a test that loads it always starts from the
        // same bytes.
        writeBytes(path_, radioConfigFixture());
    }
    TempDir dir_;
    std::string path_;
    // `radio_` is built before `SetUp` runs and is never loaded there, so its values come from the
    // constructor alone.
    RadioConfig radio_;
};

// A store that never loaded reports -1 for each unset selection. Capability 0 reads 2 and
// capabilities 1 to 4 read 1. The stepper range is 125 to 250 before any type narrows it.
TEST_F(RadioConfigTest, FreshStoreHasItsInitialValues) {
    EXPECT_FALSE(radio_.loaded());
    EXPECT_EQ(radio_.received(), 0u);
    EXPECT_EQ(radio_.protocol(), -1);
    EXPECT_EQ(radio_.power(), -1);
    EXPECT_EQ(radio_.stepper(), -1);
    EXPECT_EQ(radio_.baud(), -1);
    EXPECT_EQ(radio_.capability(0), 2);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(radio_.capability(i), 1) << i;
    }
    EXPECT_EQ(radio_.minStepper(), 125);
    EXPECT_EQ(radio_.maxStepper(), 250);
}

TEST_F(RadioConfigTest, StatesFollowTheNumberOfListEntries) {
    const struct {
        int type;
        int state;
        size_t powers;
    } cases[] = {{5, 1, 0}, {3, 1, 1}, {7, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each row uses a new store, so no row can inherit values from the type loaded before it.
        RadioConfig radio;
        ASSERT_EQ(radio.loadForType(c.type, path_), 0);
        EXPECT_TRUE(radio.loaded());
        EXPECT_EQ(radio.radioType(), c.type);
        EXPECT_EQ(radio.powers().size(), c.powers);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(radio.capability(i), c.state) << i;
        }
        EXPECT_EQ(radio.capability(0), 2);
    }
}

TEST_F(RadioConfigTest, ReadsListsAndOptionalFeatures) {
    // Type 7 is the fixture's two-power type. Its name, frequency range, powers, protocol ids and
    // stepper bounds all come from the file.
    ASSERT_EQ(radio_.loadForType(7, path_), 0);
    EXPECT_EQ(radio_.name(), "Double");
    EXPECT_EQ(radio_.minFrequency(), 410.0);
    EXPECT_EQ(radio_.maxFrequency(), 430.0);
    EXPECT_EQ(radio_.powers(), (std::vector<int>{10, 35}));
    std::vector<int> ids;
    radio_.protocols(ids);
    EXPECT_EQ(ids, (std::vector<int>{0, 2}));
    EXPECT_EQ(radio_.protocolName(2), "Satel");
    // An unknown protocol id yields an empty name rather than an error.
    EXPECT_EQ(radio_.protocolName(9), "");
    EXPECT_EQ(radio_.minStepper(), 125);
    EXPECT_EQ(radio_.maxStepper(), 250);
    EXPECT_EQ(radio_.defaultStepper(), 250);
    EXPECT_EQ(radio_.capability(4), 2);
    // Indices past the end and negative indices both read 0.
    EXPECT_EQ(radio_.capability(9), 0);
    EXPECT_EQ(radio_.capability(-1), 0);

    // Loading type 3 into the same store replaces the stepper range and the frequency range. Type
    // 3 also brings the FEC, sensitivity and call-sign values that type 7 lacks.
    ASSERT_EQ(radio_.loadForType(3, path_), 0);
    EXPECT_EQ(radio_.minStepper(), 250);
    EXPECT_EQ(radio_.maxStepper(), 250);
    EXPECT_EQ(radio_.minFrequency(), 450.5);
    EXPECT_EQ(radio_.capability(6), 1);
    EXPECT_TRUE(radio_.fecOn());
    EXPECT_EQ(radio_.sensitivity(), 1);
    EXPECT_TRUE(radio_.callSignOn());
    EXPECT_EQ(radio_.callSignInterval(), 15);
    EXPECT_EQ(radio_.callSignId(), "VK2XYZ");
}

TEST_F(RadioConfigTest, BaudsByProtocolAndStep) {
    const struct {
        int type;
        int protocol;
        int stepper;
        std::vector<int> expected;
    } cases[] = {
        {3, 1, 125, {4800, 19200}},  // "applyall" 0, first matching set
        {3, 1, 250, {9600}},         // no set matches: universal
        {3, 0, 125, {9600}},
        {5, 1, 125, {9600, 19200}},  // "applyall" missing: universal, sets ignored
        {7, 0, 250, {4800, 9600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.protocol << " " << c.stepper);
        // The same store is reloaded for each row, so the bauds depend only on the current type.
        ASSERT_EQ(radio_.loadForType(c.type, path_), 0);
        EXPECT_EQ(radio_.bauds(c.protocol, c.stepper), c.expected);
        // The out-parameter form replaces the vector's contents rather than appending to it, which
        // the prefilled 1, 2, 3 would reveal.
        std::vector<int> out{1, 2, 3};
        radio_.bauds(c.protocol, c.stepper, out);
        EXPECT_EQ(out, c.expected);
    }
}

// `isComplete` holds only when every value that the loaded type supports has its bit in
// `received()`.
TEST_F(RadioConfigTest, CompletenessNeedsTheBitsOfSupportedFeatures) {
    ASSERT_EQ(radio_.loadForType(7, path_), 0);
    radio_.setProtocol(0);
    radio_.setFrequency(420.5);
    radio_.setPower(10);
    radio_.setStepper(250);
    // With the baud still unset the record is incomplete; setting it is the last bit that type 7
    // needs.
    EXPECT_FALSE(radio_.isComplete());
    radio_.setBaud(9600);
    EXPECT_TRUE(radio_.isComplete());
    EXPECT_EQ(radio_.received(), 0x3Fu);

    // Reloading to type 3 adds FEC to what is needed, so completeness is lost until `setFecOn`
    // supplies that bit.
    ASSERT_EQ(radio_.loadForType(3, path_), 0);  // FEC supported
    EXPECT_FALSE(radio_.isComplete());
    radio_.setFecOn(false);
    EXPECT_TRUE(radio_.isComplete());
    EXPECT_EQ(radio_.frequency(), 420.5);  // current values survive a load
    EXPECT_EQ(radio_.baud(), 9600);

    // `clearReceived` leaves one bit set, so `received()` reads 1. A failed load on a fresh store
    // shows the same 1.
    radio_.clearReceived();
    EXPECT_EQ(radio_.received(), 1u);
}

TEST_F(RadioConfigTest, FailedLoadsKeepTheEarlierCapabilities) {
    ASSERT_EQ(radio_.loadForType(7, path_), 0);
    // An unknown type returns `kTypeNotFound`. It still records 42 as the radio type, but keeps
    // type 7's powers and capabilities and stays loaded.
    EXPECT_EQ(radio_.loadForType(42, path_), RadioConfig::kTypeNotFound);
    EXPECT_TRUE(radio_.loaded());
    EXPECT_EQ(radio_.radioType(), 42);
    EXPECT_EQ(radio_.powers(), (std::vector<int>{10, 35}));
    EXPECT_EQ(radio_.capability(1), 2);

    const std::string missing = dir_.file("none.vnk");
    RadioConfig fresh;
    // A missing file returns 1001, leaves the store unloaded, and does not create the file.
    EXPECT_EQ(fresh.loadForType(7, missing), 1001);
    EXPECT_FALSE(fresh.loaded());
    EXPECT_EQ(fresh.received(), 1u);
    EXPECT_FALSE(fileExists(missing));

    writeBytes(missing, "<radio/>");
    // A file without the expected entries returns 1005 and is left byte for byte as written.
    EXPECT_EQ(fresh.loadForType(7, missing), 1005);
    EXPECT_EQ(readBytes(missing), "<radio/>");
}

TEST_F(RadioConfigTest, ChannelTablesAndLists) {
    // Tables are set per band 0 to 2. `channelTable(5)` returns the three entries set for band 2.
    radio_.setChannelTable({{456.05, 1}, {457.05, 2}}, 0);
    radio_.setChannelTable({{430.0, 3}}, 1);
    radio_.setChannelTable({{415.05, 4}, {416.05, 5}, {417.05, 6}}, 2);
    EXPECT_EQ(radio_.channelCount(0), 2);
    EXPECT_EQ(radio_.channelCount(1), 1);
    EXPECT_EQ(radio_.channelTable(5).size(), 3u);
    EXPECT_EQ(radio_.channelTable(5)[2].value, 6);
    std::vector<double> band;
    radio_.bandChannels(1, band);
    EXPECT_EQ(band, std::vector<double>{430.0});

    // Only the given count is copied: 2 of the 3 values, so 431.5 is dropped. A null pointer with
    // a count of 5 leaves the list empty.
    const double list[] = {0.0, 430.5, 431.5};
    radio_.setChannelFrequencies(list, 2);
    std::vector<double> single;
    radio_.singleBandChannels(single);
    EXPECT_EQ(single, (std::vector<double>{0.0, 430.5}));
    radio_.setChannelFrequencies(nullptr, 5);
    EXPECT_TRUE(radio_.channelFrequencies().empty());

    // Setting the call sign also sets `kCallSignKnown` in `received()`.
    radio_.setCallSign({true, 30, "CALL"});
    EXPECT_EQ(radio_.callSignId(), "CALL");
    EXPECT_EQ(radio_.received() & RadioConfig::kCallSignKnown, RadioConfig::kCallSignKnown);
}

// The process's store belongs to the settings folder in use, whose file gave its capabilities:
// set to another folder, it is as made.
TEST_F(RadioConfigTest, TheProcessStoreForgetsAllWhenTheFolderChanges) {
    TempDir other;
    ConfigPaths::setDirectory(dir_.path());
    RadioConfig& radio = RadioConfig::instance();
    ASSERT_EQ(radio.loadForType(7, path_), 0);
    radio.setPower(3);
    ASSERT_TRUE(radio.loaded());
    ConfigPaths::setDirectory(other.path());
    // `instance()` keeps one object across folder changes and resets it to its constructor values,
    // so references taken earlier stay valid.
    EXPECT_EQ(&RadioConfig::instance(), &radio);  // the same object, reset in place
    EXPECT_FALSE(radio.loaded());
    EXPECT_EQ(radio.received(), 0u);
    EXPECT_EQ(radio.power(), -1);
    ConfigPaths::setDirectory(std::string());
}

// Choice and code mirror each other: choice is 3 minus code, and code is 3 minus choice. For
// example, receiver code 1 becomes page choice 2, and choice 0 goes back as code 3.
TEST(RadioConfigSensitivity, CodingBetweenReceiverAndPage) {
    EXPECT_EQ(RadioConfig::sensitivityChoice(1), 2);
    EXPECT_EQ(RadioConfig::sensitivityChoice(2), 1);
    EXPECT_EQ(RadioConfig::sensitivityChoice(3), 0);
    EXPECT_EQ(RadioConfig::sensitivityCode(0), 3);
    EXPECT_EQ(RadioConfig::sensitivityCode(1), 2);
    EXPECT_EQ(RadioConfig::sensitivityCode(2), 1);
}

// The capability file shipped beside the program lists types 1 to 8, each with a range that
// holds the built-in channels of its band.
TEST(RadioConfigShipped, EveryListedTypeLoads) {
    TempDir dir;
    // The shipped file is copied into a temporary folder, so loading and writing back never touch
    // the shipped copy.
    const std::string shipped = readBytes(VARNOK_SHIPPED_RADIOCONFIG);
    ASSERT_FALSE(shipped.empty()) << VARNOK_SHIPPED_RADIOCONFIG;
    const std::string path = dir.file("radioconfig.vnk");
    writeBytes(path, shipped);
    RadioChannelsConfig channels(dir.file("radiochannels.vnk"));
    bool someParticular = false;
    for (int type = 1; type <= 8; ++type) {
        SCOPED_TRACE(type);
        RadioConfig radio;
        ASSERT_EQ(radio.loadForType(type, path), 0);
        EXPECT_FALSE(radio.name().empty());
        EXPECT_LT(radio.minFrequency(), radio.maxFrequency());
        EXPECT_FALSE(radio.powers().empty());
        EXPECT_FALSE(radio.protocols().empty());
        // At least one shipped type must have `applyAll` false, so the per-set baud lists are
        // exercised.
        someParticular = someParticular || !radio.applyAll();
        const int band = RadioChannelsConfig::bandOfType(type);
        // `bandOfType` gives a single band 0 to 2, or 3, which means all three bands are checked
        // against this type's range.
        for (int b = 0; b < 3; ++b) {
            if (band != 3 && band != b) {
                continue;
            }
            std::vector<double> list;
            channels.load(b, list);
            // The loop starts at 1, so the first entry of each list is not checked against the
            // range.
            for (size_t i = 1; i < list.size(); ++i) {
                EXPECT_GE(list[i], radio.minFrequency());
                EXPECT_LE(list[i], radio.maxFrequency());
            }
        }
    }
    // If no type had particular baud sets, the shipped file would not exercise them.
    EXPECT_TRUE(someParticular);
    // The shipped file is already in the form a load writes back.
    EXPECT_EQ(readBytes(path), shipped);
}

}  // namespace
