// bench_idle_connected [seconds]: the program's own stack (device manager, session, pages
// registered, the frame shown) connected to varnok-simreceiver (old protocol, position output
// every 200 ms once the keep-alive asks for it), over its pseudo-terminal as COM1 and over
// loopback TCP. Prints for each link: the connect time (the connect call to the connected
// state), then, idle on the menu, the CPU share of one core, the keep-alives per second with
// the write thread's busy share they cause (each holds it for its 100 ms pause), and the bytes
// the receiver streamed.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "BVComm/PortPaths.h"
#include "SimReceiver/SimProcess.h"
#include "application.h"
#include "config_paths.h"
#include "device_manager.h"
#include "father_widget.h"
#include "logic_context.h"
#include "prompts.h"
#include "register_pages.h"

namespace {

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU ticks of each thread of the process, by thread id.
std::map<int, long> threadTicks() {
    std::map<int, long> ticks;
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) {
        return ticks;
    }
    while (dirent* e = ::readdir(dir)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0) {
            continue;
        }
        std::ifstream stat("/proc/self/task/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        long utime = 0;
        long stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) {
                utime = std::atol(field.c_str());
            } else if (i == 15) {
                stime = std::atol(field.c_str());
            }
        }
        ticks[tid] = utime + stime;
    }
    ::closedir(dir);
    return ticks;
}

std::size_t renewals(const varnok_sim::SimProcess& sim) {
    const std::vector<std::string> names = sim.requestNames();
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), "Send_200Data"));
}

class QuietPrompts : public Varnok::Prompts {
public:
    QMessageBox::StandardButton message(QWidget*, Kind, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons) override {
        std::printf("message: %s: %s\n", qPrintable(title), qPrintable(text));
        return QMessageBox::Ok;
    }
};

// Runs the event loop for ms, as the program idles on its menu.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run(bool tcp, int seconds) {
    const char* name = tcp ? "tcp" : "pty";
    varnok_sim::SimProcess sim;
    std::string error;
    if (!sim.start({"protocol=old", "position_ms=200"}, &error)) {
        std::fprintf(stderr, "simulated receiver: %s\n", error.c_str());
        return false;
    }
    Brevan2011::BVComm::SetComPortPath(1, sim.ptyPath());
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    dm->setManufacturer(2);
    dm->setDeviceType(0);
    Varnok::SocketTarget target{};
    target.address[0] = 127;
    target.address[3] = 1;
    target.port = sim.tcpPort();
    QElapsedTimer clock;
    clock.start();
    const bool called =
        tcp ? dm->connectDevice(2, 0, 9600, target) : dm->connectDevice(0, 1, 9600, target);
    // The requests as the receiver logs them, with when they were seen (5 ms steps).
    std::string timeline;
    std::size_t seen = 0;
    const auto note = [&] {
        const std::vector<std::string> lines = sim.printedLines();
        for (; seen < lines.size(); ++seen) {
            if (lines[seen].rfind("request ", 0) == 0) {
                timeline +=
                    "  +" + std::to_string(clock.elapsed()) + " ms " + lines[seen].substr(8) + "\n";
            }
        }
    };
    while (called && dm->workingStatus() != 4 && clock.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        note();
    }
    const qint64 connectMs = clock.elapsed();
    note();
    if (dm->workingStatus() != 4) {
        std::printf("%s: not connected\n", name);
        dm->closePort();
        sim.stop();
        return false;
    }
    idle(1000);  // the first answers and the menu settle
    const std::size_t renewals0 = renewals(sim);
    const std::map<int, long> ticks0 = threadTicks();
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    idle(seconds * 1000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = cpuSeconds() - cpu0;
    const double perSecond = static_cast<double>(renewals(sim) - renewals0) / wall;
    std::string threads;
    const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (const auto& [tid, t] : threadTicks()) {
        const auto before = ticks0.find(tid);
        const long used = t - (before == ticks0.end() ? 0 : before->second);
        if (used > 0) {
            char part[64];
            std::snprintf(part, sizeof(part), " %s%d %.2f%%", tid == ::getpid() ? "main:" : "", tid,
                          100.0 * static_cast<double>(used) / hz / wall);
            threads += part;
        }
    }
    std::printf(
        "%s: connected in %lld ms; idle %.1f s: %.2f %% of one core, %.2f keep-alives/s "
        "(write thread busy %.0f %% in their pauses)\n",
        name, static_cast<long long>(connectMs), wall, 100.0 * cpu / wall, perSecond,
        perSecond * 100.0 * 0.1);
    std::printf("%s: threads using CPU:%s\n", name, threads.c_str());
    std::printf("%s: requests while connecting:\n%s", name, timeline.c_str());
    dm->closePort();
    sim.stop();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir configs;
    QTemporaryDir logs;
    ConfigPaths::setDirectory(configs.path().toStdString());
    Brevan2011::BVComm::SetLogDirectory(logs.path().toStdString());
    Varnok::Application app(argc, argv);
    QuietPrompts prompts;
    Varnok::Prompts::setInstance(&prompts);
    Varnok::LogicContext::instance()->connectWorkingStatus();
    app.init();
    Varnok::registerPages();
    auto* frame = new Varnok::FatherWidget();
    frame->resize(480, 640);
    frame->show();
    QCoreApplication::processEvents();
    const bool pty = run(false, seconds);
    const bool tcp = run(true, seconds);
    delete frame;
    Varnok::Prompts::setInstance(nullptr);
    Varnok::LogicContext::instance()->shutdown();
    return pty && tcp ? 0 : 1;
}
