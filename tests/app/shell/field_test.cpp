// A receiver field through reads, cut and unshowable values, programmatic changes, user edits
// and a new query: what it would write and what a Set stops on.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <string>

#include "field.h"
#include "logic_context.h"
#include "shell_test_pages.h"

namespace varnok_test {
namespace {

using Varnok::Field;
using Varnok::FieldBinder;
using Varnok::FieldMeta;
using Varnok::Provenance;
using Varnok::Refusal;

bool markedRed(QWidget* w) {
    return w->palette().color(QPalette::Base) == QColor(Qt::red);
}

std::optional<Refusal::Kind> refusalKind(const Varnok::FieldBase& f) {
    const std::optional<Refusal> r = f.refusal();
    return r ? std::optional<Refusal::Kind>(r->kind) : std::nullopt;
}

class FieldTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        page = std::make_unique<TestPage>();
    }
    void TearDown() override {
        page.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<TestPage> page;
};

TEST_F(FieldTest, TextThroughReadCutProgrammaticEditAndNewQuery) {
    Field<QString> name{FieldMeta(QStringLiteral("Mount Point")).length(5)};
    auto* edit = new QLineEdit(page.get());
    FieldBinder(page.get()).bind(name, edit);
    EXPECT_EQ(edit->maxLength(), 5);
    ASSERT_EQ(page->fields().size(), 1u);

    // Unread: nothing to write, and a Set stops naming the field.
    EXPECT_EQ(name.provenance(), Provenance::Unread);
    EXPECT_FALSE(name.toWrite());
    EXPECT_FALSE(name.asRead());
    ASSERT_TRUE(name.refusal());
    EXPECT_EQ(name.refusal()->text,
              "Mount Point was not read from the receiver: enter it to set it.");

    // A read that fits: shown, written back as read, no edit counted.
    name.setReported(QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(name.provenance(), Provenance::Read);
    EXPECT_EQ(name.toWrite(), QStringLiteral("abc"));
    EXPECT_FALSE(name.refusal());

    // A read longer than the editor: shown cut, kept whole with its sent length, refused.
    name.setReported(QStringLiteral("abcdefgh"), 9);
    EXPECT_EQ(edit->text(), "abcde");
    EXPECT_EQ(name.provenance(), Provenance::ReadCut);
    EXPECT_EQ(name.toWrite(), QStringLiteral("abcdefgh"));
    EXPECT_EQ(name.sentLength(), 9);
    ASSERT_TRUE(name.refusal());
    EXPECT_EQ(name.refusal()->kind, Refusal::Cut);
    EXPECT_EQ(name.refusal()->text, "Mount Point is too long: at most 5 characters.");
    EXPECT_TRUE(markedRed(edit));

    // A programmatic setText is not the user's: still the whole value as read.
    edit->setText(QStringLiteral("zz"));
    EXPECT_EQ(name.provenance(), Provenance::ReadCut);
    EXPECT_EQ(name.toWrite(), QStringLiteral("abcdefgh"));

    // Typing replaces it and clears the mark.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(name.provenance(), Provenance::Edited);
    EXPECT_EQ(name.toWrite(), QStringLiteral("xy"));
    EXPECT_FALSE(name.refusal());
    EXPECT_FALSE(markedRed(edit));
    // What the receiver said stays known beside the edit.
    EXPECT_EQ(name.asRead(), QStringLiteral("abcdefgh"));

    // A new reading of the receiver replaces the edit: never counted as one.
    name.setReported(QStringLiteral("new"));
    EXPECT_EQ(name.provenance(), Provenance::Read);
    EXPECT_EQ(name.toWrite(), QStringLiteral("new"));

    // A new query: unread again; the editor keeps its text unless told to clear.
    name.resetUnread(false);
    EXPECT_EQ(name.provenance(), Provenance::Unread);
    EXPECT_FALSE(name.toWrite());
    EXPECT_FALSE(name.asRead());
    EXPECT_EQ(edit->text(), "new");
    name.resetUnread(true);
    EXPECT_TRUE(edit->text().isEmpty());
}

// What an edit record and a Set take from a field, in each state: the user's value only once
// edited, nothing where the field would stop a Set.
TEST_F(FieldTest, EditRecordTakesOnlyTheUsersValueAndASetNothingRefused) {
    Field<int> code{FieldMeta(QStringLiteral("Baud"))
                        .choice(1, QStringLiteral("9600"))
                        .choice(2, QStringLiteral("19200"))};
    auto* box = new QComboBox(page.get());
    FieldBinder(page.get()).bind(code, box);
    const struct {
        const char* state;
        std::function<void()> reach;
        std::optional<int> edited, writable;
    } rows[] = {
        {"unread", [&] { code.resetUnread(true); }, std::nullopt, std::nullopt},
        {"read", [&] { code.setReported(2); }, std::nullopt, 2},
        {"read, no item", [&] { code.setReported(7); }, std::nullopt, std::nullopt},
        {"chosen", [&] { box->activated(0); }, 1, 1},
        {"read again", [&] { code.setReported(2); }, std::nullopt, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        row.reach();
        EXPECT_EQ(code.edited(), row.edited);
        EXPECT_EQ(code.writable(), row.writable);
    }
    // In the record's own form.
    box->activated(1);
    EXPECT_EQ(code.edited([](int c) { return std::to_string(c * 10); }), std::string("20"));
    code.setReported(1);
    EXPECT_FALSE(code.edited([](int c) { return std::to_string(c); }));
}

// A record kept beside the editors (no editor of its own): read, read cut past its length,
// handed back by the user, and compared with what an editor shows.
TEST_F(FieldTest, RecordWithoutAnEditor) {
    Field<QString> sign{FieldMeta(QStringLiteral("Call Sign")).length(4).notRequired()};
    sign.setReported(QStringLiteral("ABCD"), 4);
    EXPECT_EQ(sign.provenance(), Provenance::Read);
    EXPECT_EQ(sign.writable(), QStringLiteral("ABCD"));
    // Sent longer than it holds: kept as read, never written back.
    sign.setReported(QStringLiteral("ABCD"), 9);
    EXPECT_EQ(sign.provenance(), Provenance::ReadCut);
    EXPECT_EQ(sign.toWrite(), QStringLiteral("ABCD"));
    EXPECT_FALSE(sign.writable());
    sign.setEdited(QStringLiteral("XY"));
    EXPECT_EQ(sign.writable(), QStringLiteral("XY"));
    EXPECT_EQ(sign.edited(), QStringLiteral("XY"));
    sign.resetUnread(false);
    EXPECT_FALSE(sign.writable());
    EXPECT_FALSE(sign.toWrite());

    // What a Set lays over the record as read: the shown value unless it is the one read.
    Field<int> port{FieldMeta(QStringLiteral("Port")).notRequired()};
    EXPECT_EQ(port.unlessAsRead(2101), 2101);  // nothing read: the shown value goes
    port.setReported(2101);
    EXPECT_FALSE(port.unlessAsRead(2101));
    EXPECT_EQ(port.unlessAsRead(80), 80);
}

TEST_F(FieldTest, CodeTheComboCannotShow) {
    for (const bool keep : {false, true}) {
        FieldMeta meta(QStringLiteral("Output Freq."));
        meta.choice(1, QStringLiteral("1 Hz")).choice(5, QStringLiteral("5 Hz"));
        meta.withUnit(QStringLiteral(" Hz"));
        if (keep) {
            meta.keepAsRead();
        }
        Field<int> rate{meta};
        auto* box = new QComboBox(page.get());
        FieldBinder(page.get()).bind(rate, box);
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(rate.refusal()->text,
                  "Output Freq. was not read from the receiver: choose one to write it.");

        rate.setReported(7);
        EXPECT_EQ(rate.provenance(), Provenance::ReadUnshowable);
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(rate.toWrite(), 7) << "kept as read, never replaced by a shown item";
        if (keep) {
            EXPECT_FALSE(rate.refusal());
            EXPECT_FALSE(markedRed(box));
            EXPECT_EQ(Varnok::markOf(box), Varnok::Mark::KeptAsRead);
        } else {
            ASSERT_TRUE(rate.refusal());
            EXPECT_EQ(rate.refusal()->text,
                      "Output Freq.: the receiver reports 7 Hz, which no item carries. Choose "
                      "one to set it.");
            EXPECT_TRUE(markedRed(box));
            EXPECT_EQ(Varnok::markOf(box), Varnok::Mark::Refused);
        }

        box->setCurrentIndex(1);  // programmatic
        EXPECT_EQ(rate.provenance(), Provenance::ReadUnshowable);
        EXPECT_EQ(rate.toWrite(), 7);

        box->setCurrentIndex(0);
        QTest::keyClick(box, Qt::Key_Down);  // the user picks 5 Hz
        EXPECT_EQ(rate.provenance(), Provenance::Edited);
        EXPECT_EQ(rate.toWrite(), 5);
        EXPECT_FALSE(rate.refusal());
        EXPECT_FALSE(markedRed(box));
        EXPECT_EQ(Varnok::markOf(box), Varnok::Mark::Plain);

        rate.setReported(1);
        EXPECT_EQ(box->currentIndex(), 0);
        EXPECT_EQ(rate.provenance(), Provenance::Read);
    }
}

// A code no item carries is shown as "Code N" (or the text given), marked as kept (a calm
// look, not the red of what stops a Set, with a tip saying it goes back as read), and written
// back until the user picks an item; the next read drops it, and a box that showed it shows
// none. The page's own unmarking leaves the kept mark; its own tip comes back after.
TEST_F(FieldTest, AReportedCodeNoItemCarriesIsShownMarkedAndKept) {
    Field<int> mode{FieldMeta(QStringLiteral("Mode"))
                        .choice(1, QStringLiteral("Base"))
                        .choice(2, QStringLiteral("Rover"))};
    auto* box = new QComboBox(page.get());
    box->setToolTip(QStringLiteral("The receiver's mode"));
    FieldBinder(page.get()).bind(mode, box);
    struct Case {
        int code;
        QString shown;
        QString expected;
        QString tip;
    };
    for (const Case& c :
         {Case{9, QString(), QStringLiteral("Code 9"),
               QStringLiteral("The receiver reports mode code 9, which no item carries: it goes "
                              "back as read unless another is chosen.")},
          Case{0, QStringLiteral("Off"), QStringLiteral("Off"),
               QStringLiteral("The receiver reports mode Off, which no item carries: it goes "
                              "back as read unless another is chosen.")}}) {
        SCOPED_TRACE(c.code);
        showReportedCode(mode, box, c.code, QStringLiteral("mode"), c.shown);
        EXPECT_EQ(box->count(), 3) << "one read item, the earlier read's dropped";
        EXPECT_EQ(box->currentText(), c.expected);
        EXPECT_TRUE(showsReadItem(box));
        EXPECT_FALSE(markedRed(box)) << "nothing stops a Set";
        EXPECT_EQ(Varnok::markOf(box), Varnok::Mark::KeptAsRead);
        EXPECT_NE(box->palette().color(QPalette::Base),
                  QApplication::palette(box).color(QPalette::Base))
            << "kept as read has a look of its own";
        EXPECT_EQ(box->toolTip(), c.tip);
        page->markInput(0, box);
        EXPECT_EQ(Varnok::markOf(box), Varnok::Mark::KeptAsRead) << "a page's unmarking";
        EXPECT_FALSE(mode.refusal());
        EXPECT_EQ(mode.toWrite(), c.code);
    }
    const int rover = box->findData(2);
    box->setCurrentIndex(rover);
    emit box->activated(rover);
    EXPECT_EQ(mode.toWrite(), 2);
    EXPECT_FALSE(markedRed(box));
    EXPECT_EQ(Varnok::markOf(box), Varnok::Mark::Plain);
    EXPECT_EQ(box->toolTip(), "The receiver's mode");

    showReportedCode(mode, box, 1);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "Base");
    EXPECT_FALSE(showsReadItem(box));
    EXPECT_FALSE(markedRed(box));

    showReportedCode(mode, box, 7);
    dropReadItems(box);
    EXPECT_EQ(box->currentIndex(), -1) << "not a neighbour the receiver did not report";
}

TEST_F(FieldTest, TypedNumbersAgainstTheLimits) {
    Field<int> mask{FieldMeta(QStringLiteral("Elevation Mask")).limits(0, 90)};
    Field<double> height{FieldMeta(QStringLiteral("Antenna Height")).limits(0, 10)};
    auto* maskEdit = new QLineEdit(page.get());
    auto* heightEdit = new QLineEdit(page.get());
    FieldBinder(page.get()).bind(mask, maskEdit).bind(height, heightEdit);
    ASSERT_NE(maskEdit->validator(), nullptr);

    mask.setReported(15);
    EXPECT_EQ(maskEdit->text(), "15");
    const struct {
        const char* typed;
        std::optional<Refusal::Kind> refusal;
        std::optional<int> written;
    } cases[] = {
        {"", Refusal::Empty, std::nullopt},
        {"45", std::nullopt, 45},
        {"95", Refusal::OutOfRange, 95},
        {"0", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        maskEdit->clear();
        // Typed past the validator, as a paste or an intermediate text would leave it.
        maskEdit->setText(QString::fromLatin1(c.typed));
        emit maskEdit->textEdited(maskEdit->text());
        EXPECT_EQ(refusalKind(mask), c.refusal) << c.typed;
        if (c.written) {
            EXPECT_EQ(mask.toWrite(), c.written) << c.typed;
        }
    }

    heightEdit->setText(QStringLiteral("1e"));
    emit heightEdit->textEdited(heightEdit->text());
    EXPECT_EQ(refusalKind(height), Refusal::Invalid);
    EXPECT_EQ(height.refusal()->text, "Parameters invalid!");
    EXPECT_FALSE(height.toWrite());
}

TEST_F(FieldTest, CheckAndSpinBoxes) {
    Field<bool> fec{QStringLiteral("FEC")};
    Field<int> power{FieldMeta(QStringLiteral("Power")).limits(1, 10)};
    auto* box = new QCheckBox(page.get());
    auto* spin = new QSpinBox(page.get());
    FieldBinder(page.get()).bind(fec, box).bind(power, spin);
    EXPECT_EQ(spin->maximum(), 10);

    fec.setReported(true);
    EXPECT_TRUE(box->isChecked());
    box->setChecked(false);  // programmatic
    EXPECT_EQ(fec.toWrite(), true);
    box->click();  // the user
    EXPECT_EQ(fec.provenance(), Provenance::Edited);
    EXPECT_EQ(fec.toWrite(), true);
    box->click();
    EXPECT_EQ(fec.toWrite(), false);

    power.setReported(20);
    EXPECT_EQ(power.provenance(), Provenance::ReadUnshowable);
    EXPECT_EQ(power.toWrite(), 20);
    EXPECT_EQ(refusalKind(power), Refusal::OutOfRange);
    power.setReported(4);
    EXPECT_EQ(spin->value(), 4);
    EXPECT_EQ(power.provenance(), Provenance::Read);
}

// A box whose value was not read is partly checked, never off: from the binding on, and again
// whenever the field forgets its value. The receiver's answer or the user's click gives it its
// two states back, so a later click never takes it back to unknown.
TEST_F(FieldTest, AnUnreadCheckBoxIsPartlyCheckedUntilReadOrClicked) {
    Field<bool> fec{QStringLiteral("FEC")};
    auto* box = new QCheckBox(page.get());
    FieldBinder(page.get()).bind(fec, box);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << "bound, nothing read yet";
    for (const bool reported : {true, false}) {
        fec.resetUnread(true);
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked) << "the read value was forgotten";
        fec.setReported(reported);
        EXPECT_EQ(box->checkState(), reported ? Qt::Checked : Qt::Unchecked);
        box->click();
        box->click();
        EXPECT_EQ(box->checkState(), reported ? Qt::Checked : Qt::Unchecked)
            << "two clicks from a reported state come back to it";
    }
    fec.resetUnread(true);
    EXPECT_EQ(fec.toWrite(), std::nullopt);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(fec.toWrite(), true);
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(fec.toWrite(), false);
}

// A frequency outside the box's range: kept whole and written back as read, not clamped; a
// programmatic fill under the blocker is no edit, the user's value is.
TEST_F(FieldTest, DoubleSpinBoxKeepsWhatItCannotShow) {
    Field<double> freq{FieldMeta(QStringLiteral("Channel 1")).keepAsRead().withDecimals(4)};
    auto* spin = new QDoubleSpinBox(page.get());
    spin->setRange(450.0, 470.0);
    FieldBinder(page.get()).bind(freq, spin);
    EXPECT_EQ(spin->decimals(), 4);

    freq.setReported(0.0);
    EXPECT_EQ(freq.provenance(), Provenance::ReadUnshowable);
    EXPECT_EQ(freq.toWrite(), 0.0);
    EXPECT_FALSE(freq.refusal());
    EXPECT_FALSE(markedRed(spin));
    EXPECT_EQ(Varnok::markOf(spin), Varnok::Mark::KeptAsRead);

    freq.setReported(455.0125);
    EXPECT_EQ(freq.provenance(), Provenance::Read);
    EXPECT_DOUBLE_EQ(spin->value(), 455.0125);
    spin->setValue(460.0);  // the user's step or typing
    EXPECT_EQ(freq.provenance(), Provenance::Edited);
    EXPECT_EQ(freq.toWrite(), 460.0);

    freq.resetUnread(false);
    EXPECT_EQ(freq.provenance(), Provenance::Unread);
    EXPECT_FALSE(freq.toWrite());
}

// The page's own texts come before the ones naming a field, and mark every field concerned.
TEST_F(FieldTest, ThePageRefusesNamingEveryFieldAndMarksThem) {
    Field<QString> user{FieldMeta(QStringLiteral("User Name")).length(4)};
    Field<QString> base{FieldMeta(QStringLiteral("BaseID")).length(4)};
    Field<QString> source{FieldMeta(QStringLiteral("Source")).length(4)};
    auto* userEdit = new QLineEdit(page.get());
    auto* baseEdit = new QLineEdit(page.get());
    auto* sourceEdit = new QLineEdit(page.get());
    FieldBinder(page.get()).bind(user, userEdit).bind(base, baseEdit).bind(source, sourceEdit);
    user.setReported(QStringLiteral("toolong"));
    base.setReported(QStringLiteral("b"));
    source.setReported(QStringLiteral("s"));
    baseEdit->clear();
    emit baseEdit->textEdited(QString());
    sourceEdit->clear();
    emit sourceEdit->textEdited(QString());

    std::optional<Refusal> r = page->refusalOf({&user, &base, &source});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "Please enter parameters.");
    EXPECT_EQ(r->named,
              "User Name is too long: at most 4 characters.\nBaseID is empty.\nSource is empty.")
        << "each field marked is named, the cut one too";
    EXPECT_TRUE(markedRed(baseEdit));
    EXPECT_TRUE(markedRed(sourceEdit));
    EXPECT_TRUE(markedRed(userEdit)) << "the cut text keeps its mark";

    QTest::keyClicks(baseEdit, QStringLiteral("B1"));
    QTest::keyClicks(sourceEdit, QStringLiteral("S1"));
    r = page->refusalOf({&user, &base, &source});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "User Name is too long: at most 4 characters.");
    EXPECT_TRUE(markedRed(userEdit));
    EXPECT_FALSE(markedRed(baseEdit));

