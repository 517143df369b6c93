// The round-trip rows of the network pages: the network panel of the data link page on both
// protocols, the old receivers' APN page, and the new receivers' wireless window with its
// Wi-Fi and modem tabs.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include "SimReceiver/SimProcess.h"
#include "datachain_net.h"
#include "device_manager.h"
#include "father_widget.h"
#include "roundtrip.h"
#include "shell_harness.h"
#include "widget.h"
#include "wireless_config_widget.h"

namespace varnok_test {
namespace {

using roundtrip::Change;
using roundtrip::Driver;
using roundtrip::Protocol;
using roundtrip::RoundTripCase;

// A record's bytes as the simulator keeps them: the text, zero-filled to the field, in hex.
std::string Hex(const std::string& bytes, std::size_t size) {
    std::string out;
    char pair[3];
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned>(b));
        out += pair;
    }
    return out;
}

// The new protocol's server address record: the address high byte first, the port, a flag
// byte and a name (by default a receiver's own, which no page shows: an untouched Set must
// send them back as they are).
std::string AddressRecord(unsigned a, unsigned b, unsigned c, unsigned d, unsigned port,
                          unsigned flag = 1, const std::string& name = "caster.example.net") {
    const std::string bytes =
        std::string{static_cast<char>(a),         static_cast<char>(b),
                    static_cast<char>(c),         static_cast<char>(d),
                    static_cast<char>(port >> 8), static_cast<char>(port & 0xFF),
                    static_cast<char>(flag)} +
        name;
    return Hex(bytes, 57);
}

std::string AccountRecord(const std::string& user, const std::string& password) {
    std::string bytes = user;
    bytes.resize(50, '\0');
    bytes += password;
    return Hex(bytes, 70);
}

// The modem's dial record: a first text no editor shows (it goes back as read), then number,
// user, password and APN, 20 bytes each.
std::string DialRecord(const std::string& number, const std::string& user,
                       const std::string& password, const std::string& apn) {
    return Hex("first-text", 20) + Hex(number, 20) + Hex(user, 20) + Hex(password, 20) +
           Hex(apn, 20);
}

// The old receivers' network panel fills as its answers come, with no wait of its own: the
// case waits for the fields it shows.
// The old GPRS panel's untouched Set with its network record unread: each value not known,
// never "empty" or "nothing is chosen", and the page's Get named.
const char* const kNetworkRecordNotRead =
    "Please enter parameters!\nMode was not read from the receiver: press Get at the foot of the "
    "page to read it, or "
    "choose one to set it.\nProtocol was not read from the receiver: press Get at the foot of the "
    "page to read it, or "
    "choose one to set it.\nAddress was not read from the receiver: press Get at the foot of the "
    "page to read it, or "
    "enter it to set it.\nPort was not read from the receiver: press Get at the foot of the page "
    "to read it, or enter "
    "it to set it.";

roundtrip::Hook WaitForShown(std::vector<roundtrip::Shown> shown) {
    return [shown](Driver& d) {
        const bool filled = Driver::waitFor([&] {
            for (const roundtrip::Shown& s : shown) {
                auto* edit = qobject_cast<QLineEdit*>(d.page()->findChild<QWidget*>(s.object));
                auto* box = qobject_cast<QComboBox*>(d.page()->findChild<QWidget*>(s.object));
                if ((edit && edit->text() != s.text) || (box && box->currentText() != s.text)) {
                    return false;
                }
            }
            return true;
        });
        EXPECT_TRUE(filled) << "the answers did not fill the panel";
    };
}

