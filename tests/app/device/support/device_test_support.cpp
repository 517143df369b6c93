/*
 * Shared setup for the device tests. A global gtest environment creates one offscreen QApplication
 * before any test runs and deletes it after all of them. HubRecorder routes every signal declared
 * by the hub's own class into its qt_metacall and records each emission as text. DeviceFixture
 * points the DeviceManager singleton at the fake session factory and records the observer's
 * signals; it then shuts down the LogicContext and drains pending events on teardown. The thread
 * helpers fire fake callbacks from a real thread and join it, so a test calls deliver()
 * afterwards.
 */
#include "device_test_support.h"

#include <QApplication>
#include <QMetaMethod>

#include <cstdlib>
#include <thread>

namespace varnok_test {

namespace {

// One application object for the whole test program, offscreen.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Offscreen is used only when the variable is unset, so a platform chosen from the
        // environment wins.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        // These are static because QApplication keeps references to argc and argv for its whole
        // lifetime.
        static int argc = 1;
        static char name[] = "device_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

// Registering during static initialisation installs the environment before the tests run; gtest
// takes ownership of the pointer.
const ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

HubRecorder::HubRecorder(QObject* hub) {
    const QMetaObject* mo = hub->metaObject();
    // Slot ids count up from QObject's own method count, because qt_metacall first lets QObject
    // consume those ids. The third signal found gets slot base+2 and arrives back as id 2.
    const int base = QObject::staticMetaObject.methodCount();
    // Starting at methodOffset skips the signals inherited from QObject.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal) {
            continue;
        }
        const int slot = base + static_cast<int>(signals_.size());
        signals_.push_back(m);
        // A direct connection records each emission on the emitting thread at the moment it
        // happens.
        QMetaObject::connect(hub, i, this, slot, Qt::DirectConnection);
    }
}

int HubRecorder::qt_metacall(QMetaObject::Call call, int id, void** args) {
    id = QObject::qt_metacall(call, id, args);
    // Ids that QObject has already handled, and calls of other kinds, are passed back unchanged.
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) {
        return id;
    }
    if (id < static_cast<int>(signals_.size())) {
        const QMetaMethod& m = signals_[static_cast<size_t>(id)];
        std::string text = m.name().toStdString() + "(";
        for (int p = 0; p < m.parameterCount(); ++p) {
            if (p) {
                text += ",";
            }
            // args[0] holds the return value, so parameter p sits at args[p+1]. Any type other
            // than bool, QString or double is read as an int.
            if (m.parameterType(p) == QMetaType::Bool) {
                text += *static_cast<bool*>(args[p + 1]) ? "true" : "false";
            } else if (m.parameterType(p) == QMetaType::QString) {
                text += static_cast<const QString*>(args[p + 1])->toStdString();
            } else if (m.parameterType(p) == QMetaType::Double) {
                text += QString::number(*static_cast<double*>(args[p + 1])).toStdString();
            } else {
                text += std::to_string(*static_cast<int*>(args[p + 1]));
            }
        }
        const bool value = m.name().endsWith("Value");
        (value ? values_ : events_).push_back(text + ")");
    }
    return -1;
}

std::vector<std::string> HubRecorder::named(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& e : events_) {
        // Matching the name followed by "(" stops a name from also matching longer names that
        // begin with it.
        if (e.compare(0, name.size() + 1, name + "(") == 0) {
            out.push_back(e);
        }
    }
    return out;
}

void DeviceFixture::SetUp() {
    dm = Varnok::DeviceManager::instance();
    dm->setSessionFactory(fake.factory());
    dm->setManufacturer(2);
    hub = new HubRecorder(Varnok::DeviceObserver::instance());
}

void DeviceFixture::TearDown() {
    delete hub;
    hub = nullptr;
    Varnok::LogicContext::instance()->shutdown();
    dm = nullptr;
    // Nothing of this test may reach the next one.
    QCoreApplication::processEvents();
}

bool DeviceFixture::connectTcp(int deviceType) {
    dm->setDeviceType(deviceType);
    Varnok::SocketTarget target{};
    target.address[0] = 127;
    target.address[3] = 1;
    target.port = 5017;
    return dm->connectDevice(2, 0, 9600, target);
}

void DeviceFixture::fireFromThread(FakeSession* session, int category, std::uint32_t id) {
    // Joining means the callback has finished on another thread by the time this returns; anything
    // it handed over waits for deliver().
    std::thread t([session, category, id] { session->fireData(category, id); });
    t.join();
}

void DeviceFixture::fireStatusFromThread(FakeSession* session, bool changed) {
    std::thread t([session, changed] { session->fireStatus(changed); });
    t.join();
}

}  // namespace varnok_test
