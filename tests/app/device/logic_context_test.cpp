// LogicContext: input patterns, fixed words, colouring, paths, angles and the log.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "BVComm/Logger.h"
#include "config_paths.h"
#include "connect_log.h"
#include "device_test_support.h"

namespace varnok_test {
namespace {

using Varnok::LogicContext;

// Builds the validator for the kind and bounds, owned by the unique_ptr, and validates a copy
// because QValidator::validate takes its text by non-const reference. Only Acceptable counts, so a
// text the validator calls Intermediate is treated as refused here, just like an invalid one.
bool accepts(int kind, int minimum, int maximum, const QString& text) {
    std::unique_ptr<QRegularExpressionValidator> v(LogicContext::validator(kind, minimum, maximum));
    QString copy = text;
    int pos = 0;
    return v->validate(copy, pos) == QValidator::Acceptable;
}

// Kinds 9 and -1 get an empty pattern. A QRegularExpressionValidator matches the whole text, so an
// empty pattern accepts only the empty text. That is why the next test expects kind 9 to take ""
// and refuse "x".
TEST(LogicContextPatterns, PatternTexts) {
    EXPECT_EQ(LogicContext::createValidator(0, 1, 15), "^[0-9\\.]{1,15}$");
    EXPECT_EQ(LogicContext::createValidator(2, 0, 17), "^[a-z0-9A-Z_-]{0,17}$");
    EXPECT_EQ(LogicContext::createValidator(9, 1, 2), "");
    EXPECT_EQ(LogicContext::createValidator(-1, 1, 2), "");
    EXPECT_EQ(LogicContext::createValidator(1, 1, 8), "^[^\\\\/<>*?:\"|]{1,8}$");
}

// Every case runs with bounds 1 to 10. So "12345678901", eleven characters, fails on length with
// an allowed alphabet, and "" fails kind 0 on the minimum of 1. Kind 9 ignores the bounds.
TEST(LogicContextPatterns, EachKindAcceptsWholeTextsOfItsAlphabetAndLength) {
    const struct {
        int kind;
        const char* text;
        bool accepted;
    } cases[] = {
        {0, "192.168", true},      {0, "12a", false},     {0, "", false},
        {0, "12345678901", false}, {1, "base_01", true},  {1, "a/b", false},
        {1, "a\\b", false},        {1, "a|b", false},     {1, "a\"b", false},
        {2, "Ab_-9", true},        {2, "a b", false},     {4, "12-34", true},
        {4, "12.3", false},        {5, "abc123", true},   {5, "abc-1", false},
        {6, "any text!", true},    {7, "my-mount", true}, {7, "my_mount", false},
        {9, "x", false},           {9, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        // fromLatin1 maps each byte to one character, so the text has exactly the length written.
        EXPECT_EQ(accepts(c.kind, 1, 10, QString::fromLatin1(c.text)), c.accepted);
    }
    // Kind 6: 7-bit only, no NUL.
    EXPECT_FALSE(accepts(6, 1, 6, QString(QChar(0)) + "a"));
    // The two UTF-8 bytes decode to one character above 127. Its length fits the bounds, so only
    // the 7-bit alphabet can refuse it.
    EXPECT_FALSE(accepts(6, 1, 6, QString::fromUtf8("\xc3\xa9")));
}

// Kind 3 ignores the bounds, passed here as -1. The empty text passes, a leading zero ("00",
// "012") fails, and 65535 is the highest value taken; a sign or a space fails too.
TEST(LogicContextPatterns, PortKindAcceptsZeroToSixtyFiveThousandFiveHundredThirtyFive) {
    for (const char* ok : {"", "0", "1", "8080", "9999", "10000", "59999", "64999", "65535"}) {
        EXPECT_TRUE(accepts(3, -1, -1, ok)) << ok;
    }
    for (const char* bad : {"00", "012", "65536", "70000", "-1", "123456", " 1"}) {
        EXPECT_FALSE(accepts(3, -1, -1, bad)) << bad;
    }
}

TEST(LogicContextPatterns, IpAddresses) {
    for (const char* ok : {"192.168.1.1", "10.0.0.010", "0.0.0.0", "255.255.255.255"}) {
        EXPECT_TRUE(LogicContext::createIpValidator(ok)) << ok;
        EXPECT_TRUE(LogicContext::isValidIpAddress(ok)) << ok;
    }
    for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4 ", "1.2.3.4.5", "", "a.b.c.d"}) {
        EXPECT_FALSE(LogicContext::createIpValidator(bad)) << bad;
    }
}

// Indexes 4 and 22 give the same "Unknown" word. Indexes 21, 31 and -1 give empty text rather than
// failing.
TEST(LogicContextWords, TableAndBounds) {
    EXPECT_EQ(LogicContext::translate(0), "ORLO");
    EXPECT_EQ(LogicContext::translate(4), "Unknown");
    EXPECT_EQ(LogicContext::translate(4), LogicContext::translate(22));
    EXPECT_EQ(LogicContext::translate(24), "Receive&Send");
    EXPECT_EQ(LogicContext::translate(30), "TCP Direct");
    EXPECT_EQ(LogicContext::translate(21), "");
    EXPECT_EQ(LogicContext::translate(31), "");
    EXPECT_EQ(LogicContext::translate(-1), "");
}

// Marks are read back in the Inactive and Disabled groups as well as Active. State 0 must give
// back exactly the Active Base brush captured before the first mark. The final nullptr call passes
// only if it returns without touching anything.
TEST(LogicContextWidgets, BrushMarksAndRestores) {
    QLineEdit edit;
    const QBrush normal = edit.palette().brush(QPalette::Active, QPalette::Base);
    LogicContext::setWidgetBrush(1, &edit);
    EXPECT_EQ(edit.palette().brush(QPalette::Inactive, QPalette::Base).color(), QColor(Qt::red));
    LogicContext::setWidgetBrush(2, &edit);
    EXPECT_EQ(edit.palette().brush(QPalette::Disabled, QPalette::Base).color(), QColor(Qt::green));
    LogicContext::setWidgetBrush(0, &edit);
    EXPECT_EQ(edit.palette().brush(QPalette::Active, QPalette::Base), normal);
    LogicContext::setWidgetBrush(1, nullptr);
}

// Pixels that turned clearly red between two pictures of the same editor.
int newlyRed(const QImage& before, const QImage& after) {
    // A pixel counts only if it changed and is now strongly red: red above 160, green and blue
    // below 110. A pixel already red in the plain picture is therefore never counted. Both loops
    // run over the overlap of the two sizes.
    int count = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
        for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
            const QColor c(after.pixel(x, y));
            if (before.pixel(x, y) != after.pixel(x, y) && c.red() > 160 && c.green() < 110 &&
                c.blue() < 110) {
                ++count;
            }
        }
    }
    return count;
}

