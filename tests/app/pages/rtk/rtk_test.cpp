// The old protocol's RTK page and the auto-base support setting.
#include <algorithm>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include "app_config.h"
#include "auto_base_settings.h"
#include "config_paths.h"
#include "jsettings.h"
#include "page_fixture.h"
#include "user_input.h"

namespace varnok_test {
namespace {

// The code passed to fire() after every scripted device-information answer; the tests here use no
// other.
constexpr std::uint32_t kOldDeviceInfo = 0x80000000u;

// The receiver state that answer() writes into the device information. By DeviceImageFillsTheForm,
// the defaults read as output "Raw Data", start "None", port "GPRS And Cable", format "RTCM3" and
// "5 Hz", with mask 15 and distance 300.
struct DeviceImage {
    std::string firmware = "8.20";
    std::uint8_t output = 1, start = 0, port = 3, format = 3, mask = 15, hz = 5;
    // Split into two bytes by answer(), low byte first.
    std::uint16_t distance = 300;
};

// Each test connects as device type 0, scripts one device-information answer, and opens the RTK
// page on it.
class RtkTest : public PageTest {
protected:
    // The answer is scripted and fired before the page is shown, so the form is already filled
    // when open() returns.
    Varnok::Widget* open(const DeviceImage& image) {
        harness->connectAs(0);
        answer(image);
        Varnok::Widget* page = show("RTK");
        return page;
    }
    // The lambda captures the image by value, so the script keeps its own copy after the caller's
    // image is gone.
    void answer(const DeviceImage& i) {
        harness->script().answer<void(DEVICE_STR&)>("GetInfo_DevcInfo", [i](DEVICE_STR& d) {
            // Starts all zero, so every byte not set below reads as 0.
            unsigned char b[sizeof(DEVICE_STR)] = {};
            // Copies exactly four characters with no terminator, as in "8.20" or "8.14".
            std::memcpy(b + 84, i.firmware.data(), 4);
            b[74] = i.output;
            b[78] = i.hz;
            b[89] = i.mask;
            b[90] = i.port;
            b[91] = i.format;
            b[110] = i.start;
            // For distance 300 (0x012C), this byte is 0x2C and the next is 0x01.
            b[111] = static_cast<unsigned char>(i.distance & 0xFF);
            b[112] = static_cast<unsigned char>(i.distance >> 8);
            // Overwrites the whole structure with the buffer.
            std::memcpy(&d, b, sizeof d);
        });
        // Fires only after the answer is scripted, so the page's read finds this image.
        fire(2, kOldDeviceInfo);
    }
    QComboBox* box(Varnok::Widget* page, const char* name) { return child<QComboBox>(page, name); }
};

TEST_F(RtkTest, DeviceImageFillsTheForm) {
    DeviceImage image;
    // Outside the mask editor's 0 to 90 range.
    image.mask = 255;
    Varnok::Widget* page = open(image);
    EXPECT_EQ(box(page, "comboBox_outPut")->currentText(), "Raw Data");
    EXPECT_EQ(box(page, "comboBox_sendPort")->currentText(), "GPRS And Cable");
    EXPECT_EQ(box(page, "comboBox_diffMode")->currentText(), "RTCM3");
    EXPECT_EQ(box(page, "comboBox_output_freq")->currentText(), "5 Hz");
    EXPECT_EQ(box(page, "comboBox_startWay")->currentText(), "None");
    // A mask of 255 is beyond the editor: shown as read, never as 0, and kept as read with the
    // calm mark and a tip naming the range, since the untouched Set writes it back.
    QWidget* mask = child(page, "lineEdit_elevMask");
    EXPECT_EQ(child(page, "lineEdit_elevMask")->text(), "255");
    EXPECT_EQ(Varnok::markOf(mask), Varnok::Mark::KeptAsRead);
    EXPECT_NE(mask->palette().color(QPalette::Base), Qt::red) << "nothing stops the Set";
    EXPECT_TRUE(mask->toolTip().contains("outside 0 to 90")) << mask->toolTip().toStdString();
    // The Set key may come back only after a delay, so the test waits for it.
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }))
        << "Set enabled";
    harness->clearCalls();
    key(page, "Set")->trigger();
    EXPECT_TRUE(messages().empty());
    // The untouched Set writes the out-of-range mask back exactly as read.
    EXPECT_EQ(harness->callsStartingWith("Set_Gnss_ElevMask"), Strings{"Set_Gnss_ElevMask(255)"});
}

