/*
 * Tests Logger: the local timestamp with its offset under several TZ rules, which levels pass the
 * threshold, how long and wide messages are written, id registration, a failed open and paths
 * under the log directory. The LoggerFile fixture fixes the zone to UTC and registers a logger
 * under id 42 with threshold 2. Its TearDown removes that logger and clears any fixed clock, so
 * later tests do not inherit them. ZoneGuard puts TZ, or its absence, back when it goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "BVComm/Exception.h"
#include "BVComm/Logger.h"
#include "TempDir.h"

using Brevan2011::BVCore::Exception;
using Brevan2011::BVCore::Logger;
using varnok_test::readFile;
using varnok_test::TempDir;

namespace {

// timegm reads the fields as UTC whatever TZ says, so the instants in the tables do not move when
// a test changes zone.
std::time_t utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return ::timegm(&t);
}

// Sets TZ for a test and puts the process's zone back as it was afterwards.
class ZoneGuard {
public:
    // Whether TZ existed is kept apart from its value, so an unset TZ is put back as unset.
    ZoneGuard() {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (hadZone_) {
            old_ = old;
        }
    }
    ~ZoneGuard() {
        if (hadZone_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    void set(const char* zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }

private:
    bool hadZone_ = false;
    std::string old_;
};

// A logger registered under a spare id for one test, stamping in UTC.
class LoggerFile : public ::testing::Test {
protected:
    static constexpr int kId = 42;
    void SetUp() override {
        zone_.set("UTC0");
        path_ = dir_.file("test.log");
        // create returns 1 for a new id. With threshold 2, levels below 2 are dropped, as
        // ThresholdDecidesWhatIsWritten checks.
        ASSERT_EQ(Logger::create(kId, path_, 2), 1);
        logger_ = Logger::find(kId);
        ASSERT_TRUE(logger_);
    }
    void TearDown() override {
        Logger::remove(kId);
        Logger::setClock({});
    }
    ZoneGuard zone_;
    TempDir dir_;
    std::string path_;
    std::shared_ptr<Logger> logger_;
};

}  // namespace

// Worked cases: 13:04:35 UTC in winter Mountain time is 13 - 7 = 06:04:35 at -0700. Likewise,
// 02:00 UTC on 1 March 2016 minus 3:30 is 22:30 on 29 February, a leap day.
TEST(LoggerTimeStamp, LocalTimeWithItsOffsetUnderEachZone) {
    // POSIX zone rules, so the cases need no zone database on the machine.
    struct Case {
        const char* zone;
        std::time_t at;
        const char* stamp;
    } cases[] = {
        {"UTC0", utc(2026, 12, 13, 13, 4, 35), "2026-12-13 13:04:35 +0000"},
        {"UTC0", utc(2016, 12, 31, 23, 59, 59), "2016-12-31 23:59:59 +0000"},
        // Mountain time: standard -0700 in winter, daylight -0600 in summer, the date carried
        // back across midnight and the year's end.
        {"MST7MDT,M3.2.0,M11.1.0", utc(2026, 12, 13, 13, 4, 35), "2026-12-13 06:04:35 -0700"},
        {"MST7MDT,M3.2.0,M11.1.0", utc(2026, 7, 1, 3, 0, 0), "2026-06-30 21:00:00 -0600"},
        {"MST7MDT,M3.2.0,M11.1.0", utc(2017, 1, 1, 6, 59, 59), "2016-12-31 23:59:59 -0700"},
        // East of UTC with half hours, the date carried forward.
        {"IST-5:30", utc(2016, 2, 28, 18, 30, 0), "2016-02-29 00:00:00 +0530"},
        {"NST3:30", utc(2016, 3, 1, 2, 0, 0), "2016-02-29 22:30:00 -0330"},
    };
    ZoneGuard zone;
    for (const Case& c : cases) {
        zone.set(c.zone);
        EXPECT_EQ(Logger::timeStamp(c.at), c.stamp) << c.zone;
    }
}

TEST_F(LoggerFile, ThresholdDecidesWhatIsWritten) {
    Logger::setClock([] { return utc(2016, 3, 1, 17, 5, 9); });
    struct Case {
        int level;
        bool written;
    } cases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
    std::string expected;
    for (const Case& c : cases) {
        Logger::log(logger_, c.level, "message %d", c.level);
        if (c.written) {
            // A written line is the stamp, the text, the level in brackets and a newline. The file
            // is read after each call, so a level wrongly kept or dropped fails at that level.
            expected += "2016-03-01 17:05:09 +0000 message " + std::to_string(c.level) + " [" +
                        std::to_string(c.level) + "]\n";
        }
        EXPECT_EQ(readFile(path_), expected) << "level " << c.level;
    }
    logger_->setLevel(0);
    Logger::log(logger_, 0, "now %s", "seen");
    EXPECT_NE(readFile(path_).find("now seen [0]\n"), std::string::npos);
}

TEST_F(LoggerFile, LongMessageIsCutToTheBuffer) {
    const std::string longText(1500, 'x');
    Logger::log(logger_, 3, "%s", longText.c_str());
    const std::string line = readFile(path_);
    // 1500 characters go in and a run of exactly 1023 comes out, followed by the level, with no
    // run of 1024 anywhere.
    const std::string expectedText(1023, 'x');
    EXPECT_NE(line.find(" " + expectedText + " [3]\n"), std::string::npos);
    EXPECT_EQ(line.find(std::string(1024, 'x')), std::string::npos);
}

TEST_F(LoggerFile, WideTextBecomesUtf8) {
    // The three non-ASCII characters take two, three and four bytes in UTF-8, so each encoded
    // length is checked once.
    Logger::logW(logger_, 2, L"%ls=%d", L"h\u00e9\u20ac\U0001F600", 5);
    EXPECT_NE(readFile(path_).find(" h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80=5 [2]\n"),
              std::string::npos);
    const std::wstring longWide(1500, L'w');
    Logger::logW(logger_, 2, L"%ls", longWide.c_str());
    // glibc reports truncation with -1: the text still ends inside the buffer.
    const std::string text = readFile(path_);
    EXPECT_EQ(text.find(std::string(1024, 'w')), std::string::npos);
}

TEST_F(LoggerFile, CreateWithATakenIdKeepsTheFirst) {
    TempDir other;
    // A taken id returns 0 and leaves the first logger registered. The separator being the file's
    // whole content shows that nothing from the failed create went into it.
    EXPECT_EQ(Logger::create(kId, other.file("second.log"), 0), 0);
    EXPECT_EQ(Logger::find(kId), logger_);
    logger_->writeSeparator();
    EXPECT_EQ(readFile(path_), "\n--------------------\n");
    EXPECT_EQ(logger_->fileName(), path_);
}

TEST(Logger, UnopenableFileThrowsByValue) {
    EXPECT_THROW(Logger::create(43, "/nonexistent-dir/x/y.log", 0), Exception);
    EXPECT_EQ(Logger::find(43), nullptr);
    try {
        Logger::create(43, "/nonexistent-dir/x/y.log", 0);
    } catch (const Exception& e) {
        EXPECT_EQ(e.text(0), "fail to open log file");
    }
    Logger::log(nullptr, 9, "no logger: nothing happens");
}

TEST(Logger, BaseNamesGoToTheLogDirectory) {
    TempDir dir;
    const std::string before = Brevan2011::BVCore::logDirectory();
    Brevan2011::BVCore::setLogDirectory(dir.path());
    // A bare name is joined to the directory with a slash, and an absolute path is returned as it
    // is.
    EXPECT_EQ(Brevan2011::BVCore::logPath("socket.log"), dir.path() + "/socket.log");
    EXPECT_EQ(Brevan2011::BVCore::logPath("/abs/x.log"), "/abs/x.log");
    Brevan2011::BVCore::setLogDirectory(before);
}

TEST(LoggerDeathTest, UnwritableLogDirectoryLeavesNoDefaultLogger) {
    // The threadsafe style re-executes the test binary for the child. Exit code 0 there means no
    // default logger could be made and socketOrDefault had nothing to return either.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process: the default logger is made on its first lookup there.
    EXPECT_EXIT(
        {
            Brevan2011::BVCore::setLogDirectory("/proc/no-such-dir");
            auto logger = Logger::defaultLogger();
            Logger::log(logger, 5, "lost");
            std::exit(logger == nullptr && Logger::socketOrDefault() == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
