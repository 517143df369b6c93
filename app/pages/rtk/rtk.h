/*
 * Declares a Widget page with seven integer fields for the receiver's RTK output settings, three
 * actions, and slots for sending, setting, reading device information and asking for a further
 * page through the command signal. Like the page in rtk_params_widget.cpp, it reports Sip and Back
 * actions and overrides editorRules.
 */
#pragma once

#include <functional>

#include "field.h"
#include "widget.h"

class QAction;
class QComboBox;
namespace Ui {
class RTK;
}

namespace Varnok {

// The RTK output set-up of an old-protocol receiver, as its device information reports it.
class RTK : public Widget {
    Q_OBJECT

public:
    static constexpr int kQueryMs = 4000;
    static constexpr int kSetMs = 2000;
    // Upper bound of distance_, the largest value an unsigned 16-bit number holds.
    static constexpr int kMaxDistance = 65535;

    explicit RTK(QWidget* parent = nullptr);
    ~RTK() override;

    void activate() override;
    void deactivate() override;
    bool hasSipAction() const override { return true; }
    bool hasBackAction() const override { return true; }

signals:
    void command(const QString& page);

public slots:
    void sendCommand();
    void setInfo();
    void onDeviceInfo();
    void onAutoBaseMore();

protected:
    void editorRules(bool on) override;

private:
    void on_comboBox_startWay_currentIndexChanged(int index);
    void refill();
    // How the not-read line names the record.
    static QString settingsName();

    Ui::RTK* ui_;
    QAction* get_;
    QAction* set_;
    QAction* more_;
    // The first five fields are kept as read and carry no limits; only the elevation mask (0 to
    // 90) and the distance (0 to kMaxDistance) are range-limited.
    Field<int> output_{FieldMeta(tr("Output Mode")).keepAsRead()};
    Field<int> rate_{FieldMeta(tr("Output Freq.")).keepAsRead()};
    Field<int> start_{FieldMeta(tr("Receiver Mode")).keepAsRead()};
    Field<int> port_{FieldMeta(tr("Transmit Port")).keepAsRead()};
    Field<int> format_{FieldMeta(tr("Data Format")).keepAsRead()};
    Field<int> mask_{FieldMeta(tr("Elevation Mask")).limits(0, 90)};
    Field<int> distance_{FieldMeta(tr("Dist.")).limits(0, kMaxDistance)};
};

}  // namespace Varnok
