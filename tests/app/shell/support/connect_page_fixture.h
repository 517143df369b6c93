#pragma once

#include <QComboBox>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BVComm/PortPaths.h"
#include "connect.h"
#include "connecting_progress.h"
#include "device_manager.h"
#include "device_observer.h"
#include "shell_harness.h"
#include "timer_scale.h"
#include "ui_connect.h"

namespace varnok_test {

// The connection page offscreen on the frame, over the recording fake session.
class ConnectPage : public ::testing::Test {
protected:
    void SetUp() override {
        // Real lengths: the page's dialog takes its time-out when it is made.
        Varnok::setUiScale(timerScale());
        Varnok::DeviceManager::instance()->setConnectTimeoutMs(600000);
        frame = h.makeFrame();
        frame->onCommand(QStringLiteral("Connection"));
        page = qobject_cast<Varnok::Connect*>(frame->page(QStringLiteral("Connection")));
        ASSERT_NE(page, nullptr);
        ui = page->form();
        h.clearCalls();
    }
    void TearDown() override {
        Varnok::DeviceManager::instance()->closePort();
        Brevan2011::BVComm::ClearPortPaths();
    }
    virtual double timerScale() const { return 1.0; }

    // The chosen serial number leads to a node that is there, whatever this machine has: a
    // failure is then the receiver's, not a missing device's.
    void portOnAPresentNode() { Brevan2011::BVComm::SetComPortPath(page->comPort(), "/dev/null"); }

    void choose(QComboBox* box, const QVariant& data) {
        const int i = box->findData(data);
        ASSERT_GE(i, 0) << box->objectName().toStdString() << " " << data.toString().toStdString();
        box->setCurrentIndex(i);
    }
    QStringList visibleRows() const {
        QStringList out;
        for (QWidget* w :
             {static_cast<QWidget*>(ui->cbChannel), static_cast<QWidget*>(ui->cbServer),
              static_cast<QWidget*>(ui->leIP), static_cast<QWidget*>(ui->lePort),
              static_cast<QWidget*>(ui->comboBox_port), static_cast<QWidget*>(ui->comboBox_baud),
              static_cast<QWidget*>(ui->cbAuto), static_cast<QWidget*>(ui->listWidget),
              static_cast<QWidget*>(ui->toolButton)}) {
            if (!w->isHidden()) {
                out << w->objectName();
            }
        }
        return out;
    }
    // The attempt opens the port on its worker while the next progress dialog runs; once it
    // has, the user cancels the wait.
    void cancelOncePortOpened() {
        h.prompts.answerNextDialog([this](QDialog* d) {
            auto* poll = new QTimer(d);
            QObject::connect(poll, &QTimer::timeout, d, [this, d, poll] {
                if (!h.callsStartingWith("Port_Open").empty()) {
                    poll->stop();
                    static_cast<Varnok::ConnectingProgress*>(d)->cancel();
                }
            });
            poll->start(5);
            return d->exec();
        });
    }
    // Runs the next progress dialog for real; when the attempt waits for data, the receiver
    // answers with (category, id) unless category is 0.
    void answerAttempt(int category = 0, std::uint32_t id = 0) {
        h.prompts.answerNextDialog([this, category, id](QDialog* d) {
            if (category != 0) {
                auto done = std::make_shared<QMetaObject::Connection>();
                *done = QObject::connect(
                    Varnok::DeviceObserver::instance(), &Varnok::DeviceObserver::workingStatus, d,
                    [this, done, category, id](int s) {
                        if (s == 2) {
                            QObject::disconnect(*done);
                            QTimer::singleShot(
                                0, [this, category, id] { h.fireFromThread(category, id); });
                        }
                    });
            }
            return d->exec();
        });
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& s : h.prompts.shown) {
            out.push_back(s.text.toStdString());
        }
        return out;
    }

    ShellHarness h;
    Varnok::FatherWidget* frame = nullptr;
    Varnok::Connect* page = nullptr;
    Ui::Connect* ui = nullptr;
};

}  // namespace varnok_test