    userEdit->clear();
    QTest::keyClicks(userEdit, QStringLiteral("u"));
    EXPECT_FALSE(page->refusalOf({&user, &base, &source}));
}

// Fields of different kinds stop one Set: one message names each of them under the page's
// line of the lowest generic kind, and each is marked; a code no item carries is named as read.
TEST_F(FieldTest, OneRefusalNamesEveryFieldThatStopsTheSet) {
    Field<QString> name{FieldMeta(QStringLiteral("Point Name")).length(8)};
    Field<int> mask{FieldMeta(QStringLiteral("Elevation Mask")).limits(0, 90)};
    Field<int> rate{FieldMeta(QStringLiteral("Rate")).choice(1, QStringLiteral("1 Hz"))};
    Field<int> antenna{FieldMeta(QStringLiteral("Antenna")).choice(1, QStringLiteral("A1"))};
    Field<QString> height{QStringLiteral("Height")};
    auto* nameEdit = new QLineEdit(page.get());
    auto* maskEdit = new QLineEdit(page.get());
    auto* rateBox = new QComboBox(page.get());
    auto* antennaBox = new QComboBox(page.get());
    auto* heightEdit = new QLineEdit(page.get());
    FieldBinder(page.get())
        .bind(name, nameEdit)
        .bind(mask, maskEdit)
        .bind(rate, rateBox)
        .bind(antenna, antennaBox)
        .bind(height, heightEdit);
    const auto typed = [](QLineEdit* e, const char* text) {
        e->setText(QString::fromLatin1(text));
        emit e->textEdited(e->text());
    };
    height.setReported(QStringLiteral("1.5"));
    const struct {
        const char* what;
        bool empty, outside, unshown;
        const char* text;
    } cases[] = {
        {"empty, out of range and unread", true, true, false,
         "Please enter parameters.\nPoint Name is empty.\nElevation Mask is out of range: 0 to "
         "90.\nRate was not read from the receiver: choose one to write it."},
        {"out of range before an unread one", false, true, false,
         "Parameters out of range.\nElevation Mask is out of range: 0 to 90.\nRate was not read "
         "from the receiver: choose one to write it."},
        {"unread and a code no item carries", false, false, true,
         "Rate was not read from the receiver: choose one to write it.\nAntenna: the receiver "
         "reports 77, which no item carries. Choose one to set it."},
    };
    for (const auto& c : cases) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{nameEdit, maskEdit, rateBox, antennaBox, heightEdit}) {
            Varnok::LogicContext::setWidgetBrush(0, w);
        }
        rate.resetUnread(true);
        name.setReported(QStringLiteral("PT01"));
        mask.setReported(10);
        antenna.setReported(1);
        if (c.empty) {
            typed(nameEdit, "");
        }
        if (c.outside) {
            typed(maskEdit, "120");
        }
        if (c.unshown) {
            antenna.setReported(77);
        }
        harness->prompts.shown.clear();
        EXPECT_TRUE(page->refuses()) << c.what;
        ASSERT_EQ(harness->prompts.shown.size(), 1u) << c.what;
        EXPECT_EQ(harness->prompts.shown[0].text.toStdString(), c.text) << c.what;
        EXPECT_EQ(markedRed(nameEdit), c.empty) << c.what;
        EXPECT_EQ(markedRed(maskEdit), c.outside) << c.what;
        EXPECT_TRUE(markedRed(rateBox)) << c.what;
        EXPECT_EQ(markedRed(antennaBox), c.unshown) << c.what;
        EXPECT_FALSE(markedRed(heightEdit)) << c.what;
    }
}