// A code no item carries, in each field: shown as read ("Code N", or the rate in Hz), marked,
// with a tip; the untouched Set, and the item picked again, write it exactly as read (a rate
// no code writes is left out, so the receiver keeps it); another item picked writes its code,
// and a listed code read next leaves no odd item behind.
TEST_F(RtkTest, ACodeNoItemCarriesIsShownMarkedAndGoesBackAsRead) {
    // In each case, member picks the image field that gets value. asRead holds the calls expected
    // from an untouched Set and from the same code picked again; picked and pickedCalls hold
    // another item and its calls. The rate cases share the "Set_" prefix, which set() narrows to
    // the two rate commands. At 10 Hz both write code 1; 20 Hz writes nothing.
    const struct {
        const char* box;
        std::uint8_t DeviceImage::*member;
        std::uint8_t value;
        const char* shown;
        const char* command;  // the calls that write this field
        Strings asRead;
        int picked;
        Strings pickedCalls;
    } cases[] = {
        {"comboBox_outPut",
         &DeviceImage::output,
         9,
         "Code 9",
         "Set_DevcInfo_OutPut",
         {"Set_DevcInfo_OutPut(9)"},
         0,
         {"Set_DevcInfo_OutPut(0)"}},
        {"comboBox_startWay",
         &DeviceImage::start,
         9,
         "Code 9",
         "Set_DevcInfo_StrtTp",
         {"Set_DevcInfo_StrtTp(9)"},
         2,
         {"Set_DevcInfo_StrtTp(2)"}},
        {"comboBox_sendPort",
         &DeviceImage::port,
         7,
         "Code 7",
         "Set_DevcInfo_TrsmtPort",
         {"Set_DevcInfo_TrsmtPort(7)"},
         1,
         {"Set_DevcInfo_TrsmtPort(1)"}},
        {"comboBox_diffMode",
         &DeviceImage::format,
         9,
         "Code 9",
         "Set_DevcInfo_TrsmtFmat",
         {"Set_DevcInfo_TrsmtFmat(9)"},
         1,
         {"Set_DevcInfo_TrsmtFmat(1)"}},
        {"comboBox_output_freq",
         &DeviceImage::hz,
         10,
         "10 Hz",
         "Set_",
         {"Set_Position_Frq(1)", "Set_Gnss_PosFrq(1)"},
         11,
         {"Set_Position_Frq(11)", "Set_Gnss_PosFrq(11)"}},
        {"comboBox_output_freq",
         &DeviceImage::hz,
         20,
         "20 Hz",
         "Set_",
         {},
         2,
         {"Set_Position_Frq(2)", "Set_Gnss_PosFrq(2)"}},
    };
    Varnok::Widget* page = open(DeviceImage{});
    // The Set's hold on the editors passes at once.
    Varnok::setUiScale(0.0);
    // Waits for Set, clears prompts and recorded calls, triggers Set, and returns only the calls
    // that write the given field.
    const auto set = [&](const char* command) {
        EXPECT_TRUE(ShellHarness::waitFor([&] { return key(page, "Set")->isEnabled(); }))
            << "Set enabled again";
        harness->prompts.shown.clear();
        harness->clearCalls();
        key(page, "Set")->trigger();
        EXPECT_TRUE(messages().empty());
        Strings calls = harness->callsStartingWith(command);
        if (std::string(command) == "Set_") {
            // The rate's two commands only.
            Strings rate;
            for (const std::string& c : calls) {
                if (c.rfind("Set_Position_Frq", 0) == 0 || c.rfind("Set_Gnss_PosFrq", 0) == 0) {
                    rate.push_back(c);
                }
            }
            // Checks that the rest of the set-up was still written before the result is narrowed
            // to the rate.
            EXPECT_FALSE(calls.empty()) << "the rest of the set-up is written";
            calls = rate;
        }
        return calls;
    };
    // A Get reads afresh: what the user picked before it no longer holds its field.
    const auto reread = [&](const DeviceImage& image) {
        ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Get")->isEnabled(); }))
            << "Get enabled again";
        // The Get runs at normal scale so its wait is still open when answer() fires; the scale
        // then drops back to zero for the Set's hold.
        Varnok::setUiScale(1.0);
        key(page, "Get")->trigger();
        answer(image);
        Varnok::setUiScale(0.0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        DeviceImage image;
        // Writes the case's value through the member pointer; every other field keeps its default.
        image.*c.member = c.value;
        reread(image);
        QComboBox* b = box(page, c.box);
        EXPECT_EQ(b->currentText(), c.shown);
        EXPECT_EQ(Varnok::markOf(b), Varnok::Mark::KeptAsRead) << "marked as read, unlisted";
        EXPECT_NE(b->palette().color(QPalette::Base), Qt::red) << "nothing stops the Set";
        EXPECT_TRUE(b->toolTip().contains("goes back as read")) << b->toolTip().toStdString();
        EXPECT_TRUE(b->currentData(Qt::ToolTipRole).toString().contains("no item carries"));
        EXPECT_EQ(set(c.command), c.asRead) << "untouched";
        // Picks the same unlisted code again by its item data.
        ASSERT_TRUE(userChoose(b, b->currentData().toInt()));
        EXPECT_EQ(set(c.command), c.asRead) << "picked again";
        ASSERT_TRUE(userChoose(b, c.picked));
        EXPECT_EQ(Varnok::markOf(b), Varnok::Mark::Plain);
        EXPECT_EQ(set(c.command), c.pickedCalls) << "another picked";
        // Reading a default image must remove the odd item and clear the mark.
        reread(DeviceImage{});
        EXPECT_EQ(b->findText(c.shown), -1) << "a listed code read next";
        EXPECT_EQ(Varnok::markOf(b), Varnok::Mark::Plain);
    }
}

// The page listens for device information with its editors free: an answer that comes after
// the user set a field fills the others and leaves that one, which the Set then writes.
TEST_F(RtkTest, AnAnswerWhileListeningKeepsWhatTheUserSet) {
    // A null typed means the editor is a box and picked is chosen. A null shown skips the text
    // check, and call is the one write the Set must contain.
    const struct {
        const char* editor;
        const char* typed;  // a line edit's text, or null for a box's pick
        int picked;
        const char* shown;
        const char* call;
    } cases[] = {
        {"lineEdit_elevMask", "20", 0, "20", "Set_Gnss_ElevMask(20)"},
        {"leDis", "450", 0, "450", "Set_DevcInfo_AutoBaseDist(450)"},
        {"comboBox_outPut", nullptr, 0, "Normal", "Set_DevcInfo_OutPut(0)"},
        {"comboBox_sendPort", nullptr, 1, nullptr, "Set_DevcInfo_TrsmtPort(1)"},
        {"comboBox_diffMode", nullptr, 1, nullptr, "Set_DevcInfo_TrsmtFmat(1)"},
        {"comboBox_output_freq", nullptr, 11, nullptr, "Set_Position_Frq(11)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        DeviceImage image;
        image.firmware = "8.14";
        image.start = 1;  // Auto Base: the distance row shows
        Varnok::Widget* page = open(image);
        QString shown;
        if (c.typed != nullptr) {
            userType(child(page, c.editor), c.typed);
            shown = child(page, c.editor)->text();
        } else {
            ASSERT_TRUE(userChoose(box(page, c.editor), c.picked));
            shown = box(page, c.editor)->currentText();
        }
        if (c.shown != nullptr) {
            EXPECT_EQ(shown, c.shown);
        }
        // The receiver's next report differs in every field the user may have set.
        DeviceImage other = image;
        other.output = 1;
        other.port = 3;
        other.format = 3;
        other.mask = 5;
        other.hz = 1;
        other.distance = 700;
        answer(other);
        // Reads back the same kind of value that was captured before the answer.
        const QString now =
            c.typed != nullptr ? child(page, c.editor)->text() : box(page, c.editor)->currentText();
        EXPECT_EQ(now, shown) << "the user's value survives the answer";
        harness->clearCalls();
        key(page, "Set")->trigger();
        EXPECT_TRUE(messages().empty());
        const Strings calls = harness->calls();
        // Only presence is checked here; SetSendsInOrderAndTheDistanceWhole checks the order.
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.call), calls.end());
        // The fields the user left follow the answer.
        if (std::string(c.editor) != "lineEdit_elevMask") {
            // Mask 5 comes from the second answer; when the user typed the mask, it keeps 20
            // instead.
            EXPECT_EQ(child(page, "lineEdit_elevMask")->text(), "5");
        }
        // Leaving the page and disconnecting lets the next case open on a fresh connection.
        goBack();
        harness->disconnect();
    }
}

