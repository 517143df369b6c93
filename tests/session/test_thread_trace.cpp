// The thread traces: records as written, a bounded file, and a file that follows its folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BVComm/PortPaths.h"
#include "BVDevice/ThreadTrace.h"
#include "SessionTestHooks.h"
#include "TempDir.h"

using Brevan2011::BVDevice::ThreadTrace;
using varnok_test::readFile;
using varnok_test::TempDir;

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The texts of "<tick>,<text>\r\n" records; anything else fails the test.
std::vector<std::string> texts(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t comma = bytes.find(',', pos);
        const std::size_t end = bytes.find("\r\n", pos);
        if (comma == std::string::npos || end == std::string::npos || comma > end ||
            bytes.find_first_not_of("0123456789", pos) != comma) {
            ADD_FAILURE() << "not a whole record at " << pos << " of:\n" << bytes;
            break;
        }
        out.push_back(bytes.substr(comma + 1, end - comma - 1));
        pos = end + 2;
    }
    return out;
}

// Points the traces at a folder of their own and restores the folder and the size after.
class ThreadTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = Brevan2011::BVComm::LogDirectory();
        Brevan2011::BVComm::SetLogDirectory(dir_.path());
    }
    void TearDown() override {
        Brevan2011::BVDevice::SetTraceRotationBytes(0);
        Brevan2011::BVComm::SetLogDirectory(before_);
    }
    std::string file(int channel) const { return dir_.file(ThreadTrace::fileName(channel)); }

    TempDir dir_;
    std::string before_;
};

TEST_F(ThreadTraceTest, AFilePastItsSizeMovesAsideWholeAndOnlyOneOlderFileIsKept) {
    constexpr long kLimit = 200;
    Brevan2011::BVDevice::SetTraceRotationBytes(kLimit);
    const std::string current = file(ThreadTrace::kWrite);
    const std::string older = current + ".1";
    // An existing file is appended to.
    varnok_test::writeFile(current, "7,earlier\r\n");

    std::vector<std::string> written{"earlier"};
    int rotations = 0;
    for (int i = 0; i < 40; ++i) {
        const long sizeBefore = static_cast<long>(readFile(current).size());
        written.push_back("write thread Evnt1 " + std::to_string(i));
        ThreadTrace::record((written.back() + "\r\n").c_str(), ThreadTrace::kWrite);
        const long sizeAfter = static_cast<long>(readFile(current).size());
        ASSERT_LE(sizeAfter, kLimit) << "record " << i << " took the file past its size";
        if (sizeAfter < sizeBefore) {
            ++rotations;
            // The file moved aside whole: its last record is the one written just before.
            const std::vector<std::string> moved = texts(readFile(older));
            ASSERT_FALSE(moved.empty());
            EXPECT_EQ(moved.back(), written[written.size() - 2]);
            EXPECT_EQ(texts(readFile(current)), std::vector<std::string>{written.back()});
        }
    }
    EXPECT_GE(rotations, 3) << "40 records of about 30 bytes in files of 200 bytes";
    EXPECT_FALSE(exists(current + ".2"));
    // The two files together end with the latest records, in order, none lost between them.
    std::vector<std::string> kept = texts(readFile(older));
    for (const std::string& t : texts(readFile(current))) {
        kept.push_back(t);
    }
    ASSERT_LE(kept.size(), written.size());
    EXPECT_EQ(kept, std::vector<std::string>(written.end() - static_cast<long>(kept.size()),
                                             written.end()));
    // The other channels have files of their own, untouched.
    EXPECT_FALSE(exists(file(ThreadTrace::kRead)));
}

TEST_F(ThreadTraceTest, RecordsFollowTheFileWhenItIsRemovedOrTheFolderChanges) {
    ThreadTrace::record("Start Threads \r\n", ThreadTrace::kMain);
    ASSERT_EQ(texts(readFile(file(ThreadTrace::kMain))),
              std::vector<std::string>{"Start Threads "});

    // Removed while the program runs (a user clearing the folder): begun again.
    ASSERT_EQ(std::remove(file(ThreadTrace::kMain).c_str()), 0);
    ThreadTrace::record("Close Port Begin \r\n", ThreadTrace::kMain);
    EXPECT_EQ(texts(readFile(file(ThreadTrace::kMain))),
              std::vector<std::string>{"Close Port Begin "});

    // Another log folder: the next record goes there, the old file keeps what it had.
    TempDir other;
    Brevan2011::BVComm::SetLogDirectory(other.path());
    ThreadTrace::record("Close Port End\r\n", ThreadTrace::kMain);
    EXPECT_EQ(texts(readFile(other.file(ThreadTrace::fileName(ThreadTrace::kMain)))),
              std::vector<std::string>{"Close Port End"});
    EXPECT_EQ(texts(readFile(file(ThreadTrace::kMain))),
              std::vector<std::string>{"Close Port Begin "});
}

}  // namespace
