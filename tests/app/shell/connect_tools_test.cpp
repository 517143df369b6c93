// The connection page's "setting" button: the wireless or Bluetooth settings tool it starts as a
// child process, found in the environment or among the desktop's panels.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "connect_page_fixture.h"

namespace varnok_test {
namespace {

using Varnok::Connect;

// PATH points at an empty temporary directory, so no tool can be found on the path. That leaves
// VARNOK_WIRELESS_MANAGER as the only way the button can start a program.
TEST_F(ConnectPage, WirelessManagerFromTheEnvironment) {
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    qunsetenv("VARNOK_WIRELESS_MANAGER");
    choose(ui->cbDeviceType, 1);
    choose(ui->comboBox_connect, 2);
    ui->toolButton->click();
    EXPECT_EQ(texts(), std::vector<std::string>{"No wireless manager is configured."});

    // The variable holds a whole command line. Sleeping 30 seconds keeps the child running, so the
    // second click still finds it alive.
    qputenv("VARNOK_WIRELESS_MANAGER", "/bin/sleep 30");
    // Clearing the recorded prompts lets the last check show that a successful launch raises no
    // message.
    h.prompts.shown.clear();
    ui->toolButton->click();
    // The page owns its QProcess as a child, so this one pointer is reused across both clicks; the
    // second click restarts that same object.
    auto* process = page->findChild<QProcess*>();
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->waitForStarted(5000));
    const qint64 first = process->processId();
    ui->toolButton->click();  // the running one is ended, a new one started
    EXPECT_TRUE(process->waitForStarted(5000));
    // A new process id shows that the second click started a new child rather than keeping the old
    // one.
    EXPECT_NE(process->processId(), first);
    EXPECT_TRUE(h.prompts.shown.empty());
    qunsetenv("VARNOK_WIRELESS_MANAGER");
    qputenv("PATH", oldPath);
}

// Fake tools are written into the temporary PATH, and XDG_CURRENT_DESKTOP is set, to steer which
// Bluetooth program is picked. The wireless variable is set only to show that this button ignores
// it.
TEST_F(ConnectPage, SystemBluetoothOpensTheBluetoothSettings) {
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    QTemporaryDir bin;
    qputenv("PATH", bin.path().toUtf8());
    qunsetenv("VARNOK_BLUETOOTH_MANAGER");
    qputenv("VARNOK_WIRELESS_MANAGER", "/bin/sleep 30");  // WIFI's, not this button's
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    choose(ui->comboBox_connect, 101);
    ui->toolButton->click();
    // Bluetooth named, and what to install.
    EXPECT_EQ(texts(), std::vector<std::string>{
                           "No Bluetooth settings program was found: install blueman (or your "
                           "desktop's Bluetooth settings), or name one in "
                           "VARNOK_BLUETOOTH_MANAGER."});

    // Writes a shell script that exits 0 and makes it executable so a PATH lookup finds it, then
    // returns the full path the command is expected to name.
    const auto tool = [&bin](const char* name) {
        QFile f(bin.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ExeOther | QFileDevice::ReadOther);
        return bin.filePath(QString::fromLatin1(name));
    };
    struct Case {
        const char* desktop;
        QStringList expected;
    };
    const QString blueman = tool("blueman-manager");
    // Under GNOME, but with only blueman-manager on the path, the command falls back to blueman.
    EXPECT_EQ(Connect::bluetoothManagerCommand(), QStringList{blueman});
    const QString gnome = tool("gnome-control-center");
    const QString kde = tool("systemsettings");
    // Once the desktop tools exist, each desktop name picks its own tool with its panel argument;
    // XFCE still gets blueman.
    const Case cases[] = {
        {"GNOME", {gnome, "bluetooth"}},
        {"KDE", {kde, "kcm_bluetooth"}},
        {"XFCE", {blueman}},
    };
    for (const Case& c : cases) {
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(Connect::bluetoothManagerCommand(), c.expected) << c.desktop;
    }
    qputenv("VARNOK_BLUETOOTH_MANAGER", "/bin/sleep 30");
    // The environment variable overrides every desktop choice and is split into program and
    // arguments.
    EXPECT_EQ(Connect::bluetoothManagerCommand(), (QStringList{"/bin/sleep", "30"}));
    h.prompts.shown.clear();
    ui->toolButton->click();
    auto* process = page->findChild<QProcess*>();
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->waitForStarted(5000));
    // QProcess keeps the program apart from its arguments, so only "30" appears here.
    EXPECT_EQ(process->arguments(), QStringList{"30"});
    EXPECT_TRUE(h.prompts.shown.empty());
    process->kill();
    process->waitForFinished(5000);

    qunsetenv("VARNOK_BLUETOOTH_MANAGER");
    qunsetenv("VARNOK_WIRELESS_MANAGER");
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    qputenv("PATH", oldPath);
}

}  // namespace
}  // namespace varnok_test
