#include "connection_launcher.h"

#include <QPointer>

#include <atomic>
#include <utility>

#include "BVComm/IThreadTask.h"
#include "BVComm/PortPaths.h"
#include "device_manager.h"
#include "worker_thread.h"

namespace Varnok {

// The blocking part of a connection, run by the worker; its result is read once it finished.
class ConnectionLauncher::OpenTask : public Brevan2011::BVComm::IThreadTask {
public:
    std::function<bool()> open;
    std::atomic<bool> opened{false};

    bool Start() override { return static_cast<bool>(open); }
    void Run() override { opened = open(); }
    // An open ends by itself within its own bound; a cancel forgets it instead.
    void Stop() override {}
};

ConnectionLauncher::ConnectionLauncher(WorkerThread* worker) : worker_(worker) {
    connect(worker_, &QThread::finished, this, &ConnectionLauncher::onWorkerFinished);
}

ConnectionLauncher::~ConnectionLauncher() = default;

void ConnectionLauncher::takeOpens(bool on) {
    DeviceManager* dm = DeviceManager::existingInstance();
    if (dm == nullptr) {
        return;
    }
    if (!on) {
        dm->setOpenRunner({});
        return;
    }
    if (!openTask_) {
        openTask_ = std::make_unique<OpenTask>();
    }
    QPointer<ConnectionLauncher> self(this);
    dm->setOpenRunner([self](std::function<bool()> open, std::function<void(bool)> done) {
        if (!self || self->worker_->isTaskRunning()) {
            return false;
        }
        self->openTask_->open = std::move(open);
        self->openDone_ = std::move(done);
        if (!self->worker_->startTask(self->openTask_.get())) {
            self->openDone_ = nullptr;
            return false;
        }
        return true;
    });
}

void ConnectionLauncher::onWorkerFinished() {
    // Only the end of an open started here, once the worker is done with it.
    if (!openDone_ || worker_->isTaskRunning()) {
        return;
    }
    std::function<void(bool)> done = std::move(openDone_);
    openDone_ = nullptr;
    openTask_->open = nullptr;
    done(openTask_->opened.load());
}

void ConnectionLauncher::abandon() {
    (void)openTask_.release();
}

QString ConnectionLauncher::portPath(int com) {
    return QString::fromStdString(Brevan2011::BVComm::ComPortPath(com, false));
}

}  // namespace Varnok