TEST_F(RtkTest, CapabilitiesFollowTheFirmware) {
    // distance is whether the auto-base distance row shows, more is whether the More button shows,
    // and gpgga is whether the output box lists GPGGA.
    const struct {
        const char* firmware;
        bool distance, more, gpgga;
    } cases[] = {
        {"8.14", true, false, false}, {"8.20", false, true, false}, {"7.30", false, false, true}};
    for (const auto& c : cases) {
        DeviceImage image;
        image.firmware = c.firmware;
        // Start 1 is required for the distance row to show at all.
        image.start = 1;  // Auto Base
        Varnok::Widget* page = open(image);
        EXPECT_EQ(child(page, "leDis")->isVisibleTo(page), c.distance) << c.firmware;
        EXPECT_EQ(child<QToolButton>(page, "tbMore")->isVisibleTo(page), c.more) << c.firmware;
        EXPECT_EQ(box(page, "comboBox_outPut")->findText("GPGGA") >= 0, c.gpgga) << c.firmware;
        goBack();
        harness->disconnect();
    }
}

TEST_F(RtkTest, SetSendsInOrderAndTheDistanceWhole) {
    DeviceImage image;
    image.firmware = "8.14";
    image.start = 1;
    Varnok::Widget* page = open(image);
    const struct {
        const char* distance;
        const char* message;
    } refused[] = {{"", "Please enter parameters.\nDist. is empty."},
                   {"70000", "Parameters out of range.\nDist. is out of range: 0 to 65535."}};
    for (const auto& r : refused) {
        harness->prompts.shown.clear();
        harness->clearCalls();
        userType(child(page, "leDis"), r.distance);
        key(page, "Set")->trigger();
        EXPECT_EQ(messages(), std::vector<QString>{r.message}) << r.distance;
        EXPECT_TRUE(harness->callsStartingWith("Set_").empty());
    }
    harness->prompts.shown.clear();
    harness->clearCalls();
    userType(child(page, "leDis"), "300");
    key(page, "Set")->trigger();
    EXPECT_TRUE(messages().empty());
    // The eight writes come in a fixed order, with the mask first and the distance last. The 5 Hz
    // rate goes out as code 2 in both rate commands.
    EXPECT_EQ(harness->calls(), (Strings{"Set_Gnss_ElevMask(15)", "Set_DevcInfo_OutPut(1)",
                                         "Set_DevcInfo_StrtTp(1)", "Set_DevcInfo_TrsmtPort(3)",
                                         "Set_DevcInfo_TrsmtFmat(3)", "Set_Position_Frq(2)",
                                         "Set_Gnss_PosFrq(2)", "Set_DevcInfo_AutoBaseDist(300)"}));
    // Get stays disabled while the Set's wait holds the page.
    EXPECT_FALSE(key(page, "Get")->isEnabled());
}

