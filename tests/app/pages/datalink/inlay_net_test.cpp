/*
 * Drives the data-link APN page through a test shell: each test opens the page with a scripted
 * receiver answer, fires the receiver event that makes it read, types into its editors and
 * triggers its Get or Set actions by their text. The scripted "Set_Gprs_SvcInfo" answer captures
 * the service record, which the tests check byte by byte at offsets 0, 55, 110 and 165 for user
 * name, password, APN and dial number. Prompts collected by the harness show whether Set refused.
 * The override cursor and the editors' enabled state show whether a write is still pending.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include <cstring>

#include "datalink_test_support.h"
#include "inlay_net.h"

using namespace varnok_test;
using Varnok::InlayNet;

namespace {

// What the user types: the text and the editor's own signal for an edit.
void type(QLineEdit* e, const QString& text) {
    // In Qt, setText alone does not emit textEdited, so the helper emits it itself; the page then
    // treats the text as typed by the user, not as filled from the receiver.
    e->setText(text);
    emit e->textEdited(e->text());
}

class ApnPage : public ::testing::Test {
protected:
    void SetUp() override {
        // Pages are registered once per process; the static flag keeps later fixtures from
        // registering them again.
        static bool registered = false;
        if (!registered) {
            registered = true;
            Varnok::registerPages();
        }
        h.makeFrame();
        h.connectAs(5);
        Varnok::setUiScale(1.0);
        // The prepared record is captured by value, so every "GetInfo_Gprs_Info" call in the test
        // returns the same four texts unless a test scripts a new answer.
        WirelessInfo w{};
        std::strcpy(w.loginText1, "user");
        std::strcpy(w.loginText2, "secret");
        std::strcpy(w.textB, "internet");
        std::strcpy(w.textA, "*99#");
        h.script().answer<void(WirelessInfo&)>("GetInfo_Gprs_Info",
                                               [w](WirelessInfo& r) { r = w; });
        // Opening the page by command and then delivering queued work sends the page's first
        // request; the first test counts exactly one "Send_Gprs_Info" from this step.
        h.frame()->onCommand("WirelessConfig");
        h.deliver();
        page = qobject_cast<InlayNet*>(h.frame()->page("WirelessConfig"));
        // An ASSERT in SetUp ends the test before any body can dereference a null page.
        ASSERT_NE(page, nullptr);
    }
    // Resetting the scale to 0.0 means each later test starts from the same value.
    void TearDown() override { Varnok::setUiScale(0.0); }

    void trigger(const QString& text) {
        // Every action with matching text fires, not only the first one found.
        for (QAction* a : page->actions()) {
            if (a->text() == text) {
                a->trigger();
            }
        }
    }

    ShellHarness h;
    OldReceiver rx{h};
    InlayNet* page = nullptr;
};

TEST_F(ApnPage, ActivateFillsAndSetWritesTheServiceRecord) {
    EXPECT_EQ(calls(h, "Send_Gprs_Info").size(), 1u);
    // Firing this receiver event makes the page read the record and fill its editors; once the
    // read is done, the cursor must not be overridden.
    rx.fire(0x20000000u);
    EXPECT_FALSE(overrideCursorSet());
    EXPECT_EQ(page->form()->apn()->text(), "internet");
    EXPECT_EQ(page->form()->dialNumber()->text(), "*99#");
    EXPECT_EQ(page->form()->userName()->text(), "user");
    EXPECT_EQ(page->form()->password()->text(), "secret");

    SvcInfo sent{};
    h.script().answer<void(SvcInfo)>("Set_Gprs_SvcInfo", [&](SvcInfo s) { sent = s; });
    // Only the APN is typed, so the other three fields of the captured record must still be the
    // ones read.
    type(page->form()->apn(), "apn.example");
    trigger("Set");
    EXPECT_TRUE(h.prompts.shown.empty());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&sent);
    EXPECT_EQ(std::memcmp(b, "user\0", 5), 0);
    EXPECT_EQ(std::memcmp(b + 55, "secret\0", 7), 0);
    EXPECT_EQ(std::memcmp(b + 110, "apn.example\0", 12), 0);
    EXPECT_EQ(std::memcmp(b + 165, "*99#\0", 5), 0);
    // Right after Set the page overrides the cursor and disables the editors; with the scale back
    // at 0.0, the editors come back enabled and the cursor is released.
    EXPECT_TRUE(overrideCursorSet());
    EXPECT_FALSE(page->form()->apn()->isEnabled());
    Varnok::setUiScale(0.0);
    ASSERT_TRUE(h.waitFor([&] { return page->form()->apn()->isEnabled(); }));
    EXPECT_FALSE(overrideCursorSet());
}

// The page listens after opening with its editors free: a text typed before the answer comes
// stays, the others fill, and Set writes the typed one over the record as read.
TEST_F(ApnPage, ATextTypedBeforeTheAnswerSurvivesIt) {
    // The editors are enabled before any answer arrives, so typing is possible here, and the later
    // fill must leave the edited APN alone.
    ASSERT_TRUE(page->form()->apn()->isEnabled());
    type(page->form()->apn(), "typed.apn");
    rx.fire(0x20000000u);
    EXPECT_EQ(page->form()->apn()->text(), "typed.apn");
    EXPECT_EQ(page->form()->dialNumber()->text(), "*99#");
    EXPECT_EQ(page->form()->userName()->text(), "user");
    SvcInfo sent{};
    h.script().answer<void(SvcInfo)>("Set_Gprs_SvcInfo", [&](SvcInfo s) { sent = s; });
    trigger("Set");
    EXPECT_TRUE(h.prompts.shown.empty());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&sent);
    EXPECT_EQ(std::memcmp(b, "user\0", 5), 0);
    EXPECT_EQ(std::memcmp(b + 110, "typed.apn\0", 10), 0);
    EXPECT_EQ(std::memcmp(b + 165, "*99#\0", 5), 0);
}

// Bytes outside printable ASCII are the receiver's: an untouched Set sends them back as they
// came, never as '?'.
TEST_F(ApnPage, UntouchedBytesOutsideAsciiGoBackAsRead) {
    WirelessInfo w{};
    // These texts carry bytes outside printable ASCII; they must survive both the read and an
    // untouched Set unchanged.
    std::strcpy(w.loginText1, "r\xE9seau");
    std::strcpy(w.loginText2, "p\x01w\xFF");
    std::strcpy(w.textB, "internet");
    std::strcpy(w.textA, "*99#");
    h.script().answer<void(WirelessInfo&)>("GetInfo_Gprs_Info", [w](WirelessInfo& r) { r = w; });
    rx.fire(0x20000000u);
    // The editor shows the bytes decoded as Latin-1, one character per byte.
    EXPECT_EQ(page->form()->userName()->text(), QString::fromLatin1("r\xE9seau"));

    SvcInfo sent{};
    h.script().answer<void(SvcInfo)>("Set_Gprs_SvcInfo", [&](SvcInfo s) { sent = s; });
    trigger("Set");
    EXPECT_TRUE(h.prompts.shown.empty());
    ASSERT_EQ(calls(h, "Set_Gprs_SvcInfo").size(), 1u);
    const char* b = reinterpret_cast<const char*>(&sent);
    EXPECT_EQ(std::string(b), "r\xE9seau");
    EXPECT_EQ(std::string(b + 55), "p\x01w\xFF");
    EXPECT_EQ(std::string(b + 110), "internet");
}

TEST_F(ApnPage, ChecksRefuseAndSendNothing) {
    struct Row {
        QString apn, user, password;
        int userCap;
        QString shown;
    };
    // Each row fills all four editors and must end with exactly this one prompt and no write; the
    // third row raises the editor's own limit to 40, showing that the configured 32-character
    // limit still refuses a 33-character name.
    const Row rows[] = {
        {"", "u", "p", 32, "Please enter parameters.\nAPN is empty."},
        {"apn", QString::fromUtf8("Жук"), "p", 32,
         "Please enter parameters.\nUser Name: a character the receiver cannot take."},
        // A typed text keeps its configured limit even where the editor would take more.
        {"apn", QString(33, 'u'), QString(16, 'p'), 40,
         "User Name is too long: at most 32 characters."},
    };
    for (const Row& r : rows) {
        h.prompts.shown.clear();
        // The cap is set before typing, so it applies to the user name typed next.
        page->form()->userName()->setMaxLength(r.userCap);
        type(page->form()->apn(), r.apn);
        type(page->form()->dialNumber(), "*99#");
        type(page->form()->userName(), r.user);
        type(page->form()->password(), r.password);
        // Calls are cleared after typing, so only the calls made by Set are counted.
        h.clearCalls();
        trigger("Set");
        EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{r.shown});
        EXPECT_TRUE(calls(h, "Set_Gprs_SvcInfo").empty());
    }
    // The prompts are cleared at the start of each row, so this checks the title of the last row's
    // refusal.
    EXPECT_EQ(h.prompts.shown.at(0).title, "Error");
    // Müller fits Latin-1 and goes out.
    h.prompts.shown.clear();
    // Only the user name and password change; the APN and dial number keep the last row's valid
    // texts, so this Set goes out.
    type(page->form()->userName(), QString::fromUtf8("Müller"));
    type(page->form()->password(), "p");
    trigger("Set");
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls(h, "Set_Gprs_SvcInfo").size(), 1u);
}

// Texts the receiver sent longer than the editors' limits show whole and go back exactly as
// they came when only another field is edited; an edited one is checked against its limit,
// and the total is checked once the user name or password is edited.
TEST_F(ApnPage, UntouchedLongTextsGoBackAsReadEditedOnesAreChecked) {
    WirelessInfo w{};
    std::strcpy(w.loginText1, std::string(40, 'u').c_str());
    std::strcpy(w.loginText2, "ABCDEFGHIJKLMNOPQRST");  // 20, over the editor's 16
    std::strcpy(w.textB, std::string(54, 'a').c_str());
    std::strcpy(w.textA, "*99#");
    h.script().answer<void(WirelessInfo&)>("GetInfo_Gprs_Info", [w](WirelessInfo& r) { r = w; });
    // After the read the editors show each text whole, even where it is longer than the editor's
    // limit.
    rx.fire(0x20000000u);
    EXPECT_EQ(page->form()->password()->text(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(page->form()->apn()->text(), QString(54, 'a'));

    SvcInfo sent{};
    h.script().answer<void(SvcInfo)>("Set_Gprs_SvcInfo", [&](SvcInfo s) { sent = s; });
    // Only the dial number is edited, so the other three texts go back byte for byte, even though
    // each is longer than its editor allows.
    type(page->form()->dialNumber(), "*98#");
    trigger("Set");
    EXPECT_TRUE(h.prompts.shown.empty());
    const char* b = reinterpret_cast<const char*>(&sent);
    EXPECT_EQ(std::string(b), std::string(40, 'u'));
    EXPECT_EQ(std::string(b + 55), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(std::string(b + 110), std::string(54, 'a'));
    EXPECT_EQ(std::string(b + 165), "*98#");
    // Waiting with the scale at 0.0 lets the write finish and re-enable the editors before the
    // rows; the scale then returns to 1.0.
    Varnok::setUiScale(0.0);
    ASSERT_TRUE(h.waitFor([&] { return page->form()->apn()->isEnabled(); }));
    Varnok::setUiScale(1.0);

    struct Row {
        const char* field;
        QString text;
        QString shown;
    };
    // A 17-character password is over its 16 limit and a 32-character APN over its 31; a
    // 9-character password is within its own limit, but the 40 read user name characters plus 9
    // make 49, over the total of 48.
    const Row rows[] = {
        {"password", "ABCDEFGHIJKLMNOPQ", "Password is too long: at most 16 characters."},
        {"apn", QString(32, 'a'), "APN is too long: at most 31 characters."},
        {"password", QString(9, 'p'), "Total length of\nuser name and password\nis beyond 48!"},
    };
    for (const Row& r : rows) {
        // Get followed by the fired event restores the long texts as read, so each row starts with
        // only its own field edited.
        trigger("Get");  // as read again
        rx.fire(0x20000000u);
        QLineEdit* e =
            std::string(r.field) == "apn" ? page->form()->apn() : page->form()->password();
        type(e, r.text);
        h.prompts.shown.clear();
        h.clearCalls();
        trigger("Set");
        EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{r.shown}) << r.field;
        EXPECT_TRUE(calls(h, "Set_Gprs_SvcInfo").empty()) << r.field;
    }
}

// The record goes whole: a user name never read and never typed is not sent as empty.
TEST_F(ApnPage, AnUnreadUserNameStopsTheSet) {
    // No receiver event is fired, so the user name and password were never read; typing just the
    // APN and dial number is not enough to set.
    type(page->form()->apn(), "internet");
    type(page->form()->dialNumber(), "*99#");
    h.clearCalls();
    trigger("Set");
    EXPECT_EQ(shownTexts(h.prompts),
              std::vector<QString>{
                  "Please enter parameters.\nUser Name was not read from the receiver: enter it "
                  "to set it.\nPassword was not read from the receiver: enter it to set it."});
    EXPECT_TRUE(calls(h, "Set_Gprs_SvcInfo").empty());
    h.prompts.shown.clear();
    // Typing empty text counts as entering it, so an empty user name and password are then sent.
    type(page->form()->userName(), "");
    type(page->form()->password(), "");
    trigger("Set");
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_EQ(calls(h, "Set_Gprs_SvcInfo").size(), 1u);
}

TEST_F(ApnPage, GetWithoutAnswerWarnsOnce) {
    // With no event fired, Get has no answer; the page must show one warning, leave the APN empty,
    // keep the editors enabled and release the cursor.
    Varnok::setUiScale(0.0);
    trigger("Get");
    ASSERT_TRUE(h.waitFor([&] { return !h.prompts.shown.empty(); }));
    EXPECT_EQ(shownTexts(h.prompts), std::vector<QString>{"Failed to get parameters!"});
    EXPECT_TRUE(page->form()->apn()->text().isEmpty());
    EXPECT_TRUE(page->form()->apn()->isEnabled());
    EXPECT_FALSE(overrideCursorSet());
}

}  // namespace