// The mark is judged by what the editor paints, not by its palette: each kind of editor, in
// the styles the program meets, must show red inside itself, and state 0 must paint it as
// before.
TEST(LogicContextWidgets, AMarkIsSeenOnEveryKindOfEditorAndStateZeroUndoesIt) {
    // Saves the current style's name and restores it on scope exit. This also runs when an ASSERT
    // returns early, so later tests do not paint under Fusion or Windows.
    struct RestoreStyle {
        QString name = QApplication::style()->name();
        ~RestoreStyle() { QApplication::setStyle(QStyleFactory::create(name)); }
    } restore;
    const struct {
        const char* kind;
        std::function<QWidget*(QWidget*)> make;
    } editors[] = {
        {"line edit",
         [](QWidget* p) {
             // Each factory parents its editor to the page, so the editor is deleted with the page
             // at the end of its iteration.
             auto* e = new QLineEdit(p);
             e->setText(QStringLiteral("12.5"));
             return e;
         }},
        {"spin box",
         [](QWidget* p) {
             auto* e = new QSpinBox(p);
             e->setValue(5);
             return e;
         }},
        {"combo box",
         [](QWidget* p) {
             auto* e = new QComboBox(p);
             e->addItems({QStringLiteral("9600"), QStringLiteral("19200")});
             return e;
         }},
        {"editable combo box",
         [](QWidget* p) {
             auto* e = new QComboBox(p);
             e->setEditable(true);
             e->addItems({QStringLiteral("RTCM32"), QStringLiteral("CMRX")});
             return e;
         }},
        {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Auto"), p); }},
        {"checked check box",
         [](QWidget* p) {
             auto* e = new QCheckBox(QStringLiteral("Auto"), p);
             e->setChecked(true);
             return e;
         }},
    };
    // Enough to be seen: a check box's box is about 13 by 13 pixels.
    constexpr int kSeen = 40;
    for (const char* style : {"Fusion", "Windows"}) {
        // QStyleFactory::create gives nullptr for a style this platform lacks, and the ASSERT then
        // stops the test. QApplication::setStyle takes ownership of the style.
        QStyle* s = QStyleFactory::create(QString::fromLatin1(style));
        ASSERT_NE(s, nullptr) << style;
        QApplication::setStyle(s);
        for (const auto& e : editors) {
            QWidget page;
            page.resize(220, 60);
            QWidget* editor = e.make(&page);
            editor->setGeometry(10, 10, 160, 30);
            // The page is shown so that grab paints the editor in its real state. The plain
            // picture is taken before any mark.
            page.show();
            const QImage plain = editor->grab().toImage();
            LogicContext::setWidgetBrush(1, editor);
            const QImage marked = editor->grab().toImage();
            LogicContext::setWidgetBrush(0, editor);
            EXPECT_GE(newlyRed(plain, marked), kSeen) << style << ", " << e.kind;
            // After state 0 the picture must equal the plain one pixel for pixel, not just lose
            // its red.
            EXPECT_EQ(editor->grab().toImage(), plain) << style << ", " << e.kind << ": state 0";
        }
    }
}

TEST(LogicContextPaths, EveryPathIsAStoreFileUnderTheConfigsDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string configs = dir.path().toStdString() + "/configs";
    // The configs directory is pointed into the temporary directory. Every expected path is then
    // <temp>/configs/<name>.vnk, and it must also agree with ConfigPaths::filePath for the same
    // name.
    ConfigPaths::setDirectory(configs);
    const std::pair<std::string, const char*> paths[] = {
        {LogicContext::btBindingsPath(), "btbindings"},
        {LogicContext::antennaTypePath(), "antennatype"},
        {LogicContext::connectMethodsPath(), "connectmethods"},
        {LogicContext::connectionParamsPath(), "connectionparams"},
        {LogicContext::radioChannelsPath(), "radiochannels"},
        {LogicContext::radioConfigPath(), "radioconfig"},
        {LogicContext::netServerPath(), "netserver"},
        {LogicContext::configPath(), "config"},
        {LogicContext::satelBaudRatePath(), "satelbaudrate"},
        {LogicContext::validCheckPath(), "validcheck"},
        {LogicContext::connectBaudsPath(), "connectbauds"},
        {LogicContext::rtkSettingsPath(), "rtksettings"},
        {LogicContext::staticStationsPath(), "staticstations"},
        {LogicContext::authorityPath(), "authority"},
    };
    for (const auto& p : paths) {
        EXPECT_EQ(p.first, configs + "/" + p.second + ".vnk");
        EXPECT_EQ(p.first, ConfigPaths::filePath(p.second));
    }
    // applicationDir has no trailing slash, so callers join it with "/".
    EXPECT_FALSE(LogicContext::applicationDir().endsWith('/'));
}

// Degrees to radians. Results are divided by it again to compare in degrees.
constexpr double kRadPerDeg = 3.14159265358979323846 / 180.0;

// Each case also goes back through dmsToRadian and dmsToDegrees. 179.99999999 shows seconds that
// round up carrying into minutes and then into degrees, giving 180:0:0.
TEST(LogicContextAngles, RadianToDmsKeepsTheSignOfSmallAngles) {
    const struct {
        double degrees;
        int d, m;
        double s;
        bool negative;
    } cases[] = {
        {30.24, 30, 14, 24.0, false},
        {-30.5, -30, 30, 0.0, true},
        {-0.5, 0, 30, 0.0, true},
        {0.5, 0, 30, 0.0, false},
        {0.0, 0, 0, 0.0, false},
        {-1e-12, 0, 0, 0.0, false},  // rounds to zero: no sign left
        {179.99999999, 180, 0, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The outputs start at -99, and the flag starts opposite to its expected value. A call
        // that leaves any output untouched therefore fails.
        int d = -99, m = -99;
        double s = -99;
        bool negative = !c.negative;
        LogicContext::radianToDms(c.degrees * kRadPerDeg, d, m, s, negative);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(m, c.m);
        EXPECT_NEAR(s, c.s, 1e-9);
        // For -0.5° the degrees are 0, which has no sign, so only the flag carries it; the -30.5
        // case shows that d still carries its sign when it is not zero.
        EXPECT_EQ(negative, c.negative);
        const double back = LogicContext::dmsToRadian(d, m, s, negative);
        EXPECT_NEAR(back / kRadPerDeg, c.degrees, 1e-7);
        EXPECT_NEAR(LogicContext::dmsToDegrees(d, m, s, negative), c.degrees, 1e-7);
    }
}

TEST(LogicContextAngles, DmsBackToRadiansAndDegrees) {
    // The sign of d applies to the whole angle: 30×3600 + 15×60 + 10 = 108910 arc-seconds, times
    // 4.848e-6 radians per arc-second, negated. In degrees that is -(30 + 0.25 + 0.0027778) =
    // -30.25278.
    EXPECT_DOUBLE_EQ(LogicContext::dmsToRadian(-30, 15, 10.0),
                     -(30 * 3600 + 15 * 60 + 10) * 4.84813681109536e-6);
    EXPECT_NEAR(LogicContext::dmsToDegrees(-30, 15, 10.0), -30.25278, 1e-5);
    // With zero degrees the sign comes only from the last argument, which is positive when left
    // out.
    EXPECT_GT(LogicContext::dmsToRadian(0, 30, 0.0), 0.0);
    EXPECT_LT(LogicContext::dmsToRadian(0, 30, 0.0, true), 0.0);
}

TEST(LogicContextAngles, GridRoundTripStaysWithinTheRoundingAndBelowSixty) {
    // Covers 7201 angles, from -179.99964° to 179.99964° in steps just under three arc-minutes.
    // Minutes and seconds must stay in [0, 60), and the round trip must agree within 0.00005
    // arc-seconds.
    for (int i = -3600; i <= 3600; ++i) {
        const double degrees = i * 0.0499999;  // minute and second boundaries included
        int d = 0, m = 0;
        double s = 0;
        bool negative = false;
        LogicContext::radianToDms(degrees * kRadPerDeg, d, m, s, negative);
        ASSERT_GE(m, 0);
        ASSERT_LT(m, 60);
        ASSERT_GE(s, 0.0);
        ASSERT_LT(s, 60.0);
        const double back = LogicContext::dmsToRadian(d, m, s, negative) / kRadPerDeg;
        ASSERT_NEAR(back * 3600.0, degrees * 3600.0, 0.5e-4) << degrees;
    }
}

// The unit tells how to read the value. The cases show unit 0 as radians, 1 as degrees, and 2 as
// seconds: 3725.5 = 3600 + 2×60 + 5.5 gives 1:02:05.5. Units 3 and -1, NaN and ±1e300 give empty
// text. 59.9999999999 rounds at five decimals up to 60:00:00.
TEST(LogicContextAngles, FormatDms) {
    const struct {
        double value;
        int unit;
        const char* text;
    } cases[] = {
        {30.5, 1, "30:30:00.00000"},
        {1.0 + 1.0 / 60.0, 1, "1:01:00.00000"},
        {-30.5, 1, "-30:30:00.00000"},
        {-0.5, 1, "-0:30:00.00000"},
        {59.9999999999, 1, "60:00:00.00000"},
        {3725.5, 2, "1:02:05.50000"},
        {-3725.5, 2, "-1:02:05.50000"},
        {-0.5 * kRadPerDeg, 0, "-0:30:00.00000"},
        {30.24 * kRadPerDeg, 0, "30:14:24.00000"},
        {0.0, 1, "0:00:00.00000"},
        {1.0, 3, ""},
        {1.0, -1, ""},
        {std::nan(""), 1, ""},
        {1e300, 1, ""},
        {-1e300, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " unit " + std::to_string(c.unit));
        EXPECT_EQ(LogicContext::formatDms(c.value, c.unit).toStdString(), c.text);
    }
}

TEST(LogicContextLog, TextIsWrittenVerbatimNeverAsAFormat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using Brevan2011::BVCore::Logger;
    Brevan2011::BVCore::setLogDirectory(dir.path().toStdString());
    Logger::remove(1);
    // The text holds %s and %n. The file must contain them unchanged, followed by the " [1]" the
    // log appends.
    LogicContext::log(QStringLiteral("100% %s %n done"));
    Logger::remove(1);
    QFile f(dir.path() + "/log.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("100% %s %n done [1]")) << text.constData();
}

// Only a serial line has a baud rate: a Bluetooth attempt, like a TCP one, names none from its
// start to its end.
TEST(ConnectLogLines, OnlyASerialAttemptNamesBaudRates) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using Brevan2011::BVCore::Logger;
    Brevan2011::BVCore::setLogDirectory(dir.path().toStdString());
    const struct {
        int kind;
        bool bauds;
    } rows[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        // The log file is deleted for each kind, so the counts below see only this attempt's
        // lines.
        QFile::remove(dir.path() + "/log.txt");
        Logger::remove(1);
        Varnok::ConnectLog::Target target;
        target.kind = r.kind;
        target.comPort = 7;
        target.baud = 9600;
        target.deviceType = 1;
        Varnok::ConnectLog log;
        // Two attempts, one failed and one connected, write four lines: begin, failed, begin,
        // connected. Only kind 0 may show "b/s", and it shows it on all four.
        log.begin(target);
        log.failed();
        log.begin(target);
        log.connected(9600);
        Logger::remove(1);
        QFile f(dir.path() + "/log.txt");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_EQ(text.count("\n"), 4) << text.constData();
        EXPECT_EQ(text.count("b/s"), r.bauds ? 4 : 0) << text.constData();
        EXPECT_TRUE(text.contains(", device type Pocket GNSS")) << text.constData();
        if (r.kind == 1) {
            // The Bluetooth line names the port from comPort 7 as COM7.
            EXPECT_TRUE(text.contains(" Connecting: Bluetooth COM7 (")) << text.constData();
            EXPECT_TRUE(text.contains(" Connection failed: no answer from the receiver [1]\n"))
                << text.constData();
            EXPECT_TRUE(text.contains(" Connected [1]\n")) << text.constData();
        }
    }
}

TEST(LogicContextScreen, LandscapeFollowsThePrimaryScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Landscape means width strictly greater than height, so a square screen counts as not
    // landscape.
    EXPECT_EQ(LogicContext::isLandscape(),
              screen->geometry().width() > screen->geometry().height());
}

class LogicContextLifetime : public DeviceFixture {};

TEST_F(LogicContextLifetime, ShutdownCutsTheWorkingStatusAndDeletesBothSingletons) {
    // Connects first so that shutdown has a working-status connection to cut. existingInstance
    // only reports whether the manager exists.
    LogicContext::instance()->connectWorkingStatus();
    EXPECT_TRUE(Varnok::DeviceManager::existingInstance());
    // The hub was built on the observer singleton, so it is deleted before shutdown deletes that
    // singleton.
    delete hub;
    hub = nullptr;
    LogicContext::instance()->shutdown();
    EXPECT_EQ(Varnok::DeviceManager::existingInstance(), nullptr);
    EXPECT_EQ(Varnok::DeviceObserver::existingInstance(), nullptr);
    // Both singletons and the hub are created again, so the fixture's teardown finds them as it
    // expects.
    dm = Varnok::DeviceManager::instance();
    hub = new HubRecorder(Varnok::DeviceObserver::instance());
}

}  // namespace
}  // namespace varnok_test