const std::vector<RoundTripCase>& NetworkCases() {
    static const std::vector<RoundTripCase> rows = [] {
        std::vector<RoundTripCase> r;

        // ---- APN page of old receivers.

        // The Get shows what came; an untouched Set writes the same four texts.
        RoundTripCase apn;
        apn.name = "ApnOld";
        apn.page = "WirelessConfig";
        apn.protocol = Protocol::Old;
        apn.sim = {"apn=internet", "dial=*99#", "gprs_user=user", "gprs_password=secret"};
        apn.query = "Send_Gprs_Info";
        apn.prepare = [](Driver& d) { d.pressKey("Get"); };
        apn.shows = {{"lineEdit_APN", "internet"},
                     {"lineEdit_serverNum", "*99#"},
                     {"lineEdit_guestName", "user"},
                     {"lineEdit_psw", "secret"}};
        apn.edit = [](Driver& d) { d.typeText("lineEdit_APN", "apn.example"); };
        apn.edited = {Change("apn", "apn.example", "the edited APN")};
        r.push_back(apn);

        // The APN typed while the Get's answer is out: the answer fills the rest, the APN
        // typed goes out.
        RoundTripCase apnLate = apn;
        apnLate.name = "ApnOldTypedWhileTheQueryIsOut";
        apnLate.held = {"Send_Gprs_Info"};
        apnLate.whileHeld = [](Driver& d) { d.typeText("lineEdit_APN", "apn.typed"); };
        apnLate.prepare = [](Driver& d) {
            EXPECT_TRUE(Driver::waitFor([&d] {
                auto* dial = d.page()->findChild<QLineEdit*>("lineEdit_serverNum");
                return dial != nullptr && dial->text() == "*99#";
            })) << "the answer did not fill the page";
        };
        apnLate.shows = {{"lineEdit_APN", "apn.typed"},
                         {"lineEdit_serverNum", "*99#"},
                         {"lineEdit_psw", "secret"}};
        apnLate.expected = {Change("apn", "apn.typed", "the APN typed while the query was out")};
        apnLate.edit = nullptr;
        apnLate.edited.clear();
        r.push_back(apnLate);

        // Texts one over their editors (dial number 14, user 32, password 16, together over
        // 48) show whole and go back exactly as read while only the APN is edited.
        RoundTripCase apnLong = apn;
        apnLong.name = "ApnOldTextsOneOverTheirEditors";
        apnLong.sim = {"apn=" + std::string(31, 'a'), "dial=123456789012345",
                       "gprs_user=" + std::string(33, 'u'), "gprs_password=ABCDEFGHIJKLMNOPQ"};
        apnLong.shows = {{"lineEdit_APN", QString(31, 'a')},
                         {"lineEdit_serverNum", "123456789012345"},
                         {"lineEdit_guestName", QString(33, 'u')},
                         {"lineEdit_psw", "ABCDEFGHIJKLMNOPQ"}};
        r.push_back(apnLong);

        // No answer: the editors stay empty and Set is refused with a message.
        RoundTripCase apnSilent = apn;
        apnSilent.name = "ApnOldUnanswered";
        apnSilent.sim = {"drop=Send_Gprs_Info"};
        apnSilent.shows = {{"lineEdit_APN", ""}, {"lineEdit_psw", ""}};
        apnSilent.messages = {
            "Please enter parameters.\nAPN was not read from the receiver: enter it to set it.\n"
            "Dial Number was not read from the receiver: enter it to set it.\nUser Name was not "
            "read from the receiver: enter it to set it.\nPassword was not read from the "
            "receiver: enter it to set it."};
        apnSilent.edit = nullptr;
        apnSilent.edited.clear();
        r.push_back(apnSilent);

        // ---- Network panel of the old protocol's data link page.

        // Set logs on: the status the log-on ends with is the one change, and "Logged On!".
        RoundTripCase gprs;
        gprs.name = "NetworkOldNtripRover";
        gprs.page = "DataLink";
        gprs.protocol = Protocol::Old;
        // Every member distinct from the simulator's defaults, the ones this panel hides or
        // never shows included: the login kind 'M', the login mode 2, the base ID.
        gprs.sim = {"transmit_mode=0",  "gprs_address=10.0.0.7", "gprs_port=2101",
                    "gprs_protocol=1",  "gprs_work_mode=1",      "cors_source=MP0",
                    "cors_user=rover1", "cors_password=secret1", "cors_kind=1",
                    "login_mode=2",     "base_id=B0007"};
        gprs.query = "Send_Cors_Info_Auto";
        gprs.shows = {{"lineEdit_address", "10.0.0.7"},      {"lineEdit_port", "2101"},
                      {"comboBox_protocol", "Ntrip Client"}, {"comboBox_sourceList", "MP0"},
                      {"lineEdit_guestName", "rover1"},      {"lineEdit_psw", "secret1"},
                      {"checkBox_autoLog", "checked"}};
        gprs.expected = {Change("gprs_status", "4", "a Set logs on and waits for it")};
        gprs.messages = {"Logged On!"};
        gprs.polls = {"Send_Gprs_Status", "Send_Gprs_Eroinfo"};
        gprs.edit = [](Driver& d) { d.typeText("lineEdit_psw", "secret2"); };
        gprs.edited = {Change("cors_password", "secret2", "the edited password")};
        gprs.editMessages = {"Logged On!"};
        gprs.prepare = WaitForShown(gprs.shows);
        r.push_back(gprs);

        // Late answers over typed text: the source, then the address, typed while the panel's
        // query is out. The parameters answer's address does not empty the source typed, the
        // login answer does not replace it, and the Set logs on with what was typed.
        {
            RoundTripCase source = gprs;
            source.name = "NetworkOldSourceTypedWhileTheQueryIsOut";
            source.held = {"Send_Gprs_Info", "Send_Cors_Info_Auto"};
            source.whileHeld = [](Driver& d) {
                auto* box = d.page()->findChild<QComboBox*>("comboBox_sourceList");
                ASSERT_NE(box, nullptr);
                ASSERT_TRUE(box->lineEdit()->isEnabled()) << "the source is not editable";
                box->lineEdit()->setFocus();
                box->lineEdit()->selectAll();
                QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
                QTest::keyClicks(box->lineEdit(), "MP9");
            };
            source.shows = {{"lineEdit_address", "10.0.0.7"},
                            {"comboBox_sourceList", "MP9"},
                            {"lineEdit_guestName", "rover1"}};
            source.prepare = WaitForShown(source.shows);
            source.expected = {
                Change("gprs_status", "4", "a Set logs on and waits for it"),
                Change("cors_source", "MP9", "the source typed while the query was out")};
            source.edit = nullptr;
            source.edited.clear();
            r.push_back(source);

            RoundTripCase address = source;
            address.name = "NetworkOldAddressTypedWhileTheQueryIsOut";
            address.whileHeld = [](Driver& d) { d.typeText("lineEdit_address", "10.0.0.9"); };
            address.shows = {{"lineEdit_address", "10.0.0.9"},
                             {"lineEdit_port", "2101"},
                             {"lineEdit_guestName", "rover1"}};
            address.prepare = WaitForShown(address.shows);
            address.expected = {
                Change("gprs_status", "4", "a Set logs on and waits for it"),
                Change("gprs_address", "10.0.0.9", "the address typed while the query was out")};
            r.push_back(address);
        }

        // An old receiver whose modem offers the source table (version 3.69 on) forwards it in
        // 't' pieces: the page fetches it through the receiver, not from the caster, shows its
        // mount points, and a Set writes only the one the user then picks. Pieces of 9 bytes cut
        // every name, so bytes a piece wrongly carries show in the list.
        RoundTripCase sourceInT = gprs;
        sourceInT.name = "NetworkOldSourceTableThroughReceiverInTPieces";
        sourceInT.sim = {"transmit_mode=0",
                         "gprs_version=3.69",
                         "gprs_address=127.0.0.1",
                         "gprs_port=2101",
                         "gprs_protocol=1",
                         "gprs_work_mode=1",
                         "cors_source=MP0",
                         "cors_user=rover1",
                         "cors_password=secret1",
                         "cors_kind=1",
                         "login_mode=2",
                         "base_id=B0007",
                         "gprs_status=3",
                         "source_table=" VARNOK_CORPUS_DIR
                         "/ntrip-sourcetables/sapos_NI.sourcetable",
                         "source_piece=9",
                         "source_frames=t"};
        sourceInT.shows = {
            {"lineEdit_address", "127.0.0.1"},     {"lineEdit_port", "2101"},
            {"comboBox_protocol", "Ntrip Client"}, {"comboBox_sourceList", "VRS_3_3G_NI"},
            {"lineEdit_guestName", "rover1"},      {"lineEdit_psw", "secret1"}};
        sourceInT.prepare = [](Driver& d) {
            WaitForShown({{"lineEdit_address", "127.0.0.1"}, {"comboBox_sourceList", "MP0"}})(d);
            auto* prompts = dynamic_cast<RecordingPrompts*>(Varnok::Prompts::instance());
            ASSERT_NE(prompts, nullptr);
            prompts->answerNextDialog([](QDialog* dialog) {
                dialog->findChild<QRadioButton*>("radioButton_deviceNet")->setChecked(true);
                return int(QDialog::Accepted);
            });
            const std::size_t writesBefore = d.sim().writes().size();
            d.click("getsourceButton");
            auto* box = qobject_cast<QComboBox*>(d.widget("comboBox_sourceList"));
            ASSERT_NE(box, nullptr);
            QWidget* get = d.widget("getsourceButton");
            ASSERT_TRUE(Driver::waitFor([&] { return box->count() == 3 && get->isEnabled(); }))
                << "the fetch through the receiver did not fill the list";
            QStringList names;
            for (int i = 0; i < box->count(); ++i) {
                names << box->itemText(i);
            }
            EXPECT_EQ(names, QStringList({"VRS_3_2G_NI", "VRS_3_3G_NI", "VRS_3_4G_NI"}));
            const std::vector<std::string> asked = d.sim().requestNames();
            EXPECT_NE(std::find(asked.begin(), asked.end(), "Send_Gprs_GetList"), asked.end())
                << "the list was not asked of the receiver";
            EXPECT_EQ(d.sim().writes().size(), writesBefore) << "the fetch wrote to the receiver";
            d.chooseText("comboBox_sourceList", "VRS_3_3G_NI");
        };
        sourceInT.expected = {Change("cors_source", "VRS_3_3G_NI", "the mount point picked"),
                              Change("gprs_status", "4", "a Set logs on and waits for it")};
        sourceInT.edit = nullptr;
        sourceInT.edited.clear();
        r.push_back(sourceInT);

        // Source and password at their 19-character fields, the user name at 49: all go back
        // whole.
        RoundTripCase gprsLimit = gprs;
        gprsLimit.name = "NetworkOldTextsAtTheirFields";
        gprsLimit.sim = {"transmit_mode=0",
                         "gprs_address=10.0.0.7",
                         "gprs_port=2101",
                         "gprs_protocol=1",
                         "gprs_work_mode=1",
                         "cors_source=" + std::string(19, 's'),
                         "cors_user=" + std::string(10, 'u'),
                         "cors_password=" + std::string(19, 'p'),
                         "cors_kind=2",
                         "login_mode=1",
                         "base_id=B0007"};
        gprsLimit.shows = {{"comboBox_sourceList", QString(19, 's')},
                           {"lineEdit_psw", QString(19, 'p')}};
        gprsLimit.edit = [](Driver& d) { d.typeText("lineEdit_psw", QString(20, 'p')); };
        gprsLimit.edited.clear();
        gprsLimit.editMessages = {"Password is too long: at most 19 characters."};
        gprsLimit.prepare = WaitForShown(gprsLimit.shows);
        r.push_back(gprsLimit);

        // A source the receiver sends longer than its 19-character field arrives cut: marked,
        // and an untouched Set is refused instead of writing it back cut. A typed source goes.
        RoundTripCase gprsOver = gprs;
        gprsOver.name = "NetworkOldSourceOverItsField";
        gprsOver.sim = {
            "transmit_mode=0",  "gprs_address=10.0.0.7", "gprs_port=2101",
            "gprs_protocol=1",  "gprs_work_mode=1",      "cors_source=" + std::string(25, 's'),
            "cors_user=rover1", "cors_password=secret1", "cors_kind=1",
            "login_mode=1",     "base_id=B0007"};
        gprsOver.shows = {{"comboBox_sourceList", QString(19, 's')}};
        gprsOver.expected.clear();
        gprsOver.messages = {"Source is too long: at most 19 characters."};
        gprsOver.edit = [](Driver& d) {
            auto* box = qobject_cast<QComboBox*>(d.widget("comboBox_sourceList"));
            ASSERT_NE(box, nullptr);
            box->lineEdit()->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), "MP2");
            ASSERT_EQ(box->currentText(), "MP2");
        };
        gprsOver.edited = {Change("cors_source", "MP2", "the typed source"),
                           Change("gprs_status", "4", "a Set logs on and waits for it")};
        gprsOver.editMessages = {"Logged On!"};
        gprsOver.prepare = WaitForShown(gprsOver.shows);
        r.push_back(gprsOver);

        // A user name of 35 fits its 50-byte field (and the total of 49) but not the editor's
        // 31: shown whole, it goes back whole; a typed one keeps the editor's length.
        RoundTripCase longUser = gprs;
        longUser.name = "NetworkOldUserPastItsEditor";
        for (std::string& setting : longUser.sim) {
            if (setting.rfind("cors_user=", 0) == 0) {
                setting = "cors_user=" + std::string(35, 'u');
            }
        }
        longUser.shows = {{"lineEdit_guestName", QString(35, 'u')}};
        longUser.edit = [](Driver& d) { d.typeText("lineEdit_guestName", QString(32, 'v')); };
        longUser.edited.clear();
        longUser.editMessages = {"User Name is too long: at most 31 characters."};
        longUser.prepare = WaitForShown(longUser.shows);
        r.push_back(longUser);

        // A user name or password the receiver sends longer than its field arrives cut:
        // marked, the untouched Set refused naming it, a typed one goes.
        const struct {
            const char* name;
            const char* key;
            const char* editor;
            int sent, shown;
            const char* message;
            const char* typed;
        } cutLogin[] = {
            {"NetworkOldUserOverItsField", "cors_user", "lineEdit_guestName", 55, 49,
             "User Name is too long: at most 49 characters.", "rover2"},
            {"NetworkOldPasswordOverItsField", "cors_password", "lineEdit_psw", 25, 19,
             "Password is too long: at most 19 characters.", "secret2"},
        };
        for (const auto& c : cutLogin) {
            RoundTripCase cut = gprs;
            cut.name = c.name;
            for (std::string& setting : cut.sim) {
                if (setting.rfind(std::string(c.key) + "=", 0) == 0) {
                    setting = std::string(c.key) + "=" + std::string(c.sent, 'x');
                }
            }
            cut.shows = {{c.editor, QString(c.shown, 'x')}};
            cut.expected.clear();
            cut.messages = {c.message};
            const std::string editor = c.editor;
            const QString typed = c.typed;
            cut.edit = [editor, typed](Driver& d) { d.typeText(editor.c_str(), typed); };
            cut.edited = {Change(c.key, c.typed, "the typed text"),
                          Change("gprs_status", "4", "a Set logs on and waits for it")};
            cut.editMessages = {"Logged On!"};
            cut.prepare = WaitForShown(cut.shows);
            r.push_back(cut);
        }

        // A base ID longer than its field arrives cut; an Ntrip rover hides its editor, so
        // nothing can refuse it: it stays out of the Set and the receiver keeps it whole.
        RoundTripCase hiddenBaseId = gprs;
        hiddenBaseId.name = "NetworkOldHiddenBaseIdOverItsField";
        hiddenBaseId.sim.push_back("base_id=" + std::string(25, 'B'));
        r.push_back(hiddenBaseId);

        // An ORLO rover's base ID at its field.
        RoundTripCase orlo = gprs;
        orlo.name = "NetworkOldOrloRover";
        // The login record and mode, hidden for ORLO, go back as read.
        orlo.sim = {"transmit_mode=0",
                    "gprs_address=10.0.0.8",
                    "gprs_port=9901",
                    "gprs_protocol=0",
                    "gprs_work_mode=1",
                    "cors_source=MP9",
                    "cors_user=kept-user",
                    "cors_password=kept-pw",
                    "cors_kind=2",
                    "login_mode=2",
                    "base_id=" + std::string(19, 'B')};
        orlo.shows = {{"comboBox_protocol", "ORLO"}, {"lineEdit_BaseID", QString(19, 'B')}};
        orlo.edit = [](Driver& d) { d.typeText("lineEdit_BaseID", "0042"); };
        orlo.edited = {Change("base_id", "0042", "the edited base ID")};
        orlo.prepare = WaitForShown(orlo.shows);
        r.push_back(orlo);

        // An ORLO rover's base ID longer than its field arrives cut: shown cut and marked,
        // the untouched Set refused naming it, a typed one goes.
        RoundTripCase orloOver = orlo;
        orloOver.name = "NetworkOldOrloBaseIdOverItsField";
        orloOver.sim.back() = "base_id=" + std::string(25, 'B');
        orloOver.shows = {{"lineEdit_BaseID", QString(19, 'B')}};
        orloOver.expected.clear();
        orloOver.messages = {"BaseID is too long: at most 19 characters."};
        orloOver.edited = {Change("base_id", "0042", "the edited base ID"),
                           Change("gprs_status", "4", "a Set logs on and waits for it")};
        orloOver.prepare = WaitForShown(orloOver.shows);
        r.push_back(orloOver);

        // Neither the source and login record nor the login mode answers: an ORLO rover's
        // Set leaves both out, so the receiver keeps its own.
        RoundTripCase orloPartial = orlo;
        orloPartial.name = "NetworkOldOrloLoginRecordUnanswered";
        orloPartial.sim = {"transmit_mode=0",       "gprs_address=10.0.0.8",
                           "gprs_port=9901",        "gprs_protocol=0",
                           "gprs_work_mode=1",      "base_id=0007",
                           "cors_source=MP9",       "cors_user=kept-user",
                           "cors_password=kept-pw", "cors_kind=1",
                           "login_mode=1",          "drop=Send_Cors_Info_Auto,Send_Gprs_CosMdl"};
        orloPartial.query = "Send_Gprs_Info";
        orloPartial.shows = {{"lineEdit_BaseID", "0007"}, {"lineEdit_psw", ""}};
        orloPartial.prepare = WaitForShown(orloPartial.shows);
        r.push_back(orloPartial);

        // The source and login record never answers: the source is not known, and Set asks
        // for it instead of sending an empty one.
        RoundTripCase gprsPartial = gprs;
        gprsPartial.name = "NetworkOldSourceUnanswered";
        gprsPartial.sim = {
            "transmit_mode=0",  "gprs_address=10.0.0.7",   "gprs_port=2101", "gprs_protocol=1",
            "gprs_work_mode=1", "cors_source=MP0",         "cors_kind=1",    "base_id=B0007",
            "login_mode=2",     "drop=Send_Cors_Info_Auto"};
        gprsPartial.query = "Send_Gprs_Info";
        gprsPartial.shows = {{"lineEdit_address", "10.0.0.7"}, {"comboBox_sourceList", ""}};
        gprsPartial.expected.clear();
        gprsPartial.messages = {
            "Please enter parameters!\nSource was not read from the receiver: press Get at the "
            "foot of the page to read "
            "it, or enter it to set it."};
        gprsPartial.edit = nullptr;
        gprsPartial.edited.clear();
        gprsPartial.prepare = WaitForShown(gprsPartial.shows);
        r.push_back(gprsPartial);

        // Part of the unread login record typed: the record also carries the kind letter,
        // which has no editor, so the Set is refused naming the record and the page's Get;
        // nothing goes out part-edited.
        RoundTripCase loginPart = gprsPartial;
        loginPart.name = "NetworkOldLoginRecordUnreadPartTyped";
        loginPart.edit = [](Driver& d) {
            auto* source = d.page()->findChild<QComboBox*>("comboBox_sourceList");
            ASSERT_NE(source, nullptr);
            source->lineEdit()->setFocus();
            QTest::keyClicks(source->lineEdit(), "MP1");
            d.typeText("lineEdit_guestName", "typed-user");
        };
        loginPart.editMessages = {
            "The NTRIP login record was not read from the receiver: press the page's Get to "
            "read it. Nothing was sent."};
        r.push_back(loginPart);

        // No settings query answers: the user picks Base and ORLO and types address and port.
        // Those go out; the base ID, the login record and the login mode, neither read nor
        // typed, stay as the receiver has them.
        RoundTripCase typed = gprs;
        typed.name = "NetworkOldQueryUnansweredUserTypesTheRest";
        typed.sim = {
            "transmit_mode=0",  "gprs_address=10.0.0.7",
            "gprs_port=2101",   "gprs_protocol=1",
            "gprs_work_mode=1", "cors_source=MP0",
            "cors_user=rover1", "cors_password=secret1",
            "cors_kind=1",      "login_mode=2",
            "base_id=B0007",    "drop=Send_Gprs_Info,Send_Cors_Info_Auto,Send_Gprs_CosMdl"};
        typed.query = "Send_Cors_Info_Auto";
        typed.shows = {{"lineEdit_address", ""},
                       {"comboBox_WorkMode", ""},
                       {"checkBox_autoLog", "partly checked"}};
        typed.prepare = [](Driver& d) {
            // The panel's query runs out of time; its warning is said before the Set.
            auto* panel = d.page()->findChild<Varnok::DataChain_Net*>();
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(Driver::waitFor([panel] { return !panel->isQuerying(); }))
                << "the panel's query did not end";
            ShellHarness::deliver();
        };
        typed.expected.clear();
        typed.messages = {kNetworkRecordNotRead};
        typed.edit = [](Driver& d) {
            d.choose("comboBox_WorkMode", 0);
            d.choose("comboBox_protocol", 0);
            d.typeText("lineEdit_address", "10.0.0.9");
            d.typeText("lineEdit_port", "9902");
        };
        typed.edited = {Change("gprs_work_mode", "0", "the Base mode picked"),
                        Change("gprs_protocol", "0", "ORLO picked"),
                        Change("gprs_address", "10.0.0.9", "the address typed"),
                        Change("gprs_port", "9902", "the port typed"),
                        Change("gprs_status", "4", "a Set logs on and waits for it")};
        typed.editMessages = {"Logged On!"};
        r.push_back(typed);

        // Only the network record never answers: its values are not known, not empty; the
        // login record came, and nothing goes out.
        RoundTripCase infoSilent = typed;
        infoSilent.name = "NetworkOldNetworkRecordUnanswered";
        infoSilent.sim.back() = "drop=Send_Gprs_Info";
        infoSilent.shows = {{"lineEdit_address", ""}, {"lineEdit_guestName", "rover1"}};
        infoSilent.edit = nullptr;
        infoSilent.edited.clear();
        infoSilent.editMessages.clear();
        r.push_back(infoSilent);

        // ---- Network panel of the new protocol's data link page.

        RoundTripCase net;
        net.name = "NetworkNewNtrip";
        net.page = "DataLink";
        net.protocol = Protocol::New;
        net.sim = {"datalink_mode=3",
                   "server_type=2",
                   "server_address=" + AddressRecord(192, 168, 1, 20, 2101),
                   "server_source=" + Hex("MP1", 20),
                   "server_account=" + AccountRecord("rover1", "secret1"),
                   "net_auto_open=1"};
        net.query = "Send_NetLink_Auto_Open";
        // (The radio panel beside it has a cbProtocol of its own.)
        net.shows = {{"lblSource", "Source:"},  {"leAddress", "192.168.1.20"}, {"lePort", "2101"},
                     {"cbSource", "MP1"},       {"leUserName", "rover1"},      {"lePsw", "secret1"},
                     {"cbAutoLogin", "checked"}};
        net.edit = [](Driver& d) { d.typeText("lePsw", "secret2"); };
        net.edited = {
            Change("server_account", AccountRecord("rover1", "secret2"), "the edited password")};
        r.push_back(net);

        // Texts at their 19 characters go back whole, and so does a source filling all 20
        // bytes of its field: as read, never cut to what an editor would hold.
        RoundTripCase netLimit = net;
        netLimit.name = "NetworkNewTextsAtAndOverTheirFields";
        netLimit.sim = {
            "datalink_mode=3", "server_type=2",
            "server_address=" + AddressRecord(192, 168, 1, 20, 2101),
            "server_source=" + Hex(std::string(20, 'M'), 20),
            "server_account=" + AccountRecord(std::string(19, 'u'), std::string(19, 'p'))};
        netLimit.shows = {{"cbSource", QString(20, 'M')},
                          {"leUserName", QString(19, 'u')},
                          {"lePsw", QString(19, 'p')}};
        netLimit.edit = [](Driver& d) {
            auto* box = qobject_cast<QComboBox*>(d.widget("cbSource"));
            ASSERT_NE(box, nullptr);
            box->lineEdit()->setFocus();
            box->lineEdit()->selectAll();
            QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
            QTest::keyClicks(box->lineEdit(), "NEAR19");
            ASSERT_EQ(box->currentText(), "NEAR19");
        };
        netLimit.edited = {Change("server_source", Hex("NEAR19", 20), "the edited source")};
        netLimit.editMessages.clear();
        r.push_back(netLimit);

        // A password that fills its 20-byte field goes back as read while untouched; a typed
        // one replaces it, the user name beside it as read.
        RoundTripCase netPsw = net;
        netPsw.name = "NetworkNewPasswordOverItsField";
        netPsw.sim = {"datalink_mode=3", "server_type=2",
                      "server_address=" + AddressRecord(192, 168, 1, 20, 2101),
                      "server_source=" + Hex("MOUNT1", 20),
                      "server_account=" + AccountRecord("rover1", std::string(20, 'p'))};
        netPsw.shows = {{"lePsw", QString(20, 'p')}};
        netPsw.edit = [](Driver& d) { d.typeText("lePsw", "secret2"); };
        netPsw.edited = {
            Change("server_account", AccountRecord("rover1", "secret2"), "the typed password")};
        netPsw.editMessages.clear();
        r.push_back(netPsw);

        // An ORLO rover's base ID.
        RoundTripCase netOrlo = net;
        netOrlo.name = "NetworkNewOrloRover";
        netOrlo.sim = {"datalink_mode=3",
                       "server_type=3",
                       "server_address=" + AddressRecord(10, 0, 0, 8, 9901),
                       "server_source=" + Hex("BASE7", 20),
                       "server_account=" + AccountRecord("rover1", "secret1"),
                       "net_auto_open=1"};
        netOrlo.shows = {{"lblSource", "BaseID:"}, {"leBaseID", "BASE7"}};
        netOrlo.edit = [](Driver& d) { d.typeText("leBaseID", "0042"); };
        netOrlo.edited = {Change("server_source", Hex("0042", 20), "the edited base ID")};
        r.push_back(netOrlo);

        // ORLO Base and TCP Direct show no data source and no account: an untouched Set sends
        // both back as read. A new port drops the flag and the name of the old address.
        RoundTripCase netBase = net;
        netBase.name = "NetworkNewOrloBase";
        netBase.sim = {"datalink_mode=3",
                       "server_type=4",
                       "server_address=" + AddressRecord(10, 0, 0, 8, 9901),
                       "server_source=" + Hex("MP1", 20),
                       "server_account=" + AccountRecord("rover1", "secret1"),
                       "net_auto_open=1"};
        netBase.shows = {{"leAddress", "10.0.0.8"}, {"lePort", "9901"}, {"cbAutoLogin", "checked"}};
        netBase.edit = [](Driver& d) { d.click("cbAutoLogin"); };
        netBase.edited = {Change("net_auto_open", "0", "Auto Login cleared")};
        r.push_back(netBase);

        RoundTripCase netTcp = netBase;
        netTcp.name = "NetworkNewTcpDirect";
        netTcp.sim[1] = "server_type=5";
        netTcp.shows = {{"leAddress", "10.0.0.8"}, {"lePort", "9901"}};
        netTcp.edit = [](Driver& d) { d.typeText("lePort", "9902"); };
        netTcp.edited = {Change("server_address", AddressRecord(10, 0, 0, 8, 9902, 0, ""),
                                "a new port, without the old address's flag and name")};
        r.push_back(netTcp);

        // The login mode never answers: the query ends silently with the rest shown, and the
        // auto-open flag, not read, is left out of the Set (the box shows it as not known).
        RoundTripCase netPartial = net;
        netPartial.name = "NetworkNewLoginModeUnanswered";
        netPartial.sim = {"datalink_mode=3",
                          "server_type=2",
                          "server_address=" + AddressRecord(192, 168, 1, 20, 2101),
                          "server_source=" + Hex("MP1", 20),
                          "server_account=" + AccountRecord("rover1", "secret1"),
                          "net_auto_open=1",
                          "drop=Send_NetLink_Auto_Open",
                          "late=Send_NetLink_Address:500"};
        netPartial.query = "Send_NetLink_Auto_Open";
        netPartial.shows = {
            {"leAddress", "192.168.1.20"}, {"cbSource", "MP1"}, {"cbAutoLogin", "partly checked"}};
        r.push_back(netPartial);

        // The account record never answers: an untouched Set leaves it; the user name typed
        // alone would send the password unread, so the Set is refused naming the password.
        RoundTripCase netAccount = net;
        netAccount.name = "NetworkNewAccountUnreadUserTyped";
        netAccount.sim.push_back("drop=Send_NetLink_Account");
        netAccount.shows = {{"leAddress", "192.168.1.20"}, {"cbSource", "MP1"}, {"leUserName", ""}};
        netAccount.edit = [](Driver& d) { d.typeText("leUserName", "rover2"); };
        netAccount.edited.clear();
        netAccount.editMessages = {
            "Password was not read from the receiver: nothing was sent. Press Get, or enter it "
            "to set it."};
        r.push_back(netAccount);

        // One record of the panel's query never answers: what it carries is not known, not
        // empty. An untouched Set names it with the page's Get, and nothing goes out.
        const struct {
            const char* name;
            const char* drop;
            roundtrip::Shown shown;
            const char* message;
        } silent[] = {
            {"NetworkNewServerTypeUnanswered",
             "drop=Send_NetLink_Server_Type",
             {"leAddress", "192.168.1.20"},
             "Please enter parameters.\nProtocol was not read from the receiver: press Get at the "
             "foot of the page to "
             "read it, or choose one to set it."},
            {"NetworkNewAddressUnanswered",
             "drop=Send_NetLink_Address",
             {"leUserName", "rover1"},
             "Please enter parameters.\nAddress was not read from the receiver: press Get at the "
             "foot of the page to "
             "read it, or enter it to set it.\nPort was not read from the receiver: press Get at "
             "the foot of the page to "
             "read it, or enter it to set it."},
            {"NetworkNewDataSourceUnanswered",
             "drop=Send_NetLink_Data_Source",
             {"leAddress", "192.168.1.20"},
             "Please enter parameters.\nSource was not read from the receiver: press Get at the "
             "foot of the page to "
             "read it, or enter it to set it."},
        };
        for (const auto& c : silent) {
            RoundTripCase row = net;
            row.name = c.name;
            row.sim.push_back(c.drop);
            row.shows = {c.shown};
            row.prepare = WaitForShown(row.shows);
            row.messages = {c.message};
            row.edit = nullptr;
            row.edited.clear();
            row.editMessages.clear();
            r.push_back(row);
        }

        // ---- Wireless window of new receivers: the Wi-Fi tab.

        RoundTripCase wifi;
        wifi.name = "WifiNew";
        wifi.page = "WirelessConfig";
        wifi.protocol = Protocol::New;
        wifi.sim = {
            "wifi_power=2", "wifi_mode=1", "wifi_ssid=FIELD-AP", "wifi_channel=2",
            "wifi_password=12345678", "wifi_auto_open=1", "modem_power=3",
            // The record as the keys above give it: a Set of the same bytes changes nothing.
            "wifi_ap_raw=" + Hex("FIELD-AP", 20) + "0002" + Hex("12345678", 20)};
        wifi.query = "Send_WIFI_Auto_Open";
        wifi.shows = {{"leSSID", "FIELD-AP"}};
        // The dial poll: the dial status alone, never a power-on of the modem read as off.
        wifi.polls = {"Send_Modem_Dial_Status_Query"};
        wifi.edit = [](Driver& d) { d.click("cbWifiAuto"); };
        wifi.edited = {Change("wifi_auto_open", "0", "the edited auto open")};
        r.push_back(wifi);

        // An SSID filling all 20 bytes of its field, no terminator: kept as read, whole.
        RoundTripCase wifiLong = wifi;
        wifiLong.name = "WifiNewSsidFillingItsField";
        const std::string ssid20 = "FIELD-AP-0123456789X";
        wifiLong.sim = {"wifi_power=2", "wifi_mode=1", "wifi_auto_open=1", "modem_power=3",
                        "wifi_ap_raw=" + Hex(ssid20, 20) + "0002" + Hex("12345678", 20)};
        wifiLong.shows = {{"leSSID", QString::fromStdString(ssid20)}};
        r.push_back(wifiLong);

        // A password type no item carries: shown as read and an untouched Set writes it back;
        // an item picked writes its own.
        RoundTripCase wifiType = wifi;
        wifiType.name = "WifiNewPasswordTypeNoItemCarries";
        wifiType.sim = {"wifi_power=2", "wifi_mode=1", "wifi_auto_open=1", "modem_power=3",
                        "wifi_ap_raw=" + Hex("FIELD-AP", 20) + "0009" + Hex("12345678", 20)};
        wifiType.shows = {{"cbPswType", "Code 9"}};
        wifiType.edit = [](Driver& d) { d.choose("cbPswType", 2); };
        wifiType.edited = {Change("wifi_ap_raw", Hex("FIELD-AP", 20) + "0002" + Hex("12345678", 20),
                                  "the password type chosen")};
        r.push_back(wifiType);

        // The modem tab read the modem as off; back on the Wi-Fi tab, its dial poll keeps
        // asking for the dial status only, and the modem stays off.
        RoundTripCase wifiAfterModem = wifi;
        wifiAfterModem.name = "WifiNewAfterTheModemTabReadItOff";
        wifiAfterModem.open = [](Driver& d) -> Varnok::Widget* {
            d.frame()->onCommand(QStringLiteral("WirelessConfig"));
            ShellHarness::deliver();
            auto* window = qobject_cast<Varnok::WirelessConfigWidget*>(d.frame()->currentPage());
            if (window == nullptr) {
                return nullptr;
            }
            window->tabs()->setCurrentIndex(1);
            ShellHarness::deliver();
            const bool read = Driver::waitFor(
                [&] { return Varnok::DeviceManager::instance()->modemPowerStatus() == 3; });
            EXPECT_TRUE(read) << "the modem tab did not read the modem";
            window->tabs()->setCurrentIndex(0);
            ShellHarness::deliver();
            return window;
        };
        wifiAfterModem.prepare = [](Driver& d) {
            // Two polls go out while the tab is open.
            auto polls = [&d] {
                const std::vector<std::string> n = d.sim().requestNames();
                return std::count(n.begin(), n.end(), "Send_Modem_Dial_Status_Query");
            };
            const auto before = polls();
            EXPECT_TRUE(Driver::waitFor([&] { return polls() >= before + 2; }));
        };
        r.push_back(wifiAfterModem);

        // The access point never answers: its password and type are not known, and Set is
        // refused rather than writing an empty record. The power read as on stays shown on,
        // after the refusal and after a second Get. A password type chosen and a password
        // typed still leave the SSID unread, which the tab never edits: refused, naming it.
        // The window's two tabs share editor names: the Wi-Fi tab's are named under it.
        RoundTripCase wifiPartial = wifi;
        wifiPartial.name = "WifiNewAccessPointUnanswered";
        wifiPartial.sim.push_back("drop=Send_WIFI_Param_AP");
        wifiPartial.shows = {{"leSSID", ""}, {"WIFIConfigWidgetClass/cbPowerOn", "checked"}};
        wifiPartial.messages = {
            "Parameters invalid!\nSSID was not read from the receiver: press Get to read it.\n"
            "Password Type was not read from the receiver: choose one to write it.\nPassword was "
            "not read from the receiver: enter it to set it."};
        wifiPartial.edit = [](Driver& d) {
            d.choose("cbPswType", 1);
            d.typeText("WIFIConfigWidgetClass/lePsw", "new-pass9");
        };
        wifiPartial.edited.clear();
        wifiPartial.editMessages = {
            "Parameters invalid!\nSSID was not read from the receiver: press Get to read it."};
        r.push_back(wifiPartial);

        // The tab's editors stay off while its query is out: the access point's answer comes
        // after the query timed out, when the password was typed. The late answer fills the
        // SSID, still unread, and leaves the password typed, which goes out.
        RoundTripCase wifiLate = wifi;
        wifiLate.name = "WifiNewPasswordTypedAfterTheQueryTimedOut";
        wifiLate.held = {"Send_WIFI_Param_AP"};
        wifiLate.whileHeld = [](Driver& d) {
            auto* tab = d.page()->findChild<Varnok::Widget*>("WIFIConfigWidgetClass");
            ASSERT_NE(tab, nullptr);
            ASSERT_TRUE(Driver::waitFor([&] {
                const std::vector<std::string> n = d.sim().requestNames();
                return std::find(n.begin(), n.end(), "Send_WIFI_Auto_Open") != n.end();
            })) << "the tab did not ask for its switches";
            d.endQueryNow(tab);
            // The editors come back once the other answers of the tab are in.
            QWidget* password = d.widget("WIFIConfigWidgetClass/lePsw");
            ASSERT_NE(password, nullptr);
            ASSERT_TRUE(Driver::waitFor([password] { return password->isEnabled(); }))
                << "the password editor stayed off after the query timed out";
            d.typeText("WIFIConfigWidgetClass/lePsw", "typed-pw9");
        };
        wifiLate.shows = {{"leSSID", "FIELD-AP"}, {"WIFIConfigWidgetClass/lePsw", "typed-pw9"}};
        wifiLate.prepare = [](Driver& d) {
            EXPECT_TRUE(Driver::waitFor([&d] {
                auto* ssid = d.page()->findChild<QLineEdit*>("leSSID");
                return ssid != nullptr && ssid->text() == "FIELD-AP";
            })) << "the late answer did not fill the SSID";
        };
        wifiLate.expected = {Change("wifi_ap_raw",
                                    Hex("FIELD-AP", 20) + "0002" + Hex("typed-pw9", 20),
                                    "the password typed before the late answer")};
        wifiLate.edit = nullptr;
        wifiLate.edited.clear();
        r.push_back(wifiLate);

        // The share switches never answer: both boxes are shown as not known (not off), and a
        // Set leaves them as the receiver has them.
        RoundTripCase wifiShare = wifi;
        wifiShare.name = "WifiNewShareSwitchesUnanswered";
        wifiShare.sim.push_back("drop=Send_WIFI_Share,Send_WIFI_Share_Auto");
        wifiShare.shows = {{"leSSID", "FIELD-AP"},
                           {"cbShareHotSpot", "partly checked"},
                           {"cbAutoShare", "partly checked"}};
        r.push_back(wifiShare);

        // ---- The modem tab.

        RoundTripCase modem;
        modem.name = "ModemNew";
        modem.page = "WirelessConfig";
        modem.protocol = Protocol::New;
        modem.sim = {"modem_power=2",
                     "modem_work_mode=1",
                     "modem_apn=internet",
                     "modem_number=*99#",
                     "modem_user=rover",
                     "modem_password=pw",
                     "modem_auto_power=1",
                     "modem_auto_dial=0",
                     "modem_band=3",
                     "modem_dial_raw=" + DialRecord("*99#", "rover", "pw", "internet")};
        modem.open = [](Driver& d) -> Varnok::Widget* {
            d.frame()->onCommand(QStringLiteral("WirelessConfig"));
            ShellHarness::deliver();
            auto* window = qobject_cast<Varnok::WirelessConfigWidget*>(d.frame()->currentPage());
            if (window == nullptr) {
                return nullptr;
            }
            window->tabs()->setCurrentIndex(1);
            ShellHarness::deliver();
            return window;
        };
        modem.query = "Send_Modem_CSD_Status_Query";
        modem.shows = {{"leAPN", "internet"}, {"leDialNum", "*99#"}, {"leName", "rover"}};
        modem.answers = {QMessageBox::No};
        modem.messages = {"Dial on now ?"};
        modem.edit = [](Driver& d) { d.typeText("leAPN", "apn.example"); };
        modem.edited = {Change("modem_dial_raw", DialRecord("*99#", "rover", "pw", "apn.example"),
                               "the edited APN")};
        modem.editAnswers = {QMessageBox::No};
        modem.editMessages = {"Dial on now ?"};
        r.push_back(modem);

        // Texts at their 19-character fields go back whole.
        RoundTripCase modemLimit = modem;
        modemLimit.name = "ModemNewTextsAtTheirFields";
        const std::string apn19(19, 'a'), user19(19, 'u'), pw19(19, 'p'), number19(19, '9');
        modemLimit.sim = {
            "modem_power=2",        "modem_work_mode=1",
            "modem_apn=" + apn19,   "modem_number=" + number19,
            "modem_user=" + user19, "modem_password=" + pw19,
            "modem_band=2",         "modem_dial_raw=" + DialRecord(number19, user19, pw19, apn19)};
        modemLimit.shows = {{"leAPN", QString::fromStdString(apn19)},
                            {"leDialNum", QString::fromStdString(number19)},
                            {"leName", QString::fromStdString(user19)}};
        modemLimit.edited = {Change(
            "modem_dial_raw", DialRecord(number19, user19, pw19, "apn.example"), "the edited APN")};
        r.push_back(modemLimit);

        // A band code no item carries: shown as "Code 0" and an untouched Set writes it back
        // as read; an item picked writes its own code.
        RoundTripCase modemBand = modem;
        modemBand.name = "ModemNewBandNoItemCarries";
        modemBand.sim = {"modem_power=2", "modem_work_mode=1", "modem_band=0",
                         "modem_dial_raw=" + DialRecord("*99#", "", "", "internet")};
        modemBand.shows = {{"cbMode", "Code 0"}};
        modemBand.edit = [](Driver& d) { d.choose("cbMode", 2); };
        modemBand.edited = {Change("modem_band", "2", "the network mode chosen")};
        r.push_back(modemBand);

        // The auto switches never answer: both boxes are shown as not known (not off), and a
        // Set leaves them as the receiver has them.
        RoundTripCase modemSwitches = modem;
        modemSwitches.name = "ModemNewAutoSwitchesUnanswered";
        modemSwitches.sim.push_back("drop=Send_Modem_Auto_Power_On,Send_Modem_Auto_Dial");
        modemSwitches.shows = {{"cbAutoPowerOn", "partly checked"},
                               {"cbAutoDial", "partly checked"}};
        r.push_back(modemSwitches);

        // A communication mode no item carries: the packet data rows show, the record an
        // untouched Set writes back with the mode as read; a mode chosen is written alone.
        RoundTripCase modemMode = modem;
        modemMode.name = "ModemNewCommunicationModeNoItemCarries";
        modemMode.sim = {"modem_power=2", "modem_work_mode=0", "modem_band=3",
                         "modem_dial_raw=" + DialRecord("*99#", "", "", "internet")};
        modemMode.shows = {{"cbCommMode", "Code 0"}, {"leDialNum", "*99#"}};
        modemMode.edit = [](Driver& d) { d.choose("cbCommMode", 1); };
        modemMode.edited = {Change("modem_work_mode", "1", "the communication mode chosen")};
        r.push_back(modemMode);

        // The communication mode never answers: neither mode's rows show, and a Set is refused
        // naming the mode until the user chooses one.
        RoundTripCase modemModeSilent = modemMode;
        modemModeSilent.name = "ModemNewCommunicationModeUnanswered";
        modemModeSilent.sim.push_back("drop=Send_Modem_Work_Mode");
        modemModeSilent.shows = {{"cbCommMode", ""}};
        modemModeSilent.answers.clear();
        modemModeSilent.messages = {
            "Please enter parameters.\nCommunication Mode was not read from the receiver: "
            "choose one to write it."};
        modemModeSilent.edit = nullptr;
        modemModeSilent.edited.clear();
        r.push_back(modemModeSilent);

        // The stored servers' pages keep their records in the handheld: a visit writes nothing
        // to the receiver.
        for (Protocol p : {Protocol::Old, Protocol::New}) {
            for (const char* page : {"ServerConfig", "Add", "Detail"}) {
                RoundTripCase servers;
                servers.name = std::string(p == Protocol::Old ? "ServersOld" : "ServersNew") +
                               page + "WritesNothing";
                servers.page = page;
                servers.protocol = p;
                servers.press = nullptr;
                r.push_back(servers);
            }
        }

        return r;
    }();
    return rows;
}

}  // namespace

VARNOK_ROUNDTRIP_ROWS(Network, NetworkCases);

}  // namespace varnok_test