// A code no item carries is named as the receiver reported it, where the page knows more than
// the code; a text that may be empty gets a clear button whose press is the user's empty text,
// and the unread refusal says so; a mark on an editor that is off reads apart from one the
// user can fix.
TEST_F(FieldTest, RefusalsSayWhatWasReportedAndHowToEmptyAText) {
    Field<int> antenna{FieldMeta(QStringLiteral("Antenna Type")).choice(1, QStringLiteral("A1"))};
    Field<QString> user{FieldMeta(QStringLiteral("User Name")).length(20)};
    auto* antennaBox = new QComboBox(page.get());
    auto* userEdit = new QLineEdit(page.get());
    FieldBinder(page.get()).bind(antenna, antennaBox).bind(user, userEdit);
    antenna.setReported(77);
    antenna.describeRead(QStringLiteral("\"ODD-ANT-X\", type 77"));
    ASSERT_TRUE(antenna.refusal());
    EXPECT_EQ(antenna.refusal()->named.toStdString(),
              "Antenna Type: the receiver reports \"ODD-ANT-X\", type 77, which no item carries. "
              "Choose one to set it.");
    antenna.setReported(1);
    antenna.setReported(78);
    EXPECT_EQ(antenna.refusal()->named.toStdString(),
              "Antenna Type: the receiver reports 78, which no item carries. Choose one to set it.")
        << "a new read drops the old description";

    user.offerEmpty();
    EXPECT_EQ(user.refusal()->named.toStdString(),
              "User Name was not read from the receiver: enter it, or press its clear button to "
              "set it empty.");
    QAction* clear = userEdit->findChild<QAction*>(QStringLiteral("setEmpty"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(userEdit->actions().contains(clear)) << "shown in the editor, empty or not";
    clear->trigger();
    EXPECT_EQ(user.provenance(), Provenance::Edited);
    EXPECT_EQ(user.toWrite(), QString());
    user.setReported(QStringLiteral("bob"));
    clear->trigger();
    EXPECT_EQ(userEdit->text(), QString());
    EXPECT_EQ(user.toWrite(), QString());

    user.mark(true);
    const QPalette p = userEdit->palette();
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Base), QColor(Qt::red));
    EXPECT_NE(p.brush(QPalette::Disabled, QPalette::Base),
              p.brush(QPalette::Active, QPalette::Base))
        << "a marked editor that is off must not read as one to fix";
}

