// A settings folder the program cannot use: said once, and the connection page still offers
// its lists.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "BVComm/Logger.h"
#include "config_paths.h"
#include "connect.h"
#include "connect_bauds_config.h"
#include "shell_harness.h"
#include "ui_connect.h"

namespace varnok_test {
namespace {

QStringList itemsOf(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

// A regular file where the folder or its parent should be stops root as well as a user, as a
// folder owned by root stops the user: the folder can be neither made, read nor written.
TEST(SettingsFolder, AnUnusableFolderIsSaidOnceAndTheConnectionListsStay) {
    using Brevan2011::BVCore::Logger;
    struct Case {
        const char* what;
        const char* file;    // made as a regular file (null: the folder is made read only)
        const char* folder;  // the settings folder
        const char* error;
    } cases[] = {
        {"a file in place of the folder", "configs", "configs", "Not a directory"},
        {"a file in place of its parent", "varnok", "varnok/configs", "Not a directory"},
        {"a folder the user may only read", nullptr, "configs", "Permission denied"},
    };
    const std::string oldLogs = Brevan2011::BVCore::logDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        QTemporaryDir logs;
        ASSERT_TRUE(tmp.isValid() && logs.isValid());
        Brevan2011::BVCore::setLogDirectory(logs.path().toStdString());
        Logger::remove(1);
        const QString folder = tmp.filePath(QString::fromLatin1(c.folder));
        if (c.file != nullptr) {
            QFile blocker(tmp.filePath(QString::fromLatin1(c.file)));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
        } else {
            if (::geteuid() == 0) {
                continue;  // root writes there all the same
            }
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        }

        ShellHarness h;  // its application has watched the settings folder from its start
        ConfigPaths::setDirectory(folder.toStdString());
        Varnok::FatherWidget* frame = h.makeFrame();
        frame->onCommand(QStringLiteral("Connection"));
        auto* page = qobject_cast<Varnok::Connect*>(frame->page(QStringLiteral("Connection")));
        ASSERT_NE(page, nullptr);
        Ui::Connect* ui = page->form();
        EXPECT_EQ(itemsOf(ui->cbDeviceType),
                  (QStringList{"Pocket GNSS", "P47 Series", "Survey RTK"}));
        EXPECT_FALSE(itemsOf(ui->comboBox_connect).isEmpty());
        EXPECT_EQ(itemsOf(ui->comboBox_baud).size(), 5);
        // Later uses of the settings say nothing more.
        EXPECT_EQ(ConnectBaudsConfig().bauds().size(), 5);
        ASSERT_TRUE(ShellHarness::waitFor([&h] { return !h.prompts.shown.empty(); }))
            << "the box about the settings folder";
        ShellHarness::deliver();
        ASSERT_EQ(h.prompts.shown.size(), 1u);
        const QString text = h.prompts.shown[0].text;
        EXPECT_TRUE(text.contains(folder)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.error))) << text.toStdString();

        Logger::remove(1);
        QFile log(logs.filePath(QStringLiteral("log.txt")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "a line was written";
        int lines = 0;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.contains("Settings folder")) {
                ++lines;
                EXPECT_TRUE(line.contains(folder.toUtf8())) << line.toStdString();
                EXPECT_TRUE(line.contains(c.error)) << line.toStdString();
            }
        }
        EXPECT_EQ(lines, 1);
    }
    Logger::remove(1);
    Brevan2011::BVCore::setLogDirectory(oldLogs);
}

}  // namespace
}  // namespace varnok_test
