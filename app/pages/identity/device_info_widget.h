#pragma once

#include "field.h"
#include "widget.h"

class QAction;
namespace Ui {
class DeviceInfoWidgetClass;
}

namespace Varnok {

// Identity of a new-protocol receiver: hardware serial and part number, firmware and battery,
// read again on every visit.
class DeviceInfoWidget : public Widget {
    Q_OBJECT

public:
    explicit DeviceInfoWidget(QWidget* parent = nullptr);
    ~DeviceInfoWidget() override;

    void activate() override;
    void deactivate() override;

    static constexpr int kQueryMs = 3500;
    static constexpr int kResetMs = 30000;

public slots:
    void onQueryInfo();
    void onReset();
    void onFirmwareInfo();
    void onHardwareInfo();

protected:
    void editorRules(bool on) override;

private:
    Ui::DeviceInfoWidgetClass* ui_;
    Field<QString> model_{tr("Model")};
    Field<QString> serial_{tr("Serial Number")};
    Field<QString> partNumber_{tr("Part Number")};
    Field<QString> firmware_{tr("F.W. Version")};
    Field<QString> battery_{tr("Battery Power")};
    QAction* reset_;
    QAction* get_;
};

}  // namespace Varnok