// Each refusal names its field and the cause, whatever the editor.
TEST_F(FieldTest, EachRefusalNamesTheFieldAndTheCause) {
    Field<int> mask{FieldMeta(QStringLiteral("Elevation Mask")).limits(0, 90)};
    Field<QString> name{FieldMeta(QStringLiteral("Point Name")).length(3)};
    Field<int> rate{FieldMeta(QStringLiteral("Rate")).choice(1, QStringLiteral("1 Hz"))};
    Field<bool> fec{QStringLiteral("FEC")};
    Field<int> power{FieldMeta(QStringLiteral("Power")).limits(1, 10)};
    Field<double> frequency{QStringLiteral("Frequency")};
    auto* maskEdit = new QLineEdit(page.get());
    auto* nameEdit = new QLineEdit(page.get());
    auto* rateBox = new QComboBox(page.get());
    auto* fecBox = new QCheckBox(page.get());
    auto* powerSpin = new QSpinBox(page.get());
    FieldBinder(page.get())
        .bind(mask, maskEdit)
        .bind(name, nameEdit)
        .bind(rate, rateBox)
        .bind(fec, fecBox)
        .bind(power, powerSpin);
    const auto typed = [](QLineEdit* e, const char* text) {
        e->setText(QString::fromLatin1(text));
        emit e->textEdited(e->text());
    };
    const auto named = [](const Varnok::FieldBase& f) {
        const std::optional<Refusal> r = f.refusal();
        return r ? r->named.toStdString() : std::string("(none)");
    };
    EXPECT_EQ(named(mask), "Elevation Mask was not read from the receiver: enter it to set it.");
    EXPECT_EQ(named(rate), "Rate was not read from the receiver: choose one to write it.");
    EXPECT_EQ(named(fec), "FEC was not read from the receiver: check or clear it to set it.");
    EXPECT_EQ(named(frequency), "Frequency was not read from the receiver: enter it to set it.");
    typed(maskEdit, "");
    EXPECT_EQ(named(mask), "Elevation Mask is empty.");
    typed(maskEdit, "120");
    EXPECT_EQ(named(mask), "Elevation Mask is out of range: 0 to 90.");
    typed(maskEdit, "-");
    EXPECT_EQ(named(mask), "Elevation Mask is not valid as typed.");
    name.setReported(QStringLiteral("abcd"));
    EXPECT_EQ(named(name), "Point Name is too long: at most 3 characters.");
    rate.setReported(9);
    EXPECT_EQ(named(rate),
              "Rate: the receiver reports 9, which no item carries. Choose one to set it.");
    power.setReported(20);
    EXPECT_EQ(named(power), "Power: the receiver reports 20, outside 1 to 10.");
    // A page's own check of a field it shows through its own rules.
    EXPECT_EQ(frequency.because(Refusal::Empty).named.toStdString(), "Frequency is empty.");
    EXPECT_EQ(rate.because(Refusal::Empty).named.toStdString(), "Rate: nothing is chosen.");
    EXPECT_EQ(rate.because(Refusal::Empty).text.toStdString(), "Please enter parameters.");
}

