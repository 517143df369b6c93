#pragma once

#include "field.h"
#include "widget.h"

class QAction;
namespace Ui {
class Info;
}

namespace Varnok {

// The battery grade as the information pages show it: 0-10 in tens of percent, 11 charging,
// 12 external power.
QString batteryText(int grade);

// Identity of an old-protocol receiver: model, serial and part number, production date,
// firmware, battery and (device type 0) the GPRS module's version.
class Info : public Widget {
    Q_OBJECT

public:
    explicit Info(QWidget* parent = nullptr);
    ~Info() override;

    void activate() override;
    void deactivate() override;

    static constexpr int kQueryMs = 3000;
    static constexpr int kResetMs = 30000;

signals:
    void command(const QString& page);

public slots:
    void sendCommand();
    void onWorkingStatus(int status);
    void onDeviceInfo();
    void onGPRSVersion();
    void sateChanControl();
    void reset();

protected:
    void editorRules(bool on) override;

private:
    Ui::Info* ui_;
    Field<QString> model_{tr("Model")};
    Field<QString> serial_{tr("Serial Number")};
    Field<QString> partNumber_{tr("Part Number")};
    Field<QString> productionDate_{tr("Production Date")};
    Field<QString> firmware_{tr("F.W. Version")};
    Field<QString> battery_{tr("Battery Power")};
    Field<QString> gprsVersion_{tr("GPRS Version")};
    bool satelliteChannels_ = false;
    QAction* l2c_;
    QAction* reset_;
    QAction* get_;
};

}  // namespace Varnok
