// The program's command line: its own options, the toolkit's, and a mistake said before any
// display is needed.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using Varnok::CommandLine;

// The toolkit's documented options (QGuiApplication, QApplication, X11), each with a value it
// may take; the program must leave each to the toolkit.
struct ToolkitOption {
    const char* name;
    const char* value;  // nullptr: takes none; "=": written name=value
};
const ToolkitOption kToolkitOptions[] = {
    {"platform", "offscreen"},
    {"platformpluginpath", "/nonexistent/varnok-plugins"},
    {"platformtheme", "varnok-none"},
    {"plugin", "varnok-none"},
    {"qwindowgeometry", "300x400+10+10"},
    {"qwindowicon", "/nonexistent/varnok.png"},
    {"qwindowtitle", "Varnok under test"},
    {"reverse", nullptr},
    {"session", "varnok-test-session"},
    {"display", ":97"},
    {"geometry", "300x400"},
    {"style", "Fusion"},
    {"style=Fusion", "="},
    {"stylesheet", "STYLESHEET"},
    {"stylesheet=STYLESHEET", "="},
    {"widgetcount", nullptr},
    {"qmljsdebugger=port:0", "="},
    {"qmljsdebugger", "port:0"},
};

// The option in one of its forms ("-" or "--"), with its value.
QStringList written(const ToolkitOption& o, const QString& dashes, const QString& stylesheet) {
    QString name = dashes + QString::fromLatin1(o.name);
    name.replace(QStringLiteral("STYLESHEET"), stylesheet);
    if (o.value == nullptr || QLatin1String(o.value) == QLatin1String("=")) {
        return {name};
    }
    return {name, QString::fromLatin1(o.value).replace(QStringLiteral("STYLESHEET"), stylesheet)};
}

TEST(CommandLine, LeavesTheToolkitsOptionsAndTheirValuesAndNamesTheFirstUnknownOne) {
    for (const ToolkitOption& o : kToolkitOptions) {
        for (const QString& dashes : {QStringLiteral("-"), QStringLiteral("--")}) {
            const QStringList option = written(o, dashes, QStringLiteral("a.qss"));
            SCOPED_TRACE(option.join(' ').toStdString());
            EXPECT_EQ(CommandLine::unknownOption(QStringList{"Varnok"} + option), QString());
            EXPECT_EQ(CommandLine::unknownOption(QStringList{"Varnok"} + option +
                                                 QStringList{"--channel0-editor", "--bogus"}),
                      QStringLiteral("--bogus"));
        }
    }
    const struct {
        QStringList arguments;
        const char* unknown;
    } rows[] = {
        // A value is the option's own, even one that starts with a dash.
        {{"-qwindowtitle", "--bogus"}, ""},
        {{"--platform", "-x", "--style", "-y"}, ""},
        {{"word", "-", "--channel0-editor"}, ""},
        {{"-reverse", "--bogus"}, "--bogus"},
        {{"--widgetcount", "-b"}, "-b"},
        {{"-platformx", "offscreen"}, "-platformx"},
        {{"-channel0-editor"}, "-channel0-editor"},
        {{"---platform", "offscreen"}, "---platform"},
        {{"--"}, "--"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        EXPECT_EQ(CommandLine::unknownOption(QStringList{"Varnok"} + r.arguments),
                  QString::fromLatin1(r.unknown));
    }
}

class CommandLineProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        program = QFileInfo(QStringLiteral(VARNOK_PROGRAM)).canonicalFilePath();
        ASSERT_FALSE(program.isEmpty());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("HOME", runtime.path());
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_STATE_HOME");
        env.remove("VARNOK_STARTUP_PROBE");
    }
    // Runs the program to its end: its exit code, output and error output.
    struct Run {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList& arguments, const QProcessEnvironment& with) {
        QProcess p;
        p.setProcessEnvironment(with);
        p.start(program, arguments);
        Run r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(10000);
            ADD_FAILURE() << "the program did not end by itself";
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        r.code = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    QTemporaryDir runtime;
    QString program;
    QProcessEnvironment env;
};

// On a terminal without a display the mistake is said in one line and the program ends with 2,
// before the toolkit looks for a display.
TEST_F(CommandLineProcess, AnUnknownOptionIsNamedWithStatus2WithoutADisplay) {
    QProcessEnvironment bare = env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        bare.remove(QString::fromLatin1(name));
    }
    const struct {
        QStringList arguments;
        const char* unknown;
    } rows[] = {
        {{"--bogus"}, "--bogus"},
        {{"-platform", "offscreen", "--channel0-editor", "-bogus"}, "-bogus"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.arguments.join(' ').toStdString());
        const Run got = run(r.arguments, bare);
        EXPECT_EQ(got.code, 2) << got.err.toStdString();
        EXPECT_EQ(got.err.toStdString(), std::string("Varnok: unknown option '") + r.unknown +
                                             "'; 'Varnok --help' lists the options.\n");
        EXPECT_EQ(got.out.toStdString(), "");
    }
}

// The program starts with each of the toolkit's options, in both forms: the menu is painted.
TEST_F(CommandLineProcess, StartsWithEachOfTheToolkitsOptions) {
    const QString stylesheet = runtime.filePath(QStringLiteral("plain.qss"));
    QFile sheet(stylesheet);
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.close();
    QProcessEnvironment offscreen = env;
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    offscreen.insert("VARNOK_STARTUP_PROBE", "1");
    for (const ToolkitOption& o : kToolkitOptions) {
        for (const QString& dashes : {QStringLiteral("-"), QStringLiteral("--")}) {
            const QStringList option = written(o, dashes, stylesheet);
            SCOPED_TRACE(option.join(' ').toStdString());
            const Run got = run(option, offscreen);
            EXPECT_EQ(got.code, 0) << got.err.toStdString();
            EXPECT_TRUE(got.out.contains("\nmenu Connection|")) << got.out.toStdString();
            EXPECT_FALSE(got.err.contains("unknown option")) << got.err.toStdString();
        }
    }
}

}  // namespace
