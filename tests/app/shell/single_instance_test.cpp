// One copy per program path: the built program started as a process.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <string>

#include "single_instance.h"
#include "varnok_version.h"

namespace {

using Varnok::SingleInstance;

TEST(InstanceName, FollowsThePathWithoutCase) {
    const QString a = SingleInstance::instanceName("/opt/Varnok/Varnok");
    EXPECT_EQ(a, SingleInstance::instanceName("/OPT/varnok/VARNOK"));
    EXPECT_NE(a, SingleInstance::instanceName("/opt/varnok2/varnok"));
    EXPECT_TRUE(a.startsWith("varnok-"));
    EXPECT_EQ(a.size(), 7 + 40);
}

class ProgramProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        program = QFileInfo(QStringLiteral(VARNOK_PROGRAM)).canonicalFilePath();
        ASSERT_FALSE(program.isEmpty());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        if (!env.contains("QT_QPA_PLATFORM")) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        env.remove("VARNOK_STARTUP_PROBE");
        socket = runtime.path() + "/" + SingleInstance::instanceName(program) + ".sock";
    }
    void TearDown() override {
        for (QProcess* p : {&first, &next}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    void start(QProcess& p, const QStringList& arguments = {}) {
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // The copy answers once its socket is there.
    bool waitForSocket(const QProcess& owner) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (QFileInfo::exists(socket) && owner.state() == QProcess::Running) {
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }

    QTemporaryDir runtime;
    QString program;
    QString socket;
    QProcessEnvironment env;
    QProcess first;
    QProcess next;

    // What the first copy has written to its error output once the text is there (bounded).
    QByteArray waitForLog(QProcess& owner, const char* text) {
        QElapsedTimer clock;
        clock.start();
        while (!log.contains(text) && clock.elapsed() < 30000) {
            owner.waitForReadyRead(100);
            log += owner.readAllStandardError();
        }
        return log;
    }
    QByteArray log;
};

// The frame (full screen on a small screen) and the channel 0 editor both answer a second
// start; the frame stays full screen.
TEST_F(ProgramProcess, ASecondStartRaisesTheFirstAndEnds) {
    const struct {
        const char* what;
        QStringList arguments;
        const char* front;
    } rows[] = {
        {"the frame", {}, "Varnok: brought to the front, full screen\n"},
        {"the channel 0 editor", {"--channel0-editor"}, "Varnok: brought to the front"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        log.clear();
        start(first, r.arguments);
        ASSERT_TRUE(waitForSocket(first));
        QProcess second;
        start(second);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(waitForLog(first, r.front).contains("raise requested")) << log.toStdString();
        EXPECT_TRUE(log.contains(r.front)) << log.toStdString();
        EXPECT_EQ(first.state(), QProcess::Running);
        first.kill();
        ASSERT_TRUE(first.waitForFinished(10000));
        QFile::remove(socket);
    }
}

// --help and --version print and end before any display or running copy is asked: no display is
// given, and the copy that runs is not raised.
TEST_F(ProgramProcess, HelpAndVersionAnswerWithoutADisplayOrTheRunningCopy) {
    start(first);
    ASSERT_TRUE(waitForSocket(first));
    QProcessEnvironment bare = env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        bare.remove(QString::fromLatin1(name));
    }
    const struct {
        QStringList arguments;
        const char* output;  // the whole output, or its start
        bool whole;
    } rows[] = {
        {{"--version"}, "Varnok " VARNOK_VERSION "\n", true},
        {{"-v"}, "Varnok " VARNOK_VERSION "\n", true},
        {{"-platform", "offscreen", "-reverse", "--version"}, "Varnok " VARNOK_VERSION "\n", true},
        {{"--help"}, "Usage: Varnok [options]\n", false},
        {{"-h"}, "Usage: Varnok [options]\n", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(bare);
        p.start(program, r.arguments);
        ASSERT_TRUE(p.waitForFinished(30000)) << "the program ends by itself";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray out = p.readAllStandardOutput();
        if (r.whole) {
            EXPECT_EQ(out.toStdString(), r.output);
        } else {
            EXPECT_TRUE(out.startsWith(r.output)) << out.toStdString();
            EXPECT_TRUE(out.contains("--channel0-editor")) << out.toStdString();
        }
    }
    // A plain second start raises the first copy: the only raise it was asked for.
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    waitForLog(first, "brought to the front");
    EXPECT_EQ(log.count("raise requested"), 1) << log.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

// An option neither the program nor the toolkit takes ends the start with one line naming it and
// exit status 2, before the running copy is asked; the toolkit's own options still start the
// program (the probe presses Exit on the menu once it is painted).
TEST_F(ProgramProcess, AnUnknownOptionIsRefusedAndTheToolkitsOptionsStart) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment quiet = env;
    quiet.insert("XDG_CONFIG_HOME", home.path() + "/config");
    quiet.insert("XDG_STATE_HOME", home.path() + "/state");
    start(first);
    ASSERT_TRUE(waitForSocket(first));
    const struct {
        QStringList arguments;
        const char* refused;  // the option named, or null when the program starts
    } refusals[] = {
        {{"--bogus"}, "--bogus"},
        {{"-platform", "offscreen", "-x"}, "-x"},
        {{"--channel0-editor", "--channel0"}, "--channel0"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(quiet);
        p.start(program, r.arguments);
        ASSERT_TRUE(p.waitForFinished(30000)) << "the program ends by itself";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(err.toStdString(), std::string("Varnok: unknown option '") + r.refused +
                                         "'; 'Varnok --help' lists the options.\n");
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    log += first.readAllStandardError();
    QFile::remove(socket);
    EXPECT_FALSE(log.contains("raise requested")) << log.toStdString();

    // No platform from the environment: -platform alone must choose it.
    quiet.remove("QT_QPA_PLATFORM");
    quiet.insert("VARNOK_STARTUP_PROBE", "exit");
    const QStringList starts[] = {
        {"-platform", "offscreen"},
        {"-platform", "offscreen", "-style", "Fusion"},
        {"-reverse", "-platform", "offscreen", "-style=Fusion"},
    };
    for (const QStringList& arguments : starts) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(quiet);
        p.start(program, arguments);
        ASSERT_TRUE(p.waitForFinished(60000)) << "the probe ends the program";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_TRUE(out.contains("menu Connection|Exit")) << out.toStdString();
    }
}

TEST_F(ProgramProcess, AKilledCopysLockIsTakenOver) {
    start(first);
    ASSERT_TRUE(waitForSocket(first));
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    QFile::remove(socket);
    start(next);
    ASSERT_TRUE(waitForSocket(next)) << "the next start runs";
    EXPECT_EQ(next.state(), QProcess::Running);
}

}  // namespace