TEST_F(RtkTest, RadioModuleOffForLanguageTypeOneOnGprsAndCable) {
    {
        // The scope closes this JSettings before AppConfig loads the file, so the load sees
        // CurrentType 1.
        JSettings s(ConfigPaths::filePath("config"), "global", JSettings::kOpenFile);
        s.beginGroup("Language");
        s.setIntValue("CurrentType", 1);
        s.endGroup();
    }
    QString name, suffix;
    AppConfig::instance().load(name, suffix);
    // Skips the test if the load read some other file and did not pick up the value.
    if (AppConfig::instance().currentType() != 1) {
        GTEST_SKIP() << "the settings store was opened in an earlier test's directory";
    }
    Varnok::Widget* page = open(DeviceImage{});
    harness->clearCalls();
    key(page, "Set")->trigger();
    const Strings calls = harness->calls();
    ASSERT_FALSE(calls.empty());
    // The default image's port 3 ("GPRS And Cable") under language type 1 makes the Set end by
    // switching the radio module off.
    EXPECT_EQ(calls.back(), "Set_Radio_Mdl(0)");
}

TEST_F(RtkTest, NoAnswerWarnsAndLeavesTheFormCleared) {
    Varnok::Widget* page = open(DeviceImage{});
    // Zero scale makes the Get's wait lapse at once. The only answer was the one fired by open(),
    // so this Get gets none.
    Varnok::setUiScale(0.0);
    key(page, "Get")->trigger();
    ASSERT_TRUE(ShellHarness::waitFor([&] { return key(page, "Get")->isEnabled(); }));
    EXPECT_EQ(messages(), std::vector<QString>{"Failed to get parameters!"});
    // A failed Get leaves the output box with no item selected.
    EXPECT_EQ(box(page, "comboBox_outPut")->currentIndex(), -1);
    // The page says, from then on, what was not read and what the surveyor can do.
    auto* line = page->findChild<QLabel*>(QStringLiteral("notReadLine"));
    ASSERT_NE(line, nullptr) << "no line says what was not read";
    EXPECT_TRUE(line->isVisibleTo(page));
    EXPECT_EQ(line->text(),
              "Not read from the receiver: RTK settings. Press Get to ask again, "
              "or set them here before Set.");
}

TEST(AutoBaseSettings, MissingHoldingOneAndCorrupt) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("rtksettings.vnk").toStdString();
    // With no file present, isSupported() is false and the file is created holding 0.
    EXPECT_FALSE(Varnok::AutoBaseSettings(path).isSupported());
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    {
        // The scope closes this JSettings before the next AutoBaseSettings reads the file.
        JSettings s(path, "rtk");
        EXPECT_EQ(s.intValue("autobasesupported", -1), 0);
        s.setIntValue("autobasesupported", 1);
    }
    EXPECT_TRUE(Varnok::AutoBaseSettings(path).isSupported());
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A cut-off document: unreadable, so the flag reads as not supported and the file is
        // written back holding 0.
        f.write("<rtk><autobasesupported>1</autobase");
    }
    EXPECT_FALSE(Varnok::AutoBaseSettings(path).isSupported());
    JSettings s(path, "rtk");
    EXPECT_EQ(s.intValue("autobasesupported", -1), 0);
}

}  // namespace
}  // namespace varnok_test