// The page's own box, where it has one, says its words first and then what and why; a
// refusal it has no words for gets its kind's box.
TEST_F(FieldTest, ARefusalIsToldInThePagesBoxThenNamed) {
    using Varnok::Prompts;
    Field<QString> apn{FieldMeta(QStringLiteral("APN")).length(3)};
    auto* edit = new QLineEdit(page.get());
    FieldBinder(page.get()).bind(apn, edit);
    const Varnok::RefusalBox box{Prompts::Critical, QStringLiteral("Error"),
                                 QStringLiteral("Please enter parameters.")};
    const struct {
        const char* state;
        bool withBox;
        Prompts::Kind kind;
        const char* title;
        const char* text;
    } cases[] = {
        {"unread", true, Prompts::Critical, "Error",
         "Please enter parameters.\nAPN was not read from the receiver: enter it to set it."},
        {"unread", false, Prompts::Warning, "Warning",
         "APN was not read from the receiver: enter it to set it."},
        {"empty", true, Prompts::Critical, "Error", "Please enter parameters.\nAPN is empty."},
        {"empty", false, Prompts::Critical, "Error", "Please enter parameters.\nAPN is empty."},
        {"cut", false, Prompts::Critical, "Error", "APN is too long: at most 3 characters."},
    };
    for (const auto& c : cases) {
        const std::string state = c.state;
        apn.resetUnread(true);
        if (state == "empty") {
            emit edit->textEdited(QString());
        } else if (state == "cut") {
            apn.setReported(QStringLiteral("abcdef"));
        }
        harness->prompts.shown.clear();
        EXPECT_TRUE(
            page->refuses(c.withBox ? std::optional<Varnok::RefusalBox>(box) : std::nullopt));
        ASSERT_EQ(harness->prompts.shown.size(), 1u) << c.state;
        const auto& said = harness->prompts.shown[0];
        EXPECT_EQ(said.kind, c.kind) << c.state << c.withBox;
        EXPECT_EQ(said.title.toStdString(), c.title) << c.state << c.withBox;
        EXPECT_EQ(said.text.toStdString(), c.text) << c.state << c.withBox;
    }
    apn.setReported(QStringLiteral("ok"));
    harness->prompts.shown.clear();
    EXPECT_FALSE(page->refuses(box));
    EXPECT_TRUE(harness->prompts.shown.empty());
}

}  // namespace
}  // namespace varnok_test
